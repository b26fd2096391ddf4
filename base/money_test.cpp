/*
 * Pins down the rounding, parsing limits and display forms of Money. Most inputs are parsed from
 * text, so a tie such as 1.005 is a true tie and not a binary approximation.
 */
#include "base/money.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MoneyTest, RoundsHalfAwayFromZero) {
  struct Row {
    const char* in;
    int decimals;
    const char* out;
  } rows[] = {
      {"1.005", 2, "1.01"},  {"2.675", 2, "2.68"}, {"-0.125", 2, "-0.13"}, {"0.004", 2, "0.00"},
      {"-0.004", 2, "0.00"}, {"1234.5", 0, "1235"}, {"-1234.5", 0, "-1235"},       {"0.0000005", 6, "0.000001"},
  };
  // -0.004 must lose its minus sign once it rounds to zero. 0.0000005 is already rounded by Parse,
  // as it has a seventh decimal.
  for (const Row& r : rows) {
    auto m = Money::Parse(r.in);
    ASSERT_TRUE(m) << r.in;
    EXPECT_EQ(m->ToString(r.decimals), r.out) << r.in << " @" << r.decimals;
  }
}

TEST(MoneyTest, RoundsToTensWithNegativeDecimals) {
  // 15 is a tie between 10 and 20 and goes outward; -149 is only 49 past -100 and goes back.
  EXPECT_EQ(Money::FromInt(15).Round(-1), Money::FromInt(20));
  EXPECT_EQ(Money::FromInt(-149).Round(-2), Money::FromInt(-100));
}

TEST(MoneyTest, ParsesFieldTextAndRejectsGarbage) {
  EXPECT_EQ(Money::Parse("    -1234.50")->ToString(2), "-1234.50");
  EXPECT_EQ(Money::Parse("1.234,56", ',')->ToString(2), "1234.56");
  EXPECT_EQ(Money::Parse("-.5")->ToString(1), "-0.5");
  // "1,5" fails because a comma has no meaning while '.' is the decimal separator, "--1" because
  // one sign is accepted, and "-" for lack of digits.
  for (const char* bad : {"", "   ", "1.2.3", "12a", "-", "1,5", "--1"})
    EXPECT_FALSE(Money::Parse(bad)) << bad;
}

// The largest amount parses exactly; one micro-unit more (also by
// rounding a seventh decimal) is refused rather than wrapped around.
TEST(MoneyTest, ParseRefusesAmountsBeyondTheRange) {
  EXPECT_EQ(Money::Parse("9223372036854.775807")->micros(), INT64_MAX);
  EXPECT_EQ(Money::Parse("-9223372036854.775807")->micros(), -INT64_MAX);
  // The first two fail on the fraction, where 775807 is the most that fits beside the largest unit
  // count; the last two already exceed that unit count.
  for (const char* big : {"9223372036854.775808", "9223372036854.7758075", "9223372036855",
                          "99999999999999999999"})
    EXPECT_FALSE(Money::Parse(big)) << big;
}

TEST(MoneyTest, SumsAreExact) {
  Money sum;
  // Ten times 100000 micros is exactly 1000000; a sum of binary doubles would miss 1.
  for (int i = 0; i < 10; ++i) sum += *Money::Parse("0.10");
  EXPECT_EQ(sum, Money::FromInt(1));
}

TEST(MoneyTest, ProductAndQuotientRoundAtSixDecimals) {
  Money gross = *Money::Parse("119.00");
  Money rate = *Money::Parse("19");
  // Multiplying first keeps the intermediate exact: 119 * 100 = 11900, then 11900 / 119 = 100.
  Money net = gross * Money::FromInt(100) / (Money::FromInt(100) + rate);
  EXPECT_EQ(net.ToString(2), "100.00");
  EXPECT_EQ((Money::FromInt(1) / Money::FromInt(3)).ToString(6), "0.333333");
  EXPECT_EQ((Money::FromInt(-2) / Money::FromInt(3)).ToString(6), "-0.666667");
  // The sign of a quotient follows both operands, exactly.
  EXPECT_EQ(Money::FromInt(10) / Money::FromInt(-2), Money::FromInt(-5));
  EXPECT_EQ(Money::FromInt(-10) / Money::FromInt(-2), Money::FromInt(5));
  EXPECT_EQ(Money::FromInt(-10) * Money::FromInt(-2), Money::FromInt(20));
}

// German input: points group thousands before the comma only.
TEST(MoneyTest, GermanInputRefusesMisplacedSeparators) {
  EXPECT_EQ(Money::Parse("1.234.567,89", ',')->ToString(2), "1234567.89");
  EXPECT_EQ(Money::Parse("-12,5", ',')->ToString(2), "-12.50");
  // A point after the comma is refused, as is a second comma; a lone comma has no digits.
  for (const char* bad : {"1,2.34", "1,2,3", "12,3a", ",", "1.2,3.4"})
    EXPECT_FALSE(Money::Parse(bad, ',')) << bad;
}

TEST(MoneyTest, FormatsForFieldsAndGermanDisplay) {
  EXPECT_EQ(Money::Parse("-1234.5")->Format(12, 2), "    -1234.50");
  EXPECT_EQ(Money::FromInt(123456).Format(4, 0), "****");
  EXPECT_EQ(Money::Parse("1234567.891")->German(2), "1.234.567,89");
  // The minus sign must not count as a digit, or a point would follow it.
  EXPECT_EQ(Money::Parse("-999.5")->German(2), "-999,50");
}

}  // namespace
}  // namespace vx
