/*
 * Prints an account sheet for each account of a typed-in range that has bookings in the period.
 * The three entry procedures differ in period and texts and all end in SheetRun, which opens the
 * journal, asks for the range and follows the chart. SheetHasBookings first looks for a booking,
 * then PrintAccountSheet starts over with a fresh cursor. There WalkSheet pairs bookings with
 * their tax lines and hands the printable ones to SheetWriter, which keeps row, page number and
 * sums. Its order is Head, then Line with PageBreak between pages, then End.
 */
#include "reports/ui/account_sheet.h"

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
#include "screen/native.h"
#include "screen_data/field_values.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;

std::string KindText(char art) {
  switch (art) {
    case 'E': return Dos("Erlöskonto");
    case 'A': return "Ausgabenkonto";
    case 'G': return "Geldkonto";
    case 'V': return "Anlagekonto";
    default: return "";
  }
}

// Net, tax and gross.
using Sums = std::array<Money, 3>;

// The blanks before net, tax and gross of a counter line: the month, the
// quarter and the year each keep their own column spacing.
std::array<int, 3> CounterSpacing(rules::Period p) {
  // The three numbers add up to 13 in each case. A money account's counter line thus has 13 + 14 +
  // 14 + 13 = 54 characters before the gross amount, like its own lines with 11 + 5 + 14 + 5 + 14
  // + 5, and the gross column stays aligned.
  switch (p.kind) {
    case rules::Period::Kind::month: return {5, 5, 3};
    case rules::Period::Kind::quarter: return {4, 5, 4};
    default: return {4, 4, 5};
  }
}

// Lays out one sheet and adds up its figures. Report and account are held by reference and must
// outlive the writer. `page_` starts afresh on each page while `total_` runs through the sheet, so
// their difference is what the earlier pages brought.
class SheetWriter {
 public:
  SheetWriter(print::Report& r, const SheetAccount& a, rules::Period p, std::string header)
      : r_(r), g_(r.g()), a_(a), p_(p), header_(std::move(header)), money_(a.art == 'G') {}

  void Head() {
    r_.FettEin();
    r_.Say(7, r_.L(), "Konto:  " + std::string(Trim(a_.kontonr)) + " - " +
                          std::string(Trim(a_.konto)) + "      Kontoart:  " + KindText(a_.art));
    r_.FettAus();
    r_.Rule(9, g_.b_graf2);
    r_.SchmalEin();
    r_.Say(10, r_.LY(),
           "Datum  Beleg     Buchungs-Text              Bemerkungen  "
           "       Nettobetrag            Steuer      Bruttobetrag   Gegen");
    r_.SchmalAus();
    r_.Rule(11, g_.b_graf1);
    r_.SchmalEin();
    x_ = 12;
  }

  bool Full() const { return x_ >= g_.s_laenge; }

  // One line: `own` when the booking is on the account itself, else the
  // account is its counter account.
  void Line(const JournalRecord& rec, const std::string& beleg, const std::string& text,
            const std::string& remark, bool own) {
    // Rounded before adding, so the sums match the amounts as printed: two bookings of 1.004 give
    // 2.00, not 2.01.
    Sums amounts = {rec.betrag_n.Round(2), rec.betrag_s.Round(2), rec.betrag.Round(2)};
    // A counter booking of anything but an income account leaves the account.
    const bool negative = !own && Kind(rec.kontonr) != 'E';
    std::string line = rec.day_month() + "  " + beleg + "  " + text + "  ";
    if (own) {
      if (money_) {
        line += std::string(11, ' ') + "     " + std::string(14, ' ') + "     " +
                std::string(14, ' ');
      } else {
        line += remark + "     " + Amount13(amounts[0]) + "     " + Amount13(amounts[1]);
      }
      line += "     " + Amount13(amounts[2]) + "   " + rec.gegen;
    } else {
      const std::array<int, 3> sp = CounterSpacing(p_);
      if (money_) {
        line += std::string(13, ' ') + std::string(sp[0], ' ') + std::string(14, ' ') +
                std::string(sp[1], ' ') + std::string(14, ' ');
      } else {
        line += remark + std::string(sp[0], ' ') + Amount13(amounts[0]) +
                std::string(sp[1], ' ') + Amount13(amounts[1]);
      }
      line += std::string(sp[2], ' ') + Amount13(negative ? -amounts[2] : amounts[2]) + "   " +
              rec.kontonr;
    }
    r_.Say(x_, r_.LY(), line);
    for (int i = 0; i < 3; ++i) {
      // On the sheet of money account 1200, a counter booking of 119.00 on an income account adds
      // 119.00, one on an expense account takes 119.00 off. An account missing from the chart has
      // the kind ' ' and is taken off too.
      const Money m = negative ? -amounts[i] : amounts[i];
      page_[i] += m;
      total_[i] += m;
    }
    ++x_;
  }

  // Closes the full page with its sum and opens the next. The sum row must be written before the
  // page number goes up and `page_` is cleared, as it shows both. Head puts the row back to 12.
  void PageBreak() {
    r_.SchmalAus();
    r_.Rule(x_, g_.b_graf1);
    r_.SchmalEin();
    r_.Say(x_ + 1, r_.LY(), PageSumText() + SumColumns(page_));
    r_.SchmalAus();
    r_.Rule(x_ + 2, g_.b_graf2);
    r_.Eject();
    r_.Schleife();
    r_.Briefkopf("Konto-Auszug ", header_, std::to_string(++seite_));
    Head();
    page_ = {};
  }

  // The closing block moves to a new page when the next row is past the length less two: with a
  // length of 60, from row 59 on. That page gets no heading, and `seite_` and `page_` stay as they
  // are, so the block still closes the page of the last booking.
  void End() {
    if (x_ > g_.s_laenge - 2) {
      r_.LetzteZeil();
      r_.Eject();
      r_.Schleife();
      x_ = 12;
    }
    if (money_) {
      MoneyClosing();
    } else {
      OtherClosing();
    }
    r_.SchmalAus();
    r_.Rule(x_, g_.b_graf2);
  }

 private:
  char Kind(const std::string& kontonr) const {
    auto k = a_.kinds.find(kontonr);
    return k == a_.kinds.end() ? ' ' : k->second;
  }

  std::string PageSumText() const {
    return "S u m m e n z e i l e   S e i t e  " + std::to_string(seite_) + " :" +
           std::string(24, ' ');
  }

  std::string SumColumns(const Sums& s) const {
    if (money_) return std::string(13, ' ') + "     " + std::string(13, ' ') + "     " + Amount13(s[2]);
    return Amount13(s[0]) + "     " + Amount13(s[1]) + "     " + Amount13(s[2]);
  }

  void Row(const std::string& text) { r_.Say(x_++, r_.LY(), text); }
  // Moves `x_` on as Row does. Rules are drawn with narrow print off; it is switched on again for
  // the text row that may follow.
  void BoldRule(std::string_view graf) {
    r_.SchmalAus();
    r_.Rule(x_++, graf);
    r_.SchmalEin();
  }

  // With 100.00 on the last page, 200.00 on earlier pages and an opening balance of 50.00, the new
  // balance is 350.00. On a one-page sheet page and total are equal, so the row for earlier pages
  // would be zero and is left out.
  void MoneyClosing() {
    BoldRule(g_.b_graf2);
    const Money last = page_[2].Round(2);
    const Money earlier = (total_[2] - page_[2]).Round(2);
    const Money opening = a_.opening.Round(2);
    Row(Dos("Summe der Umsätze                      ") + std::string(59, ' ') + Amount13(last));
    if (seite_ > 1) {
      Row("+ Gesamtsumme der Summenzeilen           " + std::string(57, ' ') + Amount13(earlier));
    }
    Row("+ Anfangsbestand                         " + std::string(57, ' ') + Amount13(opening));
    BoldRule(g_.b_graf1);
    Row("Neuer Kontostand                       " + std::string(59, ' ') +
        Amount13(last + (seite_ > 1 ? earlier : Money()) + opening));
  }

  // The opening balance is added to the net alone; dashes fill the tax and gross columns. Both
  // parts are rounded first so the printed figures add up: 2126.45 and 1000.005, shown as 1000.01,
  // give 3126.46.
  void OpeningRows(Money net) {
    const Money opening = a_.opening.Round(2);
    const std::string dashes = std::string(14, ' ') + "----" + std::string(14, ' ') + "----";
    Row("+ Anfangsbestand" + std::string(46, ' ') + Amount13(opening) + dashes);
    BoldRule(g_.b_graf1);
    Row("Neuer Kontostand" + std::string(46, ' ') + Amount13(net.Round(2) + opening) + dashes);
  }

  void OtherClosing() {
    BoldRule(g_.b_graf1);
    // The test is made after rounding: an opening balance of 0.004 prints no rows.
    const bool with_opening = a_.art == 'V' && !a_.opening.Round(2).IsZero();
    // On page one the page sum is the whole sum, so one row is enough. Later pages need both, and
    // the opening balance then goes on top of the running net, not the last page's.
    if (seite_ == 1) {
      Row("S u m m e n z e i l e               " + std::string(26, ' ') + SumColumns(page_));
      if (with_opening) OpeningRows(page_[0]);
      return;
    }
    Row(PageSumText() + SumColumns(page_));
    BoldRule(g_.b_graf1);
    Row("K u m u l i e r t e   S u m m e n z e i l e :                 " + SumColumns(total_));
    if (with_opening) OpeningRows(total_[0]);
  }

  print::Report& r_;
  app::Globals& g_;
  const SheetAccount& a_;
  rules::Period p_;
  std::string header_;
  bool money_;
  Sums page_{}, total_{};
  int x_ = 12;
  int seite_ = 1;
};

// Walks the period's lines of the account from where `cur` stands; `line`
// gets each printable one with its texts and remark.
template <typename F>
void WalkSheet(JournalCursor& cur, rules::Period p, const SheetAccount& a, F line) {
  JournalRecord prev;
  const std::string blank_remark(13, ' ');
  auto advance = [&cur] {
    Status st = cur.Advance();
    if (!st.ok()) Fatal(st, "KTOD_JOURN");
  };
  while (!cur.at_end()) {
    const JournalRecord rec = cur.current();
    const JournalRecord* next = cur.next();
    // A taxed booking takes two lines, the booking and its tax line. A tax account's sheet shows
    // the second with document and text of the first; other sheets show the first with the remark
    // of the second.
    const bool next_tax = next != nullptr && next->is_tax_line() && !rec.is_tax_line();
    if (next_tax && a.tax_account) {
      // The tax line that follows carries this line's document and text.
      prev = rec;
      advance();
      continue;
    }
    std::string remark = next_tax ? next->remark() : blank_remark;
    std::string beleg = rec.beleg, text = rec.text;
    if (a.tax_account && rec.is_tax_line()) {
      beleg = prev.beleg;
      text = prev.text;
    }
    // The walk runs to the journal's end, so the month is tested line by line. Opening-balance
    // lines stay out because the closing block takes that balance from the chart; counting both
    // would double it.
    if (p.Contains(rec.datum.month()) && !rec.is_opening_balance()) {
      // A line with the account on both sides is printed once, as its own booking.
      if (rec.kontonr == a.kontonr) {
        line(rec, beleg, text, remark, true);
      } else if (rec.gegen == a.kontonr) {
        line(rec, beleg, text, remark, false);
      }
    }
    prev = rec;
    advance();
    // The tax line has already given its remark and must not come up by itself. On a tax account's
    // sheet `next_tax` is false here, because the other case went on to the next round above.
    if (next_tax && !cur.at_end()) advance();
  }
}

// Puts the cursor on the first line of the period; false when it has none.
bool SeekPeriod(JournalCursor& cur, const app::Globals& g, rules::Period p) {
  Status st;
  if (p.kind == rules::Period::Kind::year) {
    st = cur.Top();
    if (!st.ok()) Fatal(st, "KTO_ALLES");
    return !cur.at_end();
  }
  // The first month with a line counts: in a quarter without January bookings the cursor lands in
  // February.
  for (int m = p.first_month(); m <= p.last_month(); ++m) {
    st = cur.Seek(MonthKey(FiscalYear(g), m));
    if (!st.ok()) Fatal(st, "KTOD_JOURN");
    if (cur.found()) return true;
  }
  return false;
}

void RangeWindow(screen::Screen& s, std::string_view period_text) {
  s.SetColor(s.colors.f_menuhell);
  s.Frame({8, 2, 17, 65}, screen::BoxStyle::double_line);
  screen::Schatten(s, 8, 2, 17, 65);
  s.Clear({9, 3, 16, 64});
  s.SetColor(s.colors.f_menudunk);
  s.Say(9, 4, "Kontoblattdruck: " + std::string(period_text));
  s.SetColor(s.colors.f_menuhell);
  for (int row : {10, 13, 15}) s.Say(row, 2, "\xC7" + Repeat(Dos("─"), 62) + "\xB6");
  s.Say(11, 4, "von Kontonummer: ");
  s.Say(12, 4, "bis Kontonummer: ");
  s.Say(14, 4, "Aktuelles Konto im Druck:");
  s.Say(16, 4, "Keine Buchungen gefunden:");
}

// The range entry; false when the user leaves.
bool AskRange(ReportContext& c, expr::Value& von, expr::Value& bis) {
  screen::Screen& s = c.s;
  const std::string line1 =
      "Geben Sie bitte die Konto-Nummern ein ...    <RETURN>=Druck    <ESC>=Abbruch";
  screen::FieldEditOptions options;
  options.escape = true;
  // Return in the first field leads to the second, and there it confirms the range. Esc in the
  // first field skips the second. A refused Esc or another exit key starts again at the first
  // field, with the values typed so far.
  for (;;) {
    int key = screen_data::EditField(s, 11, 21, von, screen::Picture::Parse(""), options).exit_key;
    if (key != screen::K_ESC) {
      key = screen_data::EditField(s, 12, 21, bis, screen::Picture::Parse(""), options).exit_key;
    }
    if (key == screen::K_ENTER) return true;
    if (key != screen::K_ESC) continue;
    screen::Nachricht(s, 1, "Wollen Sie wirklich abbrechen (J/N) ?");
    s.Beep();
    int answer = screen::Warte(s);
    if (answer == 'j' || answer == 'J') return false;
    screen::Nachricht(s, 1, line1);
  }
}

struct Range {
  std::string min_konto, max_konto;
};

// The first and the last account of the chart: the defaults of the range.
Range ChartRange(const std::vector<rules::ChartAccount>& chart) {
  // front and back must not be called on an empty chart. The blank range then ends in SheetRun's
  // message for an unknown account.
  if (chart.empty()) return {};
  return {chart.front().kontonr, chart.back().kontonr};
}

void SheetRun(ReportContext& c, rules::Period p, std::string_view period_text,
              const Range& range, const char* procedure) {
  screen::Screen& s = c.s;
  const std::string line24 = p.is_month() ? "Konto-Auszug (Kontoblatt) (Monat) -> Drucker"
                                          : "Konto-Auszug (Kontoblatt) (Quartal/Jahr) -> Drucker";
  s.SetColor(s.colors.f_hinterdu);
  screen::Nachricht(s, 24, line24);
  screen::Nachricht(s, 1,
                    "Geben Sie bitte die Konto-Nummern ein ...    <RETURN>=Druck    <ESC>=Abbruch");
  if (p.is_month()) {
    Mandohne(c);
  } else {
    MandLeer(c);
  }
  data::WorkArea* j = nullptr;
  {
    Result<data::WorkArea*> opened = booking::OpenJournal(c.session, c.dirs, c.g.s_netz);
    if (!opened.ok()) Fatal(opened.status(), procedure);
    j = *opened;
  }
  const std::vector<rules::ChartAccount> chart = Chart(c, procedure);
  JournalCursor start(*j);
  if (!SeekPeriod(start, c.g, p)) {
    screen::Warnung(s, "Keine Buchungen gefunden - Weiter mit beliebiger Taste", "");
  } else {
    RangeWindow(s, period_text);
    expr::Value von = expr::Value::Char(PadRight(range.min_konto, 6));
    expr::Value bis = expr::Value::Char(PadRight(range.max_konto, 6));
    if (AskRange(c, von, bis)) {
      std::map<std::string, char> kinds;
      for (const rules::ChartAccount& a : chart) kinds[a.kontonr] = a.art;
      // The start must match an account of the chart, blanks around it aside. The end is compared
      // as a number and need not exist: 1000 to 1150 stops before 1200.
      size_t i = 0;
      while (i < chart.size() && Trim(chart[i].kontonr) != Trim(von.str())) ++i;
      if (i == chart.size() || IsBlank(von.str())) {
        screen::Nachricht(s, 1, "Dieses Konto ist nicht vorhanden - beliebige Taste");
        s.Brumm();
        screen::Warte(s);
        i = chart.size();  // no sheet at all for the range
      }
      const double last = rules::NumericValue(bis.str());
      // The first account is taken without a look at the end, so 8400 to 1000 covers 8400 alone.
      // Stopping at the first larger number relies on the chart being in ascending order.
      for (bool first_account = true; i < chart.size(); ++i, first_account = false) {
        const rules::ChartAccount& acc = chart[i];
        if (!first_account && rules::NumericValue(acc.kontonr) > last) break;
        // The balances count from zero: a sheet for March takes `ab[2]`.
        SheetAccount a{acc.kontonr, acc.konto, acc.art, acc.recno == 1 || acc.recno == 2,
                       acc.balances.ab[p.first_month() - 1], kinds};
        // Check and print each need a cursor at the start of the period, because the check leaves
        // its own on the first hit. The result can be dropped, as `start` has already found the
        // period.
        auto reset = [&](JournalCursor& cur) { (void)SeekPeriod(cur, c.g, p); };
        JournalCursor scan(*j);
        reset(scan);
        const std::string shown = std::string(Trim(acc.kontonr)) + " " + std::string(Trim(acc.konto));
        if (!SheetHasBookings(scan, p, a)) {
          s.SetColor(s.colors.f_menudunk);
          s.Clear({16, 30, 16, 64});
          s.Say(16, 31, shown);
          continue;
        }
        screen::Nachricht(s, 1, "Bitte die Druck-Informationen beachten");
        s.SetColor(s.colors.f_menudunk);
        s.Clear({14, 30, 14, 64});
        s.Say(14, 31, shown);
        screen::Nachricht(s, 24, line24);
        JournalCursor cur(*j);
        reset(cur);
        PrintAccountSheet(c.print, cur, p, period_text, a);
      }
    }
  }
  // Reached after printing, after a cancelled entry and for an empty period alike, so the journal
  // opened above is closed in each case.
  j->ClearRelations();
  c.session.Close(j->number());
  c.session.Select("RAHMEN");
  screen::Nachricht(s, 24, c.g.std_nr4);
}

}  // namespace

bool SheetHasBookings(JournalCursor& cur, rules::Period p, const SheetAccount& a) {
  while (!cur.at_end()) {
    const JournalRecord& rec = cur.current();
    if (p.Contains(rec.datum.month()) && !rec.is_opening_balance() &&
        (rec.kontonr == a.kontonr || rec.gegen == a.kontonr)) {
      return true;
    }
    Status st = cur.Advance();
    if (!st.ok()) Fatal(st, "KTOD_JOURN");
  }
  return false;
}

// False when the report cannot be opened, otherwise the result of closing it. The cursor must
// stand at the start of the period, as earlier lines are not seen; afterwards it is at the
// journal's end.
bool PrintAccountSheet(print::PrintContext& ctx, JournalCursor& cur, rules::Period p,
                       std::string_view period_text, const SheetAccount& a) {
  const std::string header = "--> Zeitraum: " + std::string(period_text);
  print::Report r(ctx, {.title = "Konto-Auszug ",
                        .period = header,
                        .wait_text = "Druck Konto-Auszug " + std::string(period_text) +
                                     Dos(" läuft ..."),
                        .own_pages = true});
  if (!r.Open()) return false;
  SheetWriter w(r, a, p, header);
  w.Head();
  // Holds the page break back until another line comes. With a length of 20, rows 12 to 19 take
  // eight lines and the break falls before the ninth.
  bool full = false;
  WalkSheet(cur, p, a,
            [&](const JournalRecord& rec, const std::string& beleg, const std::string& text,
                const std::string& remark, bool own) {
              // A full page breaks when another line comes, so a sheet never
              // ends on a page of zero sums.
              if (full) w.PageBreak();
              w.Line(rec, beleg, text, remark, own);
              full = w.Full();
            });
  w.End();
  return r.Close();
}

void KtodJourn(ReportContext& c, rules::Period month) {
  SheetRun(c, month, rules::PeriodText(month, c.g.kal_jahr), ChartRange(Chart(c, "KTOD_JOURN")),
           "KTOD_JOURN");
}

void PktoJourn(ReportContext& c, rules::Period p) {
  const Range range = ChartRange(Chart(c, "PKTO_JOURN"));
  if (p.kind == rules::Period::Kind::year) {
    SheetRun(c, p, rules::PeriodText(p, c.g.kal_jahr), range, "KTO_ALLES");
    return;
  }
  SheetRun(c, p, rules::PeriodText(p, c.g.kal_jahr), range, "PKTO_JOURN");
}

void KtoAlles(ReportContext& c, std::string_view period_text) {
  SheetRun(c, rules::Period::Year(), period_text, ChartRange(Chart(c, "KTO_ALLES")), "KTO_ALLES");
}

}  // namespace vx::reports::ui
