// The mouse as the program sees it: a driver-like state of the left button
// (presses and releases counted since they were last asked for, the pointer
// position) fed by the terminal's mouse events, and the flags `mouse present`
// and `pointer shown`.
#pragma once

#include <span>

#include "screen/cell_grid.h"
#include "screen/terminal.h"

namespace vx::screen {

class MouseState {
 public:
  // Driver side: counts a press or release and moves the pointer.
  void OnEvent(const MouseEvent& e);

  // MAUSINIT: the first call records whether a mouse is there; later calls
  // do nothing.
  void Mausinit(bool driver_present);
  // SETMAUS: remembers whether the pointer should be shown.
  void Setmaus(bool show) { pointer_shown_ = show; }
  bool present() const { return present_; }
  bool initialised() const { return initialised_; }
  bool pointer_shown() const { return pointer_shown_; }

  // MAUS_PRESS: true from a press until a call that sees its release. A call
  // that finds a press counted since the previous call is true; otherwise,
  // while the button is held, it is true until a release has been counted.
  bool MausPress();

  int row() const { return row_; }
  int col() const { return col_; }

  // MAUS_AUTO: while true, the wait shows the pointer during its wait and
  // hides it afterwards; a choice list clears it to keep the pointer shown.
  bool maus_auto = true;

 private:
  bool present_ = false;
  bool initialised_ = false;
  bool pointer_shown_ = false;
  bool held_ = false;
  int presses_ = 0;
  int releases_ = 0;
  int row_ = 0;
  int col_ = 0;
};

// FINDE_SCH: the 1-based number of the first rectangle holding the pointer
// position, 0 when none does.
int FindeSch(std::span<const Rect> buttons, int row, int col);

}  // namespace vx::screen
