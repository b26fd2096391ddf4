#include "master/chart_rules.h"

#include <gtest/gtest.h>

namespace vx::master {
namespace {

TEST(NewChartName, PointsBecomeUnderscoresAndUnsafeNamesAreRefused) {
  const std::vector<std::string> existing = {"DATEV-03", "SKR04   "};
  struct Row {
    const char* typed;
    const char* name;  // nullptr: refused
  } rows[] = {
      {"SKR.03", "SKR_03"},  {"  Meine ", "Meine"}, {"DATEV-04", nullptr},  {"datev-99", nullptr},
      {"DATEV", "DATEV"},    {"SKR04", nullptr},    {"SKR0", "SKR0"},       {"", nullptr},
      {"        ", nullptr}, {"../KR", nullptr},    {"..", nullptr},        {".hidden", nullptr},
      {"a/b", nullptr},      {"a\\b", nullptr},     {"C:X", nullptr},       {"a*b", nullptr},
      {"a?b", nullptr},      {"a\"b", nullptr},     {"a<b", nullptr},       {"a>b", nullptr},
      {"a|b", nullptr},      {"a\tb", nullptr},     {"ABCDEFGHI", nullptr}, {"BUCHEN", nullptr},
      {"a b", nullptr},      {" MEIN KR", nullptr}, {"SKR-04", "SKR-04"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    Result<std::string> got = NewChartName(r.typed, existing);
    if (r.name == nullptr) {
      EXPECT_FALSE(got.ok()) << *got;
    } else {
      ASSERT_TRUE(got.ok()) << got.status().ToString();
      EXPECT_EQ(*got, r.name);
    }
  }
}

TEST(EditableFields, FollowRecordEditorAndBookedState) {
  constexpr auto M = ChartEditor::master;
  constexpr auto Y = ChartEditor::year;
  const char* tax = "Bitte ändern Sie das Steuerkonto  <ESC>=Ende";
  const char* asset = "Bitte ändern Sie das Anlagekonto  <ESC>=Ende";
  struct Row {
    ChartEditor editor;
    uint32_t recno;
    bool booked;
    AccountEditable want;
  } rows[] = {
      {M, 1, false, {true, true, false, false, tax}},
      {M, 2, true, {true, true, false, false, tax}},
      {M, 3, false, {true, true, false, false, asset}},
      {M, 4, true, {true, true, true, true, ""}},
      {Y, 1, false, {true, true, false, false, tax}},
      {Y, 2, true, {false, true, false, false, tax}},
      {Y, 3, false, {true, true, false, false, asset}},
      {Y, 3, true, {false, true, false, false, asset}},
      {Y, 4, false, {true, true, true, true, ""}},
      {Y, 9, true, {false, true, false, false, ""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.editor == M ? "master " : "year ") << r.recno
                                    << (r.booked ? " booked" : ""));
    EXPECT_EQ(EditableFields(r.editor, r.recno, r.booked), r.want);
  }
}

TEST(IsBooked, NeedsMarkAndBalanceAndClearsStaleMark) {
  AccountBalances zero;
  AccountBalances ab3 = zero;
  ab3.ab[2] = Money::FromInt(5);
  AccountBalances ab13 = zero;
  ab13.ab[12] = Money::FromInt(-1);
  AccountBalances eb = zero;
  eb.eb = Money::FromInt(1);
  AccountBalances umsatz = zero;
  umsatz.umsatz = Money::FromInt(2);
  struct Row {
    const char* name;
    const char* gebucht;
    AccountBalances b;
    bool with_ab13;
    bool booked;
    bool clear;
  } rows[] = {
      {"no mark", " ", ab3, true, false, false},
      {"reversed to zero", "*", zero, true, false, true},
      {"opening of March", "*", ab3, false, true, false},
      {"AB13 counts for deletion", "*", ab13, true, true, false},
      {"AB13 not for changes", "*", ab13, false, false, true},
      {"end balance", "*", eb, false, true, false},
      {"turnover", "J", umsatz, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool clear = !r.clear;
    EXPECT_EQ(IsBooked(r.gebucht, r.b, r.with_ab13, &clear), r.booked);
    EXPECT_EQ(clear, r.clear);
  }
}

TEST(AccountValues, KindAndFlag) {
  for (const char* ok : {"E", "A", "G", "V"}) EXPECT_TRUE(IsAccountKind(ok)) << ok;
  for (const char* bad : {"", " ", "e", "X", "EA"}) EXPECT_FALSE(IsAccountKind(bad)) << bad;
  for (const char* ok : {"J", "N"}) EXPECT_TRUE(IsJaNein(ok)) << ok;
  for (const char* bad : {"", "j", "n", "Y", "JN"}) EXPECT_FALSE(IsJaNein(bad)) << bad;
}

}  // namespace
}  // namespace vx::master
