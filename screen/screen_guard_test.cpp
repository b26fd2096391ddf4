/*
 * Sets up a screen with known texts, colour and cursor, lets Scribble change them all inside a
 * ScreenGuard, and checks what is back after the scope ends. The cases vary the region, the parts
 * kept and whether the scope is left by an exception.
 */
#include "screen/screen_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "screen/headless_terminal.h"

namespace vx::screen {
namespace {

class ScreenGuardTest : public ::testing::Test {
 protected:
  ScreenGuardTest() : screen(term) {
    screen.SetColor("W/B,N/W");
    screen.Say(3, 0, "Liste der Konten");
    screen.Say(24, 0, "Kontenrahmen bearbeiten");
    screen.SetCursorPos(7, 12);
    screen.SetCursorShape(CursorShape::off);
  }
  // What a dialogue does to the screen.
  void Scribble() {
    screen.SetColor("N/W");
    screen.Clear({2, 0, 23, 79});
    screen.Say(3, 0, "Eingabe sichern (J/N)?");
    screen.Say(24, 0, "Steuersätze definieren");
    screen.SetCursorPos(12, 40);
    screen.SetCursorShape(CursorShape::normal);
  }
  // Must stay ahead of screen, which keeps a reference to it: members are constructed in this
  // order and destroyed in reverse.
  HeadlessTerminal term;
  Screen screen;
};

TEST_F(ScreenGuardTest, RegionColourAndCursorComeBackHoweverTheScopeEnds) {
  const SavedRegion whole = screen.grid().Save(ScreenGuard::kWholeScreen);
  const ColorSpec colour = screen.color();
  struct Case {
    const char* what;
    Rect region;
    GuardedParts keep;
    bool error_inside;
  } cases[] = {
      {"whole screen, all kept, returned", ScreenGuard::kWholeScreen, {}, false},
      {"whole screen, all kept, an error inside", ScreenGuard::kWholeScreen, {}, true},
      {"work area only", {2, 0, 23, 79}, {}, true},
      {"region and colour only", {2, 0, 23, 79}, {true, false}, true},
  };
  for (const Case& c : cases) {
    // Each case starts from the same state, since the case before may have left row 24 or the
    // cursor changed.
    screen.grid().Restore(whole);
    screen.SetColor(colour);
    screen.SetCursorPos(7, 12);
    screen.SetCursorShape(CursorShape::off);
    try {
      // The guard lives inside the try block, so unwinding has already run its destructor when the
      // handler is entered.
      ScreenGuard guard(screen, c.region, c.keep);
      Scribble();
      if (c.error_inside) throw std::runtime_error("Abbruch");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(screen.grid().Text(3, 0, 16), "Liste der Konten") << c.what;
    // The work area ends at row 23, so with that region Scribble's text in row 24 has to survive.
    const bool whole_kept = c.region.bottom == 24;
    EXPECT_EQ(screen.grid().Text(24, 0, 7), whole_kept ? "Kontenr" : "Steuers") << c.what;
    EXPECT_EQ(screen.color().normal, colour.normal) << c.what;
    // Where the cursor is not kept, the comparison must be false: Scribble's position 12, 40
    // remains.
    EXPECT_EQ(screen.cursor_row() == 7 && screen.cursor_col() == 12, c.keep.cursor) << c.what;
    EXPECT_EQ(screen.cursor_shape() == CursorShape::off, c.keep.cursor) << c.what;
  }
}

}  // namespace
}  // namespace vx::screen
