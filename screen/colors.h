// Colours. A colour string in the xBase notation: "W/B+" is foreground /
// background by letters (N black, B blue, G green, BG cyan, R red, RB magenta,
// GR brown/yellow, W white; U is taken as blue), "+" bright foreground, "*"
// blink (shown as a bright background); a comma-separated list gives the
// standard, enhanced, border, background and unselected colours.
#pragma once

#include <string>
#include <string_view>

#include "screen/cell_grid.h"

namespace vx::screen {

// FTONUM: the attribute of the first colour pair of `colour` (bright +
// foreground + 16 * background). Case-insensitive; a "+" anywhere in the pair
// adds 8; "*" and further pairs are ignored; unknown names count as black.
// "W/B" = 23, "W/B+" = 31, "N/W" = 112.
int Ftonum(std::string_view colour);

// The five colours of a colour setting.
struct ColorSpec {
  Attr normal = 0x07;    // standard: text, boxes, clearing
  Attr enhanced = 0x70;  // highlighted: the active entry field, choice bars
  Attr border = 0x00;
  Attr background = 0x00;
  Attr unselected = 0x70;  // inactive entry fields
  bool operator==(const ColorSpec&) const = default;
};

// The colours of a colour string. An empty or missing part keeps its value
// from `base` (so "R/R,R/R,,,R/R" leaves border and background alone). Unlike
// Ftonum, "*" sets the blink bit (128).
ColorSpec ParseColor(std::string_view text, const ColorSpec& base = {});

// The attribute of one colour pair by the rules of ParseColor.
Attr ParsePair(std::string_view pair);

// The colour variables of the program: one set for colour screens, one for
// monochrome. The names are those the dialogues use.
struct ColorSet {
  std::string f_kopffuss;  // header rows 0-1 and footer row 24
  std::string f_hinterdu;  // normal work-area text
  std::string f_hinterhe;  // highlighted work-area text, titles
  std::string f_getaktiv;  // active entry field, some notices
  std::string f_hotoben;   // hot-key letter in the main menu bar
  std::string f_hotunten;  // hot-key letter in pull-downs and choice lists
  std::string f_hilfehel;  // help and progress windows, bright
  std::string f_hilfedun;  // help windows and waiting notices, dark
  std::string f_silber;    // settings screens
  std::string f_menuhell;  // menu and list windows, bright
  std::string f_menudunk;  // menu and list windows, normal
  std::string f_menubalk;  // selection bar in menus and lists
  std::string f_passfarb;  // password entry (typed text invisible)
  std::string f_warnung;   // warning windows
  std::string neufarbe;    // entry masks of master data and settings
  std::string menufarbe;   // booking masks
  std::string neu_get_fa;  // printer set-up entry

  static ColorSet Colour();
  static ColorSet Monochrome();
  // The monochrome set when `monochrome`, else the colour set.
  static ColorSet For(bool monochrome) { return monochrome ? Monochrome() : Colour(); }
};

// Whether the start parameter asks for the monochrome set: it contains "SW"
// in any case.
bool WantsMonochrome(std::string_view start_parameter);

}  // namespace vx::screen
