// The single-field editor under the entry masks: one value edited in place
// on the screen through its picture (picture.h), keys read through the
// wait of the input queue, so bound hot keys run during the edit.
//
// Keys: characters are typed over (or inserted, Ins toggles), checked by the
// template position (9 digits and sign, ! upper case, A letters, N letters
// and digits, L/Y logicals); Left/Right/Home/End and Ctrl+Left/Ctrl+Right
// move, Backspace/Del delete, Ctrl+Y clears to the end. In numbers the decimal key (',' or '.')
// aligns the integer part and moves behind the decimal point. Return, Up, Down, PgUp, PgDn, Ctrl+W,
// Ctrl+PgUp and Ctrl+PgDn end the edit keeping the value; Esc (while
// escape is allowed) ends it and puts the value back. A value the picture cannot read back (a date
// like 31.02.26) is reported in the message row and the edit goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/date.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/value.h"

namespace vx::screen {

struct FieldEditOptions {
  // SET CONFIRM: with true only an ending key ends the edit; with false
  // typing past the last position ends it too.
  bool confirm = true;
  // Dates with four-digit years.
  bool century = false;
  // The date a two-digit year is read near (the working date).
  Date pivot;
  // The field's colour while it is edited and shown.
  Attr attr = 0x70;
  // The insert switch, shared by the edits of one dialogue; nullptr: each
  // edit starts in overwrite mode.
  bool* insert = nullptr;
  // SET ESCAPE: with true Esc ends the edit and puts the value back; with
  // false (the program's normal state) Esc is ignored, unless a dialogue
  // binds it as a hot key.
  bool escape = false;
  // Called when an ending key comes while the buffer cannot be read back
  // (the message is shown). Returning true abandons the edit: the value
  // stays as it was and the result is Esc. Otherwise the edit goes on and
  // the keys still pending are dropped (they were typed for a value that was
  // refused).
  std::function<bool()> on_refused;
};

// Why the edit ended: the key (K_ENTER, K_ESC, K_UP, ...) or 0 when typing
// went past the last position with CONFIRM off.
struct FieldEditResult {
  int exit_key = 0;
  bool changed = false;  // the value differs from what it was
};

// Edits `value` at (row, col) through `picture`. On every end except Esc the
// value read back from the edit buffer is stored in `value` (it keeps its
// type; numbers keep width and decimals). The field is left displayed in its
// formatted form.
// REQUIRES: value is character, numeric, date or logical.
FieldEditResult EditField(Screen& screen, int row, int col, Value& value, const Picture& picture,
                          const FieldEditOptions& options);

// One field of a read over several fields (the entry of a dialogue that
// is not a mask).
struct ReadField {
  int row = 0, col = 0;
  Value* value = nullptr;  // edited in place
  Picture picture;
  std::function<bool()> when;   // may the field be entered (empty: yes)
  std::function<bool()> valid;  // may it be left (empty: yes; not asked on Esc)
};

struct ReadOptions {
  FieldEditOptions edit;  // edit.attr is the colour of the field being edited
  Attr inactive = 0x70;   // the colour of the other fields
};

struct ReadResult {
  bool updated = false;  // a field changed
  int exit_key = 0;      // the key that ended the read
};

// READ: shows every field, then edits them in turn from the first one that
// may be entered. Return and Down go to the next field, Up to the previous
// one (the first and the last stay); Return on the last field, PgUp, PgDn,
// Ctrl+W, Ctrl+PgUp and Ctrl+PgDn end the read; Esc (with edit.escape) ends
// it, the field being edited put back. A field whose valid() refuses is
// edited again. REQUIRES: every value set.
ReadResult Read(Screen& screen, std::vector<ReadField>& fields, const ReadOptions& options);

// The text a field shows when it is not being edited: the formatted value,
// cut to the scroll window of an @S picture.
std::string FieldDisplay(const Value& value, const Picture& picture, bool century);
// Writes FieldDisplay at (row, col) in `attr`.
void ShowField(Screen& screen, int row, int col, const Value& value, const Picture& picture,
               bool century, Attr attr);

}  // namespace vx::screen
