/*
 * Draws and runs pop-up choice lists, with or without a frame, shadow and saved background.
 * Auswahl fills in the screen's menu colours and calls Userwahl, which paints the box, hands the
 * entries to Awahl and afterwards puts back the colour and, if asked, the background. Awahl draws
 * the entries and leaves the key loop to RunChoice. Positions count from 1, and a result of 0
 * means that nothing was chosen. For a list under a menu bar, a sideways key also gives 0 and can
 * still be read from the input queue by the caller.
 */
#include "screen/menu.h"

#include <cassert>
#include <optional>

#include "screen/keys.h"
#include "screen/message.h"
#include "screen/native.h"

namespace vx::screen {
namespace {

constexpr char kSingleHorizontal = '\xC4';
constexpr char kSingleTeeLeft = '\xC3';
constexpr char kSingleTeeRight = '\xB4';

bool IsSeparator(const std::string& entry) { return !entry.empty() && entry.front() == '-'; }

bool IsSideways(int key) {
  return key == K_RIGHT || key == K_LEFT || key == K_HOME || key == K_END || key == K_MENU_LEFT;
}

// The upper-cased hot letter a typed key stands for; "" for keys that are
// not characters.
std::string KeyLetter(int key) {
  if (key <= 0 || key > 255) return "";
  // Builds a one-letter entry with the hot mark, so that typed keys go through the same conversion
  // as the menu entries and can be compared with them.
  return Hotkey(std::string(1, '#') + static_cast<char>(key));
}

// Makes the last key 254 (Left as the menus pass it on).
void MarkMenuLeft(InputQueue& in) {
  // Put in front of any waiting keys and read at once: it becomes the last key and does not stay
  // in the queue.
  in.Prepend(KeySeq{K_MENU_LEFT});
  in.Inkey();
}

int WaitWithButtons(Screen& screen, std::vector<Button> buttons) {
  // The buttons count only for this one wait, and the scope takes over its own copy of them.
  ButtonScope scope(screen.buttons(), std::move(buttons));
  return Warte(screen);
}

// Keeps the mouse pointer shown for a whole choice list: the automatic
// switching of the waits is suspended and put back at the end.
class PointerShown {
 public:
  explicit PointerShown(Screen& screen) : mouse_(screen.mouse()), was_auto_(mouse_.maus_auto) {
    mouse_.maus_auto = false;
    mouse_.Setmaus(true);
  }
  ~PointerShown() {
    mouse_.maus_auto = was_auto_;
    // Where the automatic switching was off before, the pointer is left shown.
    if (was_auto_) mouse_.Setmaus(false);
  }
  // A copy would put the mouse state back a second time.
  PointerShown(const PointerShown&) = delete;
  PointerShown& operator=(const PointerShown&) = delete;

 private:
  MouseState& mouse_;
  bool was_auto_;
};

// The geometry and contents of one running choice list.
struct ChoiceList {
  int yo, xo, yu, xu;
  // Refers to the caller's entries, which must outlive the list.
  const MenuEntries& entries;
  // Empty until Awahl has drawn the entries; the buttons and the letter search need it filled, the
  // drawing does not.
  std::vector<std::string> hot;  // per entry

  int size() const { return static_cast<int>(entries.size()); }
  bool separator(int p) const { return IsSeparator(entries[p - 1]); }
  // One column wider than xu, with p counted from 1: the bar of entry 1 lies in row yo.
  Rect bar(int p) const { return {yo + p - 1, xo, yo + p - 1, xu + 1}; }
};

void DrawEntries(Screen& screen, const ChoiceList& list, int hot_attr) {
  for (int i = 1; i <= list.size(); ++i) {
    int row = list.yo + i - 1;
    if (list.separator(i)) {
      // A separator reaches over both frame columns, from xo - 1 to xu + 2, so that its tees join
      // the frame that Userwahl draws.
      std::string line(1, kSingleTeeLeft);
      line.append(static_cast<size_t>(list.xu - list.xo + 2), kSingleHorizontal);
      line += kSingleTeeRight;
      screen.grid().Write(row, list.xo - 1, line, screen.normal());
    } else {
      SayOa(screen.grid(), row, list.xo + 1, list.entries[i - 1], hot_attr);
    }
  }
}

std::vector<Button> ListButtons(const ChoiceList& list, const MenuBarButtons* bar) {
  std::vector<Button> buttons;
  // A click on an entry acts as if its hot letter had been typed.
  for (int i = 1; i <= list.size(); ++i) buttons.push_back({list.bar(i), KeysOf(list.hot[i - 1])});
  if (bar == nullptr) return buttons;
  for (size_t t = 0; t < bar->titles.size(); ++t) {
    KeySeq keys;
    // Clicking another title sends Esc, which ends this list with 0, and then that title's letter,
    // which is left for whoever reads next. The title already open gets no keys.
    if (static_cast<int>(t) + 1 != bar->current) {
      keys.push_back(K_ESC);
      KeySeq letter = KeysOf(bar->hot_letters[t]);
      keys.insert(keys.end(), letter.begin(), letter.end());
    }
    buttons.push_back({bar->titles[t], keys});
  }
  return buttons;
}

// One step from p in `direction` (+1 / -1), wrapping at the ends and
// passing over separators.
int Step(const ChoiceList& list, int p, int direction) {
  int q = p;
  // Bounded by the number of entries, so a list of nothing but separators ends the loop and keeps
  // p. With a separator at 2 of 3, a step down from 1 gives 3, and the next one wraps to 1.
  for (int tries = 0; tries < list.size(); ++tries) {
    q += direction;
    if (q < 1) q = list.size();
    if (q > list.size()) q = 1;
    if (!list.separator(q)) return q;
  }
  return p;
}

// Stepping forward from the last position wraps to 1 and passes over separators at the top;
// LastEntry does the same in the other direction.
int FirstEntry(const ChoiceList& list) { return Step(list, list.size(), +1); }
int LastEntry(const ChoiceList& list) { return Step(list, 1, -1); }

// What a key does in the list: nullopt goes on with the new position `p`,
// otherwise the result of the list.
std::optional<int> ChoiceKey(Screen& screen, const ChoiceList& list, const AwahlState& state,
                             int key, int& p) {
  switch (key) {
    case K_UP:
      p = Step(list, p, -1);
      return std::nullopt;
    case K_DOWN:
    case K_SPACE:
      p = Step(list, p, +1);
      return std::nullopt;
    case K_PGUP:
      p = FirstEntry(list);
      return std::nullopt;
    case K_PGDN:
      p = LastEntry(list);
      return std::nullopt;
    case K_RETURN:
      return p;
    case K_ESC:
      return 0;
  }
  if (state.sideways && IsSideways(key)) {
    // Only Left is rewritten; the other sideways keys remain the last key as they are.
    if (key == K_LEFT) MarkMenuLeft(screen.input());
    return 0;
  }
  std::string letter = KeyLetter(key);
  if (letter.empty()) return std::nullopt;
  // A letter chooses the first entry that has it. For the entry already under the bar the list
  // just goes on, and Return takes it.
  for (int i = 1; i <= list.size(); ++i)
    if (list.hot[i - 1] == letter) {
      if (i != p) return i;
      break;
    }
  return std::nullopt;
}

// Leaves the list at once when it was opened with a sideways key pending
// (an arrow key held down runs across the menu bar).
bool PassOnSideways(InputQueue& in) {
  // Only looks at the next key, so any other key stays queued for the list itself.
  int pending = in.NextKey();
  if (!IsSideways(pending)) return false;
  in.DropNext();
  // The key taken out goes back with a Return behind it, Left in the form the menus pass on.
  in.Keyboard(KeySeq{pending == K_LEFT ? K_MENU_LEFT : pending, K_RETURN});
  return true;
}

int RunChoice(Screen& screen, const ChoiceList& list, const AwahlState& state, int p) {
  Attr bar_attr = static_cast<Attr>(Ftonum(state.bar_colour));
  std::vector<Button> buttons = ListButtons(list, state.bar);
  PointerShown pointer(screen);
  SavedRegion under_bar;
  int shown = 0;
  std::optional<int> result;
  while (!result) {
    if (p != shown) {
      // There is one saved region, so the old bar must be undone before the cells under the new
      // one overwrite it.
      if (shown != 0) screen.grid().Restore(under_bar);
      under_bar = screen.grid().Save(list.bar(p));
      screen.grid().Recolor(list.bar(p), bar_attr);
      shown = p;
    }
    int key = WaitWithButtons(screen, buttons);
    // An Alt combination counts as its plain letter; 0 means that the last key was none.
    if (int letter = Altnormal(screen); letter != 0) key = letter;
    result = ChoiceKey(screen, list, state, key, p);
  }
  screen.grid().Restore(under_bar);
  // The result may differ from the bar's position, as a hot letter chooses directly. The chosen
  // entry is therefore marked anew, while a result of 0 leaves no bar behind.
  if (*result > 0) screen.grid().Recolor(list.bar(*result), bar_attr);
  return *result;
}

}  // namespace

int Awahl(Screen& screen, int sa_yo, int sa_xo, int sa_yu, int sa_xu, const MenuEntries& sa_ar,
          int sa_hotfarb, int sa_pos, const AwahlState& state) {
  assert(!sa_ar.empty() && sa_pos >= 1 && sa_pos <= static_cast<int>(sa_ar.size()));
  ChoiceList list{sa_yo, sa_xo, sa_yu, sa_xu, sa_ar, {}};
  DrawEntries(screen, list, sa_hotfarb);
  // Comes after the drawing, so the entries are on the screen even when a held arrow key passes
  // straight through.
  if (state.sideways && PassOnSideways(screen.input())) return 0;
  for (const std::string& entry : sa_ar) list.hot.push_back(Hotkey(entry));
  return RunChoice(screen, list, state, sa_pos);
}

int Userwahl(Screen& screen, const MenuEntries& su_array, std::string_view su_farbehe,
             std::string_view su_farbedu, std::string_view su_farbeba, bool su_sichern, int su_yo,
             int su_xo, int su_element, int su_hot, bool su_rlraus, const MenuBarButtons* bar) {
  int length = static_cast<int>(su_array.size());
  int width = Abreit(su_array) - (su_hot != 0 ? 1 : 0);
  // Moves a menu that reaches too far right to the left: width 20 at column 60 goes to 54, which
  // ends the frame at column 77 and the saved region at 78.
  if (su_xo + width > 74) su_xo = 74 - width;
  ColorSpec previous = screen.color();
  SavedRegion under;
  // One row and one column larger than the frame, to take in its shadow; it has to be saved before
  // the box is cleared.
  if (su_sichern) under = screen.grid().Save({su_yo, su_xo, su_yo + length + 2, su_xo + width + 4});
  screen.SetColor(su_farbehe);
  Rect frame{su_yo, su_xo, su_yo + length + 1, su_xo + width + 3};
  screen.Clear(frame);
  screen.Frame(frame, BoxStyle::single);
  Schatten(screen, frame.top, frame.left, frame.bottom, frame.right);
  // Covers only the inside, so the frame keeps the colour set above.
  screen.grid().Recolor({su_yo + 1, su_xo + 1, su_yo + length, su_xo + width + 2},
                        static_cast<Attr>(Ftonum(su_farbedu)));
  AwahlState state{std::string(su_farbeba), su_rlraus, bar};
  int result = Awahl(screen, su_yo + 1, su_xo + 1, su_yo + length + 1, su_xo + width + 1, su_array,
                     su_hot, su_element, state);
  // Without saving, the menu stays on the screen after the choice; the colour is put back in both
  // cases.
  if (su_sichern) screen.grid().Restore(under);
  screen.SetColor(previous);
  return result;
}

int Userwahl(Screen& screen, const MenuEntries& su_array, std::string_view su_farbehe,
             std::string_view su_farbedu, std::string_view su_farbeba, bool su_sichern, int su_yo,
             int su_xo, int su_element, std::string_view su_hot, bool su_rlraus,
             const MenuBarButtons* bar) {
  return Userwahl(screen, su_array, su_farbehe, su_farbedu, su_farbeba, su_sichern, su_yo, su_xo,
                  su_element, Ftonum(su_hot), su_rlraus, bar);
}

int Auswahl(Screen& screen, const MenuEntries& sa_array, bool sa_loesch, int zeile, int spalte) {
  const ColorSet& c = screen.colors;
  // Starts on the first entry and stands alone: no sideways keys and no menu bar.
  return Userwahl(screen, sa_array, c.f_menuhell, c.f_menudunk, c.f_menubalk, sa_loesch, zeile,
                  spalte, 1, Ftonum(c.f_hotunten), false);
}

void Zeigepullo(Screen& screen, const std::vector<std::string>& sz_horitex,
                const std::vector<int>& sz_horipos, std::string_view sz_normfar,
                std::string_view sz_hfhot, int sz_ypos) {
  AttrRect(screen.grid(), sz_ypos, 0, sz_ypos, kCols - 1, sz_normfar);
  SayOa(screen.grid(), sz_ypos, 0, std::string(kCols, ' '));
  // Stops at the shorter of the two lists, so a title without a position is left out.
  for (size_t i = 0; i < sz_horitex.size() && i < sz_horipos.size(); ++i)
    SayOa(screen.grid(), sz_ypos, sz_horipos[i], sz_horitex[i], sz_hfhot);
}

int Altnormal(Screen& screen) { return AltLetter(screen.input().LastKey()); }

}  // namespace vx::screen
