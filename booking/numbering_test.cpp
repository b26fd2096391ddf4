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
  EXPECT_EQ(n.automatik, "J");
  EXPECT_EQ(n.abel, "ER");
  EXPECT_EQ(n.kassenkto, "1000");
  n.trenn = "J";
  n.abel_nr = 41;
  n.ebel_nr = 42;
  n.gbel_nr = 43;
  n.allgemein = 99;  // not written with separate numbering
  n.mmerk_dat = Date::Ymd(2026, 4, 30);
  ASSERT_TRUE(SaveNumbering(**a, n).ok());
  app::YearNumbering back;
  ASSERT_TRUE(LoadNumbering(**a, back).ok());
  EXPECT_EQ(back.abel_nr, 41);
  EXPECT_EQ(back.ebel_nr, 42);
  EXPECT_EQ(back.gbel_nr, 43);
  EXPECT_EQ(back.allgemein, 1);
  EXPECT_EQ(back.mmerk_dat, Date::Ymd(2026, 4, 30));
}

}  // namespace
}  // namespace vx::booking
