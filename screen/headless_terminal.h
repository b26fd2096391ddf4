// A terminal without a device, for tests and unattended runs: input comes
// from a script (keys, typed text, mouse clicks), the drawn cells stay
// readable, and the screen can be dumped as text.
//
// Time is virtual: a timed read with an empty script returns at once as if
// the time had passed. A read that would wait for ever on an empty script
// throws ScriptExhausted, whose message holds the screen dump, so a dialogue
// test that types too little fails with a picture instead of hanging.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/terminal.h"

namespace vx::screen {

class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by Draw when a row shows UTF-8 bytes as cp437 characters (an
// "ä" drawn as "├ñ"): a text of the source that missed its conversion.
class Utf8OnScreen : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeadlessTerminal : public Terminal {
 public:
  struct ToneRecord {
    int hertz;
    int milliseconds;
    bool operator==(const ToneRecord&) const = default;
  };

  // Script: keys are delivered in the order they were added.
  void Key(int key);
  void Keys(const KeySeq& keys);
  // Each byte of a cp437 text as its key.
  void Type(std::string_view cp437_text);
  // UTF-8 text as typed at a terminal: converted to cp437, a character
  // without a cp437 form as its substitute ("€" as "EUR").
  void TypeUtf8(std::string_view utf8);
  // A left click: press and release at (row, col).
  void Click(int row, int col);
  void Press(int row, int col);
  void Release(int row, int col);
  void Resize();
  // Events still in the script.
  size_t pending() const { return script_.size(); }

  // What was drawn last (a Screen's Flush draws into it).
  const CellGrid& shown() const { return shown_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  const std::vector<ToneRecord>& tones() const { return tones_; }
  bool mouse_enabled() const { return mouse_enabled_; }
  bool suspended() const { return suspended_; }
  int draw_count() const { return draw_count_; }
  // Number of cells sent by the last Draw.
  size_t last_changed() const { return last_changed_; }

  // Terminal
  void Draw(const CellGrid& grid, const std::vector<int>& changed) override;
  void SetCursor(int row, int col, CursorShape shape) override;
  std::optional<InputEvent> Read(std::optional<int> timeout_ms) override;
  bool EnableMouse() override;
  void Tone(int hertz, int milliseconds) override;
  void Suspend() override { suspended_ = true; }
  void Resume() override { suspended_ = false; }

 private:
  std::deque<InputEvent> script_;
  CellGrid shown_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  CursorShape cursor_shape_ = CursorShape::normal;
  std::vector<ToneRecord> tones_;
  bool mouse_enabled_ = false;
  bool suspended_ = false;
  int draw_count_ = 0;
  size_t last_changed_ = 0;
};

// A text picture of a grid for test output: 25 lines of the characters as
// UTF-8 between "|" marks, then 25 lines of the attributes as two hex digits
// per cell, each attribute line run-length compressed ("17x80" = 80 cells of
// 17). Rows that are wholly blank in attribute 07 are still listed.
std::string DumpGrid(const CellGrid& grid);
// The characters of a row as UTF-8 (cp437 box characters as Unicode).
std::string RowUtf8(const CellGrid& grid, int row);

}  // namespace vx::screen
