/*
 * Drives the booking list without a real terminal: a year prepared by the base fixture, a headless
 * screen and keys queued before the call. One test compares the text line of three booking kinds
 * with exact pictures, one lets a second session hold the year, and one browses kinds that have no
 * choice function. Because BListe returns only when the list is over, the tests check afterwards
 * that no queued key is left.
 */
#include "booking/ui/booking_list.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "booking/journal.h"
#include "booking/test_year.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::booking::ui {
namespace {

using expr::Value;

class BookingListTest : public testing::YearTest {
 protected:
  BookingListTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
  }

  // Must stay declared before s_, which is built over it: members are constructed in the order of
  // their declaration.
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
};

TEST_F(BookingListTest, LinesShowDayMonthAmountsAndTheKindOfTheLinesAccount) {
  struct Row {
    app::BookingKind kind;
    data::TableId table;
    const char* alias;
    int order;
    const char* want;
  } rows[] = {
      {app::BookingKind::gbuch, data::TableId::buchen, "BUCHEN", 2,
       "07.03  ER000012  4210   Miete vom 7. März                 100.00  A*  1200  "},
      {app::BookingKind::obuch, data::TableId::offpost, "OFFPOST", 3,
       "07.03  ER000012  4210   Miete vom 7. März             119.00          119.00 A"},
      {app::BookingKind::abuch, data::TableId::anlagen, "ANLAGE", 2,
       "07.03  ER000012  4210   Miete vom 7. März                  100.00     1200  "},
  };
  for (const Row& r : rows) {
    data::WorkArea* a =
        *OpenBookingArea(session_, dirs_, r.table, r.alias, r.order, /*shared=*/false);
    ASSERT_TRUE(a->AppendBlank().ok());
    a->Put("KONTONR", Value::Char("4210"));
    a->Put("DATUM", Value::FromDate(Date::Ymd(2026, 3, 7)));
    a->Put("BELEG", Value::Char("ER000012"));
    a->Put("TEXT", Value::Char(Dos("Miete vom 7. März")));
    a->Put("BETRAG", Value::Int(119));
    // The three tables differ in their fields. FieldIndex is negative for a field the table lacks,
    // so one loop body fills them all.
    if (a->FieldIndex("BETRAG_N") >= 0) a->Put("BETRAG_N", Value::Int(100));
    if (a->FieldIndex("TEILSUMME") >= 0) a->Put("TEILSUMME", Value::Int(119));
    if (a->FieldIndex("RESTWERT") >= 0) a->Put("RESTWERT", Value::Int(100));
    if (a->FieldIndex("AR") >= 0) a->Put("AR", Value::Char("A"));
    if (a->FieldIndex("MWST_AEND") >= 0) a->Put("MWST_AEND", Value::Char("*"));
    if (a->FieldIndex("GEGEN") >= 0) a->Put("GEGEN", Value::Char("1200"));
    ASSERT_TRUE(a->Commit().ok());
    ASSERT_TRUE(a->GoTop().ok());  // the relation puts RAHMEN on 4210
    EXPECT_EQ(cp437::ToUtf8(ListLine(r.kind, *a, *chart_)), r.want) << r.alias;
    // Measured on the code page 437 text, where a character is one byte, so size() is the width in
    // columns; in UTF-8 the "ä" of "März" would count twice.
    EXPECT_LE(ListLine(r.kind, *a, *chart_).size(), 78u) << r.alias;
    session_.Close(a->number());
  }
}

TEST_F(BookingListTest, AYearBookedAtAnotherWorkstationIsRefused) {
  // The second session plays the other workstation; `held` stays in scope until BListe has
  // returned, so the year is taken when the list asks for it.
  data::Session other;
  data::Dirs other_dirs(data::DefaultFileSystem(), prog_.string());
  ASSERT_TRUE(other_dirs.Cd("01/2026"));
  app::YearNumbering n;
  Result<std::unique_ptr<YearLock>> held = YearLock::Acquire(other, other_dirs, false, n);
  ASSERT_TRUE(held.ok());

  std::string picture;
  // The message is gone once BListe returns, so F12 copies its screen row while it waits; the
  // Enter queued behind it then ends the message.
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::RowUtf8(s_.grid(), 1); });
  t_.Keys({screen::K_F12, screen::K_ENTER});
  BookingContext ctx{g_, s_, session_, dirs_};
  BListe(ctx);
  EXPECT_NE(picture.find(cp437::ToUtf8(YearLock::BusyMessage())), std::string::npos) << picture;
  EXPECT_EQ(session_.Find("BUCHEN"), nullptr);
  EXPECT_EQ(t_.pending(), 0u);
}

// The open-item and asset lists show their bookings even where their own
// menus are not part of the program: Esc leaves them, nothing ends the run.
TEST_F(BookingListTest, KindsWithoutTheirOwnMenuStillBrowse) {
  for (app::BookingKind kind : {app::BookingKind::obuch, app::BookingKind::abuch}) {
    g_.uebergabe = kind;
    t_.Keys({screen::K_DOWN, screen::K_ENTER, screen::K_ESC});
    // Built without a registry, so Return finds no choice function for these kinds.
    BookingContext ctx{g_, s_, session_, dirs_};
    EXPECT_NO_THROW(BListe(ctx));
    EXPECT_EQ(t_.pending(), 0u);
  }
}

}  // namespace
}  // namespace vx::booking::ui
