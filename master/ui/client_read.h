// READ over a few entry fields placed on the screen (@ ... GET): each field
// is edited in place by the field editor; Return and Down go to the next
// field, Up to the previous one, each after the field's validation; Return
// past the last field ends the entry. The dialogs of the client and year
// master data use it for their windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/date.h"
#include "data/expr/value.h"
#include "screen/picture.h"
#include "screen/screen.h"

namespace vx::master::ui {

// One entry field. `valid` is asked when the field is left (not on Esc);
// false keeps the cursor in the field.
struct Get {
  int row = 0, col = 0;
  expr::Value value;
  screen::Picture picture;
  bool editable = true;
  std::function<bool(Get&)> valid;
};

struct ReadOptions {
  bool century = false;
  Date pivot;
  // SET ESCAPE: Esc ends the entry (the field's value as before its edit).
  // Off: Esc is ignored, unless a hot key takes it.
  bool escape = true;
  // Asked after every edit: true ends the entry at once, without the
  // field's validation (a hot key asked for the end).
  std::function<bool()> stop;
};

struct ReadEnd {
  int key = 0;    // the key that ended the entry
  int field = 0;  // the field it ended in
  bool stopped = false;
};

// Shows every field in `attr`.
void ShowGets(screen::Screen& s, const std::vector<Get>& gets, screen::Attr attr, bool century);

// Edits the fields from field `start` on. The entry ends with Return or
// Down past the last field, with Esc (when enabled), with PgUp, PgDn or
// Ctrl+W after the field's validation, or when `stop` says so.
// REQUIRES: at least one editable field.
ReadEnd Read(screen::Screen& s, std::vector<Get>& gets, int start, screen::Attr attr,
             const ReadOptions& options);

// A field message of the program's style: `text` in row 1, the low sound,
// a key wait, and row 1 back as it was.
void FieldMessage(screen::Screen& s, std::string_view text);

}  // namespace vx::master::ui
