/*
 * Shows or prints the twelve monthly turnovers of one account with their total. On the screen
 * AktEinzel draws the frame once and hands Liste a callback that reads the figures again from the
 * record the chart stands on, so the right half follows the bar on the left. On paper PaktEinze
 * asks for an account number, seeks it in the same chart and passes the record to
 * PrintJahresumsatz. The chart's current record is the shared state: it must be placed before
 * ReadAccount is called.
 */
#include "reports/ui/turnover.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/posting_store.h"
#include "data/files.h"
#include "reports/sources.h"
#include "reports/ui/report_support.h"
#include "screen/field_editor.h"
#include "screen/liste.h"
#include "screen/message.h"
#include "screen_data/field_values.h"
#include "screen_data/work_area_list.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;

std::string Leader(const std::string& text, size_t width) {
  std::string s = text;
  while (s.size() < width) s += '.';
  return s;
}

// JAHR_UMSAT: the months of the account the chart stands on.
void JahrUmsat(ReportContext& c, data::WorkArea& chart) {
  screen::Screen& s = c.s;
  Result<rules::ChartAccount> a = ReadAccount(chart);
  if (!a.ok()) Fatal(a.status(), "JAHR_UMSAT");
  s.SetColor(s.colors.f_hinterhe);
  s.Clear({7, 52, 7, 78});
  s.Say(7, 9, a->kontonr);
  s.Say(7, 51, a->konto);
  Money sum;
  for (int m = 1; m <= 12; ++m) {
    // Each month is rounded before it is added, so the total matches the figures above it: twelve
    // months of 10.004 show 10.00 each and 120.00 in all, not 120.05.
    Money v = a->balances.saldo[m - 1].Round(2);
    sum += v;
    s.Say(8 + m, 60, v.Format(14, 2));
  }
  s.Say(22, 60, sum.Format(14, 2));
  s.SetColor(s.colors.f_hinterdu);
}

// The fixed text that JahrUmsat fills in. Row 8 + m belongs to month m in both; the leader ends at
// column 58 and the currency stands at 74, which leaves columns 60 to 73 for the 14 characters of
// an amount.
void TurnoverFrame(ReportContext& c) {
  screen::Screen& s = c.s;
  const std::string currency = Currency(c.g);
  s.Say(6, 29, Dos("╤"));
  s.Say(7, 1, " Konto:                   ");
  s.Say(7, 29, Dos("│"));
  s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  // Written after the rule of row 8, whose character at column 29 it replaces.
  s.Say(8, 29, Dos("┼"));
  s.Say(7, 30, Dos(" Umsätze des Kontos:"));
  for (int row = 9; row <= 22; ++row) s.Say(row, 29, Dos("│"));
  for (int m = 1; m <= 12; ++m) {
    s.Say(8 + m, 30, Leader(" " + GermanMonth(m) + " ", 29) + std::string(15, ' ') + currency);
  }
  s.Say(21, 29, Dos("├") + Repeat(Dos("─"), 49) + Dos("┤"));
  s.Say(22, 30, Leader(" Gesamtumsatz ", 29) + std::string(15, ' ') + currency);
  s.Say(23, 29, Dos("┴"));
}

}  // namespace

// An unlisted letter gives an empty text, so the printed heading then shows the label alone.
std::string KindOfSheet(char art) {
  switch (art) {
    case 'E':
      return Dos("Erlöskonto");
    case 'A':
      return "Ausgabenkonto";
    case 'G':
      return "Geldkonto";
    case 'V':
      return "Anlagekonto";
  }
  return "";
}

void AktEinzel(ReportContext& c) {
  screen::Screen& s = c.s;
  screen::Nachricht(s, 1,
                    Dos("<ANFANGSBUCHSTABEN>/<PFEILTASTEN>=Konto wählen  <F1>=Hilfe  <ESC>=Ende"));
  screen::Nachricht(s, 24, Dos("Jahresumsätze der einzelnen Konten"));
  s.SetColor(s.colors.f_hinterdu);
  TurnoverFrame(c);
  data::WorkArea& chart = data::AreaOf(c.session, "RAHMEN", "AKT_EINZEL");
  // Order 2 is the one the list and its letter search run in; order 1 is set again after the list.
  Status st = chart.SetOrder(2);
  if (st.ok()) st = chart.GoTop();
  if (!st.ok()) Fatal(st, "AKT_EINZEL");
  screen::ListSpec spec;
  spec.yo = 9, spec.xo = 1, spec.yu = 22, spec.xu = 28;
  spec.line = [&chart] { return std::string(chart.Raw(data::konten::kKonto)); };
  // The figures are read again on each call, before the mode is looked at, so they stay in step
  // with the bar; keys are handled only in kListKey mode.
  spec.choice = [&c, &chart](screen::ListState& ls, int mode, int, int) {
    JahrUmsat(c, chart);
    if (mode != screen::kListKey) return screen::kListGoOn;
    const int key = ls.screen.input().LastKey();
    if (key == screen::K_ESC) {
      // Draws the bottom border without the junction at column 29, which belongs to the divider of
      // this screen.
      ls.screen.Say(23, 0, Dos("└") + Repeat(Dos("─"), 78) + Dos("┘"));
      return screen::kListClose;
    }
    // Space, control codes and codes from 256 up are not search letters. A redraw is asked for
    // only when the jump succeeds.
    if (key > 32 && key < 256) {
      auto name = [&chart] { return std::string(chart.Raw(data::konten::kKonto)); };
      if (screen::JumpByLetter(ls.source, key, name)) return screen::kListRedraw;
    }
    return screen::kListGoOn;
  };
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
  screen_data::WorkAreaSource source(chart, c.session.scope());
  screen::Liste(s, source, spec);
  s.SetColor(s.colors.f_hinterdu);
  Mandohne(c);
  st = chart.SetOrder(1);
  if (!st.ok()) Fatal(st, "AKT_EINZEL");
  screen::Nachricht(s, 24, c.g.std_nr4);
}

bool PrintJahresumsatz(print::PrintContext& ctx, const rules::ChartAccount& a) {
  const app::Globals& g = ctx.g;
  const std::string number(Trim(a.kontonr));
  print::Report r(ctx, {.title = "Konto-Jahresumsatz ",
                        .period = "--> Kalenderjahr: " + std::string(Trim(g.kal_jahr)),
                        .wait_text = "Druck Jahresumsatz auf Konto " + number + Dos(" läuft ..."),
                        .own_pages = true});
  if (!r.Open()) return false;
  const int l = r.L();
  const std::string currency = Currency(g);
  // Dots up to 49, then blanks up to 55, so that the amounts start in one column.
  auto pad = [](std::string text) { return PadRight(Leader(text, 49), 55); };
  r.FettEin();
  r.Say(7, l, "Konto:  " + number + " - " + std::string(Trim(a.konto)) + "      Kontoart:  " +
                  KindOfSheet(a.art));
  r.Say(9, l, Repeat(g.b_graf2, 72));
  const Money ab1 = a.balances.ab[0];
  r.Say(11, l, "Anfangsbestand per 01.01." + std::string(Trim(g.kal_jahr)) + std::string(25, ' ') +
                   std::string(Trim(ab1.Round(2).Format(14, 2))) + currency);
  r.Say(12, l, Repeat(g.b_graf1, 72));
  r.FettAus();
  Money sum;
  for (int m = 1; m <= 12; ++m) {
    Money v = a.balances.saldo[m - 1].Round(2);
    sum += v;
    r.Say(12 + m, l, pad("Umsatz " + GermanMonth(m) + " ") + Amount13(v) + currency);
  }
  r.FettEin();
  r.Say(25, l, Repeat(g.b_graf1, 72));
  r.Say(26, l, pad("Gesamtumsatz des Jahres ") + Amount13(sum) + currency);
  r.Say(27, l, pad("+ Anfangsbestand ") + Amount13(ab1.Round(2)) + currency);
  r.Say(28, l, Repeat(g.b_graf1, 72));
  // Built from the rounded parts printed above: opening 100.00 and turnover 250.50 give 350.50.
  r.Say(29, l, pad("= Kontoendbestand ") + Amount13(sum + ab1.Round(2)) + currency);
  r.Say(30, l, Repeat(g.b_graf2, 72));
  r.FettAus();
  return r.Close();
}

void PaktEinze(ReportContext& c) {
  screen::Screen& s = c.s;
  s.SetColor(s.colors.f_hinterdu);
  MandLeer(c);
  screen::Nachricht(s, 1, "<ESC>=Abbruch");
  screen::Nachricht(s, 24, "Jahresumsatz auf den einzelnen Konten -> Drucker");
  s.Say(7, 2, "Geben Sie die Kontonummer ein: ");
  s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  expr::Value number = expr::Value::Char(std::string(6, ' '));
  screen::FieldEditOptions options;
  options.escape = true;
  screen::FieldEditResult edit =
      screen_data::EditField(s, 7, 33, number, screen::Picture::Parse(""), options);
  data::WorkArea& chart = data::AreaOf(c.session, "RAHMEN", "PAKT_EINZE");
  if (edit.exit_key != screen::K_ESC) {
    Result<bool> found = booking::SeekAccount(chart, number.str());
    if (!found.ok()) Fatal(found.status(), "PAKT_EINZE");
    // A blank entry is refused even if the seek reports a match.
    if (!*found || IsBlank(number.str())) {
      // The old content of row 1 is kept and put back after the key press.
      screen::SavedRegion row =
          screen::Nachricht(s, 1, "Dieses Konto ist nicht vorhanden - beliebige Taste");
      s.Brumm();
      screen::Warte(s);
      screen::Nachricht(s, row);
    } else {
      Result<rules::ChartAccount> a = ReadAccount(chart);
      if (!a.ok()) Fatal(a.status(), "PAKT_EINZE");
      PrintJahresumsatz(c.print, *a);
    }
  }
  screen::Nachricht(s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
