/*
 * Checks the attribute names one by one and then a whole dump. The grid in the second test has
 * three marked cells, and its untouched cells supply the third colour, so the text, the letters
 * and the legend can be compared line by line.
 */
#include "screen/screen_dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace vx::screen {
namespace {

TEST(ScreenDump, AttrColorNamesForegroundBrightBackgroundBlink) {
  struct Row {
    Attr attr;
    const char* color;
  };
  const Row rows[] = {{0x07, "W/N"},  {0x70, "N/W"},  {0x1F, "W+/B"},   {0x1E, "GR+/B"},
                      {0x4F, "W+/R"}, {0x08, "N+/N"}, {0x9E, "GR+/B*"}, {0x3B, "BG+/BG"}};
  for (const Row& r : rows) EXPECT_EQ(AttrColor(r.attr), r.color) << int(r.attr);
}

// Splits at line ends; the newline that closes the dump adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The letters follow the first occurrence reading from the top left, so the
// same colours give the same letters wherever they are drawn.
TEST(ScreenDump, TextColourMapAndLegend) {
  CellGrid g;
  g.at(0, 0) = {'V', 0x70};
  g.at(0, 1) = {0xC4, 0x1F};    // ─
  g.at(24, 79) = {0x84, 0x70};  // ä
  const std::vector<std::string> lines = Lines(ScreenDump(g));
  // Three headings, two blocks of 25 rows and three legend entries make 56 lines; screen row r is
  // therefore lines[1 + r] in the text and lines[27 + r] in the colour map.
  ASSERT_EQ(lines.size(), 1 + 25 + 1 + 25 + 1 + 3u);
  EXPECT_EQ(lines[0], "Zeichen");
  EXPECT_EQ(lines[1], "00 |V\u2500" + std::string(78, ' ') + "|");
  EXPECT_EQ(lines[25], "24 |" + std::string(79, ' ') + "\u00e4|");
  EXPECT_EQ(lines[26], "Farben");
  // 0x70 comes first and is A, 0x1F is B, and the blank cells with 0x07 follow as C.
  EXPECT_EQ(lines[27], "00 |AB" + std::string(78, 'C') + "|");
  EXPECT_EQ(lines[28], "01 |" + std::string(80, 'C') + "|");
  EXPECT_EQ(lines[51], "24 |" + std::string(79, 'C') + "A|");
  EXPECT_EQ(lines[52], "Legende");
  EXPECT_EQ(lines[53], "A 70 N/W");
  EXPECT_EQ(lines[54], "B 1F W+/B");
  EXPECT_EQ(lines[55], "C 07 W/N");
}

}  // namespace
}  // namespace vx::screen
