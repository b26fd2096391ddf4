/*
 * Shows which accounts make up one line of the form and, on Return, the journal bookings of one of
 * them or of all together. LineAccounts builds the entries once and runs the selection window;
 * LineBookings opens the year's journal, collects the bookings and hands them to BookingsScreen,
 * which draws and scrolls them. Both lists share Move, which keeps the cursor on the visible page.
 * The texts of a booking are read only when its row is drawn, so the journal has to stay open
 * while that screen runs. Each level saves the screen before it draws and restores it when it
 * ends.
 */
#include "reports/ui/euer_bookings.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/text.h"
#include "reports/ui/form_screen.h"
#include "reports/ui/report_support.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

// Right-aligned in `n` characters; a longer text is kept whole.
std::string Right(std::string_view s, size_t n) {
  return s.size() >= n ? std::string(s) : std::string(n - s.size(), ' ') + std::string(s);
}
// Trims and aligns anew, so 0.00 gets eight blanks in front; an amount longer than 12 characters
// is not cut and pushes the rest of the row to the right.
std::string Amount12(Money m) { return Right(Trim(rules::Amount13(m)), 12); }

// Border, 78 characters of line and border fill the 80 columns, so the ends replace the sides of a
// frame drawn before.
std::string Sep() { return Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"); }

// The chart's number is trimmed before comparing, so pass kontonr without padding. An account that
// the chart lacks counts as zero.
Money YearAmount(const std::vector<rules::ChartAccount>& chart, std::string_view kontonr) {
  for (const rules::ChartAccount& a : chart) {
    if (Trim(a.kontonr) == kontonr)
      return rules::PeriodSum(a.balances.saldo, rules::Period::Year());
  }
  return Money();
}

std::string AccountName(const std::vector<rules::ChartAccount>& chart, std::string_view kontonr) {
  for (const rules::ChartAccount& a : chart) {
    if (Trim(a.kontonr) == kontonr) return std::string(TrimRight(a.konto));
  }
  return {};
}

// The cursor keys of a list of `count` entries, `rows` on a page; false for
// any other key.
bool Move(int key, int& cursor, int& top, int count, int rows) {
  // The page keys move cursor and page together, so the cursor keeps its place on the screen until
  // an end of the list is reached. With 20 entries and 9 rows, two PgDn from the top lead to
  // cursor 9, top 9 and then to cursor 18, top 11.
  switch (key) {
    case screen::K_UP:
      cursor = std::max(0, cursor - 1);
      break;
    case screen::K_DOWN:
      cursor = std::min(count - 1, cursor + 1);
      break;
    case screen::K_PGUP:
      cursor = std::max(0, cursor - rows);
      top = std::max(0, top - rows);
      break;
    case screen::K_PGDN:
      cursor = std::min(count - 1, cursor + rows);
      top = std::min(std::max(0, count - rows), top + rows);
      break;
    case screen::K_HOME:
      cursor = 0;
      break;
    case screen::K_END:
      cursor = std::max(0, count - 1);
      break;
    default:
      return false;
  }
  // Pulls the page after the cursor: with 9 rows, Down from cursor 8, top 0 gives cursor 9, top 1.
  // In an empty list Down leaves the cursor at -1; the max calls keep the bounds of clamp in order
  // then.
  top = std::clamp(top, std::max(0, cursor - rows + 1), std::max(0, cursor));
  return true;
}

// --- the bookings ------------------------------------------------------------

constexpr int kFirstRow = 11;  // the first booking on the screen
// Rows 11 to 19; Draw puts the lower separator on row 20, so change both together.
constexpr int kRows = 9;       // bookings per page

// The columns of a booking row (columns 1 to 78): date, document number,
// text, the account (only when several accounts are shown), counter
// account, net, tax and gross amount.
std::string Row(std::string_view datum, std::string_view beleg, std::string_view text,
                const std::string* konto, std::string_view gegen, const std::string& net,
                const std::string& tax, const std::string& gross) {
  // Both forms are 78 wide: 16 for date and document number, 17 for the text alone or for 10 + 1 +
  // 6 with the account, 8 for the counter account with its blanks, 36 for the amounts and a
  // closing blank.
  std::string out = " " + PadRight(datum, 5) + " " + PadRight(beleg, 8) + " ";
  out += konto == nullptr ? PadRight(text, 17) : PadRight(text, 10) + " " + PadRight(*konto, 6);
  return out + " " + PadRight(gegen, 6) + " " + net + tax + gross + " ";
}

// Holds references only, so line, accounts, journal and bookings must outlive it. The accounts
// must not be empty, as title and foot read the first one; LineAccounts sees to that.
class BookingsScreen {
 public:
  BookingsScreen(ReportContext& c, const EuerOfYear& e, const rules::FormRow& r,
                 const std::vector<FormAccount>& accounts, data::Table& journal,
                 const FormBookings& b)
      : c_(c), e_(e), r_(r), accounts_(accounts), journal_(journal), b_(b) {}

  void Run() {
    const int count = static_cast<int>(b_.lines.size());
    int cursor = 0, top = 0;
    for (;;) {
      Draw(top, cursor);
      const int key = screen::Warte(c_.s);
      if (key == screen::K_ESC) return;
      Move(key, cursor, top, count, kRows);
    }
  }

 private:
  bool several() const { return accounts_.size() > 1; }
  // The column the amount stands in: the tax column when every account
  // shown is a tax account, the net column when none is; a line with both
  // has its amount in neither alone.
  std::string Column() const {
    // With two accounts of which one is a tax account the count is 1, neither 0 nor 2, and no
    // column is named.
    size_t tax = 0;
    for (const FormAccount& a : accounts_) tax += a.tax_account ? 1 : 0;
    if (tax == accounts_.size()) return " (Spalte Steuer)";
    return tax == 0 ? " (Spalte Netto)" : "";
  }

  std::string Title() const {
    std::string t = Dos("Anlage EÜR ") + std::to_string(e_.year) + ", Zeile " +
                    std::to_string(r_.line) + " (" + r_.kz + "): ";
    if (several()) return t + "alle Konten der Zeile";
    return t + "Konto " + accounts_[0].kontonr + " " + AccountName(e_.chart, accounts_[0].kontonr);
  }

  std::string Headings() const {
    const std::string konto = "Konto";
    return Row("Datum", "Beleg", "Buchungs-Text", several() ? &konto : nullptr, "Gegen",
               Right("Netto", 12), Right("Steuer", 12), Right("Brutto", 12));
  }

  std::string Line(const FormBooking& l) const {
    // l.account is an index into the list that BookingsOf was given, so this screen must get the
    // same list in the same order.
    Result<BookingTexts> t = TextsOf(journal_, l);
    if (!t.ok()) Fatal(t.status(), "AKT_EUER");
    const std::string datum = l.datum.Dtoc().substr(0, 5);
    const std::string& konto = accounts_[static_cast<size_t>(l.account)].kontonr;
    return Row(datum, t->beleg, t->text, several() ? &konto : nullptr, t->gegen,
               Amount12(l.amounts.net), Amount12(l.amounts.tax), Amount12(l.amounts.gross));
  }

  // What the chart gives the accounts shown: their amounts on the line.
  Money ChartAmount() const {
    Money m;
    for (const FormAccount& a : accounts_) m += YearAmount(e_.chart, a.kontonr);
    return m;
  }

  void Foot(int cursor) {
    screen::Screen& s = c_.s;
    const size_t n = b_.lines.size();
    const std::string count = n == 1 ? "1 Buchung" : std::to_string(n) + " Buchungen";
    s.SetColor(s.colors.f_hinterhe);
    s.Say(21, 1,
          " " + PadRight("Summe: " + count, 40) + Amount12(b_.sums.net) + Amount12(b_.sums.tax) +
              Amount12(b_.sums.gross) + " ");
    s.SetColor(s.colors.f_hinterdu);
    const Money chart = ChartAmount();
    // The comparison is exact: any difference, however small, shows the warning instead of the
    // amount.
    if (chart == b_.counted) {
      s.Say(22, 2,
            (several() ? "Konten der Zeile " : "Konto " + accounts_[0].kontonr + " in Zeile ") +
                std::to_string(r_.line) + Column() + ": " +
                std::string(Trim(rules::Amount13(b_.counted))) + Currency(c_.g));
    } else {
      // The chart's balances were not posted from these lines: the balance
      // correction makes them agree again.
      s.SetColor(s.colors.f_warnung);
      s.Say(22, 2,
            Dos("Kontensaldo ") + std::string(Trim(rules::Amount13(chart))) +
                Dos(" weicht ab (Salden-Reorganisationslauf)"));
      s.SetColor(s.colors.f_hinterdu);
    }
    const std::string pos =
        n == 0 ? std::string() : std::to_string(cursor + 1) + "/" + std::to_string(n);
    // Ends at column 77 whatever its length: "3/12" starts at 74.
    s.Say(22, 78 - static_cast<int>(pos.size()), pos);
  }

  void Draw(int top, int cursor) {
    screen::Screen& s = c_.s;
    s.SetColor(s.colors.f_hinterdu);
    s.Clear({3, 0, 23, 79});
    s.Frame({2, 0, 23, 79}, screen::BoxStyle::single);
    Mandohne(c_);
    s.Say(7, 2, Cut(Title(), 76));
    s.Say(8, 0, Sep());
    s.SetColor(s.colors.f_hinterhe);
    s.Say(9, 1, Headings());
    s.SetColor(s.colors.f_hinterdu);
    s.Say(10, 0, Sep());
    s.Say(20, 0, Sep());
    if (b_.lines.empty())
      s.Say(kFirstRow, 2, Dos("Keine Buchungen im Jahr ") + std::to_string(e_.year));
    for (int i = 0; i < kRows; ++i) {
      const int n = top + i;
      if (n >= static_cast<int>(b_.lines.size())) break;
      s.SetColor(n == cursor ? s.colors.f_menubalk : s.colors.f_hinterdu);
      s.Say(kFirstRow + i, 1, Line(b_.lines[static_cast<size_t>(n)]));
    }
    Foot(cursor);
  }

  ReportContext& c_;
  const EuerOfYear& e_;
  const rules::FormRow& r_;
  const std::vector<FormAccount>& accounts_;
  data::Table& journal_;
  const FormBookings& b_;
};

// --- the accounts of a line --------------------------------------------------

constexpr int kWindowRows = 12;  // accounts shown in the window at once

// An entry without accounts is the asset register's part; LineAccounts answers Return on it with a
// message instead of bookings.
struct Entry {
  std::string text;
  std::vector<FormAccount> accounts;  // whose bookings Return shows
};

std::vector<Entry> Entries(const EuerOfYear& e, const rules::FormRow& r) {
  std::vector<Entry> out;
  const std::vector<FormAccount> all = AccountsOfLine(e.figures, e.chart, r.kz);
  Money total;
  for (const FormAccount& a : all) {
    const Money m = YearAmount(e.chart, a.kontonr);
    total += m;
    out.push_back({PadRight(a.kontonr, 6) + "  " + PadRight(AccountName(e.chart, a.kontonr), 40) + "  " +
                       rules::Amount13(m),
                   {a}});
  }
  // For a single account the total would only repeat its entry. It leaves out the register's part,
  // which follows as an entry of its own. The width 48 matches 6 + 2 + 40 above and lines up the
  // amounts.
  if (all.size() > 1) {
    out.push_back({PadRight(Dos("Alle Konten der Zeile"), 48) + "  " + rules::Amount13(total), all});
  }
  // The part the asset register gives the line has no bookings of its own
  // on the line's accounts.
  auto reg = e.figures.inputs.from_register.find(r.kz);
  if (reg != e.figures.inputs.from_register.end() && !reg->second.IsZero()) {
    out.push_back(
        {PadRight(Dos("Aus dem Anlagenverzeichnis"), 48) + "  " + rules::Amount13(reg->second), {}});
  }
  return out;
}

void DrawWindow(ReportContext& c, const rules::FormRow& r, const std::vector<Entry>& entries,
                int top, int cursor) {
  screen::Screen& s = c.s;
  // The window grows with the list: 3 entries end it at row 13, 12 or more at row 22.
  const int shown = std::min<int>(kWindowRows, static_cast<int>(entries.size()));
  const int wtop = 8, bottom = wtop + shown + 2;
  screen::Window(s, true, wtop, 6, bottom, 73,
                 "Konten der Zeile " + std::to_string(r.line) + " (" + r.kz + ")");
  const screen::ColorSpec window = s.color();
  s.Clear({wtop, 6, bottom - 1, 73});
  for (int i = 0; i < shown; ++i) {
    // No bounds check is needed as long as Move is called with kWindowRows too, since it keeps top
    // at or below the number of entries less the rows shown.
    const int n = top + i;
    if (n == cursor) s.SetColor(s.colors.f_menubalk);
    s.Say(wtop + i, 7, " " + PadRight(entries[static_cast<size_t>(n)].text, 64) + " ");
    s.SetColor(window);
  }
  const std::string more =
      static_cast<int>(entries.size()) > shown
          ? "  (" + std::to_string(cursor + 1) + "/" + std::to_string(entries.size()) + ")"
          : std::string();
  s.Say(bottom - 1, 8, Dos("<RETURN>=Buchungen  <ESC>=Zurück") + more);
}

}  // namespace

void LineBookings(ReportContext& c, const EuerOfYear& e, const rules::FormRow& r,
                  const std::vector<FormAccount>& accounts) {
  screen::Screen& s = c.s;
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  screen::Nachricht(s, 1, Dos("Buchungen werden gesucht - Bitte warten"));
  // Brings the waiting message to the screen before the search through the year's journal starts.
  s.Flush();
  Result<std::unique_ptr<data::Table>> journal =
      OpenYearJournal(c.session.fs(), c.dirs, c.g.s_netz);
  if (!journal.ok()) Fatal(journal.status(), "AKT_EUER");
  Result<FormBookings> b = BookingsOf(**journal, accounts);
  if (!b.ok()) Fatal(b.status(), "AKT_EUER");
  const screen::SavedRegion line24 =
      screen::Nachricht(s, 24,
                        Dos("Anlage EÜR ") + std::to_string(e.year) +
                            Dos(": Buchungen der Zeile ") + std::to_string(r.line));
  screen::Nachricht(s, 1, Dos("<PFEILTASTEN>/<BILD>=Blättern  <ESC>=Zurück"));
  // Each drawing reads from the journal, so the table is owned here and released only when this
  // function returns.
  BookingsScreen(c, e, r, accounts, **journal, *b).Run();
  s.grid().Restore(saved);
}

void LineAccounts(ReportContext& c, const EuerOfYear& e, const rules::FormRow& r) {
  screen::Screen& s = c.s;
  // Sums and lines without a Kennzahl have no accounts to list, so they are turned away before
  // anything is saved or drawn.
  if (r.kz.empty() || r.kind == rules::FormKind::sum) {
    screen::Warnung(s,
                    Dos("Zeile ") + std::to_string(r.line) + Dos(" ist eine Summe der Anlage EÜR"),
                    Dos("und wird aus anderen Zeilen berechnet"));
    return;
  }
  const std::vector<Entry> entries = Entries(e, r);
  const screen::SavedRegion saved = screen::Menusave(s);
  if (entries.empty()) {
    screen::Window(s, false, 8, 6, 11, 73,
                   "Konten der Zeile " + std::to_string(r.line) + " (" + r.kz + ")");
    s.Clear({8, 6, 10, 73});
    s.Say(8, 8, Dos("Dieser Zeile ist kein Konto zugeordnet"));
    s.Say(10, 8, Dos("Weiter mit beliebiger Taste"));
    screen::Warte(s);
    screen::Menurest(s, saved);
    return;
  }
  const int count = static_cast<int>(entries.size());
  int cursor = 0, top = 0;
  for (;;) {
    screen::Nachricht(s, 1, Dos("<PFEILTASTEN>=Auswahl  <RETURN>=Buchungen  <ESC>=Zurück"));
    DrawWindow(c, r, entries, top, cursor);
    const int key = screen::Warte(s);
    if (key == screen::K_ESC) break;
    // Move comes first and takes the cursor keys; of the remaining keys only Return does
    // something.
    if (Move(key, cursor, top, count, kWindowRows)) continue;
    if (key != screen::K_RETURN) continue;
    const Entry& entry = entries[static_cast<size_t>(cursor)];
    if (entry.accounts.empty()) {
      screen::Warnung(s, Dos("Dieser Betrag stammt aus dem Anlagenverzeichnis;"),
                      Dos("die Anlagegüter zeigt die Anlage AVEÜR"));
      continue;
    }
    LineBookings(c, e, r, entry.accounts);
  }
  screen::Menurest(s, saved);
}

}  // namespace vx::reports::ui
