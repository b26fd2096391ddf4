/*
 * Checks the reading of yes/no texts against a table of cases, then the way back.
 */
#include "base/yes_no.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(YesNoTest, ReadsJaNeinOnceAndWritesItBack) {
  struct Case {
    const char* text;
    bool otherwise;
    bool read;
  } cases[] = {
      {"J", false, true},   {"N", true, false},   {"j", false, true}, {"n", true, false},
      {" J ", false, true}, {"", true, true},     {"", false, false}, {" ", true, true},
      {"X", false, false},  {"JA", false, false}, {"Y", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadJaNein(c.text, c.otherwise), c.read) << "'" << c.text << "'";
  }
  // The fallback is the opposite of the expected value, so a written letter that is not recognised
  // fails the check.
  for (bool yes : {true, false}) EXPECT_EQ(ReadJaNein(JaNein(yes), !yes), yes);
  EXPECT_EQ(JaNein(true), "J");
  EXPECT_EQ(JaNein(false), "N");
}

}  // namespace
}  // namespace vx
