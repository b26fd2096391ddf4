// Every printed evaluation of the demo year as its exact byte stream, and
// every screen evaluation as its 25 x 80 screen, kept in tests/golden/.
#include <gtest/gtest.h>

#include "base/text.h"
#include "booking/journal.h"
#include "reports/sources.h"
#include "reports/ui/balances.h"
#include "reports/ui/cash_book.h"
#include "reports/ui/journal.h"
#include "reports/ui/lists.h"
#include "reports/ui/period.h"
#include "reports/ui/reports_test_support.h"
#include "reports/ui/statement.h"
#include "reports/ui/turnover.h"
#include "reports/ui/vat_return.h"
#include "screen/keys.h"

namespace vx::reports::ui {
namespace {

using rules::Period;

// Fixture that compares output with the kept golden files. Printed output gathers in printed_
// until a comparison empties it, so a test has to compare after each report, or the next golden
// file would have to match both reports at once.
class GoldenTest : public testing::DemoYearTest {
 protected:
  // A mismatch is recorded with EXPECT, so the remaining cases still run, and printed_ is emptied
  // in either case.
  void ExpectPrinted(const std::string& name) {
    EXPECT_TRUE(vx::testing::MatchesGolden(name + ".prn.txt", Printed()));
    printed_.clear();
  }
  // Unlike ExpectPrinted this resets nothing: a test that compares several screens has to clear
  // the grid itself between them.
  void ExpectScreen(const std::string& name) {
    EXPECT_TRUE(vx::testing::MatchesGolden(name + ".screen.txt", Screen()));
  }
  // Reads the chart anew on each call and returns it by value, so a reference to one of its
  // accounts is valid only as long as that vector lives.
  std::vector<rules::ChartAccount> ChartNow() { return *ReadChart(*chart_); }
};

TEST_F(GoldenTest, PrintedStatementVatReturnAndBalances) {
  struct Case {
    const char* name;
    Period p;
  } cases[] = {
      {"month_03", Period::Month(3)},
      {"quarter_2", Period::Quarter(2)},
      {"year", Period::Year()},
  };
  // The tax code statistics and the Kennzahl rules are read once and serve all three periods,
  // while the chart is read again for each report that needs it.
  Result<std::vector<rules::TaxCodeStatistics>> stats = ReadTaxStatistics(session_, dirs_, false);
  ASSERT_TRUE(stats.ok());
  Result<std::vector<rules::KennzahlRule>> kz = ReadKennzahlRules(session_, dirs_, false);
  ASSERT_TRUE(kz.ok()) << kz.status().ToString();
  for (const Case& c : cases) {
    const std::string text = rules::PeriodText(c.p, "2026");
    ASSERT_TRUE(Printguv(print_, ChartNow(), c.p, text));
    // For March this compares with guv_month_03.prn.txt and leaves printed_ empty for the VAT
    // return that follows.
    ExpectPrinted(std::string("guv_") + c.name);
    ASSERT_TRUE(DruckUst(print_, *stats, c.p, text, *kz));
    ExpectPrinted(std::string("ust_") + c.name);
    ASSERT_TRUE(PrintSus(print_, ChartNow(), c.p, text));
    ExpectPrinted(std::string("sus_") + c.name);
  }
}

TEST_F(GoldenTest, PrintedJournals) {
  g_.s_laenge = 14;  // a month of the demo year runs over two pages
  struct Case {
    const char* name;
    Period p;
  } cases[] = {
      {"month_03", Period::Month(3)},
      {"quarter_1", Period::Quarter(1)},
      {"year", Period::Year()},
  };
  Result<data::WorkArea*> j = booking::OpenJournal(session_, dirs_, false);
  ASSERT_TRUE(j.ok());
  for (const Case& c : cases) {
    JournalCursor cur(**j);
    // PrintJournal starts where the cursor stands, and the cases share one work area that the
    // previous print has moved on. Each case therefore positions it again: a month at its key, a
    // quarter or the year at the first line of the file.
    ASSERT_TRUE((c.p.is_month() ? cur.Seek(MonthKey(2026, c.p.number)) : cur.Top()).ok());
    EXPECT_EQ(PrintJournal(print_, cur, c.p, rules::PeriodText(c.p, "2026")),
              JournalPrinted::printed);
    ExpectPrinted(std::string("journal_") + c.name);
  }
}

TEST_F(GoldenTest, PrintedChartListAndOpenItems) {
  g_.mrahmen = "DATEV-03";
  ASSERT_TRUE(PrintKtoPlan(print_, ChartNow()));
  ExpectPrinted("kontenplan");
  // Builds an item dated April 2026, its texts padded to 8, 6 and 25 characters. betrag is the
  // full amount and rest what is still open: E-8 with 2380.00 and 1380.00 has 1000.00 settled.
  auto item = [](int day, const char* beleg, const char* konto, const char* ar, const char* betrag,
                 const char* rest) {
    return OpenItem{Date::Ymd(2026, 4, day), PadRight(beleg, 8), PadRight(konto, 6),
                    PadRight(std::string("Rechnung ") + beleg, 25), ar, *Money::Parse(betrag),
                    *Money::Parse(rest)};
  };
  // A settled item is listed, a part-payment record never.
  std::vector<OpenItem> items = {item(2, "R-100", "8400", "E", "1190.00", "1190.00"),
                                 item(3, "R-100", "Teilz.", "E", "500.00", "0"),
                                 item(5, "E-7", "3400", "A", "238.00", "0"),
                                 item(9, "E-8", "0420", "V", "2380.00", "1380.00")};
  ASSERT_TRUE(PrintOpenItems(print_, items));
  // Both searches look into printed_, so they have to stand before ExpectPrinted, which empties
  // it.
  EXPECT_EQ(printed_.find("Teilz."), std::string::npos);
  EXPECT_NE(printed_.find("E-7"), std::string::npos);
  ExpectPrinted("offene_posten");
  for (const rules::ChartAccount& a : ChartNow()) {
    // Account numbers come padded from the chart, hence the Trim before comparing with a bare
    // number.
    if (Trim(a.kontonr) == "1200") {
      ASSERT_TRUE(PrintJahresumsatz(print_, a));
    }
  }
  ExpectPrinted("jahresumsatz_1200");
}

TEST_F(GoldenTest, PrintedCashBooks) {
  g_.s_laenge = 24;  // the cash lines of a quarter run over pages
  CashAccount kasse;
  for (const rules::ChartAccount& a : ChartNow()) {
    kasse.kinds[a.kontonr] = a.art;
    if (Trim(a.kontonr) == "1000") {
      // Kept with its padding, because the loop over the periods compares it untrimmed with the
      // numbers of the chart.
      kasse.kontonr = a.kontonr;
      kasse.konto = a.konto;
    }
  }
  Result<data::WorkArea*> j = booking::OpenJournal(session_, dirs_, false);
  ASSERT_TRUE(j.ok());
  const struct Case {
    const char* name;
    Period p;
  } cases[] = {{"month_03", Period::Month(3)}, {"quarter_1", Period::Quarter(1)}};
  for (const Case& c : cases) {
    for (const rules::ChartAccount& a : ChartNow()) {
      // The opening balance belongs to the first month of the period, counted from zero: March
      // takes ab[2], the first quarter ab[0].
      if (a.kontonr == kasse.kontonr) kasse.opening = a.balances.ab[c.p.first_month() - 1];
    }
    JournalCursor cur(**j);
    ASSERT_TRUE((c.p.is_month() ? cur.Seek(MonthKey(2026, c.p.number)) : cur.Top()).ok());
    const std::string text = rules::PeriodText(c.p, "2026");
    ASSERT_TRUE(PrintCashBook(print_, cur, c.p, (c.p.is_month() ? "-> Monat: " : "-> ") + text,
                              text, kasse));
    ExpectPrinted(std::string("kassenbuch_") + c.name);
  }
  session_.Close((*j)->number());
  // Through the menu's procedure: the default cash account taken with Return.
  g_.nummer.kassenkto = "1000";
  const expr::Value march = expr::Value::FromDate(Date::Ymd(2026, 3, 1));
  Run({screen::K_ENTER}, [&] { registry_.Call("mka_buch", std::span(&march, 1), session_.scope()); });
  EXPECT_NE(printed_.find("Kontonr: 1000        Konto: Kasse"), std::string::npos);
  // Without this the check for empty output after the second call would see the first cash book.
  printed_.clear();
  // Typing 4210 in place of the default account must print nothing at all.
  Run({'4', '2', '1', '0', screen::K_ENTER, 'x'},
      [&] { registry_.Call("mka_buch", std::span(&march, 1), session_.scope()); });
  EXPECT_TRUE(printed_.empty());
}

TEST_F(GoldenTest, ScreenEvaluations) {
  const expr::Value march = expr::Value::FromDate(Date::Ymd(2026, 3, 1));
  // One evaluation: the golden file name, the registered procedure, its single argument and the
  // keys fed to it. Monthly procedures take a date in the month, the others a number, where 5
  // stands for the whole year. The key sequences end with Esc, which leaves the evaluation.
  const struct Case {
    const char* name;
    const char* procedure;
    expr::Value arg;
    screen::KeySeq keys;
  } cases[] = {
      {"guv_month_03", "akt_guv", march, {screen::K_ESC}},
      {"guv_year", "akt_guvq", expr::Value::Int(5), {screen::K_ESC}},
      {"ust_quarter_1", "akt_ustq", expr::Value::Int(1), {screen::K_ESC}},
      {"sus_month_03", "makt_veraend", march, {screen::K_DOWN, 'K', screen::K_ESC}},
      {"journal_month_03", "m_journal", march, {screen::K_DOWN, screen::K_ESC}},
      {"konto_auszug_8400_03",
       "ktom_journal",
       march,
       {'8', '4', '0', '0', screen::K_ENTER, screen::K_DOWN, screen::K_ESC}},
      {"jahresumsaetze", "akt_einzel", expr::Value(), {'B', screen::K_ESC}},
  };
  for (const Case& c : cases) {
    // The cases draw on the same grid, so what one leaves behind would otherwise show up in the
    // golden screen of the next.
    s_.grid().Clear({0, 0, 24, 79}, screen::kDefaultAttr);
    Run(c.keys, [&] { registry_.Call(c.procedure, std::span(&c.arg, 1), session_.scope()); });
    ExpectScreen(c.name);
  }
}

}  // namespace
}  // namespace vx::reports::ui
