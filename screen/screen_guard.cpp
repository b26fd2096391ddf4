/*
 * Copies a grid region, the colour setting and the cursor on construction; the destructor writes
 * the region back, and the colour and cursor only where keep_ asks for them.
 */
#include "screen/screen_guard.h"

namespace vx::screen {

ScreenGuard::ScreenGuard(Screen& screen, const Rect& region, GuardedParts keep)
    : screen_(screen),
      saved_(screen.grid().Save(region)),
      keep_(keep),
      colour_(screen.color()),
      row_(screen.cursor_row()),
      col_(screen.cursor_col()),
      shape_(screen.cursor_shape()) {}

ScreenGuard::~ScreenGuard() {
  screen_.grid().Restore(saved_);
  if (keep_.colour) screen_.SetColor(colour_);
  if (keep_.cursor) {
    screen_.SetCursorPos(row_, col_);
    screen_.SetCursorShape(shape_);
  }
}

}  // namespace vx::screen
