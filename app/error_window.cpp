/*
 * Draws the wrapped rows of an error into a framed box and, in FehlerFen, keeps it up until a key
 * is read. DrawErrorWindow limits the rows before it asks ErrorBox for a size, because box and
 * text positions follow from the row count.
 */
#include "app/error_window.h"

#include <algorithm>

#include "screen/native.h"

namespace vx::app {
namespace {

// The window for `n` rows of text: rows 5-17 for the usual five; taller
// windows, centred, for a reason that needs more rows.
screen::Rect ErrorBox(int n) {
  if (n <= 5) return {5, 10, 17, 70};
  // Frame, blank, heading and blank above the text and four rows below it make eight. Six rows
  // give height 14 and rows 5-18; sixteen give 24 and rows 0-23.
  int height = std::min(n, kMaxErrorRows) + 8;
  int top = std::max(0, (24 - height) / 2);
  return {top, 10, top + height - 1, 70};
}

}  // namespace

void DrawErrorWindow(screen::Screen& s, const ErrorLines& lines) {
  std::vector<std::string> rows = ErrorWindowRows(lines);
  if (rows.size() > static_cast<size_t>(kMaxErrorRows)) {
    rows.resize(kMaxErrorRows);
    std::string& last = rows.back();
    // At most 54 characters are kept, so the dots end within 57 columns.
    last = last.substr(0, kErrorRowWidth - 3) + "...";
  }
  const int n = static_cast<int>(rows.size());
  s.SetCursorShape(screen::CursorShape::off);
  s.SetColor(s.monochrome() ? "N/W" : "W/R+");
  const screen::Rect box = ErrorBox(n);
  screen::Schatten(s, box.top, box.left, box.bottom, box.right);
  s.Clear(box);
  s.Frame(box, screen::BoxStyle::double_line);
  s.Say(box.top + 2, 23, "FOLGENDER FEHLER IST AUFGETRETEN:");
  for (int i = 0; i < n; ++i) s.Say(box.top + 4 + i, 13, rows[static_cast<size_t>(i)]);
  s.Say(box.bottom - 2, 23, "PROGRAMMENDE MIT BELIEBIGER TASTE");
  s.Flush();
}

void FehlerFen(screen::Screen& s, const ErrorLines& lines) {
  DrawErrorWindow(s, lines);
  s.input().Keyboard(screen::KeySeq{});
  s.input().ReadKey();
  s.SetColor("W/N");
  s.SetCursorPos(23, 1);
  s.SetCursorShape(screen::CursorShape::normal);
  s.Flush();
}

}  // namespace vx::app
