/*
 * Accumulates mouse events in counters and turns them into a held-button state when polled, so a
 * click completed between two polls is still reported once.
 */
#include "screen/mouse.h"

namespace vx::screen {

void MouseState::OnEvent(const MouseEvent& e) {
  row_ = e.row;
  col_ = e.col;
  if (e.action == MouseAction::press) ++presses_;
  if (e.action == MouseAction::release) ++releases_;
}

void MouseState::Mausinit(bool driver_present) {
  if (initialised_) return;
  initialised_ = true;
  present_ = driver_present;
}

bool MouseState::MausPress() {
  if (presses_ > 0) {
    // The release count is left alone here, so after a complete click the next call returns false.
    presses_ = 0;
    held_ = true;
    return true;
  }
  if (!held_) return false;
  held_ = releases_ == 0;
  releases_ = 0;
  return held_;
}

int FindeSch(std::span<const Rect> buttons, int row, int col) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].Contains(row, col)) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace vx::screen
