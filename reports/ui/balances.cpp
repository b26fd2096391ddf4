/*
 * Shows the opening balance, turnover and closing balance of the accounts for a period, as a
 * scrolling list on the screen and as a printed report. Both ways get their figures from
 * rules::BalancesOf, so a month, a quarter and the year take the same path. On the screen, Liste
 * walks the work area RAHMEN record by record and passes its events to VeraendLi; on paper,
 * PrintSus runs over accounts already read into a vector. The screen way switches the order of the
 * session's work area and has to switch it back once the list is closed.
 */
#include "reports/ui/balances.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "reports/sources.h"
#include "reports/ui/report_support.h"
#include "screen/liste.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;

// `n` must not be negative, as the cast would turn it into a huge length.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// VERAEND_LI: the column separators on every call, the letter jump, Esc.
screen::ListResult VeraendLi(screen::ListState& st, int mode, data::WorkArea& chart) {
  screen::Screen& s = st.screen;
  const int vertical = static_cast<unsigned char>('\xB3');
  // The columns must match the bars in SusScreenLine, whose text starts at column 1. From 28, a
  // bar, a blank, 13 characters of amount and a blank lead to 44; the turnover is followed by two
  // blanks, hence 61 and not 60.
  for (int col : {28, 44, 61}) {
    s.Say(9, col, "\xC2");
    for (int row = 10; row <= 22; ++row) s.Say(row, col, std::string(1, static_cast<char>(vertical)));
    s.Say(23, col, "\xC1");
  }
  // In every mode but a key press the separators are all there is to do; the key is read only
  // after this test.
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = s.input().LastKey();
  if (key == screen::K_ESC) {
    // Draws the whole bottom frame line anew, which removes the feet of the separators set above
    // before the list closes.
    s.Say(23, 0, Dos("└") + Repeat(Dos("─"), 78) + Dos("┘"));
    return screen::kListClose;
  }
  // Control keys, the space and key codes from 256 up do not start a jump. A letter without a
  // match leaves the list as it is.
  if (key > 32 && key < 256) {
    auto name = [&chart] { return std::string(chart.Raw(data::konten::kKonto)); };
    if (screen::JumpByLetter(st.source, key, name)) return screen::kListRedraw;
  }
  return screen::kListGoOn;
}

}  // namespace

std::string SusScreenLine(const rules::ChartAccount& a, rules::Period p) {
  rules::BalanceColumns b = rules::BalancesOf(a.balances, p);
  return a.konto + Dos(" │ ") + Amount13(b.opening) + Dos(" │ ") + Amount13(b.turnover) +
         Dos("  │ ") + Amount13(b.closing);
}

// Sets up the frame and headings around rows 10 to 22, then hands control to Liste until the user
// leaves it. The line callback formats whatever record the work area stands on, so it depends on
// the list source moving `chart` first.
void MaktVerae(ReportContext& c, rules::Period p) {
  screen::Screen& s = c.s;
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  s.SetColor(s.colors.f_hinterdu);
  MandLeer(c);
  screen::Nachricht(s, 1,
                    Dos("<ANFANGSBUCHSTABEN>/<PFEILTASTEN>=Konto wählen  <F1>=Hilfe  <ESC>=Ende"));
  screen::Nachricht(s, 24,
                    Dos(p.is_month() ? "Summen-und Saldenliste für " : "Summen-und Saldenliste für das ") +
                        text);
  data::WorkArea& chart = data::AreaOf(c.session, "RAHMEN", "MAKT_VERAE");
  // Order 2 gives the list by account name, which the letter jump on the name relies on; GoTop
  // comes after it so that the list begins at the first record of this order.
  Status st = chart.SetOrder(2);
  if (st.ok()) st = chart.GoTop();
  if (!st.ok()) Fatal(st, "MAKT_VERAE");
  s.Clear({7, 1, 7, 78});
  s.Say(7, 2, Dos("                                            Umsätze im"));
  s.Say(8, 2, std::string(p.is_month() ? "Konto " : "Konto:") +
                  "                      Anfangsbestand                        Saldo     ");
  s.Say(8, 46, text);
  s.Say(9, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  screen::ListSpec spec;
  spec.yo = 10, spec.xo = 1, spec.yu = 22, spec.xu = 78;
  spec.line = [&chart, p] {
    Result<rules::ChartAccount> a = ReadAccount(chart);
    // The account is dereferenced right after this check, so the code counts on Fatal not
    // returning.
    if (!a.ok()) Fatal(a.status(), "MAKT_VERAE");
    return SusScreenLine(*a, p);
  };
  spec.choice = [&chart](screen::ListState& ls, int mode, int, int) {
    return VeraendLi(ls, mode, chart);
  };
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
  screen_data::WorkAreaSource source(chart, c.session.scope());
  screen::Liste(s, source, spec);
  s.SetColor(s.colors.f_hinterdu);
  // Puts order 1 back for the code that uses the work area RAHMEN after this list.
  st = chart.SetOrder(1);
  if (!st.ok()) Fatal(st, "MAKT_VERAE");
  screen::Nachricht(s, 24, c.g.std_nr4);
}

// Prints one line per account in the order of `chart`, without sorting or leaving out accounts
// with zero balances. Nothing is printed when the report cannot be opened.
bool PrintSus(print::PrintContext& ctx, const std::vector<rules::ChartAccount>& chart,
              rules::Period p, std::string_view period_text) {
  print::Report r(ctx, {.title = "Summen- & Saldenliste ",
                        .period = "--> Zeitraum: " + std::string(period_text),
                        .headings =
                            [](print::Report& r) {
                              r.SchmalEin();
                              r.Say(6, r.LY() + 7,
                                    "Kontonummer      Konto-Bezeichnung               "
                                    "Anfangsbestand              Umsatz               Saldo");
                              r.SchmalAus();
                              return 7;
                            },
                        .wait_text = "Druck Summen-u. Saldenliste " + std::string(period_text) +
                                     Dos(" läuft ..."),
                        .condensed_body = true});
  if (!r.Open()) return false;
  for (const rules::ChartAccount& a : chart) {
    rules::BalanceColumns b = rules::BalancesOf(a.balances, p);
    // The last column goes through PrintedBalance, while the screen list shows the closing balance
    // directly.
    r.Say(r.NextLine(), r.LY() + 7,
          Blanks(3) + a.kontonr + Blanks(8) + a.konto + Blanks(8) + Amount13(b.opening) +
              Blanks(7) + Amount13(b.turnover) + Blanks(7) + Amount13(rules::PrintedBalance(b)));
  }
  // Keeps the row after the last account, because the closing block is placed relative to it:
  // rule, end text, rule on x, x + 1 and x + 2. Only the text is condensed; the rules are drawn in
  // normal width.
  const int x = r.x();
  r.SchmalAus();
  r.Rule(x, r.g().b_graf1);
  r.SchmalEin();
  r.Say(x + 1, r.LY(), "E n d e   d e r   S u m m e n -  u n d   S a l d e n l i s t e");
  r.SchmalAus();
  r.Rule(x + 2, r.g().b_graf2);
  r.LetzteZeil();
  return r.Close();
}

void MpaktVera(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24,
                    p.is_month() ? "Summen-und Saldenliste (Monat) -> Drucker"
                                 : "Summen-und Saldenliste (Quartal/Jahr) -> Drucker");
  PrintSus(c.print, Chart(c, "MPAKT_VERA"), p, text);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
