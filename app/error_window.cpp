#include "app/error_window.h"

#include "screen/native.h"

namespace vx::app {

void DrawErrorWindow(screen::Screen& s, const ErrorLines& lines) {
  s.SetCursorShape(screen::CursorShape::off);
  s.SetColor(s.monochrome() ? "N/W" : "W/R+");
  const screen::Rect box{5, 10, 17, 70};
  screen::Schatten(s, box.top, box.left, box.bottom, box.right);
  s.Clear(box);
  s.Frame(box, screen::BoxStyle::double_line);
  s.Say(7, 23, "FOLGENDER FEHLER IST AUFGETRETEN:");
  for (int i = 0; i < 5; ++i) s.Say(9 + i, 13, lines[i]);
  s.Say(15, 23, "PROGRAMMENDE MIT BELIEBIGER TASTE");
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
