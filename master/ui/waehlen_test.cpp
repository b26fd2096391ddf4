/*
 * Runs the client choice with scripted keys against client and year records the tests add, then
 * checks the globals. Run supplies the menu key, and the scripted keys answer the list and the
 * messages. Run also expects the script to be used up, so a prompt that fails to appear is noticed
 * as well.
 */
#include "master/ui/waehlen.h"

#include "master/ui/client_test_support.h"
#include "screen/keys.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using testing::DialogTest;

class WaehlenTest : public DialogTest {
 protected:
  // Waehlen as the main menu calls it, after the key that chose the entry.
  void Run(int menu_key) {
    // Put in the buffer and read at once, so that it is the last key when Waehlen starts; with a
    // single client that key decides.
    s_.input().Keyboard(KeySeq{menu_key});
    s_.input().ReadKey();
    Waehlen(c_);
    EXPECT_EQ(t_.pending(), 0u);
  }
};

TEST_F(WaehlenTest, TheOnlyClientIsTakenByTheMenuKey) {
  AddClient("01", "Muster");
  AddYear("01", "2026");
  struct Case {
    int key;
    bool chosen;
  } cases[] = {{K_ENTER, true}, {'G', true}, {'m', true}, {'x', false}, {K_ALT_B, true}};
  for (const Case& c : cases) {
    // Without the reset, the client taken by the case before would still be set when "x" is
    // expected to choose nothing.
    g_.ResetWorkingState(Date::Ymd(2026, 3, 5));
    Run(c.key);
    EXPECT_EQ(g_.ClientChosen(), c.chosen) << KeyName(c.key);
    if (!c.chosen) continue;
    EXPECT_TRUE(g_.durchlauf);
    EXPECT_EQ(g_.mnummer, "01");
    EXPECT_EQ(g_.kal_jahr, "2026");
    EXPECT_EQ(g_.mjahr, "2026");
    EXPECT_EQ(g_.mrahmen, "DATEV-03");
    EXPECT_EQ(g_.be1_dat, "DATEV-04.NTX");
    EXPECT_FALSE(g_.p_zeigeobe);
  }
}

TEST_F(WaehlenTest, AWorkingDateWithoutItsYearChoosesNothing) {
  AddClient("01", "Muster");
  AddYear("01", "2026");
  // The working date lies in 2027 while the client only has a record for 2026.
  g_.ResetWorkingState(Date::Ymd(2027, 1, 2));
  t_.Type("x");  // the key after "Dieses Kalenderjahr wurde nicht angelegt ..."
  Run(K_ENTER);
  EXPECT_FALSE(g_.durchlauf);
  EXPECT_FALSE(g_.ClientChosen());
  EXPECT_TRUE(IsBlank(g_.kal_jahr));
}

TEST_F(WaehlenTest, AClientWithSeveralYearsIsFoundInEachOfThem) {
  AddClient("01", "Muster");
  AddClient("02", "Andere");
  // The years of client 01 are split by one of client 02, so a search that stops at the first
  // record of a client, or at the first of a year, would fail.
  AddYear("01", "2025");
  AddYear("02", "2026");
  AddYear("01", "2026");
  AddYear("01", "2027");
  for (int year : {2025, 2026, 2027}) {
    g_.ResetWorkingState(Date::Ymd(year, 6, 1));
    t_.Keys({K_DOWN, K_ENTER});  // Andere, Muster
    Run(K_ENTER);
    EXPECT_TRUE(g_.durchlauf) << year;
    EXPECT_EQ(g_.mnummer, "01") << year;
    EXPECT_EQ(g_.mjahr, std::to_string(year));
  }
}

TEST_F(WaehlenTest, NoClientNoChoice) {
  // The key that dismisses the request to create a client first.
  t_.Type("x");
  Run(K_ENTER);
  EXPECT_FALSE(g_.durchlauf);
  EXPECT_FALSE(g_.ClientChosen());
}

TEST_F(WaehlenTest, AmongSeveralClientsTheListChoosesByName) {
  AddClient("01", "Zeta");
  AddClient("02", "Alpha");
  AddClient("03", "Mitte");
  // Alpha gets no year, so a bar left on the first line would fail instead of passing unnoticed.
  AddYear("01", "2026");
  AddYear("03", "2026");
  t_.Keys({K_DOWN, 'a'});  // Alpha, Mitte, Zeta: the second; "a" is a choosing letter
  Run(K_ENTER);
  EXPECT_EQ(g_.mnummer, "03");
  EXPECT_TRUE(g_.ClientChosen());

  // The working state is not reset here, because this half checks that the earlier choice
  // survives.
  t_.Keys({'z', K_ESC});  // other letters do nothing; Esc leaves the client chosen before
  Run(K_ENTER);
  EXPECT_EQ(s_.input().LastKey(), K_ESC);
  EXPECT_EQ(g_.mnummer, "03");
  EXPECT_EQ(g_.mname, PadRight("Mitte", g_.mname.size()));
  EXPECT_TRUE(g_.ClientChosen());
}

}  // namespace
}  // namespace vx::master::ui
