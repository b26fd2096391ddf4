/*
 * Draws on, saves and reads one array of kRows * kCols cells, in which a cell's position is row *
 * kCols + col. Text writers run along that array and so wrap into the next row. The other
 * functions clip their rectangle or test OnScreen for each cell before they use at(), which does
 * no check. Box is put together from HLine and VLine, and Save and Restore depend on the same cell
 * order.
 */
#include "screen/cell_grid.h"

#include <algorithm>

namespace vx::screen {
namespace {

// r cut to the screen.
Rect Clip(const Rect& r) {
  // Rows 23 to 26 become 23 to 24. A rectangle wholly off the screen comes out empty, so loops
  // over it do not run.
  return {std::max(r.top, 0), std::max(r.left, 0), std::min(r.bottom, kRows - 1),
          std::min(r.right, kCols - 1)};
}

}  // namespace

BoxChars FrameChars(BoxStyle style) {
  // The values are assigned by position and must follow the member order of BoxChars.
  if (style == BoxStyle::double_line) return {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
  return {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
}

std::string SavedRegion::Bytes() const {
  std::string out;
  out.reserve(cells_.size() * 2);
  for (const Cell& c : cells_) {
    out.push_back(static_cast<char>(c.ch));
    out.push_back(static_cast<char>(c.attr));
  }
  return out;
}

CellGrid::CellGrid() : cells_(kRows * kCols) {}

void CellGrid::Write(int row, int col, std::string_view text, Attr attr) {
  int pos = row * kCols + col;
  for (char c : text) {
    // Past the end nothing more can become visible, but before the start it can: from (-1, 78) two
    // characters are dropped and the third lands at (0, 0).
    if (pos >= kRows * kCols) return;
    if (pos >= 0) cells_[pos] = {static_cast<unsigned char>(c), attr};
    ++pos;
  }
}

void CellGrid::WriteChars(int row, int col, std::string_view text) {
  int pos = row * kCols + col;
  for (char c : text) {
    if (pos >= kRows * kCols) return;
    if (pos >= 0) cells_[pos].ch = static_cast<unsigned char>(c);
    ++pos;
  }
}

void CellGrid::SetChar(int row, int col, unsigned char ch) {
  if (OnScreen(row, col)) at(row, col).ch = ch;
}

void CellGrid::SetAttr(int row, int col, Attr attr) {
  if (OnScreen(row, col)) at(row, col).attr = attr;
}

void CellGrid::Fill(const Rect& r, unsigned char ch, Attr attr) {
  Rect c = Clip(r);
  for (int row = c.top; row <= c.bottom; ++row)
    for (int col = c.left; col <= c.right; ++col) at(row, col) = {ch, attr};
}

void CellGrid::Recolor(const Rect& r, Attr attr) {
  Rect c = Clip(r);
  for (int row = c.top; row <= c.bottom; ++row)
    for (int col = c.left; col <= c.right; ++col) at(row, col).attr = attr;
}

void CellGrid::HLine(int row, int col, int length, unsigned char ch, Attr attr) {
  // Tested cell by cell, so a line partly off the screen shows its visible part and, unlike Write,
  // does not wrap.
  for (int i = 0; i < length; ++i)
    if (OnScreen(row, col + i)) at(row, col + i) = {ch, attr};
}

void CellGrid::VLine(int row, int col, int length, unsigned char ch, Attr attr) {
  for (int i = 0; i < length; ++i)
    if (OnScreen(row + i, col)) at(row + i, col) = {ch, attr};
}

void CellGrid::Box(const Rect& r, BoxStyle style, Attr attr) {
  if (r.empty()) return;
  BoxChars b = FrameChars(style);
  // A single row or column has no room for two sides and corners; a single cell is drawn as a
  // horizontal line.
  if (r.top == r.bottom) return HLine(r.top, r.left, r.right - r.left + 1, b.horizontal, attr);
  if (r.left == r.right) return VLine(r.top, r.left, r.bottom - r.top + 1, b.vertical, attr);
  // Lengths between the corners; both are 0 in a box of 2 by 2, which consists of corners only.
  int width = r.right - r.left - 1;
  int height = r.bottom - r.top - 1;
  // r is not clipped first: a side off the screen is left out, not moved to the screen's border.
  HLine(r.top, r.left + 1, width, b.horizontal, attr);
  HLine(r.bottom, r.left + 1, width, b.horizontal, attr);
  VLine(r.top + 1, r.left, height, b.vertical, attr);
  VLine(r.top + 1, r.right, height, b.vertical, attr);
  HLine(r.top, r.left, 1, b.top_left, attr);
  HLine(r.top, r.right, 1, b.top_right, attr);
  HLine(r.bottom, r.left, 1, b.bottom_left, attr);
  HLine(r.bottom, r.right, 1, b.bottom_right, attr);
}

SavedRegion CellGrid::Save(const Rect& r) const {
  SavedRegion s;
  // The clipped rectangle is stored, so cells_ has exactly one cell for each of its positions, as
  // Restore needs.
  s.rect_ = Clip(r);
  if (s.rect_.empty()) return s;
  for (int row = s.rect_.top; row <= s.rect_.bottom; ++row)
    for (int col = s.rect_.left; col <= s.rect_.right; ++col) s.cells_.push_back(at(row, col));
  return s;
}

void CellGrid::Restore(const SavedRegion& saved) {
  const Rect& r = saved.rect_;
  if (r.empty()) return;
  size_t i = 0;
  // Same row and column order as in Save, which keeps i in step with the cells.
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) at(row, col) = saved.cells_[i++];
}

std::string CellGrid::RowText(int row) const { return Text(row, 0, kCols); }

std::string CellGrid::Text(int row, int col, int length) const {
  std::string out;
  // Positions off the screen are left out, so the result can be shorter than length; it does not
  // go on in the next row.
  for (int i = 0; i < length; ++i)
    if (OnScreen(row, col + i)) out.push_back(static_cast<char>(at(row, col + i).ch));
  return out;
}

}  // namespace vx::screen
