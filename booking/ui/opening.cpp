/*
 * Lets the user enter an opening balance per account and writes the matching bookings to the
 * journal on leaving. AbListe prepares the screen and hands Liste two callbacks, one that renders
 * a line and one that receives the keys. Return leads to AbNeu, which stores a single balance in
 * the chart at once; Esc and a yes lead to BookAll, which works from the whole chart. The colours,
 * the working date in ctx.g and the Alt+S binding are changed for the run and put back afterwards.
 */
#include "booking/ui/opening.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/opening.h"
#include "data/files.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/field_values.h"
#include "screen_data/message_table.h"
#include "screen_data/work_area_list.h"

namespace vx::booking::ui {
namespace {

namespace ko = data::konten;
using expr::Value;

// One text for three places: the start of the list, the return from an entry, and a "no" to the
// closing question.
std::string ListHelp() {
  return Dos("<PFEILTASTEN>=Auswahl  <RETURN>=Anfangsbestand eintragen  <F1>=Hilfe");
}

// The list line: number, name and opening balance of the account.
std::string AbLine(data::WorkArea& chart) {
  // A balance that cannot be read is shown as 0.00 so that the line can still be drawn; AbNeu puts
  // the same call through CheckedIo before it lets the value be edited.
  Result<Money> ab = OpeningBalance(chart);
  return std::string(chart.Raw(ko::kKontonr)) + "  " + std::string(chart.Raw(ko::kKonto)) +
         std::string(28, ' ') + (ab.ok() ? *ab : Money()).Round(2).Format(13, 2);
}

// AB_GET / AB_NEU: the opening balance of the account under the bar,
// entered at its row and stored.
void AbNeu(BookingContext& ctx, data::WorkArea& chart, int row) {
  screen::Screen& s = ctx.s;
  const screen::ColorSpec colour = s.color();
  // The record number is noted before the input and gone back to before storing, so the amount
  // lands on the account under the bar even if the chart was moved meanwhile.
  const uint32_t recno = chart.RecNo();
  screen::Nachricht(s, 1,
                    Dos("Geben Sie den Anfangsbestand ein  -  <RETURN>=Speichern  <F1>=Hilfe"));
  // The colour set is shared by the whole screen, so the old entry is kept and put back once the
  // field is done. SetColor must run before opt is filled, since opt.attr is taken from the
  // enhanced part of the colour set here.
  const std::string getaktiv = s.colors.f_getaktiv;
  s.colors.f_getaktiv = "W/N+";
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_getaktiv + ",,," + s.colors.f_hinterhe);
  // Width 12 with 2 decimals matches the picture below: nine digits, the separator and two
  // decimals.
  Value amount =
      Value::Number(CheckedIo(OpeningBalance(chart), "RAHMEN", "AB_NEU").Round(2), 2, 12);
  screen::FieldEditOptions opt;
  opt.attr = s.color().enhanced;
  opt.escape = false;
  const bool komma = ctx.g.strich;
  s.SetCursorShape(screen::CursorShape::normal);
  screen_data::EditField(s, row, 64, amount,
                         screen::Picture::Parse(komma ? "@E 999999999.99" : "999999999.99"), opt);
  s.SetCursorShape(screen::CursorShape::off);
  s.colors.f_getaktiv = getaktiv;
  CheckIo(chart.Goto(recno), "RAHMEN", "AB_NEU");
  // There is no way out without storing: whatever the field holds on return becomes the opening
  // balance.
  CheckIo(SetOpeningBalance(chart, amount.number()), "RAHMEN", "AB_NEU");
  s.SetColor(colour);
  screen::Nachricht(s, 1, ListHelp());
}

// The opening-balance bookings on leaving, with the running count.
void BookAll(BookingContext& ctx, data::WorkArea& chart) {
  screen::Screen& s = ctx.s;
  screen::Nachricht(s, 1, Dos("Bestände werden eingetragen - Bitte warten"));
  s.SetColor(s.colors.f_hilfehel);
  s.Frame({11, 21, 13, 59}, screen::BoxStyle::double_line);
  s.Say(12, 22, Dos("        Konten-Bestände aktualisiert "));
  s.Beep();
  data::WorkArea& journal =
      *CheckedIo(OpenJournal(ctx.session, ctx.dirs, ctx.g.s_netz), "BUCHEN.DBF", "AB_WAHL");
  // The callback prints the count in six places from column 23, which falls into the eight blanks
  // that open the message at column 22.
  Result<OpeningRun> run = WriteOpeningBookings(chart, journal, ctx.g.kbr_dat, [&s](int count) {
    s.Say(12, 23, Money::FromInt(count).Format(6, 0));
  });
  journal.ClearRelations();
  // The journal is closed before either status is checked, so a failed run does not leave its work
  // area open. The error of the run is reported ahead of one from closing.
  Status closed = ctx.session.Close(journal.number());
  CheckIo(run.status(), "BUCHEN.DBF", "AB_WAHL");
  CheckIo(closed, "BUCHEN.DBF", "AB_WAHL");
  ctx.session.Select(ko::kYearAlias);
}

// AB_WAHL: Return enters the balance; Esc asks whether all are correct and
// then writes the bookings.
screen::ListResult AbWahl(BookingContext& ctx, data::WorkArea& chart, screen::ListState& ls,
                          int mode) {
  if (mode != screen::kListKey) return screen::kListGoOn;
  screen::Screen& s = ctx.s;
  const int key = s.input().LastKey();
  if (key == screen::K_ENTER) {
    // Top row plus bar position gives the screen row of the account: yo 9 and bar 3 make row 12.
    AbNeu(ctx, chart, ls.yo + ls.bar);
    return screen::kListRedraw;
  }
  if (key != screen::K_ESC) return screen::kListGoOn;
  screen::Nachricht(s, 1, Dos("Alle Anfangsbestände korrekt (J/N) ?"));
  s.Beep();
  // A "no" only puts off the journal bookings; balances entered so far are already in the chart.
  if (!screen::Antwort(s)) {
    screen::Nachricht(s, 1, ListHelp());
    return screen::kListRedraw;
  }
  BookAll(ctx, chart);
  s.SetColor(s.colors.f_hinterdu);
  screen::MandLeer(s);
  return screen::kListClose;
}

// The procedure bound to Alt+S, taken off for the time of the list.
std::string UnbindAltS(screen::HotKeys& keys) {
  // Stays empty when Alt+S has no procedure, which tells AbListe that there is nothing to bind
  // again.
  std::string procedure;
  for (const screen::HotKeys::Slot& slot : keys.slots()) {
    if (slot.key == screen::K_ALT_S) procedure = slot.procedure;
  }
  if (!procedure.empty()) keys.SetKey(screen::K_ALT_S, " ");
  return procedure;
}

}  // namespace

void AbListe(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& chart = data::AreaOf(ctx.session, ko::kYearAlias, "AB_LISTE");
  screen::Nachricht(s, 1, ListHelp());
  screen::Nachricht(s, 24, Dos("Anfangsbestände eintragen"));
  const std::string alt_s = UnbindAltS(s.hot_keys());
  s.Clear({7, 1, 7, 78});
  s.Say(7, 2, Dos("Eröffnungsbuchungen"));
  s.Say(8, 0, "\xC3" + std::string(78, '\xC4') + "\xB4");
  CheckIo(chart.SetOrder(1), "RAHMEN", "AB_LISTE");
  CheckIo(chart.GoTop(), "RAHMEN", "AB_LISTE");
  // atoi gives 0 for text that does not start with a number, and the year of kbr_dat is used then.
  // With "2026" the working date is 1 January 2026 while the list runs.
  const int kal_jahr = std::atoi(ctx.g.kal_jahr.c_str());
  ctx.g.neu_datum = Date::Ymd(kal_jahr > 0 ? kal_jahr : ctx.g.kbr_dat.year(), 1, 1);
  ctx.session.Select(chart.number());
  screen_data::WorkAreaSource source(chart, ctx.session.scope());
  screen::ListSpec spec;
  spec.yo = 9, spec.xo = 1, spec.yu = 22, spec.xu = 78;
  spec.line = [&chart] { return AbLine(chart); };
  spec.choice = [&ctx, &chart](screen::ListState& ls, int mode, int, int) {
    return AbWahl(ctx, chart, ls, mode);
  };
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
  screen::Liste(s, source, spec);
  s.SetColor(colour);
  // The working date goes back to kbr_dat, not to the value it had on entry.
  ctx.g.neu_datum = ctx.g.kbr_dat;
  CheckIo(screen_data::SatzEnd1(s, chart), "RAHMEN", "AB_LISTE");
  if (!alt_s.empty()) s.hot_keys().SetKey(screen::K_ALT_S, alt_s);
  screen::Nachricht(s, 1, ctx.g.std_nr1);
  screen::Nachricht(s, 24, ctx.g.std_nr3);
}

}  // namespace vx::booking::ui
