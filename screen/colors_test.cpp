/*
 * Checks the two colour parsers, the two colour sets and the monochrome switch against fixed
 * strings and their expected values.
 */
#include "screen/colors.h"

#include <gtest/gtest.h>

namespace vx::screen {
namespace {

TEST(Colors, Ftonum) {
  // "W/W+" gives the highest value without blink, 8 + 7 + 16 * 7 = 127.
  const std::pair<const char*, int> rows[] = {
      {"W/B", 23},  {"W/B+", 31}, {"GR/B+", 30}, {"N/W", 112},     {"w/b+", 31}, {"XY/ZZ", 0},
      {"+W/B", 31}, {"W+/B", 31}, {"R/W", 116},  {"W/B,N/W", 23},  {"W/B*", 23}, {"BG/N", 3},
      {"U/W", 113}, {"", 0},      {"W/W+", 127}, {"W/B,N/W+", 23},
  };
  for (auto [text, value] : rows) EXPECT_EQ(Ftonum(text), value) << text;
}

TEST(Colors, ParseColorKeepsEmptyParts) {
  // Five different values, so that a slot that is kept shows which one it came from.
  ColorSpec base{1, 2, 3, 4, 5};
  ColorSpec c = ParseColor("R/R,R/R,,,R/R", base);
  EXPECT_EQ(c, (ColorSpec{0x44, 0x44, 3, 4, 0x44}));
  EXPECT_EQ(ParseColor("W/B+", base), (ColorSpec{0x1F, 2, 3, 4, 5}));
  EXPECT_EQ(ParseColor("W/B+,W/R+,,,GR/B+").enhanced, 0x4F);
  EXPECT_EQ(ParseColor("W/B+,W/R+,,,GR/B+").unselected, 0x1E);
  // 7 + 16 is 0x17, and the star adds 0x80.
  EXPECT_EQ(ParsePair("W*/B"), 0x97);
  // The slash fixes the side: the empty foreground counts as 0 and B goes to the background.
  EXPECT_EQ(ParsePair("/B"), 0x10);
}

TEST(Colors, SetsAndMonochromeParameter) {
  ColorSet c = ColorSet::Colour();
  EXPECT_EQ(c.neu_get_fa, "W/B+,W/R+,,,W/B+");
  EXPECT_EQ(ColorSet::Monochrome().neu_get_fa, "W/N,N/W,,,W/N");
  EXPECT_EQ(ColorSet::For(true).f_hinterdu, "W/N");
  const std::pair<const char*, bool> params[] = {{"sw", true}, {"SW", true},     {"xsWy", true},
                                                 {"", false},  {"FARBE", false}, {"s w", false}};
  for (auto [p, mono] : params) EXPECT_EQ(WantsMonochrome(p), mono) << p;
}

}  // namespace
}  // namespace vx::screen
