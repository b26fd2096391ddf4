/*
 * Lets the user pick the client to work with and loads that client and its year record into the
 * globals. Waehlen opens the client table and branches on the number of clients: none gives a
 * message, one is offered to WaehlList directly, several go through the list, which calls
 * WaehlList back. WaehlList interprets the last key and passes a choice on to Choose. The screen
 * saved at the start is put back when the user leaves with Esc or the year is missing; after a
 * successful choice the new header stays.
 */
#include "master/ui/waehlen.h"

#include <string_view>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "master/client.h"
#include "master/client_fields.h"
#include "master/working.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;

// State shared by the callbacks of one run. `whole` is the full screen as Waehlen found it, and
// `nureiner` means there is a single client and no list on screen.
struct ChoiceDialog {
  Context& c;
  data::WorkArea& mandant;
  SavedRegion whole;
  bool nureiner = false;

  Screen& s() { return c.s; }
};

// Return and the hot letters of the main-menu entries that lead here; g
// only from a key (not after a move).
bool ChoosingKey(int key, int mode) {
  static constexpr std::string_view kLetters = "aAbBdDeEiIkKmMoOqQrRG";
  if (key == K_ENTER || key == K_ALT_A || key == K_ALT_B || key == K_ALT_Q) return true;
  if (key == 'g') return mode == kListKey;
  // The range test must come before the cast: a key code of 321 would be cut to 65 and pass for
  // "A".
  return key > 0 && key < 256 && kLetters.find(static_cast<char>(key)) != std::string_view::npos;
}

// Clears from row 4 down to one row below the list window, which ends at row 5 + zeilen; three
// lines clear rows 4 to 9.
void DrawHeader(ChoiceDialog& d, int zeilen) {
  Screen& s = d.s();
  app::Globals& g = d.c.g;
  s.Clear({4, 2, 5 + zeilen + 1, 78});
  Bildbau(s, true);
  s.SetColor(s.colors.f_hinterhe);
  s.Say(4, 2, g.mname);
  s.Say(5, 2, g.mstrasse);
  s.Say(6, 2, std::string(Trim(g.mplz)) + " " + std::string(Trim(g.mort)));
  s.Say(5, 66, g.gb_datum);
  s.Say(6, 66, g.kal_jahr);
  s.SetColor(s.colors.f_hinterdu);
  g.p_zeigeobe = false;
}

// Step 4 of the choice: the client and its year.
ListResult Choose(ChoiceDialog& d, int zeilen) {
  app::Globals& g = d.c.g;
  TakeClient(g, ReadClient(d.mandant));
  DrawHeader(d, zeilen);
  data::WorkArea& years = OpenYears(d.c.session, d.c.dirs, g.s_netz);
  std::optional<YearRecord> year = FindYear(years, g.mnummer, g.kal_jahr);
  // FindYear's result is held in `year`, so the table can be closed before the two outcomes part.
  Check(d.c.session.Close(years.number()), data::jahrgang::kFile, "WAEHL_LIST");
  if (year) {
    TakeYear(g, *year);
    return kListClose;
  }
  Nachricht(d.s(), 1, "Dieses Kalenderjahr wurde nicht angelegt - Weiter mit beliebiger Taste");
  // The client's fields were already taken above, so the blank year and the cleared flag are what
  // mark the choice as failed.
  g.kal_jahr = "    ";
  g.durchlauf = false;
  d.s().Brumm();
  Warte(d.s());
  Mandweg(d.s(), g.anzeige);
  d.s().grid().Restore(d.whole);
  return kListClose;
}

// WAEHL_LIST
ListResult WaehlList(ChoiceDialog& d, int mode, int zeilen, int pfeil) {
  Screen& s = d.s();
  // Without a list there is no draw call; the key that opened the dialog counts as the choosing
  // key.
  if (d.nureiner) mode = kListKey;
  if (mode == kListDraw) {
    s.Clear({5, 3, 5 + zeilen, 76});
    Window(s, true, 5, 3, 5 + zeilen, 76, " ");
  }
  int key = s.input().LastKey();
  // Esc reads no client, so one chosen earlier remains in the globals and is shown again if its
  // year is set.
  if (mode == kListKey && key == K_ESC) {
    Pulleer(s, d.c.g.anzeige);
    if (!IsBlank(d.c.g.kal_jahr)) {
      Mandmit(s,
              {d.c.g.mname, d.c.g.mstrasse, d.c.g.mplz, d.c.g.mort, d.c.g.gb_datum, d.c.g.kal_jahr},
              d.c.g.anzeige, d.c.g.p_zeigeobe);
    }
    s.grid().Restore(d.whole);
    return kListClose;
  }
  // The end-of-file test keeps Choose from reading a client where there is no record.
  if ((mode == kListKey || mode == kListMoved) && ChoosingKey(key, mode) && !d.mandant.Eof()) {
    return Choose(d, zeilen);
  }
  if (d.nureiner) return kListClose;
  if (zeilen > 0) Pfeile(s, true, 5, 3, 5 + zeilen, 1, pfeil);  // no side line when empty
  s.SetColor(s.colors.f_hinterdu);
  return kListGoOn;
}

// Builds the text from the current record; street and place are padded to 20 so the columns line
// up.
std::string ChoiceLine(data::WorkArea& a) {
  namespace m = data::mandant;
  return Text(a, m::kName) + " " + PadRight(Text(a, m::kStrasse), 20) + " " + Text(a, m::kPlz) +
         " " + PadRight(Text(a, m::kOrt), 20);
}

}  // namespace

void Waehlen(Context& c) {
  Screen& s = c.s;
  app::Globals& g = c.g;
  g.neu_datum = g.kbr_dat;
  g.gb_datum = GermanMonth(g.neu_datum.month());
  // Set in advance; having no client or no matching year clears it again.
  g.durchlauf = true;
  s.SetColor(s.colors.f_hinterdu);
  data::WorkArea& mandant = OpenClients(c.session, c.dirs, g.s_netz);
  ChoiceDialog d{c, mandant, s.grid().Save({0, 0, 24, 79})};
  // Order 2 lists the clients by name, and GoTop must follow it to start at the first one in that
  // order.
  Check(mandant.SetOrder(2), data::mandant::kFile, "WAEHLEN");
  Check(mandant.GoTop(), data::mandant::kFile, "WAEHLEN");
  int clients = CountClients(mandant);
  if (clients == 0) {
    Nachricht(s, 1, "Bitte legen Sie zuerst einen Mandanten an - beliebige Taste");
    g.durchlauf = false;
    s.Beep();
    s.Brumm();
    Warte(s);
  } else if (clients == 1) {
    d.nureiner = true;
    WaehlList(d, kListKey, 1, 0);
  } else {
    Nachricht(s, 1, Dos("Bitte wählen Sie einen Mandanten  <ESC>=Ende"));
    s.SetColor(s.colors.f_menuhell + "," + s.colors.f_menubalk);
    screen_data::WorkAreaSource source(mandant, c.session.scope());
    ListSpec spec;
    spec.yo = 5, spec.xo = 3, spec.yu = 8, spec.xu = 76;
    spec.whole_window = false;  // the window grows with the records
    spec.line = [&mandant] { return ChoiceLine(mandant); };
    spec.choice = [&d](ListState&, int mode, int zeilen, int pfeil) {
      return WaehlList(d, mode, zeilen, pfeil);
    };
    Liste(s, source, spec);
    s.SetColor(s.colors.f_hinterdu);
  }
  Check(c.session.Close(mandant.number()), data::mandant::kFile, "WAEHLEN");
}

}  // namespace vx::master::ui
