// The memo editor: a multi-line text edited (or only read) in a window,
// with word wrap at a line length and a user-function hook that sees every
// key the editor would otherwise end on or does not know, and may end the
// edit, saving. The help viewer and editor are built on it.
//
// Text comes in and goes out with hard line breaks (CR LF); tabs are
// expanded to the tab width; a line longer than the line length is wrapped
// at its last blank (or cut at the length when it has none).
//
// Keys: characters (inserted, or typed over after Ins; only in edit mode),
// cursor keys, Home/End (line), Ctrl+PgUp/Ctrl+PgDn (start/end of the text),
// PgUp/PgDn (window), Return (new line), Backspace, Del, Ctrl+Y (delete the
// line), Ctrl+W (save and leave), Esc (leave without saving). In view mode
// only the moving keys, Ctrl+W and Esc work.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/cell_grid.h"
#include "screen/screen.h"

namespace vx::screen {

// Where the cursor is: text line and column (from 0) and the window row it
// shows in (from 0).
struct MemoCursor {
  int line = 0;
  int col = 0;
  int row = 0;
  bool operator==(const MemoCursor&) const = default;
};

// Status of a user-function call.
enum MemoStatus {
  kMemoIdle = 0,  // no key is waiting
  kMemoKey = 1,   // a key the editor does not handle itself, or Esc
  kMemoInit = 3,  // before the first key
};

// Results of a user function.
inline constexpr int kMemoDefault = 0;  // handle the key as usual
inline constexpr int kMemoSave = 23;    // save and leave (Ctrl+W)
inline constexpr int kMemoIgnore = 32;  // ignore the key

// The hook: (status, line, column) -> 0 default, 23 save and leave, 32
// ignore, 1..31 handle as that key instead. The key is
// screen.input().LastKey(); the screen's text cursor stands at the cursor
// (so its window row is screen.cursor_row() - window.top).
using MemoUserFunction = std::function<int(int status, int line, int col)>;

struct MemoOptions {
  Rect window;  // the text area
  int line_length = 58;
  int tab_width = 8;
  bool editable = true;  // false: the text can only be read
  Attr attr = kDefaultAttr;
  MemoCursor start;       // where the cursor starts (clipped to the text)
  MemoUserFunction user;  // may be empty
};

struct MemoResult {
  std::string text;      // the edited text when saved, else the text given
  bool saved = false;    // left with Ctrl+W or the user function's 23
  bool changed = false;  // saved after the text was edited
  MemoCursor cursor;     // where the cursor was when the editor ended
};

// Runs the editor on `text`. REQUIRES: options.window lies on the screen,
// line_length >= 1, tab_width >= 1.
MemoResult MemoEdit(Screen& screen, std::string_view text, const MemoOptions& options);

// The lines of a text as the editor shows them (tabs expanded, long lines
// wrapped), without line breaks. MEMOLINE(text, length, n + 1, tab) is
// MemoLines(...)[n].
std::vector<std::string> MemoLines(std::string_view text, int line_length, int tab_width);

}  // namespace vx::screen
