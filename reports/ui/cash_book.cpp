/*
 * Prints the cash book of one cash account for a month, a quarter or the year. CashBookDialog
 * opens the journal, places a cursor at the start of the period and asks for the account;
 * PrintCashBook then reads the journal once from there. SideOf decides whether a line is income or
 * expense, and CashBookWriter prints it and adds it to the sums of the page and of the whole book.
 * The carry-overs between pages and the final cash balance come from these two sets of sums alone.
 * The journal is closed again on leaving the dialog, whether or not a book was printed.
 */
#include "reports/ui/cash_book.h"

#include <array>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "data/files.h"
#include "reports/ui/period.h"
#include "reports/ui/report_support.h"
#include "screen/field_editor.h"
#include "screen/message.h"
#include "screen_data/field_values.h"

namespace vx::reports::ui {
namespace {

// Gross, tax and net of the income side, then of the expense side.
using Sums = std::array<Money, 6>;
// Print columns in the order of Sums: indexes 0 to 2 are income, 3 to 5 expense. An amount is 10
// characters wide, so one at 44 ends at 53 and leaves a blank before 55.
constexpr int kColumns[6] = {44, 55, 66, 79, 90, 101};

std::string Amount10(Money m) { return m.Round(2).Format(10, 2); }

// Keeps the current row in x_ and moves it forward itself, so the calls must come in order:
// PageStart, then Line with PageBreak when Full, then End once. It holds references to the report
// and the account, which must outlive it.
class CashBookWriter {
 public:
  CashBookWriter(print::Report& r, const CashAccount& a, std::string title, std::string header)
      : r_(r), g_(r.g()), a_(a), title_(std::move(title)), header_(std::move(header)) {}

  // With headings the rows 6 to 10 are used, x_ ends on 11 and condensed print stays on for the
  // lines that follow. Without them it stops at row 7 in normal width, as Balance needs it.
  // Condensed text is placed from LY(), normal text from L().
  void PageStart(bool with_headings) {
    x_ = 6;
    r_.FettEin();
    r_.Say(x_, r_.L(), "Kontonr: " + std::string(Trim(a_.kontonr)) + "        Konto: " +
                           std::string(Trim(a_.konto)));
    r_.Say(++x_, r_.L(), Repeat(g_.b_graf1, 72));
    r_.FettAus();
    if (!with_headings) return;
    r_.SchmalEin();
    const int l = r_.LY();
    r_.Say(++x_, l,
           "         Beleg                                           Einnahmen                  "
           "        Ausgaben                        ");
    r_.Say(++x_, l,
           "Datum     Nr.    Buchungstext                 Brutto        MwSt     Netto       "
           "Brutto        VoSt     Netto     Gegen");
    r_.Say(++x_, l, Repeat(g_.b_graf1, 120));
    ++x_;
  }

  void Line(const JournalRecord& rec, bool income, const std::string& other) {
    const int l = r_.LY();
    const int side = income ? 0 : 3;
    r_.Say(x_, l, rec.day_month());
    r_.Say(x_, l + 7, rec.beleg);
    r_.Say(x_, l + 17, rec.text);
    // Rounded before adding, so the sums equal the total of the printed amounts to the cent.
    const Money amounts[3] = {rec.betrag.Round(2), rec.betrag_s.Round(2), rec.betrag_n.Round(2)};
    for (int i = 0; i < 3; ++i) {
      r_.Say(x_, l + kColumns[side + i], Amount10(amounts[i]));
      page_[side + i] += amounts[i];
      total_[side + i] += amounts[i];
    }
    r_.Say(x_, l + 114, other);
    // Each entry takes two rows, the text and a dashed line, and x_ is left on the next free row.
    r_.Say(++x_, l, std::string(120, '-'));
    ++x_;
  }

  // Leaves room for the five rows PageBreak can need. With a page length of 72 the entries start
  // on rows 11, 13 and so on; x_ goes from 65 to 67, which is full, and the sums take rows 67 to
  // 71.
  bool Full() const { return x_ >= g_.s_laenge - 6; }

  void PageBreak() {
    SumRow(x_, "Summe Seite " + std::to_string(seite_), page_);
    if (seite_ == 1) {
      SumRow(++x_, Dos("= Übertrag auf Seite ") + std::to_string(seite_ + 1), page_);
    } else {
      // Carry() takes the page sums off the totals, which gives what the previous page carried
      // forward. It must run before page_ is cleared. With a total of 900 and 250 on this page,
      // 650 came over.
      SumRow(++x_, Dos("+ Übertrag von Seite ") + std::to_string(seite_ - 1), Carry());
      r_.Say(++x_, r_.LY() + 17, Repeat(g_.b_graf1, 94));
      SumRow(++x_, Dos("= Übertrag auf Seite ") + std::to_string(seite_ + 1), total_);
    }
    r_.Say(++x_, r_.LY() + 17, Repeat(g_.b_graf2, 94));
    page_ = {};
    // The account line at the top of the next page is in normal width, so condensed print ends
    // first; PageStart turns it on again.
    r_.SchmalAus();
    NewPage(true);
  }

  void End() {
    // Goes back one row and puts a solid rule over the dashed line of the last entry, or over the
    // heading rule when the book has no entries.
    r_.Say(x_ - 1, r_.LY(), Repeat(g_.b_graf1, 120));
    SumRow(x_, "Summe Seite " + std::to_string(seite_), page_);
    if (seite_ == 1) {
      r_.Say(++x_, r_.LY() + 17, Repeat(g_.b_graf2, 94));
    } else {
      SumRow(++x_, Dos("+ Übertrag von Seite ") + std::to_string(seite_ - 1), Carry());
      r_.Say(++x_, r_.LY() + 17, Repeat(g_.b_graf1, 94));
      SumRow(++x_, Dos("= Summe der Endbestände:"), total_);
      r_.Say(++x_, r_.LY() + 17, Repeat(g_.b_graf2, 94));
    }
    r_.SchmalAus();
    // A balance that would start too low gets a new page, which carries the account line but no
    // column headings.
    if (x_ > g_.s_laenge - 10) NewPage(false);
    Balance();
  }

 private:
  Sums Carry() const {
    Sums c;
    for (int i = 0; i < 6; ++i) c[i] = total_[i] - page_[i];
    return c;
  }

  void SumRow(int row, const std::string& text, const Sums& sums) {
    r_.Say(row, r_.LY() + 17, text);
    for (int i = 0; i < 6; ++i) r_.Say(row, r_.LY() + kColumns[i], Amount10(sums[i]));
  }

  void NewPage(bool with_headings) {
    r_.Eject();
    r_.Schleife();
    // The page number goes up only here, after the carry-over texts have used the old one.
    r_.Briefkopf(title_, header_, std::to_string(++seite_));
    PageStart(with_headings);
  }

  // Works out the cash balance from the gross sums: income 1500.00 less expenses 400.00 is a
  // turnover of 1100.00, and with an opening balance of 200.00 the cash balance is 1300.00. Tax
  // and net sums play no part.
  void Balance() {
    const int l = r_.L();
    const Money turnover = total_[0] - total_[3];
    r_.FettEin();
    x_ += 4;
    r_.Say(x_, l, "Berechnung des Kassenbestandes:");
    r_.FettAus();
    auto row = [&](const std::string& text, std::optional<Money> m) {
      r_.Say(++x_, l, text);
      if (m) r_.Say(x_, l + 62, Amount10(*m));
    };
    row(Repeat(g_.b_graf2, 72), std::nullopt);
    row("  Bruttoeinnahmen:", total_[0]);
    row("- Bruttoausgaben:", total_[3]);
    row(Repeat(g_.b_graf1, 72), std::nullopt);
    row("= Umsatz:", turnover);
    row("+ Anfangsbestand:", a_.opening);
    row(Repeat(g_.b_graf1, 72), std::nullopt);
    r_.FettEin();
    row("= Kassenbestand:", turnover + a_.opening.Round(2));
    r_.FettAus();
    row(Repeat(g_.b_graf2, 72), std::nullopt);
  }

  print::Report& r_;
  app::Globals& g_;
  const CashAccount& a_;
  std::string title_, header_;
  Sums page_{}, total_{};
  int x_ = 6;
  int seite_ = 1;
};

// Which side a line of the journal takes for cash account `c`, and its
// other account; nullopt when it does not touch the account.
std::optional<std::pair<bool, std::string>> SideOf(const JournalRecord& r, const CashAccount& a) {
  // A line booked on the cash account itself counts as income. If the cash account is the contra
  // account, the kind of the other account decides: 'E' is income, any other kind or an account
  // absent from the chart is an expense.
  if (r.kontonr == a.kontonr) return std::make_pair(true, r.gegen);
  if (r.gegen != a.kontonr) return std::nullopt;
  auto kind = a.kinds.find(r.kontonr);
  const bool income = kind != a.kinds.end() && kind->second == 'E';
  return std::make_pair(income, r.kontonr);
}

// Asks for the cash account (KASSENKTO offered); nullopt when the user
// leaves or the account cannot be one (the user has been told).
std::optional<CashAccount> AskCashAccount(ReportContext& c, rules::Period p) {
  screen::Screen& s = c.s;
  s.Say(7, 2, "Kontonummer des Kassenkontos: ");
  s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  expr::Value number = expr::Value::Char(PadRight(c.g.nummer.kassenkto, 6));
  screen::FieldEditOptions options;
  options.escape = true;
  for (;;) {
    int key =
        screen_data::EditField(s, 7, 32, number, screen::Picture::Parse(""), options).exit_key;
    if (key == screen::K_ENTER) break;
    // Any other key that leaves the field opens it again with the number typed so far; only Enter
    // goes on.
    if (key != screen::K_ESC) continue;
    screen::Nachricht(s, 1, "Wollen Sie wirklich abbrechen (J/N) ?");
    s.Beep();
    int answer = screen::Warte(s);
    if (answer == 'j' || answer == 'J') return std::nullopt;
    screen::Nachricht(s, 1, "<RETURN>=Druck starten  <ESC>=Abbruch");
  }
  auto refuse = [&s](const std::string& text) {
    screen::SavedRegion row = screen::Nachricht(s, 1, text);
    s.Brumm();
    screen::Warte(s);
    screen::Nachricht(s, row);
    return std::nullopt;
  };
  CashAccount a;
  bool found = false;
  for (const rules::ChartAccount& acc : Chart(c, "MKA_BUCH")) {
    // The kinds of all accounts are gathered during the search, as SideOf needs them later; the
    // loop therefore runs on after the account is found.
    a.kinds[acc.kontonr] = acc.art;
    // A blank entry matches no account and ends in the message that the account does not exist.
    if (Trim(acc.kontonr) == Trim(number.str()) && !IsBlank(number.str())) {
      found = true;
      if (acc.art != 'G') return refuse("Dieses Konto kann kein Kassenkonto sein - beliebige Taste");
      // Takes the number as the chart has it, not as typed, because SideOf compares it untrimmed
      // with the journal.
      a.kontonr = acc.kontonr;
      a.konto = acc.konto;
      // The opening balance of the first month of the period: the second quarter starts in month 4
      // and takes ab[3].
      a.opening = acc.balances.ab[p.first_month() - 1];
    }
  }
  if (!found) return refuse("Dieses Konto ist nicht vorhanden - beliebige Taste");
  return a;
}

void CashBookDialog(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  const std::string header = p.is_month() ? "-> Monat: " + text : "-> " + text;
  data::WorkArea* j = nullptr;
  {
    Result<data::WorkArea*> opened = booking::OpenJournal(c.session, c.dirs, c.g.s_netz);
    if (!opened.ok()) Fatal(opened.status(), "MKA_BUCH");
    j = *opened;
  }
  JournalCursor cur(*j);
  // A month starts at its first record, while a quarter or year reads from the top and leaves the
  // selection to PrintCashBook. Only a month can end here with the warning, before the account is
  // asked for.
  Status st = p.is_month() ? cur.Seek(MonthKey(FiscalYear(c.g), p.number)) : cur.Top();
  if (!st.ok()) Fatal(st, "MKA_BUCH");
  if (p.is_month() && !cur.found()) {
    screen::Warnung(c.s, "Keine Kassenbuchungen vorhanden !", "Beliebige Taste ...");
  } else if (std::optional<CashAccount> a = AskCashAccount(c, p)) {
    PrintCashBook(c.print, cur, p, header, text, *a);
  }
  // Reached after the warning, after a cancelled question and after printing alike, so the journal
  // does not stay open and RAHMEN is the selected area again.
  j->ClearRelations();
  c.session.Close(j->number());
  c.session.Select("RAHMEN");
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace

bool PrintCashBook(print::PrintContext& ctx, JournalCursor& cur, rules::Period p,
                   std::string_view header, std::string_view period_text, const CashAccount& a) {
  const std::string title = "Kassenbuch ";
  print::Report r(ctx, {.title = title,
                        .period = std::string(header),
                        .wait_text = "Druck Kassenbuch " + std::string(period_text) +
                                     Dos(" läuft ..."),
                        .own_pages = true});
  if (!r.Open()) return false;
  CashBookWriter w(r, a, title, std::string(header));
  w.PageStart(true);
  auto in_period = [&](const JournalRecord& rec) { return p.Contains(rec.datum.month()); };
  bool full = false;
  while (!cur.at_end()) {
    // In a month the first record outside it ends the reading, which relies on the cursor starting
    // inside the month. Longer periods read on to the end and skip foreign months below.
    if (p.is_month() && !in_period(cur.current())) break;
    const JournalRecord rec = cur.current();
    // Looked up before Advance moves the cursor. A tax line right after a booking is passed over,
    // since the booking's own line already shows its tax; this happens before the filters, so it
    // also holds for bookings that are not printed.
    const bool skip_tax_line = cur.next() != nullptr && cur.next()->is_tax_line();
    Status st = cur.Advance();
    if (st.ok() && skip_tax_line && !rec.is_tax_line()) st = cur.Advance();
    if (!st.ok()) Fatal(st, "MKA_BUCH");
    if (!in_period(rec)) continue;
    std::optional<std::pair<bool, std::string>> side = SideOf(rec, a);
    // Opening balances are not listed, because Balance adds the account's opening balance
    // separately and would otherwise count it twice.
    if (!side || rec.is_opening_balance()) continue;
    // A full page breaks when the next cash line comes, so the book never
    // ends on a page of zero sums.
    if (full) w.PageBreak();
    w.Line(rec, side->first, side->second);
    full = w.Full();
  }
  w.End();
  return r.Close();
}

void MkaBuch(ReportContext& c, rules::Period month) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  screen::Nachricht(c.s, 1, "<RETURN>=Druck starten  <ESC>=Abbruch");
  screen::Nachricht(c.s, 24, "Kassenbuch-(Monat) -> Drucker");
  CashBookDialog(c, month);
}

void QkaBuch(ReportContext& c, rules::Period p) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  MandLeer(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, "Kassenbuch (Quartal/Jahr) -> Drucker");
  CashBookDialog(c, p);
}

}  // namespace vx::reports::ui
