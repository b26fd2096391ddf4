/*
 * Checks the grid mainly at its edges: text that wraps or runs off the end, boxes too thin for a
 * frame, and saved rectangles that reach outside the screen.
 */
#include "screen/cell_grid.h"

#include <gtest/gtest.h>

namespace vx::screen {
namespace {

TEST(CellGrid, StartsBlankWhiteOnBlack) {
  CellGrid g;
  EXPECT_EQ(g.at(0, 0), (Cell{' ', 0x07}));
  EXPECT_EQ(g.at(24, 79), (Cell{' ', 0x07}));
}

TEST(CellGrid, WriteContinuesInNextRowAndStopsAtScreenEnd) {
  CellGrid g;
  // Columns 78 and 79 take "ab"; "cd" goes on at the start of row 4.
  g.Write(3, 78, "abcd", 0x1F);
  EXPECT_EQ(g.Text(3, 78, 2), "ab");
  EXPECT_EQ(g.Text(4, 0, 2), "cd");
  EXPECT_EQ(g.at(4, 1).attr, 0x1F);
  g.Write(24, 78, "xyz", 0x1F);  // "z" would lie behind the last cell
  EXPECT_EQ(g.Text(24, 78, 2), "xy");
  // A copy of the whole grid serves as reference: a start behind the last cell must change
  // nothing.
  CellGrid before = g;
  g.Write(30, 0, "far away", 0x1F);
  g.Write(-1, 0, "", 0x1F);
  EXPECT_EQ(g, before);
}

TEST(CellGrid, WriteCharsKeepsAttributes) {
  CellGrid g;
  // Gives the row a colour other than the default, so an overwritten attribute would show.
  g.Recolor({5, 0, 5, 79}, 0x70);
  g.WriteChars(5, 10, "Test");
  EXPECT_EQ(g.at(5, 10), (Cell{'T', 0x70}));
}

TEST(CellGrid, BoxDrawsFrameOnlyAndLinesForThinRects) {
  CellGrid g;
  // The dots reveal whether Box touches the inside.
  g.Fill({0, 0, 24, 79}, '.', 0x07);
  g.Box({2, 0, 23, 79}, BoxStyle::single, 0x1F);
  EXPECT_EQ(g.at(2, 0).ch, 0xDA);
  EXPECT_EQ(g.at(2, 79).ch, 0xBF);
  EXPECT_EQ(g.at(23, 0).ch, 0xC0);
  EXPECT_EQ(g.at(23, 79).ch, 0xD9);
  EXPECT_EQ(g.at(10, 0).ch, 0xB3);
  EXPECT_EQ(g.at(2, 40).ch, 0xC4);
  EXPECT_EQ(g.at(10, 40), (Cell{'.', 0x07}));
  // One row high, so even the first cell is a plain line character and not a corner.
  g.Box({12, 8, 12, 71}, BoxStyle::double_line, 0x4F);
  EXPECT_EQ(g.Text(12, 8, 3), "\xCD\xCD\xCD");
}

TEST(CellGrid, SaveRestoreIsAValueAndClipsToScreen) {
  CellGrid g;
  g.Write(10, 10, "Hallo", 0x1E);
  // 2 rows of 5 columns make 10 cells and 20 bytes.
  SavedRegion s = g.Save({10, 10, 11, 14});
  EXPECT_EQ(s.cells().size(), 10u);
  EXPECT_EQ(s.Bytes().size(), 20u);
  EXPECT_EQ(s.Bytes().substr(0, 2), "H\x1E");
  // Overwrites everything, so "Hallo" can only come back from the saved region; column 15 lies
  // just outside it and keeps its 'x'.
  g.Fill({0, 0, 24, 79}, 'x', 0x07);
  g.Restore(s);
  EXPECT_EQ(g.Text(10, 10, 5), "Hallo");
  EXPECT_EQ(g.at(10, 15).ch, 'x');

  SavedRegion edge = g.Save({23, 78, 26, 85});  // a shadow reaching off the screen
  // Rows 25 and 26 and columns 80 to 85 are cut off.
  EXPECT_EQ(edge.rect(), (Rect{23, 78, 24, 79}));
  g.Restore(edge);
  EXPECT_TRUE(g.Save({5, 5, 4, 5}).cells().empty());
}

}  // namespace
}  // namespace vx::screen
