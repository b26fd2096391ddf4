/*
 * Collects output in a grid and sends the terminal only what differs from the copy it showed last.
 * Drawing calls change just the grid and the cursor fields; Flush compares, draws and then updates
 * the copy. The input queue is given Flush as a callback.
 */
#include "screen/screen.h"

#include <cmath>

namespace vx::screen {

Screen::Screen(Terminal& terminal, bool monochrome)
    : colors(ColorSet::For(monochrome)),
      terminal_(terminal),
      monochrome_(monochrome),
      input_(terminal, mouse_, hot_keys_, buttons_, [this] { Flush(); }) {}

void Screen::Say(int row, int col, std::string_view text) {
  grid_.Write(row, col, text, color_.normal);
  // Counts cells across the whole screen so that the cursor wraps: 4 characters at row 2, column
  // 78 end at row 3, column 2.
  int end = row * kCols + col + static_cast<int>(text.size());
  SetCursorPos(end / kCols, end % kCols);
}

void Screen::SetCursorPos(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void Screen::Flush() {
  changed_.clear();
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (!shown_valid_ || grid_.at(row, col) != shown_.at(row, col))
        changed_.push_back(row * kCols + col);
  bool cursor_moved = !shown_valid_ || cursor_row_ != shown_cursor_row_ ||
                      cursor_col_ != shown_cursor_col_ || cursor_shape_ != shown_cursor_shape_;
  if (changed_.empty() && !cursor_moved) return;
  if (!changed_.empty()) terminal_.Draw(grid_, changed_);
  terminal_.SetCursor(cursor_row_, cursor_col_, cursor_shape_);
  shown_ = grid_;
  shown_valid_ = true;
  shown_cursor_row_ = cursor_row_;
  shown_cursor_col_ = cursor_col_;
  shown_cursor_shape_ = cursor_shape_;
}

void Screen::Tone(int hertz, double ticks) {
  if (!sound) return;
  // 18.2 ticks make a second, so 9.1 ticks last 500 ms.
  terminal_.Tone(hertz, static_cast<int>(std::lround(ticks * 1000 / 18.2)));
}

void Screen::Suspend() {
  Flush();
  terminal_.Suspend();
}

void Screen::Resume() {
  terminal_.Resume();
  // Makes the next Flush send every cell.
  shown_valid_ = false;
}

}  // namespace vx::screen
