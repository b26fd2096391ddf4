/*
 * Takes the numbering record of a year's NUMMER.DBF through LoadNumbering, changes in memory, and
 * SaveNumbering. The first test loads the saved file into a second object to see which values
 * reached it. The second puts the switch fields directly into the record, so that what a load
 * makes of them and what a save leaves behind can be checked apart.
 */
#include "booking/numbering.h"

#include <gtest/gtest.h>

#include "booking/test_year.h"

namespace vx::booking {
namespace {

class NumberingFile : public testing::YearTest {};

TEST_F(NumberingFile, SavedCountersAndDateReadBack) {
  session_.Select(session_.FreeArea());
  Result<data::WorkArea*> a = session_.Use(YearFile("NUMMER.DBF"));
  ASSERT_TRUE(a.ok());
  app::YearNumbering n;
  ASSERT_TRUE(LoadNumbering(**a, n).ok());
  EXPECT_TRUE(n.automatik);
  EXPECT_EQ(n.abel, "ER");
  EXPECT_EQ(n.kassenkto, "1000");
  n.trenn = true;
  n.abel_nr = 41;
  n.ebel_nr = 42;
  n.gbel_nr = 43;
  n.allgemein = 99;  // not written with separate numbering
  n.mmerk_dat = Date::Ymd(2026, 4, 30);
  ASSERT_TRUE(SaveNumbering(**a, n).ok());
  // A fresh object, so the values compared below come from the file and not from what was set in
  // n.
  app::YearNumbering back;
  ASSERT_TRUE(LoadNumbering(**a, back).ok());
  EXPECT_EQ(back.abel_nr, 41);
  EXPECT_EQ(back.ebel_nr, 42);
  EXPECT_EQ(back.gbel_nr, 43);
  // The 99 set above did not reach the file.
  EXPECT_EQ(back.allgemein, 1);
  EXPECT_EQ(back.mmerk_dat, Date::Ymd(2026, 4, 30));
}

// The three switches are read once from their "J"/"N" fields; a blank field
// of an older file reads as no. Saving the counters leaves the file's
// switches as they were, byte for byte.
TEST_F(NumberingFile, SwitchesReadOnceAndTheFileKeepsThem) {
  struct Case {
    const char* automatik;
    const char* trennung;
    const char* nullen;
    bool a, t, n;
  } cases[] = {
      {"J", "J", "J", true, true, true},
      {"N", "N", "N", false, false, false},
      {"J", "N", "J", true, false, true},
      {" ", " ", " ", false, false, false},
  };
  for (const Case& c : cases) {
    session_.Select(session_.FreeArea());
    Result<data::WorkArea*> a = session_.Use(YearFile("NUMMER.DBF"));
    ASSERT_TRUE(a.ok());
    // PutRaw writes to the current record, so record 1 has to be current before the switches are
    // set.
    ASSERT_TRUE((*a)->Goto(1).ok());
    ASSERT_TRUE((*a)->PutRaw("AUTOMATIK", c.automatik).ok());
    ASSERT_TRUE((*a)->PutRaw("TRENNUNG", c.trennung).ok());
    ASSERT_TRUE((*a)->PutRaw("NULLEN", c.nullen).ok());
    app::YearNumbering n;
    ASSERT_TRUE(LoadNumbering(**a, n).ok());
    EXPECT_EQ(n.automatik, c.a) << c.automatik;
    // The row J, N, J would show a mix-up of trenn with either of the other two.
    EXPECT_EQ(n.trenn, c.t) << c.trennung;
    EXPECT_EQ(n.null, c.n) << c.nullen;
    ASSERT_TRUE(SaveNumbering(**a, n).ok());
    // Compared raw, because a blank and "N" both load as false and the flags alone could not show
    // that the blank was kept.
    EXPECT_EQ((*a)->Raw("AUTOMATIK"), c.automatik);
    EXPECT_EQ((*a)->Raw("TRENNUNG"), c.trennung);
    EXPECT_EQ((*a)->Raw("NULLEN"), c.nullen);
    // Closed in each round, since the next one opens the same file again.
    ASSERT_TRUE(session_.Close((*a)->number()).ok());
  }
}

}  // namespace
}  // namespace vx::booking
