// The drill-down of the Anlage EÜR on the screen: the accounts of a line,
// the bookings of one of them and of the whole line, paged, with their sums
// at the foot; back with Esc to where the user came from.
#include "reports/ui/euer_bookings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/demo.h"
#include "booking/posting_store.h"
#include "master/year.h"
#include "reports/ui/reports_test_support.h"
#include "screen/keys.h"

namespace vx::reports::ui {
namespace {

class EuerBookingsScreenTest : public testing::DemoYearTest {
 protected:
  EuerBookingsScreenTest() {
    UseShippedForms();
  }
  const rules::FormRow& RowOf(const EuerOfYear& e, std::string_view kz) {
    for (const rules::FormRow& r : e.figures.form.rows) {
      if (r.kz == kz && r.kind != rules::FormKind::memo) return r;
    }
    ADD_FAILURE() << "no line " << kz;
    return e.figures.form.rows.front();
  }
  // The keys from the start of the form to line `kz` of it.
  screen::KeySeq ToLine(const EuerOfYear& e, std::string_view kz) {
    screen::KeySeq keys;
    if (!e.figures.inputs.unassigned.empty()) keys.push_back(' ');
    for (const rules::FormRow& r : e.figures.form.rows) {
      if (r.kz == kz) return keys;
      keys.push_back(screen::K_DOWN);
    }
    ADD_FAILURE() << "no line " << kz;
    return keys;
  }
  // The keys from the start to the bookings of entry `entry` of the account
  // window of line `kz`.
  screen::KeySeq ToBookings(const EuerOfYear& e, std::string_view kz, size_t entry) {
    screen::KeySeq keys = ToLine(e, kz);
    keys.push_back(screen::K_RETURN);
    keys.insert(keys.end(), entry, screen::K_DOWN);
    keys.push_back(screen::K_RETURN);
    return keys;
  }
  // The screen while the form waits for a key after `keys`.
  std::string OnForm(const screen::KeySeq& keys) {
    return WhileWaiting(keys, [this] { AktEuer(c_); });
  }
  // The bookings the screen must show, read here from the same journal.
  struct Shown {
    FormBookings b;
    std::vector<BookingTexts> texts;
  };
  Shown Bookings(const std::vector<FormAccount>& accounts) {
    Shown s;
    Result<std::unique_ptr<data::Table>> j =
        OpenYearJournal(data::DefaultFileSystem(), dirs_, false);
    EXPECT_TRUE(j.ok());
    if (!j.ok()) return s;
    s.b = *BookingsOf(**j, accounts);
    for (const FormBooking& l : s.b.lines) s.texts.push_back(*TextsOf(**j, l));
    return s;
  }
  // What the asset register gives line `kz`.
  static Money Register(const EuerOfYear& e, const std::string& kz) {
    auto found = e.figures.inputs.from_register.find(kz);
    return found == e.figures.inputs.from_register.end() ? Money() : found->second;
  }
  static std::string Utf8(std::string_view cp437) { return cp437::ToUtf8(cp437); }
  static std::string Amount(Money m) { return std::string(Trim(rules::Amount13(m))); }
  static bool Has(const std::string& screen, std::string_view text) {
    return screen.find(text) != std::string::npos;
  }
};

// Every line of the demo year fed by accounts, each account and the whole
// line: the foot sums to the amount the form shows, in the column the
// amount stands in, and nothing is reported as disagreeing.
TEST_F(EuerBookingsScreenTest, TheFootOfEveryAccountAndLineIsItsAmountOnTheForm) {
  const EuerOfYear e = ExpectedEuer();
  int checked = 0;
  for (const rules::FormRow& r : e.figures.form.rows) {
    if (r.kind == rules::FormKind::sum || r.kind == rules::FormKind::memo) continue;
    const std::vector<FormAccount> accounts = AccountsOfLine(e.figures, e.chart, r.kz);
    const size_t entries = accounts.size() > 1 ? accounts.size() + 1 : accounts.size();
    for (size_t entry = 0; entry < entries; ++entry) {
      const bool all = entry == accounts.size();
      const std::vector<FormAccount> shown =
          all ? accounts : std::vector<FormAccount>{accounts[entry]};
      const Shown expected = Bookings(shown);
      const std::string screen = OnForm(ToBookings(e, r.kz, entry));
      const std::string what = "line " + std::to_string(r.line) + " entry " + std::to_string(entry);
      EXPECT_TRUE(Has(screen, all ? ": alle Konten der Zeile" : "Konto " + shown[0].kontonr))
          << what << screen;
      const Money amount =
          all ? FormAmount(e.figures.values, r) - Register(e, r.kz) : expected.b.per_account[0];
      const bool tax = !all && shown[0].tax_account;
      EXPECT_TRUE(Has(
          screen, (all ? "Konten der Zeile " : "Konto " + shown[0].kontonr + " in Zeile ") +
                      std::to_string(r.line) + (tax ? " (Spalte Steuer): " : " (Spalte Netto): ") +
                      Amount(amount) + " EUR"))
          << what << screen;
      EXPECT_EQ(expected.b.counted, amount) << what;
      EXPECT_TRUE(Has(screen, "Summe: " + std::to_string(expected.b.lines.size()) + " Buchung"))
          << what << screen;
      EXPECT_TRUE(Has(screen, Amount(tax ? expected.b.sums.tax : expected.b.sums.net)))
          << what << screen;
      EXPECT_FALSE(Has(screen, "weicht ab")) << what << screen;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

// The bookings of an account page by page: every one of them, in date order,
// with its document number, text, counter account and amounts; a tax
// account's lines show their booking's document and text.
TEST_F(EuerBookingsScreenTest, PagingShowsEveryBookingInDateOrder) {
  const EuerOfYear e = ExpectedEuer();
  struct Case {
    const char* kz;
    size_t entry;
  } cases[] = {{"20.112", 1}, {"25.185", 0}};
  for (const Case& c : cases) {
    const std::vector<FormAccount> accounts = AccountsOfLine(e.figures, e.chart, c.kz);
    ASSERT_LT(c.entry, accounts.size());
    const Shown expected = Bookings({accounts[c.entry]});
    const size_t n = expected.b.lines.size();
    ASSERT_GT(n, 20u) << c.kz;  // more than two pages
    screen::KeySeq keys = ToBookings(e, c.kz, c.entry);
    std::string pages;
    for (size_t page = 0; page * 9 < n; ++page) {
      pages += OnForm(keys);
      keys.push_back(screen::K_PGDN);
    }
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
      const FormBooking& l = expected.b.lines[i];
      const BookingTexts& t = expected.texts[i];
      // The row as the screen writes it, up to the counter account.
      const std::string row = l.datum.Dtoc().substr(0, 5) + " " + Utf8(PadRight(t.beleg, 8)) + " " +
                              Utf8(PadRight(t.text.substr(0, 17), 17)) + " " +
                              Utf8(PadRight(t.gegen, 6));
      const size_t found = pages.find(row, at);
      ASSERT_NE(found, std::string::npos) << c.kz << " booking " << i << ": " << row << pages;
      const size_t eol = pages.find('\n', found);
      const std::string line = pages.substr(found, eol - found);
      EXPECT_TRUE(Has(line, Amount(l.amounts.net))) << line;
      EXPECT_TRUE(Has(line, Amount(l.amounts.tax))) << line;
      EXPECT_TRUE(Has(line, Amount(l.amounts.gross))) << line;
      EXPECT_FALSE(Has(line, "+ ")) << "a tax line's own text: " << line;
      at = found;
    }
    keys = ToBookings(e, c.kz, c.entry);
    keys.push_back(screen::K_END);
    const std::string last = OnForm(keys);
    EXPECT_TRUE(Has(last, std::to_string(n) + "/" + std::to_string(n))) << last;
    keys.push_back(screen::K_HOME);
    EXPECT_TRUE(Has(OnForm(keys), "1/" + std::to_string(n)));
  }
}

// Esc leaves the bookings for the account window as it was, and the
// account window for the form; Esc there ends the form.
TEST_F(EuerBookingsScreenTest, EscGoesBackStepByStep) {
  const EuerOfYear e = ExpectedEuer();
  screen::KeySeq keys = ToLine(e, "20.112");
  keys.push_back(screen::K_RETURN);
  keys.push_back(screen::K_DOWN);
  const std::string window = OnForm(keys);
  EXPECT_TRUE(Has(window, "Konten der Zeile 15 (20.112)")) << window;
  keys.push_back(screen::K_RETURN);
  EXPECT_TRUE(Has(OnForm(keys), "Konto 8400"));
  keys.push_back(screen::K_ESC);
  EXPECT_EQ(OnForm(keys), window);
  keys.push_back(screen::K_ESC);
  const std::string form = OnForm(keys);
  EXPECT_FALSE(Has(form, "Konten der Zeile")) << form;
  EXPECT_TRUE(Has(form, "<RETURN>=Konten")) << form;
  keys.push_back(screen::K_ESC);
  Run(keys, [this] { AktEuer(c_); });
}

// A chart whose balances disagree with the journal (a posting lost): the
// foot says so instead of passing the journal's sum off as the line's.
TEST_F(EuerBookingsScreenTest, AChartThatDisagreesWithTheJournalIsShown) {
  Result<bool> found = booking::SeekAccount(*chart_, "8400");
  ASSERT_TRUE(found.ok() && *found);
  const Money saldo = *Money::Parse(chart_->Raw("SALDO3"));
  ASSERT_TRUE(chart_->Put("SALDO3", expr::Value::Number(saldo + Money::FromInt(10))).ok());
  ASSERT_TRUE(chart_->Flush().ok());
  const EuerOfYear e = ExpectedEuer();
  const std::string screen = OnForm(ToBookings(e, "20.112", 1));
  const Money chart = rules::PeriodSum(
      std::find_if(e.chart.begin(), e.chart.end(),
                   [](const rules::ChartAccount& a) { return Trim(a.kontonr) == "8400"; })
          ->balances.saldo,
      rules::Period::Year());
  EXPECT_TRUE(Has(screen, "Kontensaldo " + Amount(chart) + " weicht ab")) << screen;
  EXPECT_FALSE(Has(screen, "in Zeile 15")) << screen;
}

// An expense account put on the input-tax line beside the input-tax
// account: each keeps its own column, the whole line its amount, which
// stands in neither column alone.
TEST_F(EuerBookingsScreenTest, ALineOfATaxAccountAndAnotherAccount) {
  const EuerOfYear before = ExpectedEuer();
  ASSERT_TRUE(SetAssignment(session_, dirs_, "4930", "25.185", before.figures.form).ok());
  const EuerOfYear e = ExpectedEuer();
  const rules::FormRow& r = RowOf(e, "25.185");
  const std::vector<FormAccount> accounts = AccountsOfLine(e.figures, e.chart, "25.185");
  ASSERT_EQ(accounts.size(), 2u);
  const std::string screen = OnForm(ToBookings(e, "25.185", 2));
  EXPECT_TRUE(Has(screen, "Konten der Zeile " + std::to_string(r.line) + ": " +
                              Amount(FormAmount(e.figures.values, r)) + " EUR"))
      << screen;
  EXPECT_EQ(Bookings(accounts).b.counted, FormAmount(e.figures.values, r));
  EXPECT_NE(FormAmount(e.figures.values, r), FormAmount(before.figures.values, r));
}

// A line fed by the asset register as well: the register's part is an
// entry of its own without bookings, the accounts keep theirs.
TEST_F(EuerBookingsScreenTest, TheAssetRegistersPartOfALineHasNoBookings) {
  EuerOfYear e = ExpectedEuer();
  rules::RegisterFeed feed;
  feed.by_kz["25.130"] = Money::FromInt(250);
  feed.depreciation_account = "480";
  e.figures = ComputeEuer(e.figures.form, e.chart, e.assignment, &feed);
  const rules::FormRow& r = RowOf(e, "25.130");
  t_.Keys({screen::K_END, screen::K_RETURN});
  try {
    LineAccounts(c_, e, r);
    ADD_FAILURE() << "the window did not wait";
  } catch (const screen::ScriptExhausted&) {
  }
  const std::string screen = Screen();
  EXPECT_TRUE(Has(screen, "Aus dem Anlagenverzeichnis")) << screen;
  EXPECT_TRUE(Has(screen, "250.00")) << screen;
  EXPECT_TRUE(Has(screen, "stammt aus dem Anlagenverzeichnis")) << screen;
  EXPECT_FALSE(Has(screen, "Buchungen der Zeile")) << screen;
}

// The client's next year with bookings of its own on the same accounts:
// the drill-down of each year shows only its own, and its foot the amount
// of its own form.
TEST_F(EuerBookingsScreenTest, EachYearShowsOnlyItsOwnBookings) {
  ASSERT_TRUE(dirs_.Cd("../.."));
  ASSERT_TRUE(master::CreateFreshYear(dirs_, "01", "2027", "DATEV-03").ok());
  ASSERT_TRUE(dirs_.Cd("01/2027"));
  {
    Result<std::unique_ptr<booking::BatchBooking>> batch =
        booking::BatchBooking::Open(dirs_, "DATEV-03");
    ASSERT_TRUE(batch.ok()) << batch.status().ToString();
    for (int m = 1; m <= 3; ++m) {
      booking::EnteredBooking b{Date::Ymd(2027, m, 5),    "8400", "1200", "", "Folgejahr",
                                Money::FromInt(1000 * m), 1,      true};
      ASSERT_TRUE((*batch)->Book(b).ok());
    }
    ASSERT_TRUE((*batch)->Finish().ok());
  }
  struct Case {
    const char* jahr;
    bool folgejahr;
  } cases[] = {{"2027", true}, {"2026", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(session_.CloseAll().ok());
    ASSERT_TRUE(dirs_.Cd("../" + std::string(c.jahr)));
    g_.kal_jahr = c.jahr;
    OpenChart();
    const EuerOfYear e = ExpectedEuer();
    const std::string screen = OnForm(ToBookings(e, "20.112", 1));
    EXPECT_TRUE(Has(screen, std::string("Anlage EÜR ") + c.jahr + ", Zeile")) << screen;
    EXPECT_EQ(Has(screen, "Folgejahr"), c.folgejahr) << screen;
    EXPECT_TRUE(Has(screen, "Konto 8400 in Zeile")) << screen;
    const Money amount = Bookings({{"8400", false}}).b.counted;
    EXPECT_TRUE(Has(screen, ": " + Amount(amount) + " EUR")) << screen;
    Money chart;
    for (const rules::ChartAccount& a : e.chart) {
      if (Trim(a.kontonr) == "8400")
        chart = rules::PeriodSum(a.balances.saldo, rules::Period::Year());
    }
    EXPECT_EQ(amount, chart) << c.jahr;
    EXPECT_FALSE(Has(screen, "weicht ab")) << screen;
  }
}

// A sum line has no accounts of its own; a line without accounts says so.
TEST_F(EuerBookingsScreenTest, SumsAndEmptyLinesHaveNoBookings) {
  const EuerOfYear e = ExpectedEuer();
  screen::KeySeq keys = ToLine(e, "20.159");
  keys.push_back(screen::K_RETURN);
  EXPECT_TRUE(Has(OnForm(keys), "ist eine Summe der Anlage EÜR"));
  const rules::FormRow* empty = nullptr;
  for (const rules::FormRow& r : e.figures.form.rows) {
    if (!empty && !r.kz.empty() && r.kind == rules::FormKind::plus &&
        AccountsOfLine(e.figures, e.chart, r.kz).empty()) {
      empty = &r;
    }
  }
  ASSERT_NE(empty, nullptr);
  keys = ToLine(e, empty->kz);
  keys.push_back(screen::K_RETURN);
  EXPECT_TRUE(Has(OnForm(keys), "Dieser Zeile ist kein Konto zugeordnet"));
}

}  // namespace
}  // namespace vx::reports::ui
