/*
 * Shows the income statement of a period on the screen or prints it. Both ways read the chart, let
 * rules::StatementOf compute the figures and write them with the same row layout: net, tax, gross,
 * then the result before and after tax. The printed form puts a list of accounts in front, with
 * page breaks, subtotals and carried sums, all steered by the row counter x_ of PrintGuv. The
 * screen form has fixed rows and leaves that list out.
 */
#include "reports/ui/statement.h"

#include "base/cp437.h"
#include "base/text.h"
#include "reports/ui/report_support.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;
using rules::Statement;

bool IsMonth(rules::Period p) { return p.is_month(); }

std::string ForText(rules::Period p, std::string_view period_text) {
  return (IsMonth(p) ? Dos("Überschuss-Rechnung für ") : Dos("Überschuss-Rechnung für das ")) +
         std::string(period_text);
}

// The printed statement: the state of PRINTGUV while it runs.
class PrintGuv {
 public:
  // The report, its globals and the chart are held by reference and must outlive the object. Title
  // and period are kept because NewPage prints them again on each further page.
  PrintGuv(print::Report& r, const std::vector<rules::ChartAccount>& chart, rules::Period p,
           std::string title, std::string period)
      : r_(r), g_(r.g()), chart_(chart), p_(p), title_(std::move(title)),
        period_(std::move(period)) {}

  // Walks the chart twice, income first and then expenses, so the two groups stay apart whatever
  // the order of the chart. The final sums come from the Statement; ge_ and ga_ serve only the
  // subtotals at page breaks.
  void Run() {
    const Statement s = rules::StatementOf(chart_, p_);
    x_ = r_.x();
    Headings(true);
    for (const rules::ChartAccount& a : chart_) {
      if (a.art == 'E') Line(a);
      BreakIfFull(true);
    }
    Plain(x_++, Repeat(g_.b_graf1, 72));
    for (const rules::ChartAccount& a : chart_) {
      if (a.art == 'A') Line(a);
      BreakIfFull(false);
    }
    Plain(x_, Repeat(g_.b_graf1, 72));
    r_.FettEin();
    Plain(++x_, "Endsummen" + Blanks(34) + Amount13(s.brut_1) + Blanks(3) + Amount13(s.brut_2));
    Plain(++x_, Repeat(g_.b_graf2, 72));
    r_.FettAus();
    // Overview writes its last rule 16 rows below x_. With a page length of 72 it still fits from
    // row 54, ending in row 70, and from row 55 it moves to a new page.
    if (x_ > g_.s_laenge - 18) {
      NewPage();
      x_ = 4;
    }
    Overview(s);
  }

 private:
  static std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
  void Plain(int row, std::string_view text, int offset = 0) { r_.Say(row, r_.L() + offset, text); }

  // Starts at x_ and leaves it on the first free row below the headings. From row 8 the first page
  // has its column titles in row 11 and its first account in row 13; a later page has them in row
  // 8 and goes on in row 10.
  void Headings(bool first_page) {
    if (first_page) {
      r_.FettEin();
      Plain(x_, Dos("I. Aufteilung der Beträge nach Konten:"));
      Plain(x_ + 1, "--------------------------------------");
      x_ += 3;
    } else {
      r_.FettEin();
    }
    Plain(x_, "Kto-Nr  Konto-Bezeichnung                      Einnahmen        Ausgaben");
    r_.FettAus();
    Plain(++x_, Repeat(g_.b_graf1, 72));
    ++x_;
  }

  // Writes at x_ and then advances, so x_ is the next free row between calls. The amount is added
  // to the running sum before BreakIfFull can print it.
  void Line(const rules::ChartAccount& a) {
    Money amount = rules::PeriodSum(a.balances.saldo, p_);
    if (a.art == 'E') {
      ge_ += amount;
      Plain(x_, a.kontonr + "  " + a.konto + Blanks(10) + Amount13(amount) + Blanks(11) + "--");
    } else {
      ga_ += amount;
      Plain(x_, a.kontonr + "  " + a.konto + "                  --      " + Amount13(amount));
    }
    ++x_;
    printed_ = true;
  }

  // The page change with subtotal and carry-over, when the page is full.
  // A page holds at least one account line, so a short page length never
  // repeats empty pages.
  void BreakIfFull(bool income) {
    // The subtotal block takes the last three rows: with a page length of 72 it starts when x_ is
    // 69 and fills rows 69 to 71. The check also runs after accounts that printed nothing, where
    // x_ has not moved.
    if (x_ != g_.s_laenge - 3 || !printed_) return;
    Plain(x_, Repeat(g_.b_graf1, 72));
    r_.FettEin();
    // During the income pass no expense has been added yet, so that column shows dashes instead of
    // a zero.
    std::string sums = income ? Amount13(ge_) + "          --" : Amount13(ge_) + "  " + Amount13(ga_);
    Plain(++x_, "Zwischensummen" + Blanks(30) + sums);
    Plain(++x_, Repeat(g_.b_graf2, 72));
    r_.FettAus();
    NewPage();
    x_ = 8;
    Headings(false);
    r_.FettEin();
    std::string carried =
        income ? Amount13(ge_) + "           --" : Amount13(ge_) + "   " + Amount13(ga_);
    Plain(x_, Dos("        Übertrag:") + Blanks(26) + carried);
    r_.FettAus();
    ++x_;
    // Headings and carry-over do not count as account lines; the next break has to wait for a call
    // of Line.
    printed_ = false;
  }

  void NewPage() {
    r_.Eject();
    r_.Schleife();
    // seite_ starts at 1 and is raised before use, so the first page change prints page 2.
    r_.Briefkopf(title_, period_, std::to_string(++seite_));
  }

  // From here on x_ is the row last written, not the next free one; hence the ++x_ before each
  // further row.
  void Overview(const Statement& s) {
    x_ += 4;
    r_.FettEin();
    Plain(x_, Dos("II. Übersicht:"));
    Plain(++x_, "--------------");
    r_.FettAus();
    x_ += 3;
    Plain(x_, "Betriebseinnahmen", 10);
    Plain(x_, "Betriebsausgaben", 44);
    Plain(++x_, Repeat(g_.b_graf1, 63), 4);
    Row("Netto      ", s.ein, "Netto      ", s.aus);
    Row("+ " + std::string(Trim(g_.b_ust)) + Blanks(5), s.sum_ust,
        "+ " + std::string(Trim(g_.b_vst)) + Blanks(5), s.sum_vst);
    Row("Brutto     ", s.brut_1, "Brutto     ", s.brut_2);
    Plain(++x_, Repeat(g_.b_graf1, 63), 4);
    r_.FettEin();
    Plain(++x_, rules::ResultBeforeVat(s.result(), true) + " " + WithCurrency(g_, s.shown_diff_3()),
          5);
    Plain(++x_, rules::ResultAfterVat(s.result()) + " " + WithCurrency(g_, s.shown_diff_1()), 5);
    r_.FettAus();
    Plain(++x_, Repeat(g_.b_graf2, 63), 4);
  }

  // Advances before writing, the opposite of Line. Amounts have offsets of their own, so the
  // length of the tax labels does not shift them.
  void Row(const std::string& left, Money a, const std::string& right, Money b) {
    ++x_;
    Plain(x_, left, 5);
    Plain(x_, WithCurrency(g_, a), 16);
    Plain(x_, right, 39);
    Plain(x_, WithCurrency(g_, b), 50);
  }

  print::Report& r_;
  app::Globals& g_;
  const std::vector<rules::ChartAccount>& chart_;
  rules::Period p_;
  std::string title_, period_;
  Money ge_, ga_;
  int x_ = 8;
  int seite_ = 1;
  bool printed_ = false;
};

}  // namespace

// Paints rows 7 to 21 from finished figures and reads no table; the caller has to clear the area
// before and wait for a key after.
void Bildguv(ReportContext& c, const Statement& s, std::string_view period_text) {
  screen::Screen& sc = c.s;
  const app::Globals& g = c.g;
  screen::Nachricht(sc, 1, "<ESC> = Abbruch");
  sc.Say(7, 2, Dos("Überschuss-Rechnung für ") + std::string(period_text));
  // 78 dashes and the two end pieces fill the 80 columns. Dos makes each of them one byte, which
  // Repeat relies on.
  sc.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  sc.SetColor(sc.colors.f_hinterhe);
  sc.Say(10, 14, "Betriebseinnahmen");
  sc.Say(10, 48, "Betriebsausgaben");
  sc.SetColor(sc.colors.f_hinterdu);
  sc.Say(11, 8, Repeat(Dos("─"), 63));
  auto row = [&](int r, const std::string& left, Money a, const std::string& right, Money b) {
    sc.Say(r, 9, left);
    sc.Say(r, 20, WithCurrency(g, a));
    sc.Say(r, 43, right);
    sc.Say(r, 54, WithCurrency(g, b));
  };
  row(12, "Netto      ", s.ein, "Netto      ", s.aus);
  row(13, "+ " + std::string(Trim(g.b_ust)) + "     ", s.sum_ust,
      "+ " + std::string(Trim(g.b_vst)) + "     ", s.sum_vst);
  row(14, "Brutto     ", s.brut_1, "Brutto     ", s.brut_2);
  sc.Say(15, 8, Repeat(Dos("─"), 63));
  sc.Say(16, 9, rules::ResultBeforeVat(s.result(), false));
  sc.Say(16, 54, WithCurrency(g, s.shown_diff_3()));
  sc.SetColor(sc.colors.f_hinterhe);
  sc.Say(17, 9, rules::ResultAfterVat(s.result()));
  sc.Say(17, 54, WithCurrency(g, s.shown_diff_1()));
  sc.SetColor(sc.colors.f_hinterdu);
  sc.Say(18, 8, Repeat(Dos("═"), 63));
  sc.Say(20, 10, Dos("Hinweis: Hier nur eine Zahlenübersicht. Die Aufteilung der"));
  sc.Say(21, 10, "         Einnahmen und Ausgaben nach Konten nur bei Druck.");
}

void AktGuv(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, ForText(p, text));
  // A chart that cannot be read ends in Fatal, so no half-filled statement appears.
  std::vector<rules::ChartAccount> chart = Chart(c, "AKT_GUV");
  Bildguv(c, rules::StatementOf(chart, p), text);
  screen::Warte(c.s);
}

bool Printguv(print::PrintContext& ctx, const std::vector<rules::ChartAccount>& chart,
              rules::Period p, std::string_view period_text) {
  const std::string title = Dos("Überschuss-Rechnung ");
  const std::string period = "--> Zeitraum: " + std::string(period_text);
  print::Report r(ctx, {.title = title,
                        .period = period,
                        .wait_text = Dos("Druck Überschuss-Rechnung ") + std::string(period_text) +
                                     Dos(" läuft ..."),
                        .own_pages = true});
  if (!r.Open()) return false;
  PrintGuv(r, chart, p, title, period).Run();
  return r.Close();
}

void PaktGuv(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24,
                    IsMonth(p) ? Dos("Überschuss-Rechnung (Monat) -> Drucker")
                               : Dos("Überschuss-Rechnung (Quartal/Jahr) -> Drucker"));
  std::vector<rules::ChartAccount> chart = Chart(c, "PAKT_GUV");
  screen::Nachricht(c.s, 1, Dos("Ausdruck läuft - Bitte warten"));
  Printguv(c.print, chart, p, text);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
