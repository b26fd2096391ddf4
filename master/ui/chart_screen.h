// Small screen pieces shared by the chart, account, tax-rate and settings
// dialogs: questions and refusals in the message row, texts in a given
// colour, frame lines across the work area, the access check before a
// privileged function, and the fatal error for a failed table operation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/error.h"
#include "base/status.h"
#include "data/expr/value.h"
#include "master/ui/client_context.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/screen_guard.h"

namespace vx::master::ui {

enum class Sound { none, beep, brumm };

// The question `text` (UTF-8) in row 1 after `sound`; true for J, j or
// Return.
bool Ask(screen::Screen& s, std::string_view text, Sound sound);

// A refusal: `text` (UTF-8) in row 1, the low sound, a key wait with Esc
// taken as any other key; row 1 shows `after` (UTF-8) afterwards when given.
void Refuse(screen::Screen& s, std::string_view text, std::string_view after = {});

// The refusal of a field's check: as Refuse, then row 1 as it was.
void FieldRefusal(screen::Screen& s, std::string_view text);

// `text` (cp437) at (row, col) in `colour`; the colour setting is kept.
void SayIn(screen::Screen& s, int row, int col, std::string_view text, std::string_view colour);

// A frame line across the work area: `left`, 78 x `middle`, `right` (cp437).
std::string FrameLine(char left, char middle, char right);

// The key line (row 1) as it stands, to be put back with screen::Nachricht
// once an action is done: its prompts and notices go with it.
inline screen::SavedRegion KeyLine(const screen::Screen& s) { return s.grid().Save({1, 0, 1, 79}); }

// The screen guard of these dialogues: the work area (rows 2 to 23, the
// frame included) and the colour setting come back when the scope ends,
// however it ends; a dialogue leaves the work area as it found it. The
// message rows 1 and 24 are the dialogues' own.
class ScreenGuard : public screen::ScreenGuard {
 public:
  explicit ScreenGuard(screen::Screen& s)
      : screen::ScreenGuard(s, {2, 0, 23, 79}, {.colour = true, .cursor = false}) {}
};

// The access check of a privileged function: true when no password is set;
// otherwise the context's check, or BERECHTIGT when it has none.
bool Access(Context& c);

// One entry field of these dialogs (@ row, col GET). Each field has its own
// colours, so a password field can stay unreadable while it is typed.
struct EntryField {
  int row = 0, col = 0;
  expr::Value value;
  screen::Picture picture;
  bool editable = true;
  screen::Attr edit_attr = 0x70;   // while it is edited
  screen::Attr shown_attr = 0x70;  // otherwise
  // Asked when the field is left (not on Esc); false edits it again.
  std::function<bool(EntryField&)> valid;
};

struct EntryEnd {
  int key = 0;    // the key that ended the entry
  int field = 0;  // the field it ended in
};

// The entry colours of the master-data dialogs (NEUFARBE): every field of
// `fields` gets them.
void UseEntryColours(const screen::Screen& s, std::vector<EntryField>& fields);

// Shows every field in its shown colour.
void ShowEntry(screen::Screen& s, const std::vector<EntryField>& fields);

// READ over the fields from field `start` on (the first editable one at or
// after it). Return and Down go to the next field, Up to the previous one,
// each after the field's check; Return or Down past the last field, PgUp,
// PgDn and Ctrl+W (after the check) and Esc end the entry. Esc keeps what
// was typed in the field, so a following "save?" saves what the screen
// shows. Two-digit years are read near `pivot`.
// REQUIRES: at least one editable field.
EntryEnd ReadEntry(screen::Screen& s, std::vector<EntryField>& fields, int start, Date pivot);

// Throws the fatal error for a failed Status of a table or file operation
// on `file` in `procedure`; does nothing for ok.
void Check(const Status& st, std::string_view file, std::string_view procedure);
template <typename T>
T Check(Result<T> r, std::string_view file, std::string_view procedure) {
  Check(r.status(), file, procedure);
  return std::move(*r);
}

}  // namespace vx::master::ui
