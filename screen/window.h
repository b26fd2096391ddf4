// Framed windows and the standard screen areas: the list window with its
// title compartment and scroll arrows, named windows that remember what they
// cover, the small search frame, the clearing of the work area, the client
// header block and the saving of the work area.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "screen/cell_grid.h"
#include "screen/screen.h"

namespace vx::screen {

// WINDOW: a double-framed window with shadow whose usable interior is rows
// l1 to r1 - 1, columns l2 to r2. The colour becomes "F_MENUHELL,F_MENUBALK"
// when `active` (its choice bar then shows in the bar colour), F_MENUDUNK
// otherwise, and stays so. Unless `schrift` begins with a blank, a title
// compartment is drawn above (rows l1 - 3 to l1 - 1) with the title centred
// in row l1 - 2 (cut to the interior width). The interior is not cleared.
void Window(Screen& screen, bool active, int l1, int l2, int r1, int r2, std::string_view schrift);

// PFEILE: the scroll arrows on the left frame line of a Window, in the
// colour Window would choose. Only when `s_ret` is not 0: at (l1, l2 - 1) an
// up arrow when `pfeil` is 1 or 3, else the frame line; at (r1 - 1, l2 - 1) a
// down arrow when `pfeil` is 2 or 3, else the frame line. `pfeil`: 1 entries
// above the visible part, 2 below, 3 both.
void Pfeile(Screen& screen, bool active, int l1, int l2, int r1, int s_ret, int pfeil);

// Windows opened by name (OEFFNE_WIN) and closed by name (SCHLIESSE_), in any
// order. Each remembers the cells it covers, shadow included, and its
// corners. Invariant: a name is open at most once.
class NamedWindows {
 public:
  struct Corners {
    int yo, xo;  // top-left corner
    int yu, xu;  // bottom-right corner plus one (the shadow)
  };

  // OEFFNE_WIN: saves rows yo to yu + 1, columns xo to xu + 1, then clears
  // the rectangle in `farbe`, draws its shadow and a double frame when
  // `kasten` is "DOUBLE" (any case), a single one otherwise; the current
  // colour is left as it was. Opening a name that is still open closes it
  // first, so its first save is not lost.
  void Oeffne(Screen& screen, std::string_view name, std::string_view farbe,
              std::string_view kasten, int yo, int xo, int yu, int xu);
  // SCHLIESSE_: restores what the window covered and forgets it. A name
  // that is not open changes nothing.
  void Schliesse(Screen& screen, std::string_view name);

  bool IsOpen(std::string_view name) const;
  // REQUIRES: IsOpen(name).
  const Corners& corners(std::string_view name) const;

 private:
  struct Open {
    SavedRegion saved;
    Corners corners;
  };
  static std::string Key(std::string_view name);
  std::map<std::string, Open> open_;
};

// GET_FENSTE: the small input frame of the list search (rows 16-18, columns
// 5-34) in F_MENUHELL, its top line joined to a list window standing on it.
void GetFenste(Screen& screen);

// BILDLEER: clears the work area (3,1 to 22,78) in the current colour and
// draws the single frame 2,0 to 23,79. `anzeige` (client header shown)
// becomes false.
void Bildleer(Screen& screen, bool& anzeige);
// PULLEER: the same below the menu bar (4,1 to 22,78, frame 3,0 to 23,79)
// in the normal work-area colour.
void Pulleer(Screen& screen, bool& anzeige);

// The working client and period shown in the client header block.
struct ClientHeader {
  std::string_view name;     // MNAME
  std::string_view strasse;  // MSTRASSE
  std::string_view plz;      // MPLZ
  std::string_view ort;      // MORT
  std::string_view monat;    // GB_DATUM, the month name
  std::string_view jahr;     // KAL_JAHR
};

// MANDMIT: the work area cleared (Bildleer) with the client block below the
// menu bar: name, street, postcode and town at rows 4-6, "Monat ......: "
// and "Kalenderjahr: " with their values at columns 52/66 of rows 5-6, the
// double separator at row 7. `anzeige` becomes true, `p_zeigeobe` false.
void Mandmit(Screen& screen, const ClientHeader& client, bool& anzeige, bool& p_zeigeobe);
// MANDOHNE: the same one row higher (rows 3-5, separator at row 6), for
// screens without a menu bar; `p_zeigeobe` becomes true.
void Mandohne(Screen& screen, const ClientHeader& client, bool& anzeige, bool& p_zeigeobe);
// BILDBAU: the labels of the client block (rows 5 and 6) when `alles`, and
// always its separator at row 7, without values.
void Bildbau(Screen& screen, bool alles);
// MANDWEG: removes the client block (clears 4,1 to 7,78, puts the frame's
// side lines back in row 7); `anzeige` becomes false.
void Mandweg(Screen& screen, bool& anzeige);
// MAND_LEER: clears the area below the client block (7,1 to 22,78) and
// redraws the frame's side lines of rows 8-22.
void MandLeer(Screen& screen);

// MENUSAVE / MENUREST: saves / restores rows 3-22, columns 0-79.
SavedRegion Menusave(const Screen& screen);
void Menurest(Screen& screen, const SavedRegion& bild);

}  // namespace vx::screen
