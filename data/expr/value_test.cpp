/*
 * Pins down the value rules that are easy to break: the one-sided text comparison, shared arrays,
 * default number widths and the limits on stored width and decimals. Tables of rows feed Compare
 * and NumberText, while the other tests build values step by step and check them after each
 * change. Expected texts are written with their leading blanks, because the padding is part of the
 * result.
 */
#include "data/expr/value.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace vx::expr {
namespace {

struct CompareRow {
  const char* a;
  const char* b;
  bool exact;
  int want;
};

TEST(ValueTest, TextComparison) {
  const CompareRow rows[] = {
      {"ABC", "AB", false, 0}, {"AB", "ABC", false, -1}, {"ABC", "", false, 0},
      {"", "ABC", false, -1},  {"", "", false, 0},       {"ABD", "ABC", false, 1},
      {"ABC", "AB", true, 1},  {"AB  ", "AB", true, 0},  {"AB", "AB  ", true, 0},
      {"AB ", "AB", false, 0}, {"\x81", "z", false, 1},  // bytes compare unsigned
  };
  for (const auto& r : rows) {
    // The result is compared with -1, 0 or 1 itself, so text comparison must return these values
    // and not merely the right sign.
    int got = Compare(Value::Char(r.a), Value::Char(r.b), r.exact);
    EXPECT_EQ(got, r.want) << "'" << r.a << "' vs '" << r.b << "' exact " << r.exact;
  }
}

TEST(ValueTest, ExactEqualityAndMismatches) {
  EXPECT_TRUE(ExactlyEqual(Value::Char("AB"), Value::Char("AB")));
  EXPECT_FALSE(ExactlyEqual(Value::Char("AB "), Value::Char("AB")));
  EXPECT_TRUE(ExactlyEqual(Value(), Value()));
  EXPECT_FALSE(ExactlyEqual(Value(), Value::Int(0)));
  Value arr = Value::NewArray(1);
  Value same = arr;
  EXPECT_TRUE(ExactlyEqual(arr, same));
  // Both arrays hold one nil element, yet they are separate storage and so not equal.
  EXPECT_FALSE(ExactlyEqual(arr, Value::NewArray(1)));
  try {
    Compare(Value::Char("1"), Value::Int(1));
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::type);
  }
  // The empty date sorts before even the first day of year 1.
  EXPECT_LT(Compare(Value::FromDate(Date()), Value::FromDate(Date::Ymd(1, 1, 1))), 0);
  EXPECT_LT(Compare(Value::Logical(false), Value::Logical(true)), 0);
}

TEST(ValueTest, ArraysAreShared) {
  Value a = Value::NewArray(2);
  Value b = a;
  // Written through the copy and read back through the original, which works only if both hold the
  // same vector.
  b.array()[0] = Value::Char("x");
  EXPECT_EQ(a.array()[0].str(), "x");
  EXPECT_EQ(a.TypeLetter(), 'A');
  EXPECT_EQ(Value().TypeLetter(), 'U');
}

struct WidthRow {
  Value v;
  const char* text;
};

TEST(ValueTest, NumberTextUsesWidthAndDecimals) {
  // The two large negative rows sit on either side of the width limit: -999999999 fills ten
  // columns exactly, while -1000000000 moves to twenty. 123456 does not fit its own width of 5 and
  // turns into stars.
  const WidthRow rows[] = {
      {Value::Int(5), "         5"},
      {Value::Number(Money::FromCents(150), 2), "         1.50"},
      {Value::Number(Money::FromCents(700), 2, 5), " 7.00"},
      {Value::Number(Money::FromInt(123456), 0, 5), "*****"},
      {Value::Int(12345678901), "         12345678901"},
      {Value::Int(-1000000000), "         -1000000000"},
      {Value::Int(-999999999), "-999999999"},
      {Value::Number(Money::FromCents(-1), 0), "         0"},  // no "-0"
  };
  for (const auto& r : rows) EXPECT_EQ(NumberText(r.v), r.text) << r.text;
  // Eight decimals exceed Money's precision, so zeros are appended; the ten characters of the
  // number then get two blanks to fill 12.
  EXPECT_EQ(NumberText(Money::FromCents(1), 12, 8), "  0.01000000");
}

TEST(ValueTest, EmptinessAndDisplay) {
  EXPECT_TRUE(IsEmpty(Value::Char(" \t\r\n")));
  EXPECT_FALSE(IsEmpty(Value::Char(" x")));
  EXPECT_TRUE(IsEmpty(Value::FromDate(Date())));
  EXPECT_TRUE(IsEmpty(Value()));
  EXPECT_TRUE(IsEmpty(Value::NewArray()));
  // Length alone decides: one element makes the array non-empty even though that element is nil.
  EXPECT_FALSE(IsEmpty(Value::NewArray(1)));
  EXPECT_EQ(DisplayText(Value::Logical(true)), ".T.");
  EXPECT_EQ(DisplayText(Value::FromDate(Date::Ymd(2024, 3, 5)), true), "05.03.2024");
  EXPECT_EQ(DisplayText(Value::Number(Money::FromCents(250), 2, 6)), "  2.50");
}

TEST(ValueTest, SettersReuseTheValue) {
  Value v = Value::Int(1);
  v.SetChar("abc");
  EXPECT_EQ(v.str(), "abc");
  // The value is already text here, so MutableStr() must hand back "abc" and not a fresh empty
  // string.
  v.MutableStr() += "d";
  EXPECT_EQ(v.str(), "abcd");
  v.SetNumber(Money::FromInt(2), 1, 4);
  EXPECT_EQ(v.width(), 4);
  EXPECT_EQ(v.decimals(), 1);
  // Both arguments are out of range and stored as the nearest limit: 9 decimals become 6, width
  // 300 becomes 255.
  v.SetNumber(Money::FromInt(2), 9, 300);
  EXPECT_EQ(v.decimals(), 6);
  EXPECT_EQ(v.width(), 255);
  v.SetNil();
  EXPECT_TRUE(v.is_nil());
}

}  // namespace
}  // namespace vx::expr
