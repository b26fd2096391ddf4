// The master dialogues that open a table of their own, stopped while they
// wait (the key script runs out, as an error on its way to the error window
// leaves them): the table is closed again, the caller's work area selected
// and the screen as the dialogue found it.
#include <gtest/gtest.h>

#include <functional>

#include "master/ui/account_list.h"
#include "master/ui/chart_list.h"
#include "master/ui/chart_test_support.h"
#include "master/ui/settings.h"
#include "master/ui/tax_list.h"
#include "screen/keys.h"

namespace vx::master::ui {
namespace {

class DialogScopeTest : public ::testing::Test, protected testing::DialogBed {};

TEST_F(DialogScopeTest, ADialogueStoppedInsideLeavesTheSessionAndTheScreenAsItFoundThem) {
  struct Case {
    const char* what;
    std::function<void(Context&)> run;
    int last_row;  // the rows the dialogue gives back: 23, or 24 with the header row
  } cases[] = {
      {"StdEinste", StdEinste, 24},
      {"StListe", StListe, 23},
      {"RahmenLis", RahmenLis, 23},
      {"KontoList", [](Context& ctx) { KontoList(ctx, "DATEV-03"); }, 23},
  };
  data::UseOptions use;
  use.exclusive = false;
  ASSERT_TRUE(session.UseIn(1, Path("MANDANT.DBF"), use).ok());
  for (const Case& c : cases) {
    ASSERT_TRUE(session.Select(1).ok());
    s.SetColor("W/B,N/W");
    s.Say(5, 10, "Liste des Aufrufers");
    s.Say(24, 0, "Kopfzeile");
    const screen::CellGrid before = s.grid();
    const screen::ColorSpec colour = s.color();
    EXPECT_THROW(c.run(this->c), screen::ScriptExhausted) << c.what;
    for (int area = 2; area <= data::Session::kMaxAreas; ++area) {
      EXPECT_EQ(session.Area(area), nullptr) << c.what << " area " << area;
    }
    EXPECT_EQ(session.selected(), 1) << c.what;
    for (int row = 2; row <= c.last_row; ++row) {
      EXPECT_EQ(Row(row), before.RowText(row)) << c.what << " row " << row;
    }
    EXPECT_EQ(s.color().normal, colour.normal) << c.what;
    EXPECT_EQ(s.color().enhanced, colour.enhanced) << c.what;
  }
}

}  // namespace
}  // namespace vx::master::ui
