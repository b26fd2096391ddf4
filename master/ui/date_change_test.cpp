/*
 * Runs DatAender on scripted keys and checks the date, its derived globals, the client and the
 * header row. One table covers the combinations of open year, p_zeigeobe and chosen client; the
 * other tests cover a client with several years and the text of the refusal. Keys are queued
 * before each call, and a script that runs out while the dialogue waits ends it with
 * ScriptExhausted.
 */
#include "master/ui/date_change.h"

#include "base/cp437.h"
#include "master/ui/client_test_support.h"
#include "screen/keys.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using testing::DialogTest;

TEST_F(DialogTest, TheWorkingDateInEveryCase) {
  AddClient("01", "Muster");
  AddYear("01", "2026");
  // The three flags set the starting state, the next two members are the keys, and the rest is the
  // expected outcome. In "jx" the j confirms the entry and the x dismisses the message that
  // follows.
  struct Case {
    const char* what;
    bool year_open;
    bool p_zeigeobe;
    bool client;
    const char* typed;
    const char* answer;  // to "Eingabe sichern ? (J/N)", then keys for a message
    Date expected;
    bool client_kept;
    const char* kal_jahr;
  } cases[] = {
      {"year open: other year refused", true, true, true, "01012027", "jx", Date::Ymd(2026, 3, 5),
       true, "2026"},
      {"year open: same year taken", true, true, true, "01062026", "j", Date::Ymd(2026, 6, 1), true,
       "2026"},
      {"no year open: year not created refused", false, false, true, "01012027", "jx",
       Date::Ymd(2026, 3, 5), false, "2026"},
      {"no year open: created year taken", false, false, true, "01062026", "j",
       Date::Ymd(2026, 6, 1), false, "2026"},
      {"Esc keeps the date", false, true, false, "0101\x1b", "", Date::Ymd(2026, 3, 5), false,
       "2026"},
      {"not saved", false, false, true, "01062026", "n", Date::Ymd(2026, 3, 5), true, "2026"},
      {"start screen: taken", false, true, false, "31122030", "j", Date::Ymd(2030, 12, 31), false,
       "2030"},
      {"no header, chosen client, other year", false, true, true, "01012027", "j",
       Date::Ymd(2027, 1, 1), false, "2027"},
  };
  for (const Case& c : cases) {
    // The globals outlive a round, so each case starts again from 5 March 2026 before its flags
    // are applied.
    g_.ResetWorkingState(Date::Ymd(2026, 3, 5));
    g_.p_zeigeobe = c.p_zeigeobe;
    if (c.client) {
      g_.mnummer = "01";
      g_.kal_jahr = "2026";
    }
    // The current directory alone decides whether a year counts as open: the program directory
    // means none.
    ASSERT_TRUE(dirs_.Cd(c.year_open ? prog_.string() + "/01/2026" : prog_.string()));
    t_.Type(c.typed);
    // In the Esc case the field is already left, and this Enter answers the save question with
    // something other than yes.
    t_.Key(K_ENTER);
    t_.Type(c.answer);
    DatAender(c_);
    EXPECT_EQ(t_.pending(), 0u) << c.what;
    EXPECT_EQ(g_.kbr_dat, c.expected) << c.what;
    EXPECT_EQ(g_.neu_datum, c.expected) << c.what;
    EXPECT_EQ(g_.kbr_monat, GermanMonth(c.expected.month())) << c.what;
    EXPECT_EQ(!IsBlank(g_.mnummer), c.client_kept) << c.what;
    EXPECT_EQ(g_.kal_jahr, c.kal_jahr) << c.what;
    // Brings the drawn cells to the terminal, where the next line reads the ten header columns,
    // for example "05.03.2026".
    s_.Flush();
    EXPECT_EQ(t_.shown().Text(0, 68, 10), c.expected.Dtoc(true)) << c.what;
  }
  // One more run for the chart: AddYear recorded DATEV-03 for 2026, and that chart must still be
  // set after the client has been reset.
  g_.ResetWorkingState(Date::Ymd(2026, 3, 5));
  g_.mnummer = "01";
  g_.p_zeigeobe = false;
  ASSERT_TRUE(dirs_.Cd(prog_.string()));
  t_.Keys({'0', '1', '0', '6', '2', '0', '2', '6', K_ENTER, 'j'});
  DatAender(c_);
  EXPECT_EQ(g_.mrahmen, "DATEV-03");
  EXPECT_EQ(g_.nr1_dat, "DATEV-01.NTX");
}

TEST_F(DialogTest, TheWorkingDateReachesEveryYearOfTheChosenClient) {
  AddClient("01", "Muster");
  AddYear("01", "2025");
  AddYear("01", "2026");
  AddYear("01", "2027");
  // A later year, an earlier one and the working year itself, each starting from the same state.
  for (const char* typed : {"01012027", "01012025", "01012026"}) {
    g_.ResetWorkingState(Date::Ymd(2026, 3, 5));
    g_.mnummer = "01";
    g_.kal_jahr = "2026";
    g_.p_zeigeobe = false;
    t_.Type(typed);
    t_.Keys({K_ENTER, 'j'});
    DatAender(c_);
    EXPECT_EQ(t_.pending(), 0u) << typed;  // no "Dieses Kalenderjahr wurde nicht angelegt"
    // Day and year are cut from the typed text: "01012027" gives "01" and "2027", hence
    // "01.01.2027".
    EXPECT_EQ(g_.kbr_dat.Dtoc(true),
              std::string(typed).substr(0, 2) + ".01." + std::string(typed).substr(4))
        << typed;
  }
}

TEST_F(DialogTest, TheYearOpenRefusalIsTheWarningBox) {
  AddClient("01", "Muster");
  AddYear("01", "2026");
  g_.mnummer = "01";
  g_.kal_jahr = "2026";
  ASSERT_TRUE(dirs_.Cd(prog_.string() + "/01/2026"));
  t_.Type("01012027");
  t_.Keys({K_ENTER, 'j'});
  // No key is left for the warning, so the wait throws and the box is still on the screen to be
  // searched.
  EXPECT_THROW(DatAender(c_), ScriptExhausted);
  bool shown = false;
  // The text is looked for in each of the 25 rows, so the test does not depend on where the box
  // stands.
  for (int row = 0; row < 25; ++row) {
    shown |=
        ShownRow(row).find("ist eine Änderung des Jahrgangs nicht möglich.") != std::string::npos;
  }
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace vx::master::ui
