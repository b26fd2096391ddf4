/*
 * Exercises the drawing helpers on bare grids and the mouse and cursor functions on a mouse state
 * or a scripted screen. Most checks look just outside the affected area as well, since an extra or
 * missing cell at an edge is the likeliest mistake. Tables pair each input with its result, and a
 * fresh or copied grid shows what stayed unchanged.
 */
#include "screen/native.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen/headless_terminal.h"

namespace vx::screen {
namespace {

TEST(Native, SayOaHighlightsHotLetter) {
  CellGrid g;
  g.Recolor({5, 0, 5, 79}, 0x70);
  SayOa(g, 5, 10, "#Buchen", "R/W");
  EXPECT_EQ(g.Text(5, 10, 6), "Buchen");
  // 116 is 0x74, red on white: the hot attribute replaces the whole old one, background included.
  EXPECT_EQ(g.at(5, 10).attr, 116);
  for (int col = 11; col <= 16; ++col) EXPECT_EQ(g.at(5, col).attr, 0x70) << col;
  // The '#' takes no cell, so the six letters end at column 15 and this one remains blank.
  EXPECT_EQ(g.at(5, 16).ch, ' ');
}

TEST(Native, SayOaWithoutOrZeroHotColourWritesHash) {
  struct Row {
    const char* name;
    std::function<void(CellGrid&)> say;
  };
  const Row rows[] = {
      {"three arguments", [](CellGrid& g) { SayOa(g, 1, 0, "a#b"); }},
      {"hot attribute 0", [](CellGrid& g) { SayOa(g, 1, 0, "a#b", 0); }},
      {"colour giving 0", [](CellGrid& g) { SayOa(g, 1, 0, "a#b", "N/N"); }},
  };
  for (const Row& r : rows) {
    // A new grid for each row, so the text of an earlier variant cannot make a later one pass.
    CellGrid g;
    r.say(g);
    EXPECT_EQ(g.Text(1, 0, 3), "a#b") << r.name;
    EXPECT_EQ(g.at(1, 1).attr, kDefaultAttr) << r.name;
  }
}

TEST(Native, SayOaWrapsAndStopsAt255) {
  CellGrid g;
  SayOa(g, 0, 78, "xyz");
  EXPECT_EQ(g.Text(1, 0, 1), "z");
  SayOa(g, 2, 0, std::string(300, 'q'));
  // 255 characters from row 2 end at cell 160 + 254 = 414, which is row 5, column 14; the next
  // cell must be untouched.
  EXPECT_EQ(g.at(2 + 255 / 80, 255 % 80 - 1).ch, 'q');
  EXPECT_EQ(g.at(2 + 255 / 80, 255 % 80).ch, ' ');
  SayOa(g, 24, 79, "#ab", 0x4F);  // ends on the last cell, nothing beyond
  EXPECT_EQ(g.at(24, 79), (Cell{'a', 0x4F}));
}

TEST(Native, SchattenColoursRightColumnAndBottomRow) {
  for (bool mono : {false, true}) {
    CellGrid g;
    g.Fill({0, 0, 24, 79}, 'x', 0x1F);
    Schatten(g, 12, 8, 19, 71, mono);
    Attr shadow = mono ? 7 : 8;
    EXPECT_EQ(g.at(13, 72), (Cell{'x', shadow}));
    // The corner belongs to the shadow, while the cells checked below at its two open ends and
    // inside the window do not.
    EXPECT_EQ(g.at(20, 72).attr, shadow);
    EXPECT_EQ(g.at(20, 9).attr, shadow);
    EXPECT_EQ(g.at(20, 8).attr, 0x1F);
    EXPECT_EQ(g.at(12, 72).attr, 0x1F);
    EXPECT_EQ(g.at(19, 71).attr, 0x1F);
  }
  CellGrid g;
  // The shadow would lie in row 25 and column 80, so not even the window's own last cell may
  // change.
  Schatten(g, 20, 70, 24, 79, false);  // off the screen: clipped
  EXPECT_EQ(g.at(24, 79).attr, kDefaultAttr);
}

TEST(Native, AttrRecoloursOnlyProperRectangles) {
  CellGrid g;
  g.Write(1, 0, "Kopf", 0x07);
  AttrRect(g, 1, 0, 1, 79, "N/W");
  EXPECT_EQ(g.at(1, 0), (Cell{'K', 112}));
  EXPECT_EQ(g.at(1, 79).attr, 112);
  CellGrid before = g;
  // Top below bottom here, and right before left in the next call: both are empty rectangles and
  // must leave the grid as it was.
  AttrRect(g, 5, 0, 4, 79, "W/R+");
  AttrRect(g, 5, 10, 5, 9, "W/R+");
  EXPECT_EQ(g, before);
}

TEST(Native, Hotkey) {
  // A leading '-' wins even when a '#' follows, only the first '#' counts, and one at the very end
  // has no letter to mark.
  const std::pair<std::string, std::string> rows[] = {
      {"-", ""},          {"-#Separator", ""},        {Dos("Mandant #reorganisieren"), "R"},
      {"ohne Raute", ""}, {Dos("#ändern"), Dos("Ä")}, {Dos("#öffnen"), Dos("Ö")},
      {"#x #y", "X"},     {"am Ende #", ""},          {"#1 Liste", "1"},
  };
  for (const auto& [text, hot] : rows) EXPECT_EQ(Hotkey(text), hot) << text;
}

TEST(Native, Abreit) {
  const std::pair<std::vector<std::string>, int> rows[] = {
      {{"abc", "", "abcdef"}, 3},
      {{}, 0},
      {{"", "abc"}, 0},
      {{"ab", "abcd", "a"}, 4},
  };
  for (const auto& [texts, width] : rows) EXPECT_EQ(Abreit(texts), width);
}

TEST(Native, FindeSchTakesFirstMatchingButton) {
  // The first two overlap at row 2, columns 15 to 20, where the lower number must win; column 21
  // belongs to the second alone.
  const Rect buttons[] = {{2, 10, 2, 20}, {2, 15, 4, 30}, {10, 0, 10, 79}};
  const struct {
    int row, col, n;
  } rows[] = {{2, 15, 1}, {3, 15, 2}, {2, 21, 2}, {10, 79, 3}, {11, 0, 0}, {2, 9, 0}};
  for (auto r : rows) EXPECT_EQ(FindeSch(buttons, r.row, r.col), r.n) << r.row << "," << r.col;
}

TEST(Native, MausPressReportsFromPressUntilReleaseSeen) {
  MouseState m;
  EXPECT_FALSE(m.MausPress());
  m.OnEvent({MouseAction::press, 3, 4});
  EXPECT_TRUE(m.MausPress());
  EXPECT_TRUE(m.MausPress());  // still held: no release counted
  m.OnEvent({MouseAction::release, 3, 4});
  // This call consumes the release, and the one after it shows that the state stays up.
  EXPECT_FALSE(m.MausPress());
  EXPECT_FALSE(m.MausPress());
  // A whole click between two calls still counts once.
  m.OnEvent({MouseAction::press, 5, 6});
  m.OnEvent({MouseAction::release, 5, 6});
  EXPECT_TRUE(m.MausPress());
  // The release was already counted before the first poll, so the click is not reported as held.
  EXPECT_FALSE(m.MausPress());
  EXPECT_EQ(m.row(), 5);
  EXPECT_EQ(m.col(), 6);
}

TEST(Native, MausinitOnlyOnceAndCursorQuery) {
  HeadlessTerminal t;
  Screen s(t);
  // Creating the screen does not detect the mouse; Mausinit has to be called first.
  EXPECT_FALSE(s.mouse().present());
  Mausinit(s);
  EXPECT_TRUE(s.mouse().present());
  EXPECT_TRUE(t.mouse_enabled());
  Setmaus(s, true);
  EXPECT_TRUE(s.mouse().pointer_shown());
  EXPECT_FALSE(Getcursor(s));
  s.SetCursorShape(CursorShape::normal);
  EXPECT_TRUE(Getcursor(s));
}

}  // namespace
}  // namespace vx::screen
