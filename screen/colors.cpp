/*
 * Turns colour strings into attribute bytes and builds the two colour sets from such strings.
 * ParseColor cuts a list at its commas and hands each part that isn't empty to ParsePair, while
 * Ftonum reads just the first pair by itself. Both look names up through ColorNumber but split a
 * pair differently: "/B" gives 1 in Ftonum and 16 in ParsePair, so one can't replace the other.
 */
#include "screen/colors.h"

#include <cctype>

#include "base/text.h"

namespace vx::screen {
namespace {

// isalpha is undefined for negative values other than EOF, and a plain char above 7Fh may be
// negative.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The number of a colour name; unknown names are black.
int ColorNumber(std::string_view name) {
  struct Entry {
    const char* name;
    int value;
  };
  static constexpr Entry kTable[] = {{"N", 0}, {"B", 1},  {"U", 1},  {"G", 2}, {"BG", 3},
                                     {"R", 4}, {"RB", 5}, {"GR", 6}, {"W", 7}};
  for (const Entry& e : kTable)
    if (EqualsNoCase(name, e.name)) return e.value;
  return 0;
}

// The letters starting at the first letter at or after `pos`; pos moves
// behind them.
std::string_view NextName(std::string_view s, size_t& pos) {
  while (pos < s.size() && !IsLetter(s[pos])) ++pos;
  size_t start = pos;
  while (pos < s.size() && IsLetter(s[pos])) ++pos;
  // Empty when no letter is left; ColorNumber then gives 0.
  return s.substr(start, pos - start);
}

// The letters of a part of a pair ("GR+" -> "GR").
std::string_view LettersOf(std::string_view part) {
  size_t pos = 0;
  return NextName(part, pos);
}

std::string_view FirstPair(std::string_view s) { return s.substr(0, s.find(',')); }

}  // namespace

int Ftonum(std::string_view colour) {
  std::string_view pair = FirstPair(colour);
  size_t pos = 0;
  int fg = ColorNumber(NextName(pair, pos));
  // Goes on from where the line above left pos, so the two can't be swapped. "GR/B+" gives 6 and
  // 1, and so 8 + 6 + 16 = 30.
  int bg = ColorNumber(NextName(pair, pos));
  int bright = pair.find('+') != std::string_view::npos ? 8 : 0;
  return bright + fg + 16 * bg;
}

Attr ParsePair(std::string_view pair) {
  size_t slash = pair.find('/');
  std::string_view fg_part = pair.substr(0, slash);
  // Without a slash, npos + 1 would wrap to 0 and the foreground would be read as the background
  // too.
  std::string_view bg_part = slash == std::string_view::npos ? "" : pair.substr(slash + 1);
  int fg = ColorNumber(LettersOf(fg_part));
  int bg = ColorNumber(LettersOf(bg_part));
  int attr = fg + 16 * bg;
  if (pair.find('+') != std::string_view::npos) attr |= 0x08;
  if (pair.find('*') != std::string_view::npos) attr |= 0x80;
  return static_cast<Attr>(attr);
}

ColorSpec ParseColor(std::string_view text, const ColorSpec& base) {
  ColorSpec spec = base;
  // The order here is the order of the parts in the string.
  Attr* slots[] = {&spec.normal, &spec.enhanced, &spec.border, &spec.background, &spec.unselected};
  size_t start = 0;
  for (Attr* slot : slots) {
    if (start > text.size()) break;
    size_t comma = text.find(',', start);
    // After the last comma the count is npos - start, which substr cuts to the rest of the text.
    std::string_view pair = Trim(text.substr(start, comma - start));
    if (!pair.empty()) *slot = ParsePair(pair);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return spec;
}

ColorSet ColorSet::Colour() {
  ColorSet c;
  c.f_kopffuss = "N/W";
  c.f_hinterdu = "W/B+";
  c.f_hinterhe = "GR/B+";
  c.f_getaktiv = "W/R+";
  c.f_hotoben = "R/B+";
  c.f_hotunten = "R/W";
  c.f_hilfehel = "W/BG+";
  c.f_hilfedun = "N/BG";
  c.f_silber = "W/B";
  c.f_menuhell = "W/W+";
  c.f_menudunk = "N/W";
  c.f_menubalk = "W/R+";
  c.f_passfarb = "R/R,R/R,,,R/R";
  c.f_warnung = "W/R+";
  c.neufarbe = "W/B+,W/R+,,,GR/B+";
  c.menufarbe = "W/W+,W/R+,,,N/W";
  // Joined from two other fields, so it must follow their assignments.
  c.neu_get_fa = c.f_hinterdu + "," + c.f_getaktiv + ",,," + c.f_hinterdu;
  return c;
}

ColorSet ColorSet::Monochrome() {
  ColorSet c;
  c.f_kopffuss = "N/W";
  c.f_hinterdu = "W/N";
  c.f_hinterhe = "W/N+";
  c.f_getaktiv = "N/W";
  c.f_hotoben = "N/W";
  c.f_hotunten = "N/W";
  c.f_hilfehel = "N/W";
  c.f_hilfedun = "N/W";
  c.f_silber = "W/N";
  c.f_menuhell = "W/N+";
  c.f_menudunk = "W/N";
  c.f_menubalk = "N/W";
  c.f_passfarb = "N/N,N/N,,,N/N";
  c.f_warnung = "N/W";
  c.neufarbe = "W/N,N/W,,,W/N+";
  c.menufarbe = "W/N+,N/W,,,W/N";
  c.neu_get_fa = c.f_hinterdu + "," + c.f_getaktiv + ",,," + c.f_hinterdu;
  return c;
}

bool WantsMonochrome(std::string_view start_parameter) {
  return Upper(start_parameter).find("SW") != std::string::npos;
}

}  // namespace vx::screen
