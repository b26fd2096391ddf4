/*
 * Read runs the field editor on one field at a time and lets the exit key decide where to go next.
 * After each edit the caller's stop function is asked first, then Esc is handled, then the field
 * is validated, and only then does the cursor move. Edited values stay in the caller's vector,
 * even when the entry is broken off.
 */
#include "master/ui/client_read.h"

#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen_data/field_values.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;

// Searches from the neighbour of `from` in direction `dir`; -1 means that no editable field lies
// that way.
int NextEditable(const std::vector<Get>& gets, int from, int dir) {
  for (int i = from + dir; i >= 0 && i < static_cast<int>(gets.size()); i += dir) {
    if (gets[static_cast<size_t>(i)].editable) return i;
  }
  return -1;
}

}  // namespace

void ShowGets(Screen& s, const std::vector<Get>& gets, Attr attr, bool century) {
  for (const Get& g : gets)
    screen_data::ShowField(s, g.row, g.col, g.value, g.picture, century, attr);
}

ReadEnd Read(Screen& s, std::vector<Get>& gets, int start, Attr attr, const ReadOptions& options) {
  int i = gets[static_cast<size_t>(start)].editable ? start : NextEditable(gets, start, 1);
  // Shared by the edits of one entry, so the insert mode carries over from field to field.
  bool insert = false;
  for (;;) {
    Get& g = gets[static_cast<size_t>(i)];
    FieldEditOptions fo;
    fo.confirm = true;
    fo.century = options.century;
    fo.pivot = options.pivot;
    fo.attr = attr;
    fo.insert = &insert;
    fo.escape = options.escape;
    FieldEditResult r = screen_data::EditField(s, g.row, g.col, g.value, g.picture, fo);
    if (options.stop && options.stop()) return {r.exit_key, i, true};
    if (r.exit_key == K_ESC) {
      if (options.escape) return {K_ESC, i, false};
      continue;
    }
    if (g.valid && !g.valid(g)) continue;
    if (r.exit_key == K_UP) {
      // Up in the first editable field finds nothing and edits the same field again.
      int prev = NextEditable(gets, i, -1);
      if (prev >= 0) i = prev;
    } else if (r.exit_key == K_ENTER || r.exit_key == K_DOWN || r.exit_key == 0) {
      int next = NextEditable(gets, i, 1);
      if (next < 0) return {r.exit_key, i, false};
      i = next;
    } else {
      return {r.exit_key, i, false};
    }
  }
}

void FieldMessage(Screen& s, std::string_view text) {
  SavedRegion row = Nachricht(s, 1, text);
  s.Brumm();
  Warte(s);
  Nachricht(s, row);
}

}  // namespace vx::master::ui
