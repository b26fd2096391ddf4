/*
 * Checks the scripted terminal by itself and then uses it to observe a Screen. The Screen tests
 * change the grid, call Flush and read from the terminal what arrived: the number of cells, the
 * number of draws, the cursor and the tones.
 */
#include "screen/headless_terminal.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen/screen.h"

namespace vx::screen {
namespace {

TEST(Headless, DumpShowsCharactersAsUtf8AndAttributeRuns) {
  CellGrid g;
  g.Recolor({0, 0, 0, 79}, 0x70);
  g.Write(0, 2, Dos("Überschuß"), 0x70);
  g.Box({2, 0, 4, 79}, BoxStyle::double_line, 0x1F);
  std::string dump = DumpGrid(g);
  EXPECT_NE(dump.find("00 |  Überschuß "), std::string::npos) << dump;
  EXPECT_NE(dump.find("02 |╔═"), std::string::npos) << dump;
  EXPECT_NE(dump.find("00 70x80\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("02 1Fx80\n"), std::string::npos) << dump;
  // Row 3 lies inside the box: only its edges at columns 0 and 79 carry 1F, and the 78 cells
  // between keep 07.
  EXPECT_NE(dump.find("03 1Fx1 07x78 1Fx1\n"), std::string::npos) << dump;
}

TEST(Headless, TypeUtf8TypesTheSubstituteOfCharactersWithoutCp437Form) {
  HeadlessTerminal t;
  t.TypeUtf8("ä€b");
  for (int key : {0x84, int{'E'}, int{'U'}, int{'R'}, int{'b'}}) EXPECT_EQ(t.Read(0)->key, key);
  EXPECT_FALSE(t.Read(0));
}

TEST(Headless, ExhaustedScriptMessageHoldsTheScreen) {
  HeadlessTerminal t;
  Screen s(t);
  s.grid().Write(12, 30, "Bitte warten", 0x1F);
  try {
    // The message dumps the cells the terminal received, not the Screen's grid, so this passes
    // only if the wait draws the grid before it reads.
    s.input().Wait();
    FAIL();
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("Bitte warten"), std::string::npos);
  }
}

TEST(Screen, FlushSendsOnlyChangedCells) {
  HeadlessTerminal t;
  Screen s(t);
  s.Flush();
  EXPECT_EQ(t.last_changed(), static_cast<size_t>(kRows * kCols));
  s.grid().Recolor({10, 0, 10, 79}, 0x4F);
  s.Flush();
  EXPECT_EQ(t.last_changed(), 80u);
  int draws = t.draw_count();
  s.Flush();
  // With nothing changed, Flush does not call Draw at all; an empty Draw would still raise the
  // count.
  EXPECT_EQ(t.draw_count(), draws);
  s.Suspend();
  s.Resume();
  s.Flush();
  // After a suspend and resume the whole screen is sent again, though no cell of the grid changed.
  EXPECT_EQ(t.last_changed(), static_cast<size_t>(kRows * kCols));
}

TEST(Screen, SayUsesCurrentColourAndMovesCursor) {
  HeadlessTerminal t;
  Screen s(t);
  s.SetColor("GR/B+,W/R+");
  s.Say(3, 78, "abc");
  EXPECT_EQ(s.grid().at(3, 78), (Cell{'a', 0x1E}));
  // The text starts two cells before the row's end: a and b fill columns 78 and 79, c wraps to
  // column 0 of row 4, and the cursor stops behind it at column 1.
  EXPECT_EQ(s.grid().at(4, 0).ch, 'c');
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.color().enhanced, 0x4F);
  s.SetCursorShape(CursorShape::block);
  s.Flush();
  EXPECT_EQ(t.cursor_shape(), CursorShape::block);
  EXPECT_EQ(t.cursor_row(), 4);
}

TEST(Screen, TonesOnlyWhenSoundIsOn) {
  HeadlessTerminal t;
  Screen s(t);
  s.Beep();
  EXPECT_TRUE(t.tones().empty());
  s.sound = true;
  s.Beep();
  s.Brumm();
  s.WarnBrumm();
  using T = HeadlessTerminal::ToneRecord;
  // The whole list is compared, so the first Beep, made with sound off, must have left no entry.
  EXPECT_EQ(t.tones(), (std::vector<T>{{2000, 55}, {200, 110}, {400, 220}}));
}

}  // namespace
}  // namespace vx::screen
