#include "master/ui/tax_list.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "master/password.h"
#include "master/tax.h"
#include "master/ui/chart_test_support.h"
#include "rules/tax_rate.h"
#include "screen/keys.h"

namespace vx::master::ui {
namespace {

using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;

class TaxListTest : public ::testing::Test, protected testing::DialogBed {
 protected:
  TaxRecord Record(uint32_t recno) {
    data::UseOptions use;
    use.exclusive = false;
    auto area = session.UseIn(session.FreeArea(), Path("STEUER.DBF"), use);
    EXPECT_TRUE(area.ok());
    EXPECT_TRUE((*area)->Goto(recno).ok());
    TaxRecord r = *ReadTaxRecord(**area);
    session.Close((*area)->number());
    return r;
  }
  // Moves the bar to record `recno` (the index keeps record order) and
  // opens the editor of the current rate (entry 1) or of the change (2).
  void OpenEditor(uint32_t recno, int entry) {
    for (uint32_t i = 1; i < recno; ++i) t.Key(K_DOWN);
    t.Key(K_ENTER);
    if (entry == 2) t.Key(K_DOWN);
    t.Key(K_ENTER);
  }
};

TEST_F(TaxListTest, WindowCoversTheScreenBelowAndItsMenuIsInCp437) {
  s.Say(3, 30, "Titel");
  s.Say(20, 34, "<F1> Hilfe");  // the start screen under the list
  const screen::CellGrid before = s.grid();
  t.Key(K_ENTER);  // the menu of the record; the script ends in it
  EXPECT_THROW(StListe(c), screen::ScriptExhausted);
  // What the user saw while the menu waited (the screen is restored since).
  auto shown = [&](int row) { return t.shown().RowText(row); };
  EXPECT_NE(shown(14).find(Dos("Steueränderung eintragen")), std::string::npos)
      << screen::DumpGrid(t.shown());
  EXPECT_EQ(shown(20).find("Hilfe"), std::string::npos) << shown(20);
  EXPECT_EQ(shown(3).find("Titel"), std::string::npos) << shown(3);
  t.Key(K_ESC);
  t.Key(K_ESC);
  StListe(c);
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(Row(row), before.RowText(row)) << row;
}

TEST_F(TaxListTest, FixedRecordsAreRefused) {
  for (uint32_t recno : {1u, 21u, 22u}) {
    SCOPED_TRACE(recno);
    TaxRecord before = Record(recno);
    OpenEditor(recno, 1);
    t.Type("5");  // the key the refusal waits for
    t.Key(K_ESC);
    StListe(c);
    EXPECT_TRUE(RowHas(1, "Dieser Steuersatz kann nicht geändert werden - beliebige Taste"));
    TaxRecord after = Record(recno);
    EXPECT_EQ(after.a_satz, before.a_satz);
    EXPECT_EQ(after.bemerkung, before.bemerkung);
  }
}

TEST_F(TaxListTest, CurrentRateIsChangedAndSaved) {
  OpenEditor(2, 1);
  t.Type("20");
  t.Key(K_ENTER);
  t.Key(25);  // Ctrl+Y: the old remark cleared
  t.Type("Neuer Satz");
  t.Key(K_ESC);
  t.Type("j");
  t.Key(K_ESC);
  StListe(c);
  TaxRecord r = Record(2);
  EXPECT_EQ(r.a_satz, Money::FromInt(20));
  EXPECT_EQ(r.bemerkung, PadRight("Neuer Satz", 25));
  EXPECT_TRUE(r.datum.empty());
}

TEST_F(TaxListTest, RefusedSaveLeavesRecord) {
  OpenEditor(3, 1);
  t.Type("99");
  t.Key(K_ESC);
  t.Type("n");
  t.Key(K_ESC);
  StListe(c);
  EXPECT_EQ(Record(3).a_satz, Money::FromInt(7));
}

// A change entered once applies from its date on, to every booking, without
// the record being edited again.
TEST_F(TaxListTest, ScheduledChangeAppliesFromItsDate) {
  OpenEditor(2, 2);
  t.Type("010726");
  t.Key(K_ENTER);
  t.Type("21");
  t.Key(K_ESC);
  t.Type("j");
  t.Key(K_ESC);
  StListe(c);
  TaxRecord r = Record(2);
  ASSERT_EQ(r.datum, Date::Ymd(2026, 7, 1));
  EXPECT_EQ(r.a_satz, Money::FromInt(19));
  struct Row {
    Date working, booking;
    int rate;
  } rows[] = {
      {Date::Ymd(2026, 6, 30), Date::Ymd(2026, 6, 30), 19},
      {Date::Ymd(2026, 7, 1), Date::Ymd(2026, 6, 30), 19},
      {Date::Ymd(2026, 6, 30), Date::Ymd(2026, 7, 1), 19},
      {Date::Ymd(2026, 7, 1), Date::Ymd(2026, 7, 1), 21},
      {Date::Ymd(2027, 1, 2), Date::Ymd(2026, 12, 31), 21},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.booking.Dtos());
    EXPECT_EQ(rules::ValidRate(TaxCodeOf(r), row.working, row.booking), Money::FromInt(row.rate));
  }
}

TEST_F(TaxListTest, EditingAsksForTheSetPassword) {
  g.p_pass = HashPassword("geheim");
  OpenEditor(2, 1);
  t.Type("falsch");
  t.Key(K_ENTER);
  t.Type("x");  // after "Zugriff verweigert !"
  t.Key(K_ESC);
  StListe(c);
  EXPECT_FALSE(g.zugriff);
  EXPECT_EQ(Record(2).a_satz, Money::FromInt(19));
}

TEST_F(TaxListTest, ChoiceOfACodeTypesItIntoTheEntry) {
  data::UseOptions use;
  use.alias = "MATCH";
  use.indexes = {{Path("MATCH.NTX"), "match"}};
  auto area = session.UseIn(1, Path("STEUER.DBF"), use);
  ASSERT_TRUE(area.ok());
  ASSERT_TRUE((*area)->Goto(3).ok());  // code " 2"
  t.Key(K_ENTER);
  ASSERT_EQ(s.input().Wait(), K_ENTER);
  s.input().Keyboard(screen::KeySeq{'x'});  // type-ahead kept behind the code
  g.uebergabe = app::BookingKind::gbuch;
  EXPECT_EQ(St1(c, screen::kListKey, 5), screen::kListClose);
  EXPECT_EQ(s.input().Tpuffer(), (screen::KeySeq{screen::K_DEL, screen::K_DEL, '2', K_ENTER, 'x'}));
  g.uebergabe = app::BookingKind::obuch;
  EXPECT_EQ(St1(c, screen::kListKey, 5), screen::kListClose);
  EXPECT_FALSE(s.input().HasPending());
}

}  // namespace
}  // namespace vx::master::ui
