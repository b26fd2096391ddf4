/*
 * Draws framed windows and the fixed work areas through the screen's current colour, which most of
 * these functions set first and leave set. Window, Pfeile and TitleCompartment share one set of
 * interior coordinates, with the frame one cell outside. NamedWindows keeps the covered cells
 * under a normalized name until the window is closed. The client header is built by clearing the
 * work area, drawing labels and then writing the values over them; the caller's anzeige flag
 * records whether it is shown.
 */
#include "screen/window.h"

#include <cassert>

#include "base/text.h"
#include "screen/native.h"

namespace vx::screen {
namespace {

// Code page 437 frame pieces.
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';
constexpr char kDoubleTopLeft = '\xC9';
constexpr char kDoubleTopRight = '\xBB';
constexpr char kDoubleTeeLeft = '\xCC';
constexpr char kDoubleTeeRight = '\xB9';
constexpr char kSingleHorizontal = '\xC4';
constexpr char kSingleVertical = '\xB3';
constexpr char kSingleTeeLeft = '\xC3';
constexpr char kSingleTeeRight = '\xB4';
constexpr char kMixedTeeLeft = '\xC6';  // single vertical, double horizontal
constexpr char kMixedTeeRight = '\xB5';
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';

void WindowColour(Screen& screen, bool active) {
  if (active)
    screen.SetColor(screen.colors.f_menuhell + "," + screen.colors.f_menubalk);
  else
    screen.SetColor(screen.colors.f_menudunk);
}

void Put(Screen& screen, int row, int col, char ch) { screen.Say(row, col, std::string(1, ch)); }

void TitleCompartment(Screen& screen, int l1, int l2, int r1, int r2, std::string_view schrift) {
  int width = r2 - l2 + 1;
  // Guards substr against a negative width, which would turn into a huge size and cut nothing.
  schrift = schrift.substr(0, static_cast<size_t>(width > 0 ? width : 0));
  screen.Clear({l1 - 2, l2, l1 - 2, r2});
  screen.Say(l1 - 2, l2 + (r2 - l2 - static_cast<int>(schrift.size())) / 2 + 1, schrift);
  screen.Say(l1 - 3, l2, std::string(static_cast<size_t>(width), kDoubleHorizontal));
  Put(screen, l1 - 3, l2 - 1, kDoubleTopLeft);
  Put(screen, l1 - 3, r2 + 1, kDoubleTopRight);
  Put(screen, l1 - 2, l2 - 1, kDoubleVertical);
  Put(screen, l1 - 2, r2 + 1, kDoubleVertical);
  // The tees replace the upper corners of the frame Window has drawn in row l1 - 1, joining the
  // compartment to it.
  Put(screen, l1 - 1, l2 - 1, kDoubleTeeLeft);
  Put(screen, l1 - 1, r2 + 1, kDoubleTeeRight);
  // The shadow is drawn once more for the taller outline that now begins at row l1 - 3.
  Schatten(screen, l1 - 3, l2 - 1, r1, r2 + 1);
}

// The labels and the separator of the client block whose first row is `top`.
void ClientLabels(Screen& screen, int top, bool labels) {
  if (labels) {
    // Fifty blanks from column 2 put the label at column 52; it is 14 characters long, so its
    // value starts at column 66. The blanks also wipe columns 2 to 51.
    screen.Say(top + 2, 2, std::string(50, ' ') + "Monat ......: ");
    screen.Say(top + 3, 2, std::string(50, ' ') + "Kalenderjahr: ");
  }
  screen.Say(top + 4, 0,
             std::string(1, kMixedTeeLeft) + std::string(78, kDoubleHorizontal) + kMixedTeeRight);
}

void ClientBlock(Screen& screen, const ClientHeader& client, int top, bool& anzeige) {
  screen.SetColor(screen.colors.f_hinterdu);
  Bildleer(screen, anzeige);
  // Has to follow Bildleer, which sets the flag to false.
  anzeige = true;
  // The labels come before the values, because their leading blanks would erase the street and the
  // town.
  ClientLabels(screen, top, true);
  screen.SetColor(screen.colors.f_hinterhe);
  screen.Say(top + 1, 2, client.name);
  screen.Say(top + 2, 2, client.strasse);
  std::string place(TrimRight(client.plz));
  place += ' ';
  place += TrimRight(client.ort);
  screen.Say(top + 3, 2, place);
  screen.Say(top + 2, 66, client.monat);
  screen.Say(top + 3, 66, client.jahr);
  screen.SetColor(screen.colors.f_hinterdu);
}

}  // namespace

void Window(Screen& screen, bool active, int l1, int l2, int r1, int r2, std::string_view schrift) {
  WindowColour(screen, active);
  // The frame lies around the interior: its top line is row l1 - 1 and its bottom line row r1,
  // which leaves r1 - 1 as the last usable row.
  screen.Frame({l1 - 1, l2 - 1, r1, r2 + 1}, BoxStyle::double_line);
  Schatten(screen, l1 - 1, l2 - 1, r1, r2 + 1);
  if (!schrift.empty() && schrift.front() != ' ') TitleCompartment(screen, l1, l2, r1, r2, schrift);
}

void Pfeile(Screen& screen, bool active, int l1, int l2, int r1, int s_ret, int pfeil) {
  WindowColour(screen, active);
  // The colour has been set by now, so it changes even when no arrow is drawn.
  if (s_ret == 0) return;
  Put(screen, l1, l2 - 1, pfeil == 1 || pfeil == 3 ? kArrowUp : kDoubleVertical);
  Put(screen, r1 - 1, l2 - 1, pfeil == 2 || pfeil == 3 ? kArrowDown : kDoubleVertical);
}

// Names that differ only in case or outer blanks mean the same window.
std::string NamedWindows::Key(std::string_view name) { return Upper(Trim(name)); }

void NamedWindows::Oeffne(Screen& screen, std::string_view name, std::string_view farbe,
                          std::string_view kasten, int yo, int xo, int yu, int xu) {
  // Closing first puts the original background back. Otherwise the new save would hold the old
  // window's cells and replace the save beneath them.
  Schliesse(screen, name);
  Open& w = open_[Key(name)];
  // Taken before anything is drawn, with one extra row and column for the shadow.
  w.saved = screen.grid().Save({yo, xo, yu + 1, xu + 1});
  w.corners = {yo, xo, yu + 1, xu + 1};
  ColorSpec previous = screen.color();
  screen.SetColor(farbe);
  screen.Clear({yo, xo, yu, xu});
  Schatten(screen, yo, xo, yu, xu);
  bool double_line = EqualsNoCase(Trim(kasten), "DOUBLE");
  screen.Frame({yo, xo, yu, xu}, double_line ? BoxStyle::double_line : BoxStyle::single);
  screen.SetColor(previous);
}

void NamedWindows::Schliesse(Screen& screen, std::string_view name) {
  auto it = open_.find(Key(name));
  if (it == open_.end()) return;
  // The cells return to their state at opening, so anything drawn over this area since then is
  // overwritten. The restore must precede the erase, which destroys the saved cells.
  screen.grid().Restore(it->second.saved);
  open_.erase(it);
}

bool NamedWindows::IsOpen(std::string_view name) const { return open_.count(Key(name)) != 0; }

const NamedWindows::Corners& NamedWindows::corners(std::string_view name) const {
  auto it = open_.find(Key(name));
  assert(it != open_.end());
  return it->second.corners;
}

void GetFenste(Screen& screen) {
  screen.SetColor(screen.colors.f_menuhell);
  screen.Clear({17, 6, 17, 33});
  screen.Frame({16, 5, 18, 34}, BoxStyle::single);
  // Replaces the frame's top line, corners included: 1 + 28 + 1 = 30 characters fill columns 5 to
  // 34.
  screen.Say(16, 5,
             std::string(1, kSingleTeeLeft) + std::string(28, kSingleHorizontal) + kSingleTeeRight);
  Schatten(screen, 16, 5, 18, 34);
}

void Bildleer(Screen& screen, bool& anzeige) {
  screen.Clear({3, 1, 22, 78});
  // The frame runs just outside the cleared cells. No colour is set here, so callers choose it
  // beforehand, as ClientBlock does.
  screen.Frame({2, 0, 23, 79}, BoxStyle::single);
  anzeige = false;
}

void Pulleer(Screen& screen, bool& anzeige) {
  screen.SetColor(screen.colors.f_hinterdu);
  screen.Clear({4, 1, 22, 78});
  screen.Frame({3, 0, 23, 79}, BoxStyle::single);
  anzeige = false;
}

void Mandmit(Screen& screen, const ClientHeader& client, bool& anzeige, bool& p_zeigeobe) {
  p_zeigeobe = false;
  // The block starts one row below the number passed: 3 gives text in rows 4 to 6 and the
  // separator in row 7.
  ClientBlock(screen, client, 3, anzeige);
}

void Mandohne(Screen& screen, const ClientHeader& client, bool& anzeige, bool& p_zeigeobe) {
  p_zeigeobe = true;
  ClientBlock(screen, client, 2, anzeige);
}

void Bildbau(Screen& screen, bool alles) { ClientLabels(screen, 3, alles); }

void Mandweg(Screen& screen, bool& anzeige) {
  screen.Clear({4, 1, 7, 78});
  // The clearing stops at columns 1 and 78, so the separator's end pieces in columns 0 and 79 are
  // overwritten separately.
  Put(screen, 7, 0, kSingleVertical);
  Put(screen, 7, 79, kSingleVertical);
  anzeige = false;
}

void MandLeer(Screen& screen) {
  screen.Clear({7, 1, 22, 78});
  for (int row = 8; row <= 22; ++row) {
    Put(screen, row, 0, kSingleVertical);
    Put(screen, row, 79, kSingleVertical);
  }
}

// Rows 3 to 22 leave out the frame's bottom line in row 23. The save holds cells only; Menurest
// brings back neither the colour setting nor the cursor.
SavedRegion Menusave(const Screen& screen) { return screen.grid().Save({3, 0, 22, 79}); }

void Menurest(Screen& screen, const SavedRegion& bild) { screen.grid().Restore(bild); }

}  // namespace vx::screen
