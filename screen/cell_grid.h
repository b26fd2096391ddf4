// The text screen as a value: 25 rows of 80 cells, each a cp437 character and
// an attribute byte (background * 16 + foreground, + 8 bright foreground,
// + 128 blink/bright background). Widgets draw into a grid; a terminal shows
// it. No I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::screen {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

using Attr = std::uint8_t;

// White on black, the attribute of a cleared DOS screen.
inline constexpr Attr kDefaultAttr = 0x07;

struct Cell {
  unsigned char ch = ' ';
  Attr attr = kDefaultAttr;
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells, corners included. Empty when top > bottom or
// left > right. May reach outside the screen; operations clip it.
struct Rect {
  int top = 0;
  int left = 0;
  int bottom = -1;
  int right = -1;
  bool empty() const { return top > bottom || left > right; }
  bool Contains(int row, int col) const {
    return top <= row && row <= bottom && left <= col && col <= right;
  }
  bool operator==(const Rect&) const = default;
};

enum class BoxStyle { single, double_line };

// The cp437 frame characters of a box style.
struct BoxChars {
  unsigned char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
BoxChars FrameChars(BoxStyle style);

// A saved screen rectangle: the cells of `rect` row by row (two bytes per
// cell, as the save-screen service of the original gave them). Only the part
// of the rectangle on the screen is kept; Restore writes it back there.
class SavedRegion {
 public:
  SavedRegion() = default;
  const Rect& rect() const { return rect_; }
  const std::vector<Cell>& cells() const { return cells_; }
  // The saved cells as characters and attributes interleaved (2 per cell).
  std::string Bytes() const;
  bool operator==(const SavedRegion&) const = default;

 private:
  friend class CellGrid;
  Rect rect_;
  std::vector<Cell> cells_;
};

// The 25 x 80 screen. Every position outside the screen is ignored by the
// writing functions, so a caller can never write outside the grid.
class CellGrid {
 public:
  // A cleared screen: blanks in kDefaultAttr.
  CellGrid();

  static bool OnScreen(int row, int col) {
    return row >= 0 && row < kRows && col >= 0 && col < kCols;
  }
  // REQUIRES: OnScreen(row, col).
  const Cell& at(int row, int col) const { return cells_[row * kCols + col]; }
  Cell& at(int row, int col) { return cells_[row * kCols + col]; }

  // Writes text in `attr` from (row, col) on. Like the video buffer, text
  // continues in the next row past column 79; it stops at the screen's end.
  void Write(int row, int col, std::string_view text, Attr attr);
  // The same, leaving the attributes of the cells as they are.
  void WriteChars(int row, int col, std::string_view text);
  void SetChar(int row, int col, unsigned char ch);
  void SetAttr(int row, int col, Attr attr);

  // Sets every cell of r (clipped) to ch in attr.
  void Fill(const Rect& r, unsigned char ch, Attr attr);
  void Clear(const Rect& r, Attr attr) { Fill(r, ' ', attr); }
  // Sets the attribute of every cell of r (clipped); characters stay.
  void Recolor(const Rect& r, Attr attr);
  // Draws the frame of r in attr (the inside is not touched). A rectangle of
  // one row or one column is drawn as a line.
  void Box(const Rect& r, BoxStyle style, Attr attr);
  // Horizontal or vertical line of `ch` from (row, col), `length` cells.
  void HLine(int row, int col, int length, unsigned char ch, Attr attr);
  void VLine(int row, int col, int length, unsigned char ch, Attr attr);

  SavedRegion Save(const Rect& r) const;
  void Restore(const SavedRegion& saved);

  // The characters of a row (cp437), or of `length` cells from (row, col).
  std::string RowText(int row) const;
  std::string Text(int row, int col, int length) const;

  bool operator==(const CellGrid&) const = default;

 private:
  std::vector<Cell> cells_;
};

}  // namespace vx::screen
