/*
 * Puts questions and refusals into row 1 and runs the field entry of the master-data dialogs.
 * ReadEntry is the loop: it has EditOne edit a field, repaints it, runs its check and chooses the
 * next field from the key that ended the edit. During each edit Esc is rebound, so that it ends
 * the edit like Ctrl+W and is reported separately.
 */
#include "master/ui/chart_screen.h"

#include "base/cp437.h"
#include "base/text.h"
#include "master/ui/password.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen_data/field_values.h"

namespace vx::master::ui {

// The question stays in row 1 after the answer; a caller that wants the old line back saves it
// first with KeyLine.
bool Ask(screen::Screen& s, std::string_view text, Sound sound) {
  screen::Nachricht(s, 1, Dos(text));
  if (sound == Sound::beep) s.Beep();
  if (sound == Sound::brumm) s.Brumm();
  return screen::Antwort(s);
}

void Refuse(screen::Screen& s, std::string_view text, std::string_view after) {
  screen::Nachricht(s, 1, Dos(text));
  s.Brumm();
  s.input().ReadKey();
  if (!after.empty()) screen::Nachricht(s, 1, Dos(after));
}

void FieldRefusal(screen::Screen& s, std::string_view text) {
  // Nachricht returns what the row held before, and the last call puts that back.
  screen::SavedRegion row = screen::Nachricht(s, 1, Dos(text));
  s.Brumm();
  s.input().ReadKey();
  screen::Nachricht(s, row);
}

void SayIn(screen::Screen& s, int row, int col, std::string_view text, std::string_view colour) {
  screen::ColorSpec keep = s.color();
  s.SetColor(colour);
  s.Say(row, col, text);
  s.SetColor(keep);
}

std::string FrameLine(char left, char middle, char right) {
  return std::string(1, left) + std::string(78, middle) + std::string(1, right);
}

// The order matters: a blank password grants access before the context's own check is even asked.
bool Access(Context& c) {
  if (IsBlank(c.g.p_pass)) return true;
  if (c.berechtigt) return c.berechtigt();
  return Berechtigt(c);
}

namespace {

// Looks strictly beyond `from` and gives -1 when nothing is left. With fields 0 and 2 editable,
// going up from 0 gives 2, and from 2 gives -1. `dir` must be 1 or -1, as 0 would never end.
int NextEditable(const std::vector<EntryField>& fields, int from, int dir) {
  for (int i = from + dir; i >= 0 && i < static_cast<int>(fields.size()); i += dir) {
    if (fields[static_cast<size_t>(i)].editable) return i;
  }
  return -1;
}

}  // namespace

// Overwrites both colours of every field, so a field with colours of its own must get them after
// this call.
void UseEntryColours(const screen::Screen& s, std::vector<EntryField>& fields) {
  screen::ColorSpec c = screen::ParseColor(s.colors.neufarbe);
  for (EntryField& f : fields) {
    f.edit_attr = c.enhanced;
    f.shown_attr = c.unselected;
  }
}

void ShowEntry(screen::Screen& s, const std::vector<EntryField>& fields) {
  for (const EntryField& f : fields)
    screen_data::ShowField(s, f.row, f.col, f.value, f.picture, false, f.shown_attr);
}

namespace {

// Esc ends the edit of a field keeping what was typed (the dialogs ask
// whether to save what the screen shows): while the field is edited, Esc
// is taken by a hot key that hands the editor Ctrl+W in its place.
class EscKeepsValue {
 public:
  explicit EscKeepsValue(screen::Screen& s) : s_(s) {
    screen::HotKeys& keys = s_.hot_keys();
    // before_ stays empty when Esc had no binding; the destructor hands back whatever is kept
    // here.
    if (keys.IsBound(screen::K_ESC)) before_ = keys.Find(screen::K_ESC);
    keys.BindDirect(screen::K_ESC, [this] {
      pressed_ = true;
      // Prepended, so the editor reads Ctrl+W before any key already waiting.
      s_.input().Prepend({screen::K_CTRL_W});
    });
  }
  ~EscKeepsValue() { s_.hot_keys().BindDirect(screen::K_ESC, before_); }
  // The bound action holds `this`, so the object must not be copied.
  EscKeepsValue(const EscKeepsValue&) = delete;
  EscKeepsValue& operator=(const EscKeepsValue&) = delete;

  bool pressed() const { return pressed_; }
  void Forget() { pressed_ = false; }

 private:
  screen::Screen& s_;
  screen::HotKeys::Action before_;
  bool pressed_ = false;
};

screen::FieldEditResult EditOne(screen::Screen& s, EntryField& f, Date pivot, bool* insert,
                                bool* esc) {
  EscKeepsValue keep(s);
  screen::FieldEditOptions fo;
  fo.pivot = pivot;
  fo.attr = f.edit_attr;
  fo.insert = insert;
  fo.on_refused = [&keep] {
    // The editor refused the value and the edit goes on, so an Esc pressed before that must not
    // count when the field is left later.
    keep.Forget();
    return false;
  };
  screen::FieldEditResult r = screen_data::EditField(s, f.row, f.col, f.value, f.picture, fo);
  *esc = keep.pressed();
  return r;
}

}  // namespace

EntryEnd ReadEntry(screen::Screen& s, std::vector<EntryField>& fields, int start, Date pivot) {
  // The search only runs forward, so an editable field is needed at `start` or after it.
  int i = fields[static_cast<size_t>(start)].editable ? start : NextEditable(fields, start, 1);
  // Kept outside the loop so that the insert mode carries over from field to field.
  bool insert = false;
  for (;;) {
    EntryField& f = fields[static_cast<size_t>(i)];
    bool esc = false;
    screen::FieldEditResult r = EditOne(s, f, pivot, &insert, &esc);
    // Comes before the Esc exit, so the kept text is also shown in its resting colour.
    screen_data::ShowField(s, f.row, f.col, f.value, f.picture, false, f.shown_attr);
    if (esc) return {screen::K_ESC, i};
    // The same field is edited again, whichever key was used to leave it.
    if (f.valid && !f.valid(f)) continue;
    if (r.exit_key == screen::K_UP) {
      // Up in the first editable field finds nothing and stays there.
      if (int prev = NextEditable(fields, i, -1); prev >= 0) i = prev;
    } else if (r.exit_key == screen::K_ENTER || r.exit_key == screen::K_DOWN || r.exit_key == 0) {
      int next = NextEditable(fields, i, 1);
      // Past the last field the entry ends: with fields 0 and 2 editable, Return in 0 moves to 2,
      // and Return in 2 gives back {K_ENTER, 2}.
      if (next < 0) return {r.exit_key, i};
      i = next;
    } else {
      return {r.exit_key, i};
    }
  }
}

void Check(const Status& st, std::string_view file, std::string_view procedure) {
  if (!st.ok()) throw StatusFatal(st, std::string(file), std::string(procedure));
}

}  // namespace vx::master::ui
