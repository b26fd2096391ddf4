// LISTE, the list browser: the records of a table in a window, one line per
// record, in the order of the table's controlling index, with a bar moved by
// the cursor keys. Every other key goes to the caller's choice function,
// which draws the frame, reacts to Return, Esc and function keys, and says by
// its result whether the list goes on (1), closes (0) or must be rebuilt (2).
//
// A list can be restricted to the records whose index key starts with a
// prefix (compared as sort keys, so case and umlauts do not matter) and that
// satisfy an extra condition. Paging never counts or scans the table: every
// key moves over at most one window of records.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/cell_grid.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace vx::screen {

// The records a list browses: a table positioned by its controlling index
// (a work area, or a test double). Positioning follows the xBase rules:
// skipping past the last record gives end-of-file, skipping back before the
// first gives beginning-of-file and stays on the first record.
class RecordSource {
 public:
  virtual ~RecordSource() = default;

  // Whether a controlling index orders the records (else record order).
  virtual bool HasOrder() = 0;
  virtual uint32_t Recno() = 0;
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;
  virtual void GoTop() = 0;
  virtual void GoBottom() = 0;
  virtual void Go(uint32_t recno) = 0;
  // REQUIRES: n is 1 or -1 (the list never skips further).
  virtual void Skip(int n) = 0;
  // Positions on the first record whose key starts with `key`; true when
  // found. Not found: with `soft` on the first greater key (or end of file),
  // else at end of file.
  virtual bool Seek(std::string_view key, bool soft) = 0;
  // The controlling index key of the current record, as text.
  virtual std::string Key() = 0;
};

// The state of one LISTE call, seen by its choice function (the list's
// private variables). Window rows are counted from the window's top row.
struct ListState {
  static constexpr uint32_t kNone = 0;
  struct Row {
    std::string text;    // the line shown (blank for an empty row)
    uint32_t recno = 0;  // 0 = empty row
  };

  Screen& screen;
  RecordSource& source;
  int yo, xo, yu, xu;           // L_YO, L_XO, L_YU, L_XU
  std::string prefix;           // L_INDEXBED, upper case ("" = none)
  bool whole_window = true;     // L_GANZZEIG
  bool notify_moves = false;    // L_UVOREING
  uint32_t first = kNone;       // L_RECNOANF (kNone: empty range)
  uint32_t last = kNone;        // L_RECNOEND
  std::array<Row, kRows> rows;  // by window row
  int bar = 0;                  // window row of the bar (the current record)
  Attr normal = kDefaultAttr;   // list colour
  Attr bar_attr = 0x70;         // bar colour
  int list_len = 100;           // L_LISTELANG: first empty screen row shown, 100 = unset

  int height() const { return yu - yo + 1; }
  int width() const { return xu - xo + 1; }
  // Rows that show records (ZEILEN).
  int Zeilen() const;
  // PFEIL: 0 all records visible, 1 more above, 2 more below, 3 both.
  int Pfeil() const;
};

// MODUS of a choice function call.
enum ListMode { kListDraw = 0, kListKey = 1, kListMoved = 2 };
// Results of a choice function.
enum ListResult { kListClose = 0, kListGoOn = 1, kListRedraw = 2 };

// The result a choice function written in the expression language answers
// with its number: 0 closes, 2 rebuilds, any other number goes on.
ListResult ListResultOf(int number);

// A choice function: (state, MODUS, ZEILEN, PFEIL) -> close, go on or
// rebuild. The key of mode 1 is state.screen.input().LastKey().
using ChoiceFunction = std::function<ListResult(ListState&, int mode, int zeilen, int pfeil)>;

struct ListSpec {
  int yo = 0, xo = 0, yu = 0, xu = 0;
  // L_INHALT: the text of the current record's line.
  std::function<std::string()> line;
  ChoiceFunction choice;
  std::string prefix;               // L_INDEXBED
  std::function<bool()> condition;  // L_ZUSATZBE; empty = every record
  bool whole_window = true;         // L_GANZZEIG
  bool notify_moves = false;        // L_UVOREING
};

// LISTE. The colour setting's standard colour is the list colour and its
// enhanced colour the bar colour; the setting is restored at the end.
// Returns false when the choice function closed the list at its first call
// (mode 0), else true; the current record is then the one under the bar.
// REQUIRES: 0 <= yo <= yu < 25, 1 <= xo < xu <= 79, spec.line and
// spec.choice set.
bool Liste(Screen& screen, RecordSource& source, const ListSpec& spec);

// The letter search of the lists ordered by a name: `key` is the typed
// character, `name` the current record's name. When the current name starts
// with the letter (compared in capitals) and so does the next record's, go
// there; otherwise seek the first record whose key starts with the capital
// letter; when there is none, stay. Returns true when the record changed
// (the choice function then answers 2).
bool JumpByLetter(RecordSource& source, int key, const std::function<std::string()>& name);

}  // namespace vx::screen
