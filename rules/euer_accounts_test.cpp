/*
 * Checks the assignment of accounts to Kennzahlen, the form's inputs and the reconciliation
 * against the shipped templates and amounts worked out by hand. The ranges give each account its
 * line, InputsOf adds the year's postings per line, and Reconcile sets the form's profit against
 * the statement. The tests read the real range table, form tables and chart, so an edit to one of
 * those texts can fail a test here without a change in the code.
 */
#include "rules/euer_accounts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "tests/support/temp_dir.h"

namespace vx::rules {
namespace {

// A file that cannot be opened gives an empty text and no error here. It shows up later: a form
// table then lacks its year, and the chart test finds no account without a line where it expects
// 2700.
std::string Read(const std::string& rel) {
  std::ifstream in(testing::SourceDir() / "templates" / rel);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. After a
// failed parse the tests go on with an empty list instead of reading the value of an error.
std::vector<AccountRange> Ranges() {
  Result<std::vector<AccountRange>> r = ParseAccountRanges(Read("forms/EUERKTO.txt"));
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return r.ok() ? *r : std::vector<AccountRange>{};
}

Money E(int64_t euros) { return Money::FromInt(euros); }

// Sets January only. A test that needs a posting in another month writes to `balances.saldo`
// itself, index 0 being January and 11 December.
ChartAccount Account(uint32_t recno, const char* nr, char art, int64_t january) {
  ChartAccount a;
  a.recno = recno;
  a.kontonr = nr;
  a.art = art;
  a.balances.saldo[0] = E(january);
  return a;
}

TEST(EuerAccounts, EveryKennzahlOfTheDefaultsIsALineOfEachFormYear) {
  for (int year : {2024, 2025, 2026}) {
    Result<FormTable> form = ParseFormTable(Read("forms/EUER" + std::to_string(year) + ".txt"));
    ASSERT_TRUE(form.ok());
    for (const AccountRange& r : Ranges()) {
      // "-" is a deliberate "no line" and not a Kennzahl, so looking it up in the form would fail
      // the test.
      if (r.kz == "-") continue;
      EXPECT_NE(form->FindKz(r.kz), nullptr) << year << " " << r.kz;
    }
  }
}

TEST(EuerAccounts, DefaultLinesOfTheChartsAccounts) {
  // The pair 480 and 0480 shows that the number of digits counts: the value is the same, but with
  // three digits it gets 25.130 and with four no line.
  const std::pair<const char*, const char*> rows[] = {
      {"8400", "20.112"}, {"8300", "20.112"}, {"8100", "20.103"}, {"8195", "20.111"},
      {"8800", "20.102"}, {"8921", "20.106"}, {"8910", "20.108"}, {"1789", "20.141"},
      {"3400", "25.100"}, {"3100", "25.110"}, {"4210", "25.150"}, {"4920", "25.280"},
      {"4650", "25.175"}, {"4654", "25.165"}, {"4855", "25.132"}, {"1780", "25.186"},
      {"480", "25.130"},  {"0480", ""},       {"2700", ""},       {"99999", ""},
  };
  std::vector<AccountRange> ranges = Ranges();
  for (const auto& [account, kz] : rows) EXPECT_EQ(DefaultLine(ranges, account), kz) << account;
}

// Of the shipped chart DATEV-03 only "Sonstige Erträge" has no default line:
// it may be taxable or not, and the form lists it before it is made.
TEST(EuerAccounts, EveryIncomeAndExpenseAccountOfTheShippedChartButOneHasALine) {
  std::vector<AccountRange> ranges = Ranges();
  std::vector<std::string> without;
  std::stringstream chart(Read("DATEV-03.txt"));
  std::string line;
  int recno = 0;
  while (std::getline(chart, line)) {
    if (!line.starts_with("row ")) continue;
    // Counts the chart rows only, so `recno` is the record number by position. Records 1 and 2 are
    // the tax accounts, which get their Kennzahl by record and need no range; they are skipped
    // below.
    ++recno;
    std::vector<std::string> f;
    std::stringstream cells(line.substr(4));
    for (std::string c; std::getline(cells, c, '|');) f.emplace_back(Trim(c));
    // Cell 0 is the account number and cell 2 its kind; E and A are the kinds that need a line.
    if (recno <= 2 || (f[2] != "E" && f[2] != "A")) continue;
    if (DefaultLine(ranges, f[0]).empty()) without.push_back(f[0]);
  }
  EXPECT_EQ(without, std::vector<std::string>{"2700"});
}

TEST(EuerAccounts, InputsFromTheYearsPostings) {
  std::vector<ChartAccount> chart = {
      Account(1, "161", 'A', 800),   Account(2, "171", 'E', 2040), Account(3, "480", 'A', 1000),
      Account(4, "1000", 'G', 9999), Account(5, "0420", 'V', 5000), Account(6, "8400", 'E', 10000),
      Account(7, "8300", 'E', 2000), Account(8, "4210", 'A', 1200), Account(9, "2700", 'E', 50),
      Account(10, "4900", 'A', 0),
  };
  chart[6].balances.saldo[11] = E(100);  // December counts too
  std::map<std::string, std::string> line_of;
  for (const ChartAccount& a : chart) line_of[a.kontonr] = DefaultLine(Ranges(), a.kontonr);
  // The loop above stored an empty line for 2700. Removing the entry tests an account that
  // `line_of` does not contain at all.
  line_of.erase("2700");
  EuerInputs in = InputsOf(chart, line_of);
  EXPECT_EQ(in.by_kz["25.185"], E(800));
  EXPECT_EQ(in.by_kz["20.140"], E(2040));
  // 10000 from 8400, plus 2000 in January and 100 in December from 8300.
  EXPECT_EQ(in.by_kz["20.112"], E(12100));
  EXPECT_EQ(in.by_kz["25.150"], E(1200));
  EXPECT_EQ(in.by_kz["25.130"], E(1000));
  EXPECT_EQ(in.by_kz.count("25.183"), 1u);  // an unbooked account adds 0
  EXPECT_EQ(in.unassigned, std::vector<std::string>{"2700"});
  EXPECT_EQ(in.accounts_of["20.112"], (std::vector<std::string>{"8400", "8300"}));
  EXPECT_EQ(cp437::ToUtf8(UnassignedText("2700")),
            "Konto 2700 ist keiner Zeile der Anlage EÜR zugeordnet");
}

TEST(EuerAccounts, TheKennzahlListForThePortal) {
  Result<FormTable> form = ParseFormTable(Read("forms/EUER2025.txt"));
  ASSERT_TRUE(form.ok());
  FormValues v = ComputeForm(*form, {{"20.112", Money::FromCents(1200050)},
                                     {"25.150", E(1200)},
                                     {"25.165", E(30)}});
  std::string csv = KennzahlCsv(*form, v);
  EXPECT_TRUE(csv.starts_with("Kennzahl;Betrag\r\n20.112;12000,50\r\n")) << csv;
  EXPECT_NE(csv.find("\r\n20.159;12000,50\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n25.165;30,00\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n25.199;1200,00\r\n"), std::string::npos) << csv;
  // 12000.50 of income less 1200.00 of expenses. The 30.00 on 25.165 are listed above but change
  // neither the sum 25.199 nor this profit.
  EXPECT_NE(csv.find("\r\n25.219;10800,50\r\n"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("20.103"), std::string::npos);  // nothing to fill in
}

// The form's profit against the statement's result: the difference is
// exactly the VAT the form counts, the account without a line and the
// non-deductible entertainment, computed here by hand.
TEST(EuerAccounts, TheProfitOnTheFormIsReconciledWithTheStatement) {
  std::vector<ChartAccount> chart = {
      Account(1, "161", 'A', 800),   Account(2, "171", 'E', 2040), Account(3, "8400", 'E', 10000),
      Account(4, "8300", 'E', 2000), Account(5, "4210", 'A', 1200), Account(6, "2700", 'E', 50),
      Account(7, "4654", 'A', 30),   Account(8, "4650", 'A', 70),   Account(9, "1000", 'G', 500),
  };
  std::map<std::string, std::string> line_of;
  for (const ChartAccount& a : chart) {
    std::string kz = DefaultLine(Ranges(), a.kontonr);
    // Accounts without a default line stay out of the map, which makes 2700 one of the causes
    // below.
    if (!kz.empty()) line_of[a.kontonr] = kz;
  }
  Result<FormTable> form = ParseFormTable(Read("forms/EUER2026.txt"));
  ASSERT_TRUE(form.ok());
  Reconciliation r = Reconcile(*form, chart, line_of);
  EXPECT_EQ(r.statement, E(10750));  // 12050 income less 1300 expenses
  EXPECT_EQ(r.form, E(11970));       // 14040 Summe BE less 2070 Summe BA
  // The causes come in a fixed order, and the indexes below rely on it. ASSERT stops the test
  // before they reach past the end. The amounts 1240 - 50 + 30 give 1220, which is 11970 less
  // 10750.
  ASSERT_EQ(r.causes.size(), 3u);
  EXPECT_EQ(r.causes[0].amount, E(1240));  // 2040 output tax less 800 input tax
  EXPECT_EQ(r.causes[0].accounts, (std::vector<std::string>{"161", "171"}));
  EXPECT_EQ(r.causes[1].amount, E(-50));   // 2700 without a line
  EXPECT_EQ(r.causes[1].accounts, std::vector<std::string>{"2700"});
  EXPECT_EQ(r.causes[2].amount, E(30));    // entertainment not deductible
  EXPECT_EQ(r.causes[2].accounts, std::vector<std::string>{"4654"});
  EXPECT_TRUE(r.rest.IsZero());

  line_of["4210"] = "20.112";  // an expense account put on an income line
  r = Reconcile(*form, chart, line_of);
  ASSERT_EQ(r.causes.size(), 4u);
  // The 1200 of account 4210 now raise the form's profit instead of lowering it, so the difference
  // is twice the amount: 1200 - (-1200) = 2400.
  EXPECT_EQ(r.causes[3].amount, E(2400));
  EXPECT_EQ(r.causes[3].accounts, std::vector<std::string>{"4210"});
  EXPECT_TRUE(r.rest.IsZero());
}

TEST(EuerAccounts, ABrokenRangeIsRefused) {
  // One fault per text: the end lies below the start, the two ends differ in their number of
  // digits, the Kennzahl has no dot, the fourth cell is missing, and an account number contains a
  // letter.
  for (const char* text : {"8400 | 8300 | 20.112 | x\n", "84 | 8400 | 20.112 | x\n",
                           "8400 | 8400 | 20112 | x\n", "8400 | 8400 | 20.112\n",
                           "84a0 | 8400 | 20.112 | x\n"}) {
    EXPECT_FALSE(ParseAccountRanges(text).ok()) << text;
  }
}

}  // namespace
}  // namespace vx::rules
