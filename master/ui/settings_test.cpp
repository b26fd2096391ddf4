#include "master/ui/settings.h"

#include <gtest/gtest.h>

#include "master/password.h"
#include "master/ui/chart_test_support.h"
#include "screen/keys.h"
#include "screen/screen_dump.h"
#include "tests/support/golden.h"

namespace vx::master::ui {
namespace {

using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;

// Entry positions of the dialog's fields (Down presses from the first).
constexpr int kBrutto = 0, kPasswort = 5, kDrucker = 11, kWarten = 15;
constexpr int kCtrlY = 25;

class SettingsTest : public ::testing::Test, protected testing::DialogBed {
 protected:
  void Goto(int field) {
    for (int i = 0; i < field; ++i) t.Key(K_DOWN);
  }
  void SaveAndClose(bool save = true) {
    t.Key(K_ESC);
    t.Type(save ? "j" : "n");
    StdEinste(c);
  }
};

TEST_F(SettingsTest, RefusedValuesAreExplainedAndEnteredAgain) {
  struct Row {
    int field;
    const char* bad;
    const char* good;
    const char* column;
    const char* message;
  } rows[] = {
      {kBrutto, "x", "N", "BRUTTO", "Geben Sie bitte J (=Ja) oder N (=Nein) ein"},
      {kWarten, "1", "J", "WARTEN", "Geben Sie bitte J (=Ja) oder N (=Nein) ein"},
      {kDrucker, "LPT3", "COM2", "DRUCKER", "Erlaubt sind nur LPT1, LPT2, COM1, COM2 oder COM3"},
      {kDrucker, "PT1", "LPT2", "DRUCKER", "Erlaubt sind nur LPT1, LPT2, COM1, COM2 oder COM3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bad);
    int brumms = Brumms();
    Goto(r.field);
    t.Type(r.bad);
    t.Key(K_ENTER);
    t.Type(" ");  // the key the refusal waits for
    t.Type(r.good);
    SaveAndClose();
    EXPECT_EQ(Brumms(), brumms + 1);
    EXPECT_EQ(Field("PARAM01.DBF", r.column), r.good);
  }
  EXPECT_EQ(g.d_druck, "LPT2");
}

TEST_F(SettingsTest, DeclinedSaveKeepsFileButGlobalsTakeValues) {
  Goto(kBrutto);
  t.Type("N");
  SaveAndClose(false);
  EXPECT_EQ(Field("PARAM01.DBF", "BRUTTO"), "J");
  EXPECT_FALSE(g.b_buch);
}

TEST_F(SettingsTest, PasswordIsStoredAsHashAndShownAsPlaceholder) {
  Goto(kPasswort);
  t.Type("Geheim");
  SaveAndClose();
  std::string stored = Field("PARAM01.DBF", "BELEG_NR");
  EXPECT_EQ(Classify(stored), StoredPassword::hash);
  EXPECT_EQ(stored.find("Geheim"), std::string::npos);
  EXPECT_TRUE(VerifyPassword(stored, "Geheim"));
  EXPECT_FALSE(VerifyPassword(stored, "geheim"));
  EXPECT_EQ(g.p_pass, stored);

  // Opened again: the field shows the placeholder and leaving it keeps the
  // password.
  t.Key(K_ESC);
  t.Type("j");
  StdEinste(c);
  EXPECT_EQ(Field("PARAM01.DBF", "BELEG_NR"), stored);
}

TEST_F(SettingsTest, TheWorkAreaBelowTheMenuBarIsClearedNotItsFrameLine) {
  const std::string frame = "\xDA" + std::string(78, '\xC4') + "\xBF";
  s.Say(3, 0, frame);  // the frame line under the menu bar
  s.Say(20, 34, "<F1> Hilfe");
  EXPECT_THROW(StdEinste(c), screen::ScriptExhausted);  // waits in the first field
  EXPECT_EQ(t.shown().RowText(3), frame);
  EXPECT_EQ(t.shown().RowText(20).find("Hilfe"), std::string::npos);
}

TEST_F(SettingsTest, PlaceholderRevealsNothing) {
  g.p_pass = HashPassword("abc");
  SetField("PARAM01.DBF", "BELEG_NR", g.p_pass);
  Goto(kPasswort);
  t.Key(K_ESC);
  EXPECT_THROW(StdEinste(c), screen::ScriptExhausted);  // stops at the question
  // What the question showed (the screen is given back since).
  EXPECT_EQ(t.shown().RowText(11).substr(30, 8), "********");
}

// The settings mask waiting in its first field, a password set (shown as
// its placeholder in the password colour), as the user sees it.
TEST_F(SettingsTest, MaskGolden) {
  g.p_pass = HashPassword("abc");
  SetField("PARAM01.DBF", "BELEG_NR", g.p_pass);
  EXPECT_THROW(StdEinste(c), screen::ScriptExhausted);
  EXPECT_TRUE(vx::testing::MatchesGolden("screens/settings.txt", screen::ScreenDump(t.shown())));
}

TEST_F(SettingsTest, ClearedFieldRemovesPassword) {
  g.p_pass = HashPassword("abc");
  SetField("PARAM01.DBF", "BELEG_NR", g.p_pass);
  Goto(kPasswort);
  t.Key(kCtrlY);
  SaveAndClose();
  EXPECT_EQ(Field("PARAM01.DBF", "BELEG_NR"), "");
  EXPECT_EQ(g.p_pass, "");
}

// At a network installation the settings record is locked for the entry:
// while another workstation holds it the dialog asks, and Esc leaves the
// record as the other workstation has it.
TEST_F(SettingsTest, TheRecordHeldAtAnotherWorkstationIsNotOverwritten) {
  g.s_netz = true;
  data::Session other(data::DefaultFileSystem());
  data::UseOptions use;
  use.exclusive = false;
  data::WorkArea* held = *other.Use(Path("PARAM01.DBF"), use);
  ASSERT_TRUE(held->GoTop().ok());
  ASSERT_TRUE(held->LockRecord().ok());
  ASSERT_TRUE(held->PutRaw("BRUTTO", "N").ok());
  ASSERT_TRUE(held->Flush().ok());
  g.b_buch = true;
  t.Keys({K_ENTER, K_ESC});  // the prompt: Return tries again, Esc gives up
  StdEinste(c);
  EXPECT_EQ(t.pending(), 0u);
  EXPECT_TRUE(g.b_buch);  // the entry never started
  held->Unlock();
  // Free again: the entry starts from the other workstation's value.
  SaveAndClose();
  EXPECT_FALSE(g.b_buch);
  ASSERT_TRUE(other.CloseAll().ok());
}

}  // namespace
}  // namespace vx::master::ui
