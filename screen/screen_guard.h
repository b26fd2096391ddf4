// What a dialogue changes on the screen, put back when its scope ends
// however it ends (a return, an error on its way to the error window, a
// key script that ran out): a region of the grid, and, as far as the guard
// is asked to keep them, the colour setting and the text cursor (position
// and shape).
#pragma once

#include "screen/cell_grid.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace vx::screen {

// What a ScreenGuard puts back besides its region.
struct GuardedParts {
  bool colour = true;
  bool cursor = true;  // position and shape
};

class ScreenGuard {
 public:
  static constexpr Rect kWholeScreen{0, 0, kRows - 1, kCols - 1};

  // REQUIRES: `region` lies on the screen.
  explicit ScreenGuard(Screen& screen, const Rect& region = kWholeScreen, GuardedParts keep = {});
  ~ScreenGuard();
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  Screen& screen_;
  SavedRegion saved_;
  GuardedParts keep_;
  ColorSpec colour_;
  int row_, col_;
  CursorShape shape_;
};

}  // namespace vx::screen
