// GETMASKE, the data-entry mask engine: label lines with entry fields in a
// screen area (scrolling when the mask is taller), edited field by field;
// the caller's check function is asked before and after every field and
// decides when the mask ends, whether the start values come back, and
// whether the fields are shown again.
//
// While a field is edited, Down, Up, Esc, PgUp, PgDn, Ctrl+PgUp and
// Ctrl+PgDn are hot keys of the mask (GETKEYEIN): they end the edit keeping
// the typed value and become the mask's move request. Other hot keys bound by
// the caller stay active during the edit.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "screen/screen.h"
#include "screen/value.h"

namespace vx::screen {

// The values a mask edits, by the names of its fields (a table field, a
// memory variable: what a name denotes is the store's business).
class FieldStore {
 public:
  virtual ~FieldStore() = default;
  // The value of a field; a number with its width and decimals.
  // Throws FatalError (undefined) for an unknown name.
  virtual Value GetValue(std::string_view name) = 0;
  // Stores a value under the name.
  virtual void PutValue(std::string_view name, const Value& value) = 0;
};

// One entry field.
struct MaskField {
  int line = 0;          // S_VARY: mask text line, 1 = first; negative ends the display list
  int column = 0;        // S_VARX: relative to the area's left column
  std::string name;      // S_VARARRAY: the variable; "" ends the list
  std::string picture;   // S_VARPICTU
  bool editable = true;  // S_VARMITEI
};

// Move requests (S_GETSTATUS).
enum MaskRequest {
  kMaskEsc = 0,
  kMaskNext = 1,
  kMaskPrevious = 2,
  kMaskNextBlock = 3,
  kMaskBlockStart = 4,
  kMaskFirstBlock = 5,
  kMaskLastBlock = 6,
  kMaskStay = -1,
};

// STATUS of a check function call.
enum MaskStatus { kCheckEscChanged = 0, kCheckBefore = 1, kCheckAfter = 2, kCheckEsc = 3 };
// Results of a check function.
enum MaskResult {
  kMaskRestore = 0,   // end, put the start values back
  kMaskEnd = 1,       // end, keep the values
  kMaskStayHere = 2,  // edit this field again
  kMaskGoOn = 3,      // move as requested
  kMaskRedisplay = 4  // show all visible fields again, then move
};

// The result a check function written in the expression language answers
// with its number: 0 to 4 as above, any other number ends the mask keeping
// the values.
MaskResult MaskResultOf(int number);

struct MaskSpec;

// The state of one GETMASKE call, seen by its check function (the mask's
// private variables). Field and block numbers count from 1.
struct MaskState {
  Screen& screen;
  FieldStore& vars;
  const MaskSpec& spec;
  int getaktiv = 1;               // S_GETAKTIV: current field
  int zeile1 = 1;                 // S_ZEILE1: mask line in the area's first row
  int blocknr = 1;                // S_BLOCKNR
  int getstatus = 1;              // S_GETSTATUS: the move request
  std::vector<Value> merk;        // S_MERKARRA: start values
  bool updated = false;           // S_UPDATED: a field changed during this mask
  Attr label_attr = kDefaultAttr;
  Attr field_attr = 0x70;    // S_GETFARBE
  int yu = 0;                // the area's bottom row (shortened to the text)
  bool insert = false;       // the field editor's insert switch
  bool key_pending = false;  // a navigation key waits to be read again

  // The field being edited.
  const MaskField& field() const;
};

// A check function: (state, STATUS, VARNAME in capitals) -> its answer.
using CheckFunction = std::function<MaskResult(MaskState&, int status, const std::string& varname)>;

struct MaskSpec {
  std::vector<MaskField> fields;
  std::vector<std::string> text;  // S_TEXTARRA, line 1 first
  std::vector<int> blocks;        // S_BLOCKARR: first field of each block (-1 may end it)
  CheckFunction check;            // S_UF
  int yo = 0, xo = 0, yu = 0, xu = 0;
  bool scroll = false;  // S_MITSCROL
  bool komma = false;   // S_KOMMA: numbers with decimal comma
  // The colour setting of the mask: its last pair is the field colour, the
  // first the label colour. Empty: the screen's standard and enhanced colour.
  std::string colour;
  bool century = false;  // dates with four-digit years
  Date pivot;            // the working date, for two-digit years
};

// GETMASKE: runs the mask. `outer` is the state of a mask
// this one runs inside (from its check function or a hot key); it is told
// to stay on its field at the end. The screen's colour setting is restored.
// REQUIRES: the area lies on the screen; spec.check set when a field is
// editable.
void Getmaske(Screen& screen, FieldStore& vars, const MaskSpec& spec, MaskState* outer = nullptr);

// GETKEYEIN / GETKEYAUS: bind the seven navigation keys to the mask's
// GETWASNUN, or remove those bindings (around dialogues a check function
// opens, so they see plain keys).
void GetKeyEin(MaskState& state);
void GetKeyAus(Screen& screen);

// GETKEYAUS for a scope: the navigation keys' bindings of the mask below set
// aside (a list or dialogue running inside a check function sees plain
// keys) and put back as they were when the scope ends.
class MaskKeysOff {
 public:
  explicit MaskKeysOff(Screen& screen);
  ~MaskKeysOff();
  MaskKeysOff(const MaskKeysOff&) = delete;
  MaskKeysOff& operator=(const MaskKeysOff&) = delete;

 private:
  Screen& screen_;
  std::map<int, HotKeys::Action> saved_;
};

// GETAUSSCHN: shows every field whose line is visible from mask line
// `zeile1` on. TEXTAUSSCH: clears the area and writes the text lines from
// `zeile1` on, each cut to the area width.
void GetAusschn(MaskState& state, int zeile1);
void TextAusschn(MaskState& state, int zeile1);

}  // namespace vx::screen
