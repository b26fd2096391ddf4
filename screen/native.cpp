/*
 * Changes characters and attributes of the cell grid separately, so that text can keep its colours
 * and colours can change under text. The Screen overloads fetch the grid, monochrome flag or mouse
 * position and pass them on, and the colour-string overload of SayOa converts its colour and joins
 * the numeric one.
 */
#include "screen/native.h"

#include "base/text.h"
#include "screen/colors.h"

namespace vx::screen {
namespace {

constexpr size_t kMaxSayLength = 255;

}  // namespace

void Schatten(CellGrid& grid, int t, int l, int b, int r, bool monochrome) {
  Attr shadow = monochrome ? 0x07 : 0x08;
  // This loop includes the corner at (b + 1, r + 1), so the bottom row below can stop at r.
  for (int row = t + 1; row <= b + 1; ++row) grid.SetAttr(row, r + 1, shadow);
  for (int col = l + 1; col <= r; ++col) grid.SetAttr(b + 1, col, shadow);
}

void Schatten(Screen& screen, int t, int l, int b, int r) {
  Schatten(screen.grid(), t, l, b, r, screen.monochrome());
}

void SayOa(CellGrid& grid, int row, int col, std::string_view text) {
  grid.WriteChars(row, col, text.substr(0, kMaxSayLength));
}

void SayOa(CellGrid& grid, int row, int col, std::string_view text, int hot_attr) {
  // A colour string that converts to 0 also ends up here, and its '#' is shown as text.
  if (hot_attr == 0) return SayOa(grid, row, col, text);
  // The cut comes before the marks are removed, so each '#' uses up one of the 255 characters.
  text = text.substr(0, kMaxSayLength);
  // A running cell number makes the wrap automatic: row 0, column 80 is cell 80, which is row 1,
  // column 0.
  int pos = row * kCols + col;
  bool hot = false;
  for (char c : text) {
    if (c == '#') {
      hot = true;
      continue;
    }
    int r = pos / kCols, k = pos % kCols;
    // Characters before the first cell are skipped but still advance the position, so the rest
    // lands where it belongs.
    if (pos >= 0) {
      grid.SetChar(r, k, static_cast<unsigned char>(c));
      if (hot) grid.SetAttr(r, k, static_cast<Attr>(hot_attr));
    }
    hot = false;
    ++pos;
  }
}

void SayOa(CellGrid& grid, int row, int col, std::string_view text, std::string_view hot_colour) {
  SayOa(grid, row, col, text, Ftonum(hot_colour));
}

void AttrRect(CellGrid& grid, int t, int l, int b, int r, std::string_view colour) {
  grid.Recolor({t, l, b, r}, static_cast<Attr>(Ftonum(colour)));
}

std::string Hotkey(std::string_view text) {
  if (!text.empty() && text.front() == '-') return "";
  size_t hash = text.find('#');
  if (hash == std::string_view::npos || hash + 1 >= text.size()) return "";
  return std::string(1, StrIndexUpper(text[hash + 1]));
}

int Abreit(const std::vector<std::string>& texts) {
  size_t widest = 0;
  for (const std::string& t : texts) {
    if (t.empty()) break;
    widest = std::max(widest, t.size());
  }
  return static_cast<int>(widest);
}

void Mausinit(Screen& screen) {
  MouseState& mouse = screen.mouse();
  // Must come before the call below, whose argument would otherwise switch on the terminal's mouse
  // again.
  if (mouse.initialised()) return;
  mouse.Mausinit(screen.terminal().EnableMouse());
}

void Setmaus(Screen& screen, bool show) { screen.mouse().Setmaus(show); }

bool MausPress(Screen& screen) { return screen.mouse().MausPress(); }

int FindeSch(Screen& screen, std::span<const Rect> buttons) {
  return FindeSch(buttons, screen.mouse().row(), screen.mouse().col());
}

bool Getcursor(const Screen& screen) { return screen.cursor_visible(); }

}  // namespace vx::screen
