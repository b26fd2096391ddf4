// The terminal for people: ncursesw on any UTF-8 terminal of at least 80 x 25
// cells. A larger terminal shows the screen centred; a smaller one shows a
// notice until it is enlarged; a resize redraws everything. The 16 DOS
// colours map onto the terminal's colours (16-colour terminals get bright
// colours, 8-colour ones bold); cp437 characters are drawn as Unicode.
//
// Input is read as raw bytes and decoded by KeyDecoder (the same tested table
// for every terminal); mouse reports are switched on through ncurses with the
// xterm SGR encoding.
//
// Only one exists per process. The destructor (or Shutdown) gives the
// terminal back in its original state; call Shutdown before reporting a fatal
// error on stderr.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "screen/key_decoder.h"
#include "screen/terminal.h"

struct screen;  // ncurses' SCREEN

namespace vx::screen {

class NcursesTerminal : public Terminal {
 public:
  // Takes over the controlling terminal (stdin/stdout).
  // Errors: a FatalError when stdin or stdout is no terminal or ncurses
  // cannot start on it.
  NcursesTerminal();
  // The same on other terminal file descriptors (a pseudo-terminal) and an
  // explicit terminal type (nullptr: $TERM).
  NcursesTerminal(int in_fd, int out_fd, const char* terminal_type);
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Ends the ncurses session; safe to call twice.
  void Shutdown();

  void Draw(const CellGrid& grid, const std::vector<int>& changed) override;
  void SetCursor(int row, int col, CursorShape shape) override;
  std::optional<InputEvent> Read(std::optional<int> timeout_ms) override;
  bool EnableMouse() override;
  void Tone(int hertz, int milliseconds) override;
  void Suspend() override;
  void Resume() override;

 private:
  struct Look {
    unsigned int attrs;
    short pair;
  };
  void StartCurses(const char* terminal_type);
  void CloseFiles();
  void ClearRealScreen();
  static Look MonoLook(int attr);
  static Look BrightLook(int attr, bool bright_backgrounds);
  static Look BasicLook(int attr);
  void SetUpColours();
  void Layout();
  void RedrawAll();
  void PutCell(int row, int col);
  void ShowCursor();
  void MouseReporting(bool on);
  bool FillDecoder(int wait_ms);
  std::optional<InputEvent> Translate(const InputEvent& e) const;

  int in_fd_;
  int out_fd_;
  std::FILE* in_file_ = nullptr;
  std::FILE* out_file_ = nullptr;
  ::screen* screen_ = nullptr;
  bool active_ = false;
  bool suspended_ = false;
  bool too_small_ = false;
  bool mouse_on_ = false;
  int top_ = 0;
  int left_ = 0;
  CellGrid last_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  CursorShape cursor_shape_ = CursorShape::normal;
  std::array<Look, 256> looks_{};
  KeyDecoder decoder_;
};

}  // namespace vx::screen
