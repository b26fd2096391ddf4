// The device the screen is shown on and the keys come from. Two backends:
// ncurses (ncurses_terminal.h) for people, headless (headless_terminal.h) for
// tests. A terminal shows a CellGrid, reports keys as xBase key codes
// (keys.h) and mouse buttons in screen rows and columns.
#pragma once

#include <optional>
#include <vector>

#include "screen/cell_grid.h"

namespace vx::screen {

enum class CursorShape { off, normal, block };

enum class MouseAction { press, release, move };

// A mouse report of the left button, in screen coordinates of the 25 x 80
// grid (a terminal larger than the grid has already subtracted its offset).
struct MouseEvent {
  MouseAction action = MouseAction::press;
  int row = 0;
  int col = 0;
  bool operator==(const MouseEvent&) const = default;
};

// One input event: a key code, a mouse report, or a resize the terminal has
// already redrawn for (the program need not act on it).
struct InputEvent {
  enum class Kind { key, mouse, resize };
  Kind kind = Kind::key;
  int key = 0;
  MouseEvent mouse;

  static InputEvent Key(int k) { return {Kind::key, k, {}}; }
  static InputEvent Mouse(MouseEvent m) { return {Kind::mouse, 0, m}; }
  static InputEvent Resize() { return {Kind::resize, 0, {}}; }
  bool operator==(const InputEvent&) const = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows `grid`; `changed` lists the cells (row * kCols + col) that differ
  // from what the previous Draw showed. The first Draw after construction or
  // Resume gets every cell.
  virtual void Draw(const CellGrid& grid, const std::vector<int>& changed) = 0;
  // Places the text cursor and sets its shape (off hides it). It ends an
  // update: what Draw was given is on the device afterwards.
  virtual void SetCursor(int row, int col, CursorShape shape) = 0;

  // The next input event. timeout_ms: nullopt waits as long as it takes, 0
  // only looks. nullopt when nothing arrived in time.
  virtual std::optional<InputEvent> Read(std::optional<int> timeout_ms) = 0;

  // Switches mouse reporting on; false when the terminal has no mouse.
  virtual bool EnableMouse() = 0;
  // A tone of the given frequency and duration (a terminal may only beep).
  virtual void Tone(int hertz, int milliseconds) = 0;

  // Gives the terminal back to the shell (for an external command) and takes
  // it again; Resume redraws the whole screen at the next Draw.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

}  // namespace vx::screen
