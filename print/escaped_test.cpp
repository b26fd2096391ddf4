/*
 * Checks the exact escaped text, the way back to the same bytes, and the refusal of bad names.
 */
#include "print/escaped.h"

#include <gtest/gtest.h>

namespace vx::print {
namespace {

TEST(EscapedTest, ControlBytesByNameAndRowsOnLines) {
  // The literal is split because \x0f would otherwise take "ab" as further hex digits.
  std::string bytes = "\x1b@\x0f" "ab{\r\n\x84\xc4\f\r\x01";
  std::string text = EscapeBytes(bytes);
  EXPECT_EQ(text, "{ESC}@{SI}ab{x7B}{CR}{LF}\nä─{FF}\n{CR}{SOH}");
  Result<std::string> back = UnescapeBytes(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, bytes);
}

TEST(EscapedTest, RefusesUnknownNames) {
  EXPECT_FALSE(UnescapeBytes("{BOGUS}").ok());
  EXPECT_FALSE(UnescapeBytes("{ESC").ok());
}

}  // namespace
}  // namespace vx::print
