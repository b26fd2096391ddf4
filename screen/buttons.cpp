/*
 * Holds the current buttons and maps a mouse press to one of them through FindeSch.
 */
#include "screen/buttons.h"

namespace vx::screen {

void ButtonBar::SchaltAkt(std::vector<Button> buttons) {
  buttons_ = std::move(buttons);
  active_ = true;
}

void ButtonBar::SchaltAus() {
  active_ = false;
  // Emptied as well, because SchaltPre reads the list without testing active_.
  buttons_.clear();
}

int ButtonBar::SchaltPre(MouseState& mouse) const {
  if (!mouse.MausPress()) return 0;
  std::vector<Rect> rects;
  rects.reserve(buttons_.size());
  // Keeps the order of buttons_, so the number found is the index plus 1.
  for (const Button& b : buttons_) rects.push_back(b.rect);
  return FindeSch(rects, mouse.row(), mouse.col());
}

}  // namespace vx::screen
