/*
 * Checks Berechtigt through typed keys: which spellings are accepted, what the screen shows during
 * and after the check, and when the stored form is replaced. Store sets up the password, the keys
 * are queued, and the test then looks at the result, g.zugriff, the tones and the field BELEG_NR.
 */
#include "master/ui/password.h"

#include <gtest/gtest.h>

#include "master/password.h"
#include "master/ui/chart_procedures.h"
#include "master/ui/chart_test_support.h"
#include "screen/keys.h"

namespace vx::master::ui {
namespace {

using screen::K_ENTER;

class BerechtigtTest : public ::testing::Test, protected testing::DialogBed {
 protected:
  // Sets both copies: Berechtigt compares with g.p_pass, while a renewed hash is written to the
  // table.
  void Store(const std::string& stored) {
    SetField("PARAM01.DBF", "BELEG_NR", stored);
    g.p_pass = stored;
  }
};

TEST_F(BerechtigtTest, ComparesExactlyButIgnoresTrailingBlanks) {
  Store(HashPassword("Geheim"));
  struct Row {
    const char* typed;
    bool granted;
  } rows[] = {
      {"Geheim", true},  {"Geheim  ", true}, {"geheim", false},
      {"GEHEIM", false}, {"Gehei", false},   {"", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Taken before each round because the count keeps growing; a refusal adds two and a granted
    // entry none.
    int brumms = Brumms();
    screen::SavedRegion before = s.grid().Save({0, 0, 24, 79});
    t.Type(r.typed);
    t.Key(K_ENTER);
    // Only a refusal waits for a key; an extra one after a granted entry would be left for the
    // next round.
    if (!r.granted) t.Type("x");  // after "Zugriff verweigert !"
    EXPECT_EQ(Berechtigt(c), r.granted);
    EXPECT_EQ(g.zugriff, r.granted);
    EXPECT_EQ(Brumms(), brumms + (r.granted ? 0 : 2));
    EXPECT_EQ(s.grid().Save({0, 0, 24, 79}), before);  // the screen is restored
  }
}

TEST_F(BerechtigtTest, TypedTextIsNotReadable) {
  Store(HashPassword("Geheim"));
  t.Type("Geh");
  // Without Enter the script ends inside the field, so the window is still drawn and its cells can
  // be examined.
  EXPECT_THROW(Berechtigt(c), screen::ScriptExhausted);
  const screen::Cell& typed = s.grid().at(14, 37);
  EXPECT_EQ(typed.ch, 'G');
  // The high four bits hold the background and the low four the foreground, so 0x11, for example,
  // would be blue on blue. The character itself stays in the cell.
  EXPECT_EQ(typed.attr >> 4, typed.attr & 0x0F);  // foreground = background
}

// The new stored form must be a hash that still accepts the same password, and table and global
// must hold the same text.
TEST_F(BerechtigtTest, OldSubstitutionIsAcceptedOnceAndReplacedByHash) {
  Store(PassVer("alt99"));
  t.Type("alt99");
  t.Key(K_ENTER);
  EXPECT_TRUE(Berechtigt(c));
  std::string stored = Field("PARAM01.DBF", "BELEG_NR");
  EXPECT_EQ(Classify(stored), StoredPassword::hash);
  EXPECT_TRUE(VerifyPassword(stored, "alt99"));
  EXPECT_EQ(g.p_pass, stored);
}

// The old form may be replaced only after a correct entry, so here the field must be unchanged.
TEST_F(BerechtigtTest, WrongPasswordLeavesOldStoredValue) {
  Store(PassVer("alt99"));
  t.Type("falsch");
  t.Key(K_ENTER);
  t.Type("x");
  EXPECT_FALSE(Berechtigt(c));
  EXPECT_EQ(Field("PARAM01.DBF", "BELEG_NR"), PassVer("alt99"));
}

TEST_F(BerechtigtTest, RegisteredUnderItsName) {
  expr::Registry registry;
  RegisterChartProcedures(registry, c);
  // The names are asked for in mixed case, and the call below uses lower case, so the lookup must
  // ignore case.
  for (const char* name : {"RAHMEN_LIS", "konto_list", "STATISTIK", "KTO_MAND", "kto_vorgab",
                           "ST_LISTE", "ST_1", "std_einste", "BERECHTIGT"})
    EXPECT_TRUE(registry.Contains(name)) << name;
  Store(HashPassword("pw"));
  t.Type("pw");
  t.Key(K_ENTER);
  // Cleared first, so that the true value below can only come from the registered call.
  g.zugriff = false;
  registry.Call("berechtigt", {}, session.scope());
  EXPECT_TRUE(g.zugriff);
}

}  // namespace
}  // namespace vx::master::ui
