/*
 * Runs one table of typed names through NewChartName against two existing charts and checks either
 * the resulting name or the refusal.
 */
#include "master/chart_rules.h"

#include <gtest/gtest.h>

namespace vx::master {
namespace {

TEST(NewChartName, PointsBecomeUnderscoresAndUnsafeNamesAreRefused) {
  // The clash is on the first six characters in capitals: "datev-99" meets "DATEV-03" at "DATEV-",
  // while "DATEV" has only five and passes. The trailing blanks of the second entry must not keep
  // "SKR04" from clashing.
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

}  // namespace
}  // namespace vx::master
