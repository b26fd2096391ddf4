// The button bar: screen rectangles that stand for key strings. While the bar
// is active, a press of the left mouse button inside a button types its keys
// (through the wait of input_queue.h). Menus and message boxes activate their
// buttons right before a wait and deactivate them right after.
#pragma once

#include <utility>
#include <vector>

#include "screen/cell_grid.h"
#include "screen/keys.h"
#include "screen/mouse.h"

namespace vx::screen {

struct Button {
  Rect rect;
  KeySeq keys;
};

class ButtonBar {
 public:
  // SCHALT_AKT: activates the buttons (replacing any active ones).
  void SchaltAkt(std::vector<Button> buttons);
  // SCHALT_AUS: deactivates the bar.
  void SchaltAus();
  bool active() const { return active_; }
  const std::vector<Button>& buttons() const { return buttons_; }

  // SCHALT_PRE: the 1-based number of the button under a pressed left button
  // (MAUS_PRESS + FINDE_SCH), 0 when the button is not pressed or no button
  // lies under the pointer.
  int SchaltPre(MouseState& mouse) const;

 private:
  bool active_ = false;
  std::vector<Button> buttons_;
};

// Buttons active for one scope (one wait), however it ends: SCHALT_AKT on
// construction, SCHALT_AUS when the scope is left.
class ButtonScope {
 public:
  ButtonScope(ButtonBar& bar, std::vector<Button> buttons) : bar_(bar) {
    bar_.SchaltAkt(std::move(buttons));
  }
  ~ButtonScope() { bar_.SchaltAus(); }
  ButtonScope(const ButtonScope&) = delete;
  ButtonScope& operator=(const ButtonScope&) = delete;

 private:
  ButtonBar& bar_;
};

}  // namespace vx::screen
