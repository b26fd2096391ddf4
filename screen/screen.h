// The screen context every widget takes: the cell grid it draws into, the
// terminal that shows it, the keyboard buffer with hot keys and buttons, the
// mouse, the current colour setting, the text cursor, the sound switch and
// the active colour set. One per program run (tests make their own over a
// headless terminal).
#pragma once

#include <string_view>
#include <vector>

#include "screen/buttons.h"
#include "screen/cell_grid.h"
#include "screen/colors.h"
#include "screen/hotkeys.h"
#include "screen/input_queue.h"
#include "screen/mouse.h"
#include "screen/terminal.h"

namespace vx::screen {

class Screen {
 public:
  explicit Screen(Terminal& terminal, bool monochrome = false);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  CellGrid& grid() { return grid_; }
  const CellGrid& grid() const { return grid_; }
  Terminal& terminal() { return terminal_; }
  InputQueue& input() { return input_; }
  MouseState& mouse() { return mouse_; }
  HotKeys& hot_keys() { return hot_keys_; }
  ButtonBar& buttons() { return buttons_; }

  // The active colour variables; the program fills them at start-up.
  ColorSet colors;
  // Sounds are made only while this is on (setting "SOUND").
  bool sound = false;
  bool monochrome() const { return monochrome_; }

  // The current colour setting (SETCOLOR): Say, Clear and Frame use its
  // standard colour. SetColor parses a colour string over the current one.
  const ColorSpec& color() const { return color_; }
  void SetColor(std::string_view colour) { color_ = ParseColor(colour, color_); }
  void SetColor(const ColorSpec& spec) { color_ = spec; }
  Attr normal() const { return color_.normal; }

  // @ row, col SAY text in the standard colour; the cursor position moves
  // behind the text.
  void Say(int row, int col, std::string_view text);
  // Clears a rectangle in the standard colour.
  void Clear(const Rect& r) { grid_.Clear(r, color_.normal); }
  // A single or double frame in the standard colour.
  void Frame(const Rect& r, BoxStyle style) { grid_.Box(r, style, color_.normal); }

  // The text cursor: position and shape; GETCURSOR is cursor_visible().
  void SetCursorPos(int row, int col);
  void SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  bool cursor_visible() const { return cursor_shape_ != CursorShape::off; }

  // Shows the grid: only the cells changed since the last Flush are sent,
  // then the cursor. The waits of the input queue flush before they wait.
  void Flush();

  // A tone of `hertz` for `ticks` (1/18.2 s each), only while sound is on.
  void Tone(int hertz, double ticks);
  // The program's three sounds: BEEP 2000 Hz 1 tick, BRUMM 200 Hz 2 ticks,
  // WARN_BRUMM 400 Hz 4 ticks.
  void Beep() { Tone(2000, 1); }
  void Brumm() { Tone(200, 2); }
  void WarnBrumm() { Tone(400, 4); }

  // Hands the terminal to an external program and takes it back; Resume
  // redraws everything at the next Flush.
  void Suspend();
  void Resume();

 private:
  Terminal& terminal_;
  bool monochrome_;
  CellGrid grid_;
  CellGrid shown_;
  bool shown_valid_ = false;
  int shown_cursor_row_ = 0;
  int shown_cursor_col_ = 0;
  CursorShape shown_cursor_shape_ = CursorShape::off;
  MouseState mouse_;
  HotKeys hot_keys_;
  ButtonBar buttons_;
  InputQueue input_;
  ColorSpec color_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  CursorShape cursor_shape_ = CursorShape::off;
  std::vector<int> changed_;
};

// While alive, the terminal belongs to an external program (a DOS shell, the
// graphics program); the screen is redrawn afterwards.
class SuspendScope {
 public:
  explicit SuspendScope(Screen& s) : screen_(s) { screen_.Suspend(); }
  ~SuspendScope() { screen_.Resume(); }
  SuspendScope(const SuspendScope&) = delete;
  SuspendScope& operator=(const SuspendScope&) = delete;

 private:
  Screen& screen_;
};

}  // namespace vx::screen
