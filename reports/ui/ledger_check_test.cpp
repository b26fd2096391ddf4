// The statement and the VAT return of every month and quarter of the demo
// year compared with what ledger computes from the program's own ledger
// export of the same bookings.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "base/text.h"
#include "booking/ledger.h"
#include "reports/sources.h"
#include "reports/ui/reports_test_support.h"

namespace vx::reports::ui {
namespace {

using rules::Period;

// Balances by account number of the ledger accounts under "Einnahmen" and
// "Ausgaben" between two dates, as ledger prints them.
std::string LedgerDate(Date d) {
  // Dtos gives the date as YYYYMMDD, so 20260301 is cut into 2026/03/01.
  const std::string s = d.Dtos();
  return s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2);
}

// `to` is the first day after the period, because ledger leaves the -e date itself out. An account
// printed as "Einnahmen:171 ..." comes back under the key "E171", one under Ausgaben under "A"
// plus its number, and amounts keep ledger's sign. The map is empty when the pipe cannot be
// opened.
std::map<std::string, Money> LedgerBalances(const std::string& journal, Date from, Date to) {
  // The quotes hold a path with blanks together. 2>&1 sends ledger's error messages down the same
  // pipe, where a line without a tab fails the test.
  std::string cmd = "ledger -f '" + journal + "' -b " + LedgerDate(from) + " -e " + LedgerDate(to) +
                    " bal --flat --no-total --balance-format '%(account)\\t%(scrub(display_total))\\n'"
                    " ^Einnahmen ^Ausgaben 2>&1";
  std::map<std::string, Money> out;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe) != nullptr) {
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      ADD_FAILURE() << "ledger: " << line;
      continue;
    }
    std::string account = line.substr(0, tab);
    std::string number = account.substr(account.find(':') + 1);
    number = number.substr(0, number.find(' '));
    std::optional<Money> m = Money::Parse(TrimRight(line.substr(tab + 1)));
    if (!m) {
      ADD_FAILURE() << "ledger amount: " << line;
      continue;
    }
    out[(account.rfind("Einnahmen", 0) == 0 ? "E" : "A") + number] = *m;
  }
  pclose(pipe);
  return out;
}

class LedgerCheckTest : public testing::DemoYearTest {};

TEST_F(LedgerCheckTest, NetIncomeExpensesAndVatOfEveryMonthAndQuarterAgreeWithLedger) {
  if (std::system("ledger --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ledger missing";
  const std::string journal = (dir_.path() / "year.ledger").string();
  // The chart area is closed for the export; OpenChart sets chart_ again before ReadChart uses it.
  ASSERT_TRUE(session_.Close(chart_->number()).ok());
  Result<booking::LedgerExport> e = booking::ExportLedger(dirs_, "DATEV-03", journal);
  ASSERT_TRUE(e.ok()) << e.status().ToString();
  OpenChart();
  std::vector<rules::ChartAccount> chart = *ReadChart(*chart_);
  std::string vst_account, ust_account;
  // The tax accounts are picked by record number, so the order of the vector plays no part. The
  // assertions below stop the test before a wrong account is compared.
  for (const rules::ChartAccount& a : chart) {
    if (a.recno == 1) vst_account = Trim(a.kontonr);
    if (a.recno == 2) ust_account = Trim(a.kontonr);
  }
  ASSERT_EQ(vst_account, "161");
  ASSERT_EQ(ust_account, "171");
  std::vector<rules::TaxCodeStatistics> stats = *ReadTaxStatistics(session_, dirs_, false);
  std::vector<Period> periods;
  for (int m = 1; m <= 12; ++m) periods.push_back(Period::Month(m));
  for (int q = 1; q <= 4; ++q) periods.push_back(Period::Quarter(q));
  int with_sales = 0;
  for (Period p : periods) {
    const std::string what = rules::PeriodText(p, "2026");
    Date from = Date::Ymd(2026, p.first_month(), 1);
    // Exclusive end: the first quarter runs from 2026-01-01 to 2026-04-01, December to 2027-01-01.
    Date to = p.last_month() == 12 ? Date::Ymd(2027, 1, 1) : Date::Ymd(2026, p.last_month() + 1, 1);
    std::map<std::string, Money> l = LedgerBalances(journal, from, to);
    Money income, expenses;
    for (const auto& [key, amount] : l) {
      // ein and aus are net, so both tax accounts stay out of these sums and are compared
      // separately.
      if (key == "E" + ust_account || key == "A" + vst_account) continue;
      if (key[0] == 'E') income -= amount;  // credits
      if (key[0] == 'A') expenses += amount;
    }
    // operator[] adds a default amount for an account ledger did not print, so a period without
    // tax bookings compares as zero.
    const Money ust = -l["E" + ust_account], vst = l["A" + vst_account];

    rules::Statement s = rules::StatementOf(chart, p);
    EXPECT_EQ(s.ein, income) << what;
    EXPECT_EQ(s.aus, expenses) << what;
    EXPECT_EQ(s.sum_ust, ust) << what;
    EXPECT_EQ(s.sum_vst, vst) << what;

    std::vector<rules::TaxCodePeriod> codes;
    for (const rules::TaxCodeStatistics& t : stats) codes.push_back(rules::PeriodOf(t, p));
    rules::VatAccumulators z = rules::Accumulate(codes);
    EXPECT_EQ(z.ust_gesamt, ust) << what;
    EXPECT_EQ(z.vst_gesamt, vst) << what;
    if (!z.zgesamt_ve.IsZero()) ++with_sales;
  }
  // Empty books would agree with an empty export, so at least 11 of the 16 periods must have a
  // non-zero zgesamt_ve.
  EXPECT_GT(with_sales, 10);
}

}  // namespace
}  // namespace vx::reports::ui
