// Menus: the horizontal menu bar with its pull-down lists (Pulldown), the
// framed choice list used as pull-down and as pop-up (Userwahl, Auswahl) and
// its engine (Awahl). Keyboard and mouse are one input stream: every title
// and every entry is a button whose click types its hot letter, so all the
// choosing is done on keys.
//
// Entry texts: the letter after "#" is the entry's hot key (shown in the
// hot-key colour, the "#" not shown); an entry beginning with "-" is a
// separator line the cursor skips. Hot letters compare upper-cased.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/cell_grid.h"
#include "screen/screen.h"

namespace vx::screen {

using MenuEntries = std::vector<std::string>;

// The bar a list was opened from: its titles as buttons. In the list a click
// on another title gives Esc and that title's hot letter (the list closes,
// the other one opens); a click on the current title gives nothing.
struct MenuBarButtons {
  std::vector<Rect> titles;
  std::vector<std::string> hot_letters;  // per title, "" when it has none
  int current = 1;                       // 1-based
};

// What the choice engine reads of the list that runs it.
struct AwahlState {
  std::string bar_colour;               // colour of the choice bar (SU_FARBEBA)
  bool sideways = false;                // Left/Right/Home/End leave the list (SU_RLRAUS)
  const MenuBarButtons* bar = nullptr;  // the menu bar above, if any
};

// AWAHL: the choice engine. Entries stand at rows sa_yo .. sa_yu - 1, text
// from column sa_xo + 1; the bar spans columns sa_xo to sa_xu + 1. Separators
// are drawn as "├─...─┤" from column sa_xo - 1 in the current colour. Returns
// the chosen entry (1-based), 0 on Esc or when the list was left sideways
// (the keyboard buffer then holds that key, 254 for Left, and a Return).
// REQUIRES: at least one entry that is not a separator; 1 <= sa_pos <= size.
int Awahl(Screen& screen, int sa_yo, int sa_xo, int sa_yu, int sa_xu, const MenuEntries& sa_ar,
          int sa_hotfarb, int sa_pos, const AwahlState& state);

// USERWAHL: a single-framed choice list with shadow at top row su_yo, left
// column su_xo (moved left so that it ends by column 78). The frame in
// su_farbehe, the entries in su_farbedu, the bar in su_farbeba, hot letters
// in su_hot (an attribute, 0 = "#" shown as it is; or a colour string).
// With su_sichern the screen under the list is restored afterwards,
// otherwise the list stays with the chosen entry highlighted. The current
// colour is kept. Returns the chosen entry, 0 on Esc or sideways exit.
// REQUIRES: as Awahl.
int Userwahl(Screen& screen, const MenuEntries& su_array, std::string_view su_farbehe,
             std::string_view su_farbedu, std::string_view su_farbeba, bool su_sichern, int su_yo,
             int su_xo, int su_element, int su_hot, bool su_rlraus = false,
             const MenuBarButtons* bar = nullptr);
int Userwahl(Screen& screen, const MenuEntries& su_array, std::string_view su_farbehe,
             std::string_view su_farbedu, std::string_view su_farbeba, bool su_sichern, int su_yo,
             int su_xo, int su_element, std::string_view su_hot, bool su_rlraus = false,
             const MenuBarButtons* bar = nullptr);

// AUSWAHL: the pop-up choice list in the standard menu colours (frame
// F_MENUHELL, text F_MENUDUNK, bar F_MENUBALK, hot letters F_HOTUNTEN),
// starting at its first entry. Returns the chosen entry, 0 on Esc.
int Auswahl(Screen& screen, const MenuEntries& sa_array, bool sa_loesch, int zeile, int spalte);

// ZEIGEPULLO: draws the menu bar in row sz_ypos: the row recoloured to
// sz_normfar and blanked, each title at its column with its hot letter in
// sz_hfhot.
void Zeigepullo(Screen& screen, const std::vector<std::string>& sz_horitex,
                const std::vector<int>& sz_horipos, std::string_view sz_normfar,
                std::string_view sz_hfhot, int sz_ypos);

// The arguments of Pulldown, named as the menu bar's variables.
struct PulldownSpec {
  std::vector<std::string> titles;  // SP_HORITEX
  std::vector<int> positions;       // SP_HORIPOS: start column of each title
  std::string bar_colour;           // SP_HFARBE
  std::string current_colour;       // SP_HHELL: the highlighted title
  std::string bar_hot_colour;       // SP_HFHOT
  std::string list_frame_colour;    // SF_FARBE
  std::string list_text_colour;     // SF_TEXT
  std::string list_bar_colour;      // SF_AKTIV
  std::string list_hot_colour;      // SF_HOTKEY
  int initial = 1;                  // SP_HORIWAH: the title highlighted first
  int row = 2;                      // SP_YPOS
  std::vector<MenuEntries> lists;   // M_1 ... : the entries of each title
};

// PULLDOWN: runs the menu bar until an entry is chosen or Esc. Returns
// 100 x title + entry (a title with at most one entry counts as entry 1),
// 0 on Esc. A Return waiting in the keyboard buffer opens the current
// title's list at once, so a caller that puts one there before calling
// brings the user back into the same pull-down.
// REQUIRES: titles, positions and lists of the same size (1 to 9 titles);
// 1 <= initial <= size.
int Pulldown(Screen& screen, const PulldownSpec& spec);

// ALTNORMAL: the character code of the letter of the last key when it was
// Alt+letter, else 0.
int Altnormal(Screen& screen);

}  // namespace vx::screen
