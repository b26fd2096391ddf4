/*
 * Runs the template of the source tree through ParseTemplate and LawFromTemplate and checks the
 * resulting law on both sides of its date and amount limits. Because Shipped reads the real file,
 * an edit to the template's periods can require new expected values here. The last test builds a
 * small table in memory instead, to check the error path.
 */
#include "assets/law_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "tests/support/temp_dir.h"

namespace vx::assets {
namespace {

Money M(const char* s) { return *Money::Parse(s); }
Date D(int y, int m, int d) { return Date::Ymd(y, m, d); }

// The checks are EXPECT_ because gtest's ASSERT_ macros need a function that returns void.
rules::DepreciationLaw Shipped() {
  std::ifstream in(testing::SourceDir() / "templates" / "AFARECHT.txt");
  std::stringstream text;
  text << in.rdbuf();
  Result<data::TableTemplate> t = data::ParseTemplate(text.str(), "AFARECHT.txt");
  EXPECT_TRUE(t.ok()) << t.status().message();
  Result<rules::DepreciationLaw> law = LawFromTemplate(*t);
  EXPECT_TRUE(law.ok()) << law.status().message();
  return *law;
}

// Each period boundary of the shipped table: the last day of one period
// and the first of the next.
TEST(ShippedLaw, EveryPeriodBoundary) {
  const rules::DepreciationLaw law = Shipped();
  struct Case {
    Date acquired;
    bool by_months;
    bool declining;
    const char* max_rate;  // at a life of 5 years
    const char* special;
  } cases[] = {
      {D(2003, 12, 31), false, true, "30.00", "20.00"},
      {D(2004, 1, 1), true, true, "30.00", "20.00"},
      {D(2019, 12, 31), true, true, "30.00", "20.00"},
      {D(2020, 1, 1), true, true, "25.00", "20.00"},
      {D(2022, 12, 31), true, true, "25.00", "20.00"},
      {D(2023, 1, 1), true, false, "0", "20.00"},
      {D(2023, 12, 31), true, false, "0", "20.00"},
      {D(2024, 1, 1), true, false, "0", "40.00"},
      {D(2024, 3, 31), true, false, "0", "40.00"},
      {D(2024, 4, 1), true, true, "20.00", "40.00"},
      {D(2024, 12, 31), true, true, "20.00", "40.00"},
      {D(2025, 1, 1), true, false, "0", "40.00"},
      {D(2025, 6, 30), true, false, "0", "40.00"},
      {D(2025, 7, 1), true, true, "30.00", "40.00"},
      {D(2027, 12, 31), true, true, "30.00", "40.00"},
      {D(2028, 1, 1), true, false, "0", "40.00"},
  };
  for (const Case& c : cases) {
    const std::string at = c.acquired.Dtoc(true);
    EXPECT_EQ(law.ByMonths(c.acquired), c.by_months) << at;
    // Five years give a linear rate of 20 percent, so the fixed cap decides: for July 2025 three
    // times 20 is 60, and the cap holds it at 30.00.
    const rules::DecliningLimit limit = law.Declining(c.acquired, 5);
    EXPECT_EQ(limit.allowed, c.declining) << at;
    // Where declining depreciation is not allowed, the "0" in the table only fills the column and
    // is not compared.
    if (c.declining) {
      EXPECT_EQ(limit.max_rate, M(c.max_rate)) << at;
    }
    EXPECT_EQ(law.SpecialPercent(c.acquired), M(c.special)) << at;
  }
  // The multiple of the linear rate binds for a long life.
  EXPECT_EQ(law.Declining(D(2025, 7, 1), 20).max_rate, M("15.00"));
  // The linear rate over 20 years is 5 percent. Twice that is 10.00, below the cap of 20.00; the
  // next line has 2.5 times, 12.50, below 25.00.
  EXPECT_EQ(law.Declining(D(2024, 4, 1), 20).max_rate, M("10.00"));
  EXPECT_EQ(law.Declining(D(2020, 1, 1), 20).max_rate, M("12.50"));
}

TEST(ShippedLaw, PoolBoundariesAndEveryRowHasItsSource) {
  const rules::DepreciationLaw law = Shipped();
  EXPECT_EQ(law.Pool(D(2007, 12, 31), M("500")), nullptr);
  EXPECT_NE(law.Pool(D(2008, 1, 1), M("150.01")), nullptr);
  // The lower limit is exclusive: 150.00 stays out and 150.01 above is in. From 2018 the same
  // holds for 250.00 and 250.01, while the upper limit of 1000.00 still belongs to the pool.
  EXPECT_EQ(law.Pool(D(2017, 12, 31), M("150.00")), nullptr);
  EXPECT_NE(law.Pool(D(2017, 12, 31), M("200.00")), nullptr);
  EXPECT_EQ(law.Pool(D(2018, 1, 1), M("200.00")), nullptr);
  EXPECT_EQ(law.Pool(D(2018, 1, 1), M("250.00")), nullptr);
  EXPECT_NE(law.Pool(D(2018, 1, 1), M("250.01")), nullptr);
  EXPECT_NE(law.Pool(D(2026, 5, 1), M("1000.00")), nullptr);
  EXPECT_EQ(law.Pool(D(2026, 5, 1), M("1000.01")), nullptr);
  // Each failure message prints another column of the row, so that the row can be found when the
  // checked one is empty.
  for (const rules::LawPeriod& p : law.periods()) {
    EXPECT_FALSE(p.quelle.empty()) << p.text;
    EXPECT_FALSE(p.quelle_datum.empty()) << p.text;
    EXPECT_FALSE(p.text.empty()) << p.quelle;
  }
}

TEST(ShippedLaw, ContradictoryTableNamesTheRow) {
  Result<data::TableTemplate> t = data::ParseTemplate(
      "table AFARECHT.DBF\nfield REGEL C 10\nfield VON D 8\nfield BIS D 8\n"
      "columns REGEL | VON | BIS\nrow MONATE | | \nrow SONDER7G | | \nrow LINEAR | | \n",
      "x.txt");
  ASSERT_TRUE(t.ok()) << t.status().message();
  Result<rules::DepreciationLaw> law = LawFromTemplate(*t);
  ASSERT_FALSE(law.ok());
  // Rows count from 1 and the table, field and columns lines do not count, so LINEAR is row 3.
  EXPECT_NE(law.status().message().find("Zeile 3"), std::string::npos) << law.status().message();
}

}  // namespace
}  // namespace vx::assets
