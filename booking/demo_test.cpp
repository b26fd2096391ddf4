/*
 * Makes a demo year in a temporary program directory and checks it from several sides. The fixture
 * installs the directory, and its tests call MakeDemo and change into 01/2026 before looking up a
 * table of the year. The central check compares the balances and statistics stored in the tables
 * with those rebuilt from the journal lines, then has the balance correction compare the accounts
 * month by month. The remaining tests cover refused input, the ledger export and the form of
 * ledger account names.
 */
#include "booking/demo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/task.h"
#include "base/text.h"
#include "booking/balance_correction.h"
#include "booking/ledger.h"
#include "booking/posting_store.h"
#include "data/installer.h"
#include "data/order.h"
#include "data/paths.h"
#include "data/reorg.h"
#include "tests/support/temp_dir.h"

namespace vx::booking {
namespace {

class DemoTest : public ::testing::Test {
 protected:
  // Each test gets a newly installed directory without clients, which MakeDemo needs. The check is
  // an EXPECT because gtest's ASSERT macros return from the function, which a constructor does not
  // allow.
  DemoTest() : prog_((dir_.path() / "prog").string()), dirs_(data::DefaultFileSystem(), prog_) {
    Status s = data::Install(data::DefaultFileSystem(), prog_,
                             (vx::testing::SourceDir() / "templates").string());
    EXPECT_TRUE(s.ok()) << s.ToString();
  }

  // The chart's accounts and kinds, and the stored balances and statistics.
  void ReadYear(ChartKinds* kinds, rules::Ledger* stored) {
    data::Session s;
    data::UseOptions use;
    use.alias = "RAHMEN";
    data::WorkArea* chart = *s.Use(*dirs_.Find("DATEV-03.DBF"), use);
    for (uint32_t n = 1; n <= chart->RecCount(); ++n) {
      chart->Goto(n);
      std::string nr(TrimRight(chart->Raw("KONTONR")));
      rules::AccountKind k;
      ASSERT_TRUE(rules::ParseAccountKind(chart->Raw("ART")[0], &k));
      kinds->accounts.push_back({nr, k});
      // Chart record 1 is the input tax account by position, so the records must be read by number
      // and not in an index order.
      if (n == 1) kinds->input_tax_account = nr;
      ASSERT_TRUE(ReadBalances(*chart, stored->accounts[nr]).ok());
      // CheckDemoYear compares whole account entries, so the flag is cleared to keep it from
      // deciding the comparison.
      stored->accounts[nr].gebucht = false;
    }
    use.alias = "MAND_ST";
    data::WorkArea* st = *s.Use(*dirs_.Find("MAND_ST.DBF"), use);
    for (uint32_t n = 1; n <= st->RecCount(); ++n) {
      st->Goto(n);
      rules::TaxStatistics t;
      ASSERT_TRUE(ReadStatistics(*st, t).ok());
      // The rate is cleared before the test for an empty record; a record that holds a rate but no
      // amounts thus counts as unused.
      t.satz = Money();
      // The tax code is the record number less one: record 1 holds code 0, record 3 code 2.
      if (t != rules::TaxStatistics()) stored->statistics[static_cast<int>(n) - 1] = t;
    }
  }

  // Makes a demo year and checks its stored balances against the rebuild
  // from the journal and the balance correction's account phase.
  void CheckDemoYear() {
    ASSERT_TRUE(MakeDemo(prog_, 80000, 7, 2026).ok());
    ASSERT_TRUE(dirs_.Cd("01/2026"));
    EXPECT_TRUE(data::MissingYearIndexes(dirs_).empty());
    ChartKinds kinds;
    rules::Ledger stored;
    ReadYear(&kinds, &stored);
    Result<rules::Ledger> rebuilt =
        RebuildFromJournal(dirs_.fs(), *dirs_.Find("BUCHEN.DBF"), kinds);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.status().ToString();
    EXPECT_EQ(stored.accounts, rebuilt->accounts);
    // ReadYear leaves out codes without amounts, so the same is done to the rebuilt statistics; an
    // all-zero entry on one side would make the maps unequal.
    std::map<int, rules::TaxStatistics> nonzero;
    for (const auto& [code, s] : rebuilt->statistics) {
      if (s != rules::TaxStatistics()) nonzero[code] = s;
    }
    EXPECT_EQ(stored.statistics, nonzero);
    // Two ledgers without any postings would be equal too; a nonzero opening balance shows that
    // amounts really reached the chart.
    EXPECT_NE(stored.accounts["1200"].ab[0], Money());  // the opening balance of the bank
    // The balance correction finds every month as stored.
    BalanceCorrection run(dirs_, "DATEV-03");
    ASSERT_TRUE(run.CleanUp().ok());
    EXPECT_EQ(run.removed_lines(), 0);
    ASSERT_TRUE(run.MakeBackups().ok());
    int differing = 0;
    bool stopped;
    ASSERT_TRUE(run.CheckAccounts(
                       [&](const AccountCheck& a) {
                         // Each month that does not match adds 1, so an account wrong in three
                         // months counts 3.
                         for (int m = 1; m <= 12; ++m) differing += !a.Matches(m);
                         return true;
                       },
                       &stopped)
                    .ok());
    EXPECT_EQ(differing, 0);
    ASSERT_TRUE(run.Abort().ok());
  }

  // The order of these members matters: prog_ is built from dir_ and dirs_ from prog_, and the
  // temporary directory is destroyed last.
  vx::testing::TempDir dir_;
  std::string prog_;
  data::Dirs dirs_;
};

// Large enough (about 140 000 journal lines) that the rebuild reads its
// journal in parts on several threads and the correction's walk takes
// several blocks.
TEST_F(DemoTest, DemoYearBalancesEqualTheRebuildFromItsJournal) { CheckDemoYear(); }

// The same when the system gives no threads, so every part runs on the
// caller's thread, and with a small rebuild budget, so the correction's
// index rebuild goes through sorted runs.
TEST_F(DemoTest, RebuildAndCorrectionWithoutThreadsGiveTheSameYear) {
  struct Scope {
    // The old budget is read in the initialiser, before the body replaces it with 1048576; the
    // destructor puts both settings back, so later tests in the same process run with the usual
    // ones.
    Scope() : budget(data::RebuildBudget()) {
      Task::RefuseThreads(true);
      data::SetRebuildBudget(size_t{1} << 20);
    }
    ~Scope() {
      Task::RefuseThreads(false);
      data::SetRebuildBudget(budget);
    }
    size_t budget;
  } scope;
  CheckDemoYear();
}

TEST_F(DemoTest, SecondDemoInTheSameDirectoryIsRefused) {
  ASSERT_TRUE(MakeDemo(prog_, 10, 1, 2026).ok());
  EXPECT_EQ(MakeDemo(prog_, 10, 1, 2026).code(), Code::exists);
  // The directory already has a client here, so this also shows that a negative count is reported
  // ahead of the existing client.
  EXPECT_EQ(MakeDemo(prog_, -1, 1, 2026).code(), Code::invalid);
}

TEST_F(DemoTest, BatchBookingRefusesWhatTheEntryRefuses) {
  ASSERT_TRUE(MakeDemo(prog_, 0, 1, 2026).ok());
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  auto b = BatchBooking::Open(dirs_, "DATEV-03");
  ASSERT_TRUE(b.ok()) << b.status().ToString();
  // The base booking is valid, and each row below changes one field of it, so a refusal can be put
  // down to that field.
  EnteredBooking ok;
  ok.datum = Date::Ymd(2026, 5, 1);
  ok.kontonr = "4210";
  ok.gegen = "1200";
  ok.amount = Money::FromCents(100);
  ok.tax_code = 1;
  struct Row {
    const char* what;
    EnteredBooking e;
  } rows[] = {
      {"unknown account",
       [&] {
         auto e = ok;
         e.kontonr = "9999";
         return e;
       }()},
      {"counter account not a money account",
       [&] {
         auto e = ok;
         e.gegen = "4210";
         return e;
       }()},
      {"unknown tax code",
       [&] {
         auto e = ok;
         e.tax_code = 55;
         return e;
       }()},
      {"no date",
       [&] {
         auto e = ok;
         e.datum = Date();
         return e;
       }()},
      {"amount too large",
       [&] {
         auto e = ok;
         e.amount = Money::FromInt(900000000000);
         return e;
       }()},
  };
  for (const Row& r : rows) EXPECT_EQ((*b)->Book(r.e).code(), Code::invalid) << r.what;
  // The count shows that no refused row was booked; booking the unchanged base afterwards shows
  // that the refusals came from the changed fields.
  EXPECT_EQ((*b)->count(), 0);
  EXPECT_TRUE((*b)->Book(ok).ok());
}

TEST_F(DemoTest, LedgerExportBalancesEveryTransaction) {
  ASSERT_TRUE(MakeDemo(prog_, 200, 3, 2026).ok());
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  const std::string out = (dir_.path() / "demo.journal").string();
  Result<LedgerExport> e = ExportLedger(dirs_, "DATEV-03", out);
  ASSERT_TRUE(e.ok()) << e.status().ToString();
  EXPECT_EQ(e->transactions, 202);  // with the two opening balances
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.substr(0, 11), "2026-01-01 ");
  EXPECT_NE(text.find("Eigenkapital:Anfangsbestände"), std::string::npos);
  std::istringstream lines(text);
  // An empty line ends a transaction and an indented line is a posting whose amount is the last
  // word. Postings of 119.00, -100.00 and -19.00 add up to 0, as every transaction must.
  std::string line;
  Money sum;
  int transactions = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      EXPECT_EQ(sum, Money()) << "transaction " << transactions;
      sum = Money();
      ++transactions;
    } else if (line[0] == ' ') {
      sum += *Money::Parse(line.substr(line.rfind(' ') + 1));
    }
  }
  // Counted from the text itself, so a transaction without its closing empty line would show here.
  EXPECT_EQ(transactions, 202);
}

// In ledger syntax a colon separates account levels, a semicolon can begin a comment and two
// spaces end the account name, so none of them may survive inside a name. The third row also
// covers the change from cp437 to UTF-8 and the trailing blanks.
TEST(LedgerNameTest, KeepsLedgerAccountSyntaxIntact) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"4210 Miete", "4210 Miete"},
              {"Reparatur:Instandhaltung", "Reparatur-Instandhaltung"},
              {"Erl\x94se  19 %  ", "Erlöse 19 %"},
              {"a;b", "a-b"}};
  for (const Row& r : rows) EXPECT_EQ(LedgerName(r.in), r.out) << r.in;
}

}  // namespace
}  // namespace vx::booking
