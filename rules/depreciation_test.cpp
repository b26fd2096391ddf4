/*
 * Tests the depreciation amounts, the checks of entered data and the validation of the law table,
 * mainly against the small law built by TestLaw. Asset makes an asset in its year of acquisition;
 * a test then sets what differs and passes it to JahresAfa for a single year or to Schedule for
 * the whole life. The last test draws random assets and checks sums and bounds instead of fixed
 * figures.
 */
#include "rules/depreciation.h"

#include <gtest/gtest.h>

#include <random>

namespace vx::rules {
namespace {

Money M(const char* s) { return *Money::Parse(s); }
Date D(int y, int m, int d) { return Date::Ymd(y, m, d); }

LawPeriod Period(LawTopic t, Date von, Date bis, const char* faktor, const char* prozent,
                 const char* text = "") {
  LawPeriod p;
  p.topic = t;
  p.von = von;
  p.bis = bis;
  p.faktor = M(faktor);
  p.prozent = M(prozent);
  p.text = text;
  return p;
}

// A law of the shape the program ships: the half-year rule before 2004,
// declining 30 % before 2020 and 3 x / 30 % from mid-2025, special 20 % /
// 40 %, a pool from 2018.
DepreciationLaw TestLaw() {
  std::vector<LawPeriod> rows = {
      Period(LawTopic::first_year, {}, D(2003, 12, 31), "0", "0", "Halbjahr"),
      Period(LawTopic::first_year, D(2004, 1, 1), {}, "0", "0", "Monate"),
      Period(LawTopic::declining, {}, D(2019, 12, 31), "0", "30", "degr30"),
      Period(LawTopic::declining, D(2020, 1, 1), D(2025, 6, 30), "0", "0", "keine"),
      Period(LawTopic::declining, D(2025, 7, 1), D(2027, 12, 31), "3", "30", "degr3x"),
      Period(LawTopic::special, {}, D(2023, 12, 31), "0", "20", "7g20"),
      Period(LawTopic::special, D(2024, 1, 1), {}, "0", "40", "7g40"),
      Period(LawTopic::pool, D(2018, 1, 1), {}, "0", "20", "Pool"),
  };
  // Period leaves by_months and the cost range at their defaults, so they are set here by
  // position: index 1 must stay the months row and the last row the pool.
  rows[1].by_months = true;
  rows.back().betrag_von = M("250.01");
  rows.back().betrag_bis = M("1000.00");
  return *DepreciationLaw::Make(rows);
}

// Book value equal to cost and datum equal to the acquisition date put the asset at the start of
// its first year. A test of a later year must move book_value and fiscal_year itself.
AssetFigures Asset(AfaMethod m, const char* cost, const char* residual, int nd, Date acquired) {
  AssetFigures a;
  a.method = a.first_method = m;
  a.cost = a.book_value = M(cost);
  a.residual = M(residual);
  a.nd = nd;
  a.datum = a.acquired = acquired;
  a.fiscal_year = acquired.year();
  return a;
}

std::vector<std::string> Amounts(const std::vector<YearDepreciation>& years) {
  std::vector<std::string> out;
  for (const YearDepreciation& y : years) out.push_back(y.amount.ToString(2));
  return out;
}

// The yearly linear amount is (cost - residual) / life: (10000 - 1) / 5 = 1999.80. Under the
// half-year rule a September purchase gets half of it, 999.90, and the other half falls in a sixth
// year. Under the months rule September 2026 gets 4/12 of 4000 = 1333.33, and the last year takes
// the remaining 2666.67.
TEST(JahresAfa, WorkedExamplesYearByYear) {
  const DepreciationLaw law = TestLaw();
  struct Case {
    const char* name;
    AssetFigures asset;
    std::vector<std::string> amounts;
  } cases[] = {
      {"linear, bought in March (half-year rule)",
       Asset(AfaMethod::linear, "10000.00", "1.00", 5, D(1995, 3, 10)),
       {"1999.80", "1999.80", "1999.80", "1999.80", "1999.80"}},
      {"linear, bought in September (half-year rule)",
       Asset(AfaMethod::linear, "10000.00", "1.00", 5, D(1995, 9, 1)),
       {"999.90", "1999.80", "1999.80", "1999.80", "1999.80", "999.90"}},
      {"linear, bought in July: half the yearly amount",
       Asset(AfaMethod::linear, "1200.00", "0.00", 3, D(2001, 7, 1)),
       {"200.00", "400.00", "400.00", "200.00"}},
      {"linear, bought in September 2026: four months",
       Asset(AfaMethod::linear, "12000.00", "0.00", 3, D(2026, 9, 15)),
       {"1333.33", "4000.00", "4000.00", "2666.67"}},
      {"time-proportional from the month of purchase",
       Asset(AfaMethod::by_months, "1200.00", "0.00", 1, D(1999, 4, 1)),
       {"900.00", "300.00"}},
      {"rounding cents end on the residual value",
       Asset(AfaMethod::linear, "1000.00", "0.00", 3, D(2010, 1, 5)),
       {"333.33", "333.33", "333.34"}},
      {"pool: a fifth a year, whatever the month",
       Asset(AfaMethod::pool, "900.00", "0.00", 5, D(2026, 11, 2)),
       {"180.00", "180.00", "180.00", "180.00", "180.00"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Amounts(Schedule(c.asset, law, 12)), c.amounts) << c.name;
  }
}

// July gives six months under both rules; full_year tells these cases apart, false for the
// half-year rule and true for the months rule. A life of one year gets all twelve months even when
// bought in September.
TEST(JahresAfa, FirstYearRules) {
  const DepreciationLaw law = TestLaw();
  struct Case {
    const char* name;
    AssetFigures asset;
    bool gwg;
    int months;
    bool full_year;
  } cases[] = {
      {"half-year rule, June", Asset(AfaMethod::linear, "600", "0", 5, D(2003, 6, 30)), false, 12,
       true},
      {"half-year rule, July", Asset(AfaMethod::linear, "600", "0", 5, D(2003, 7, 1)), false, 6,
       false},
      {"months rule from 1.1.2004", Asset(AfaMethod::linear, "600", "0", 5, D(2004, 7, 1)), false,
       6, true},
      {"half-year rule, life of one year", Asset(AfaMethod::linear, "600", "0", 1, D(2003, 9, 1)),
       false, 12, true},
      {"low-value asset in December, full amount",
       Asset(AfaMethod::linear, "600", "0", 1, D(2026, 12, 1)), true, 12, true},
  };
  for (Case c : cases) {
    c.asset.gwg = c.gwg;
    const YearDepreciation y = JahresAfa(c.asset, law);
    EXPECT_EQ(y.months, c.months) << c.name;
    EXPECT_EQ(y.full_year, c.full_year) << c.name;
    if (c.gwg) {
      EXPECT_EQ(y.amount, c.asset.cost) << c.name;
    }
  }
}

// Year 1 takes 30 % of 10000 and year 2 takes 30 % of 7000 = 2100, more than the linear 6999 / 4 =
// 1749.75. From year 3 on the linear amount is larger: 4899 / 3 = 1633 for each of three years,
// which ends on exactly 1.00.
TEST(JahresAfa, DecliningSwitchesToLinearAndEndsOnTheResidualValue) {
  const DepreciationLaw law = TestLaw();
  AssetFigures a = Asset(AfaMethod::declining, "10000.00", "1.00", 5, D(2026, 1, 10));
  a.rate = M("30");
  const std::vector<YearDepreciation> years = Schedule(a, law, 10);
  ASSERT_EQ(years.size(), 5u);
  EXPECT_EQ(years[0].amount, M("3000.00"));
  EXPECT_EQ(years[1].amount, M("2100.00"));
  EXPECT_FALSE(years[1].switched);
  // Year 3: 30 % of 4900 = 1470, linear over the three years left 1633.
  EXPECT_TRUE(years[2].switched);
  EXPECT_EQ(years[2].amount, M("1633.00"));
  EXPECT_EQ(years.back().book_value, M("1.00"));
}

TEST(JahresAfa, SpecialDepreciationAndChangedBase) {
  const DepreciationLaw law = TestLaw();
  AssetFigures a = Asset(AfaMethod::linear, "10000.00", "0.00", 5, D(2026, 1, 10));
  a.sieben_g = true;
  a.special = M("4000.00");
  YearDepreciation y = JahresAfa(a, law);
  EXPECT_EQ(y.amount, M("6000.00"));  // 2000 linear on the cost + 4000 special
  EXPECT_EQ(y.special, M("4000.00"));
  // Next year the book value of 4000 is spread over the four years left.
  a.book_value = y.book_value;
  // The special amount already taken moves to special_before and the new one is cleared, so 2027
  // shows only the linear part: 4000 / 4 = 1000, not 2000 on the cost.
  a.special_before = y.special;
  a.special = Money();
  a.fiscal_year = 2027;
  a.datum = D(2027, 1, 1);
  y = JahresAfa(a, law);
  EXPECT_EQ(y.amount, M("1000.00"));
  // A special depreciation larger than what is left is cut to it.
  AssetFigures b = Asset(AfaMethod::linear, "100.00", "10.00", 5, D(2026, 1, 1));
  // The residual value of 10 leaves 20 to write off, so 50 special plus the linear share must come
  // out as 20 in total.
  b.book_value = M("30.00");
  b.fiscal_year = 2028;
  b.special = M("50.00");
  y = JahresAfa(b, law);
  EXPECT_EQ(y.amount, M("20.00"));
  EXPECT_EQ(y.book_value, M("10.00"));
}

TEST(JahresAfa, ChecksOfTheEnteredData) {
  const DepreciationLaw law = TestLaw();
  // Before 2020 the factor is 0, so the life does not matter and 30 % is the limit. The 2021 row
  // has rate 0, which refuses even 10 %.
  struct Case {
    const char* name;
    Date acquired;
    int nd;
    const char* rate;
    bool refused;
  } rates[] = {
      {"30.00 accepted", D(1998, 5, 1), 10, "30.00", false},
      {"30.01 refused", D(1998, 5, 1), 10, "30.01", true},
      {"2021: none", D(2021, 5, 1), 10, "10.00", true},
      {"7/2025, life 20: 3 x 5 % = 15 %", D(2025, 7, 1), 20, "15.00", false},
      {"7/2025, life 20: 15.01 refused", D(2025, 7, 1), 20, "15.01", true},
  };
  for (const Case& c : rates) {
    EXPECT_EQ(CheckDecliningRate(law, c.acquired, c.nd, M(c.rate)).has_value(), c.refused)
        << c.name;
  }
  EXPECT_TRUE(CheckDecliningAllowed(law, D(1998, 1, 1), AfaMethod::linear).has_value());
  EXPECT_TRUE(CheckDecliningAllowed(law, D(1998, 1, 1), AfaMethod::by_months).has_value());
  EXPECT_FALSE(CheckDecliningAllowed(law, D(1998, 1, 1), AfaMethod::declining).has_value());
  // Both ends of the cost range belong to the pool; 2017 is refused because the pool row starts in
  // 2018.
  EXPECT_TRUE(CheckPool(law, D(2026, 1, 1), M("250.00")).has_value());
  EXPECT_FALSE(CheckPool(law, D(2026, 1, 1), M("250.01")).has_value());
  EXPECT_FALSE(CheckPool(law, D(2026, 1, 1), M("1000.00")).has_value());
  EXPECT_TRUE(CheckPool(law, D(2017, 1, 1), M("500.00")).has_value());
  EXPECT_TRUE(IsLowValue(M("800.00"), M("800.00")));
  EXPECT_FALSE(IsLowValue(M("800.01"), M("800.00")));
  EXPECT_EQ(SpecialMaximum(law, D(2023, 12, 31), M("1000.00")), M("200.00"));
  EXPECT_EQ(SpecialMaximum(law, D(2024, 1, 1), M("1000.00")), M("400.00"));
}

TEST(DepreciationLaw, RefusesOverlapsAndGaps) {
  std::vector<LawPeriod> rows = {
      Period(LawTopic::first_year, {}, {}, "0", "0"),
      Period(LawTopic::special, {}, D(2023, 12, 31), "0", "20"),
      Period(LawTopic::special, D(2024, 1, 2), {}, "0", "40"),
  };
  // 1.1.2024 is missing between the two special rows. The first-year row is open on both sides, so
  // the special rows alone decide the result.
  EXPECT_FALSE(DepreciationLaw::Make(rows).ok());  // a day without special row
  rows[2].von = D(2023, 12, 31);
  EXPECT_FALSE(DepreciationLaw::Make(rows).ok());  // one day in two rows
  rows[2].von = D(2024, 1, 1);
  EXPECT_TRUE(DepreciationLaw::Make(rows).ok());
  rows.push_back(Period(LawTopic::declining, D(2020, 1, 1), D(2019, 1, 1), "0", "10"));
  EXPECT_FALSE(DepreciationLaw::Make(rows).ok());  // ends before it begins
}

// Over the whole useful life the amounts add up to cost minus residual
// value, and the book value never goes below the residual value.
TEST(JahresAfa, PropertyWholeLifeAddsUpAndNeverBelowResidual) {
  const DepreciationLaw law = TestLaw();
  // A fixed seed repeats the same assets on each run with one standard library, so the round
  // number in a failure message can be found again.
  std::mt19937 rng(4711);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const AfaMethod methods[] = {AfaMethod::linear, AfaMethod::declining, AfaMethod::by_months,
                               AfaMethod::pool};
  for (int round = 0; round < 3000; ++round) {
    const AfaMethod m = methods[pick(0, 3)];
    const int nd = m == AfaMethod::pool ? 5 : pick(1, 25);
    const Date acquired = D(pick(1995, 2030), pick(1, 12), pick(1, 28));
    AssetFigures a = Asset(m, "0", "0", nd, acquired);
    a.cost = a.book_value = Money::FromCents(pick(1, 50'000'000));
    a.residual = m == AfaMethod::pool ? Money() : Money::FromCents(pick(0, 1) * pick(0, 10'000));
    // A cost of a few cents could lie below the drawn residual value, and the expected sum would
    // then be negative.
    if (a.residual > a.cost) a.residual = a.cost;
    // Between 1.00 and 30.00 percent, drawn without regard to the law's limit for the date;
    // CheckDecliningRate is not part of this test.
    a.rate = Money::FromCents(pick(100, 3000));
    a.sieben_g = m == AfaMethod::linear && pick(0, 3) == 0;
    // Takes the whole, a half or a third of the maximum: for a cost of 1000 in 2024 that is 400,
    // 200 or 133.33.
    if (a.sieben_g)
      a.special = (SpecialMaximum(law, acquired, a.cost) / Money::FromInt(pick(1, 3))).Round(2);
    const std::vector<YearDepreciation> years = Schedule(a, law, 40);
    Money sum;
    for (const YearDepreciation& y : years) {
      sum += y.amount;
      ASSERT_GE(y.book_value, a.residual) << "round " << round;
      ASSERT_GE(y.amount, Money()) << "round " << round;
    }
    // The years of the life: nd years, one more when the first was partial.
    const int life_years = static_cast<int>(years.size());
    ASSERT_LE(life_years, nd + 1) << "round " << round;
    // Exact, with no tolerance: rounding cents have to be settled within the schedule.
    ASSERT_EQ(sum, a.cost - a.residual)
        << "round " << round << " method " << static_cast<int>(m) << " nd " << nd;
  }
}

}  // namespace
}  // namespace vx::rules
