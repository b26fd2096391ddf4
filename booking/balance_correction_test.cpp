/*
 * Runs the balance correction on the fixture's year directory on disk and on copies of such a
 * directory in memory, then opens the tables again and compares them with the expected records and
 * sums. A test first fills the year, either through the batch booking or with raw journal lines
 * the program's posting rules would not produce, and may damage a stored sum. The run then goes
 * through its steps in their fixed order, as far as the test needs. Helpers open the tables in
 * short-lived sessions of their own, because the correction opens them exclusively. The in-memory
 * copies serve the tests that cut the power or make a write fail.
 */
#include "booking/balance_correction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/demo.h"
#include "booking/posting_store.h"
#include "booking/recovery.h"
#include "booking/test_year.h"
#include "data/mem_fs.h"
#include "data/record_scanner.h"

namespace vx::booking {
namespace {

using expr::Value;
using rules::AccountKind;
namespace bu = data::buchen;

Money Cents(int64_t c) { return Money::FromCents(c); }

// Positions the chart (without indexes) on the account by reading it.
Result<bool> SeekAccountByScan(data::WorkArea& chart, std::string_view nr) {
  // Record numbers start at 1. The loop stops on the first match and leaves the work area on that
  // record, which is where ReadBalances then reads; after a false result the area stands on no
  // particular account.
  for (uint32_t n = 1; n <= chart.RecCount(); ++n) {
    VX_RETURN_IF_ERROR(chart.Goto(n));
    if (TrimRight(chart.Raw("KONTONR")) == nr) return true;
  }
  return false;
}

class BalanceCorrectionTest : public testing::YearTest {
 protected:
  // The correction opens its tables exclusively, so a table still held by the fixture's session
  // would make CleanUp return locked.
  BalanceCorrectionTest() { session_.CloseAll(); }

  std::string Chart() { return YearFile("DATEV-03.DBF"); }

  // Books through the batch booking (the program's posting rules).
  void Book(const std::vector<EnteredBooking>& bookings,
            std::vector<std::pair<std::string, Money>> openings = {}) {
    // Openings are booked before the bookings, dated 1 January. A failed ASSERT leaves only this
    // helper; the calling test goes on, so later failures there can be follow-ups of one here.
    auto b = BatchBooking::Open(dirs_, "DATEV-03");
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    for (const auto& [nr, amount] : openings) {
      ASSERT_TRUE((*b)->OpeningBalance(nr, amount, Date::Ymd(2026, 1, 1)).ok());
    }
    for (const EnteredBooking& e : bookings) {
      Status s = (*b)->Book(e);
      ASSERT_TRUE(s.ok()) << s.ToString();
    }
    ASSERT_TRUE((*b)->Finish().ok());
  }

  // The amount is gross, in cents: 11900 with code 1 is booked on 4210 as 100.00 net plus a tax
  // line of 19.00. The day is fixed at the 10th, so entries of one month share a date.
  static EnteredBooking Entry(int month, const char* konto, const char* gegen, int64_t cents,
                              int code) {
    EnteredBooking e;
    e.datum = Date::Ymd(2026, month, 10);
    e.kontonr = konto;
    e.gegen = gegen;
    e.text = "Test";
    e.amount = Cents(cents);
    e.tax_code = code;
    return e;
  }

  // SeekAccount searches through an index, so the chart is opened with its full index set, each
  // file name resolved in the year directory first. The values are copied into b before the local
  // session ends, and the chart is free again for the next run.
  rules::AccountBalances Balances(const std::string& nr) {
    data::Session s;
    data::UseOptions use;
    use.alias = "RAHMEN";
    use.indexes = data::ChartIndexes("DATEV-03");
    for (auto& i : use.indexes) i.file = *dirs_.NewFile(i.file);
    data::WorkArea* a = *s.Use(Chart(), use);
    rules::AccountBalances b;
    EXPECT_TRUE(*SeekAccount(*a, nr)) << nr;
    EXPECT_TRUE(ReadBalances(*a, b).ok());
    return b;
  }

  // Changes SALDOm alone; the month-start balances, UMSATZ and EB keep their old values, so the
  // chart no longer agrees with itself. The month counts from 1 here, but the saldo array from 0:
  // month 3 is read back as saldo[2]. An unknown account number changes nothing and reports
  // nothing.
  void SetSaldo(const std::string& nr, int month, Money m) {
    data::Session s;
    data::UseOptions use;
    use.alias = "RAHMEN";
    data::WorkArea* a = *s.Use(Chart(), use);
    for (uint32_t n = 1; n <= a->RecCount(); ++n) {
      a->Goto(n);
      if (TrimRight(a->Raw("KONTONR")) == nr) {
        ASSERT_TRUE(a->Put(data::konten::Saldo(month), Value::Number(m, 2)).ok());
      }
    }
    ASSERT_TRUE(s.CloseAll().ok());
  }

  // Appends raw journal lines: (kind, date day) with kind 'T' main line
  // with tax, 'N' main line without, 'x' tax line, 'A' opening balance.
  void RawLines(std::string_view kinds) {
    data::Session s;
    data::WorkArea* j = *s.Use(YearFile("BUCHEN.DBF"));
    // Each line gets the next day of February 2026, so the date order in which the clean-up walks
    // equals the order of the letters. More than 28 letters would run past the end of the month.
    int day = 1;
    for (char k : kinds) {
      ASSERT_TRUE(j->AppendBlank().ok());
      j->Put(bu::kDatum, Value::FromDate(Date::Ymd(2026, 2, day++)));
      j->Put(bu::kKontonr, Value::Char(k == 'x' ? "161" : "4930"));
      j->Put(bu::kGegen, Value::Char("1000"));
      // The document field is what sets an opening-balance line apart here: 'A' and 'N' carry the
      // same accounts, amounts and tax code, and otherwise differ only in the text that Kinds
      // reads back.
      j->Put(bu::kBeleg, Value::Char(k == 'x' ? "" : k == 'A' ? "-- AB --" : "B1"));
      j->Put(bu::kText, Value::Char(k == 'x' ? "+ 19.00 % VSt" : std::string(1, k)));
      const bool tax = k == 'T';
      // A 'T' line holds 119.00 gross, 100.00 net and 19.00 tax under code 1. An 'x' line carries
      // its 19.00 in the net field with no tax of its own, and 'N' and 'A' lines are 10.00 gross
      // and net.
      j->Put(bu::kBetrag, Value::Number(Cents(tax ? 11900 : 1000), 2));
      j->Put(bu::kBetragN, Value::Number(Cents(k == 'x' ? 1900 : tax ? 10000 : 1000), 2));
      j->Put(bu::kBetragS, Value::Number(Cents(tax ? 1900 : 0), 2));
      j->Put(bu::kSteuersatz, Value::Char(tax ? " 1" : " 0"));
    }
    ASSERT_TRUE(s.CloseAll().ok());
  }

  // The kinds of the journal lines as RawLines wrote them.
  std::string Kinds() {
    data::Session s;
    auto opened = s.Use(YearFile("BUCHEN.DBF"));
    EXPECT_TRUE(opened.ok()) << opened.status().ToString();
    if (!opened.ok()) return "";
    data::WorkArea* j = *opened;
    std::string out;
    // No index is open, so the lines come in record order. The first character of the text gives
    // the kind, with the plus sign of a tax line turned back into 'x'; a line booked by Book would
    // show the first letter of its own text instead.
    for (j->GoTop(); !j->Eof(); j->Skip()) {
      std::string text(TrimRight(j->Raw(bu::kText)));
      out += text.substr(0, 1) == "+" ? 'x' : text[0];
    }
    return out;
  }

  bool Exists(std::string_view name) { return dirs_.Exists(name); }
};

TEST_F(BalanceCorrectionTest, CleanUpRemovesInconsistentLines) {
  // The pairs show which neighbour decides. In "Txxx" the third tax line goes as well, although
  // the line before it is itself removed: the comparison is with the preceding line as read, not
  // with the last one kept. "xN" has no line before the tax line, and "Nx" shows that a preceding
  // main line without tax is enough to keep it.
  struct Row {
    const char* what;
    const char* lines;
    const char* kept;
  } rows[] = {
      {"bookings with and without tax", "TxNTx", "TxNTx"},
      {"tax line missing", "TNTx", "NTx"},
      {"tax line missing at the end", "NT", "N"},
      {"tax line after a tax line", "Txx", "Tx"},
      {"three tax lines", "Txxx", "Tx"},
      {"tax line of an opening balance", "AxN", "AN"},
      {"tax line first in the journal", "xN", "N"},
      {"tax line after a line without tax stays", "Nx", "Nx"},
  };
  for (const Row& r : rows) {
    // Every row starts again from the program directory's journal; otherwise the lines of earlier
    // rows would add up and spoil both the kinds and the counts.
    std::filesystem::remove(YearFile("BUCHEN.DBF"));
    std::filesystem::copy_file(prog_ / "BUCHEN.DBF", prog_ / "01" / "2026" / "BUCHEN.DBF");
    RawLines(r.lines);
    {
      // The run lives in its own block so that any table it holds is closed before Kinds opens the
      // journal. For "TNTx" the expected number of removed lines is 4 - 3 = 1.
      BalanceCorrection run(dirs_, "DATEV-03");
      ASSERT_TRUE(run.CleanUp().ok()) << r.what;
      EXPECT_EQ(run.removed_lines(), static_cast<int64_t>(std::string_view(r.lines).size() -
                                                          std::string_view(r.kept).size()))
          << r.what;
    }
    EXPECT_EQ(Kinds(), r.kept) << r.what;
    data::Session s;
    auto test = s.Use(YearFile("BUCHTEST.DBF"));
    ASSERT_TRUE(test.ok()) << test.status().ToString();
    // The safety copy must hold the journal from before the clean-up, so its count is that of all
    // lines written, not of the kept ones.
    EXPECT_EQ((*test)->RecCount(), std::string_view(r.lines).size()) << r.what;
  }
}

// Killed right after the clean-up removed journal lines (what was not
// synced is lost): the journal is the cleaned one, its safety copy
// BUCHTEST.DBF holds every line it had before, the chart keeps its
// balances and the counters their numbers.
TEST_F(BalanceCorrectionTest, CrashAfterTheCleanUpKeepsTheCompleteSafetyCopy) {
  Book({Entry(3, "4210", "1200", 11900, 1)});
  RawLines("TNTx");
  const rules::AccountBalances before = Balances("4210");
  data::MemFileSystem mem;
  const std::string year = "p/01/2026/";
  ASSERT_TRUE(mem.MakeDir("p").ok());
  ASSERT_TRUE(mem.MakeDir("p/01").ok());
  ASSERT_TRUE(mem.MakeDir("p/01/2026").ok());
  for (const auto& e : std::filesystem::directory_iterator(prog_ / "01" / "2026")) {
    std::ifstream in(e.path(), std::ios::binary);
    mem.SetContents(year + e.path().filename().string(),
                    std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // Taken before the run, so that the counter table can be compared byte for byte after the crash.
  const std::string nummer = mem.Contents(year + "NUMMER.DBF");
  {
    data::Dirs dirs(mem, "p");
    ASSERT_TRUE(dirs.Cd("01/2026"));
    BalanceCorrection run(dirs, "DATEV-03");
    ASSERT_TRUE(run.CleanUp().ok());
    EXPECT_EQ(run.removed_lines(), 1);
    // The power cut comes while the run still exists, so no orderly end can write anything out
    // first. What is found afterwards was already durable when CleanUp returned.
    mem.Crash();
  }
  // With live_only false, records marked deleted count too. A table that cannot be opened fails
  // the test and counts as 0, so the checks below still run.
  auto count = [&](const std::string& file, bool live_only) {
    auto t = data::Table::Open(mem, year + file);
    EXPECT_TRUE(t.ok()) << file << ": " << t.status().ToString();
    if (!t.ok()) return 0u;
    uint32_t n = 0;
    for (uint32_t r = 1; r <= (*t)->record_count(); ++r) {
      if (!live_only || !data::IsDeleted(*(*t)->Peek(r))) ++n;
    }
    return n;
  };
  // The booking gives a main line and its tax line, and "TNTx" adds four, which makes 6. The first
  // T is followed by N and not by a tax line, so one line goes and 5 stay.
  EXPECT_EQ(count("BUCHTEST.DBF", false), 6u) << "two lines booked, four written raw";
  EXPECT_EQ(count("BUCHEN.DBF", true), 5u) << "the main line without its tax line is gone";
  EXPECT_EQ(mem.Contents(year + "NUMMER.DBF"), nummer);
  data::Session s(mem);
  data::UseOptions use;
  use.alias = "RAHMEN";
  Result<data::WorkArea*> chart = s.Use(year + "DATEV-03.DBF", use);
  ASSERT_TRUE(chart.ok()) << chart.status().ToString();
  Result<bool> found = SeekAccountByScan(**chart, "4210");
  ASSERT_TRUE(found.ok() && *found) << found.status().ToString();
  rules::AccountBalances after;
  ASSERT_TRUE(ReadBalances(**chart, after).ok());
  EXPECT_EQ(after, before);
}

// BUCHEN.KOR is the journal after the clean-up, whether the copy taken
// during the walk could be kept (nothing removed) or had to be redone.
TEST_F(BalanceCorrectionTest, JournalSafetyCopyHoldsTheCleanedJournal) {
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // "TxN" loses nothing, so the copy made during the walk already equals the journal. "TN" loses
  // its T, so that copy has one line too many and cannot become BUCHEN.KOR.
  for (const char* lines : {"TxN", "TN"}) {
    std::filesystem::remove(YearFile("BUCHEN.DBF"));
    std::filesystem::copy_file(prog_ / "BUCHEN.DBF", prog_ / "01" / "2026" / "BUCHEN.DBF");
    RawLines(lines);
    BalanceCorrection run(dirs_, "DATEV-03");
    ASSERT_TRUE(run.CleanUp().ok()) << lines;
    ASSERT_TRUE(run.MakeBackups().ok()) << lines;
    EXPECT_FALSE(Exists("BUCHKOR.CPY")) << lines;
    ASSERT_TRUE(Exists("BUCHEN.KOR")) << lines;
    // Compared before Rewrite, which packs the journal again; only at this point must both files
    // agree in every byte, header included.
    EXPECT_EQ(bytes(YearFile("BUCHEN.KOR")), bytes(YearFile("BUCHEN.DBF"))) << lines;
    bool stopped = false;
    ASSERT_TRUE(run.CheckAccounts([](const AccountCheck&) { return true; }, &stopped).ok());
    ASSERT_TRUE(run.Rewrite({}).ok()) << lines;
    ASSERT_TRUE(run.DeleteBackups().ok()) << lines;
    for (const char* gone : {"BUCHEN.KOR", "BUCHKOR.CPY", "BUCHTEST.DBF", "BUCHTEST.CPY"}) {
      EXPECT_FALSE(Exists(gone)) << lines << " " << gone;
    }
  }
}

TEST_F(BalanceCorrectionTest, BookingWithoutItsTaxLineDoesNotCount) {
  RawLines("TNTx");
  BalanceCorrection run(dirs_, "DATEV-03");
  ASSERT_TRUE(run.CleanUp().ok());
  // Left: N (10.00 on 4930 paid cash) and T (100.00 + 19.00 tax).
  const rules::AccountBalances& expense = run.ledger().accounts.at("4930");
  // The ledger is filled during CleanUp, so no later step is needed; index 1 is February. Expense
  // is 10.00 + 100.00 = 110.00 and cash is -(10.00 + 119.00) = -129.00, which with 19.00 tax adds
  // up to zero. Had the removed T been summed, the expense would be 210.00.
  EXPECT_EQ(expense.saldo[1], Cents(11000));
  EXPECT_EQ(run.ledger().accounts.at("1000").saldo[1], -Cents(12900));
  EXPECT_EQ(run.ledger().accounts.at("161").saldo[1], Cents(1900));
}

TEST_F(BalanceCorrectionTest, DamagedMonthlySumIsMarkedAndRewritten) {
  Book({Entry(3, "4210", "1200", 11900, 1), Entry(3, "4210", "1200", 11900, 1),
        Entry(5, "8400", "1000", 11600, 1)});
  const rules::AccountBalances before = Balances("4210");
  SetSaldo("4210", 3, Cents(99999));
  BalanceCorrection run(dirs_, "DATEV-03");
  ASSERT_TRUE(run.CleanUp().ok());
  ASSERT_TRUE(run.MakeBackups().ok());
  std::vector<std::string> differing;
  // Starts as true so that the check below proves CheckAccounts sets it even when no visit stops
  // the phase.
  bool stopped = true;
  ASSERT_TRUE(run.CheckAccounts(
                     [&](const AccountCheck& c) {
                       for (int m = 1; m <= 12; ++m) {
                         if (!c.Matches(m))
                           differing.push_back(c.kontonr + "/" + std::to_string(m));
                       }
                       return true;
                     },
                     &stopped)
                  .ok());
  EXPECT_FALSE(stopped);
  // Only the damaged month may differ. Any further entry would mean that the recomputation
  // disagrees with what the batch booking itself stored.
  EXPECT_EQ(differing, std::vector<std::string>{"4210/3"});
  std::vector<RewritePhase> phases;
  ASSERT_TRUE(run.Rewrite([&](const PhaseReport& p) {
                   if (p.done) phases.push_back(p.phase);
                 })
                  .ok());
  // One completion report for each value of RewritePhase; reports of progress within a phase are
  // not collected.
  EXPECT_EQ(phases.size(), 7u);
  EXPECT_EQ(Balances("4210"), before);
  // Checked as a number as well, since the comparison with the earlier balances would also pass if
  // both were wrong: two bookings of 119.00 gross give 2 x 100.00 net in March.
  EXPECT_EQ(Balances("4210").saldo[2], Cents(20000));
  // A money account receives the gross amount of an income: 116.00.
  EXPECT_EQ(Balances("1000").saldo[4], Cents(11600));
  for (const char* gone : {"KORREKT.TMP", "X_JL.NTX"}) EXPECT_FALSE(Exists(gone)) << gone;
  for (const char* made : {"BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR", "BUCHTEST.DBF", "BUCHEN.NTX",
                           "DATUM.NTX", "BUCH_OP.NTX", "ABS.NTX", "DATEV-01.NTX", "MATCH_ST.NTX"}) {
    EXPECT_TRUE(Exists(made)) << made;
  }
  ASSERT_TRUE(run.DeleteBackups().ok());
  for (const char* gone : {"BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR", "BUCHTEST.DBF"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
}

TEST_F(BalanceCorrectionTest, OpeningBalanceCarriesThroughTheYear) {
  Book({Entry(3, "8100", "1000", 10000, 0)}, {{"1000", Cents(50000)}});
  // The March sum is wiped so that the right balances can only come from the journal.
  SetSaldo("1000", 3, Money());
  BalanceCorrection run(dirs_, "DATEV-03");
  ASSERT_TRUE(run.CleanUp().ok());
  ASSERT_TRUE(run.MakeBackups().ok());
  bool stopped;
  ASSERT_TRUE(run.CheckAccounts([](const AccountCheck&) { return true; }, &stopped).ok());
  ASSERT_TRUE(run.Rewrite({}).ok());
  rules::AccountBalances b = Balances("1000");
  // AB(m+1) is ABm plus SALDOm, so the 100.00 booked in March first shows in AB4: AB1 to AB3 are
  // 500.00, AB4 to AB13 are 600.00. UMSATZ leaves the opening balance out and stays at 100.00,
  // while EB includes it.
  for (int m = 1; m <= 13; ++m) EXPECT_EQ(b.ab[m - 1], Cents(m <= 3 ? 50000 : 60000)) << "AB" << m;
  EXPECT_EQ(b.umsatz, Cents(10000));
  EXPECT_EQ(b.eb, Cents(60000));
}

TEST_F(BalanceCorrectionTest, DirectInputTaxBookingCountsForCodeTwo) {
  Book({Entry(4, "161", "1200", 5000, 0)});
  BalanceCorrection run(dirs_, "DATEV-03");
  ASSERT_TRUE(run.CleanUp().ok());
  // The entry has tax code 0 and no tax is split off; the whole 50.00 on account 161 is counted
  // under code 2, in April (index 3).
  EXPECT_EQ(run.ledger().statistics.at(2).vst[3], Cents(5000));
}

// Two statistics records with the same code: the first of them receives
// the code's sums, the other is cleared, so no sum counts twice.
TEST_F(BalanceCorrectionTest, TwoStatisticsRecordsWithTheSameCode) {
  Book({Entry(3, "4210", "1200", 11900, 1)});
  {
    data::Session s;
    data::WorkArea* st = *s.Use(YearFile("MAND_ST.DBF"));
    // Record 2 already carries code 1, so record 6 becomes its duplicate. The 7.77 put into VST3
    // makes the clearing visible: an untouched record could otherwise hold zero anyway.
    ASSERT_TRUE(st->Goto(6).ok());
    ASSERT_TRUE(st->PutRaw("MATCH", " 1").ok());
    ASSERT_TRUE(st->Put("VST3", Value::Number(Cents(777), 2)).ok());
    ASSERT_TRUE(s.CloseAll().ok());
  }
  BalanceCorrection run(dirs_, "DATEV-03");
  ASSERT_TRUE(run.CleanUp().ok());
  ASSERT_TRUE(run.MakeBackups().ok());
  bool stopped = false;
  ASSERT_TRUE(run.CheckAccounts([](const AccountCheck&) { return true; }, &stopped).ok());
  ASSERT_TRUE(run.Rewrite(nullptr).ok());
  data::Session s;
  data::WorkArea* st = *s.Use(YearFile("MAND_ST.DBF"));
  auto vst3 = [&](uint32_t rec) {
    st->Goto(rec);
    return (*st->Get("VST3")).number();
  };
  EXPECT_EQ(vst3(2), Cents(1900)) << "the first record of code 1";
  EXPECT_EQ(vst3(6), Money()) << "the second record of code 1";
}

TEST_F(BalanceCorrectionTest, AbortAfterTheThirdAccountRestoresTheSafetyCopies) {
  Book({Entry(3, "4210", "1200", 11900, 1)});
  RawLines("T");  // a booking without its tax line, removed by the clean-up
  SetSaldo("4210", 3, Cents(99999));
  BalanceCorrection run(dirs_, "DATEV-03");
  ASSERT_TRUE(run.CleanUp().ok());
  ASSERT_TRUE(run.MakeBackups().ok());
  int seen = 0;
  bool stopped = false;
  // The visit returns true for the first two accounts and false for the third. A count of exactly
  // 3 shows that no account is visited after the refusal.
  ASSERT_TRUE(run.CheckAccounts([&](const AccountCheck&) { return ++seen < 3; }, &stopped).ok());
  EXPECT_TRUE(stopped);
  EXPECT_EQ(seen, 3);
  ASSERT_TRUE(run.Abort().ok());
  // The abort brings back the stored 999.99, wrong as it is, and not the recomputed sum.
  EXPECT_EQ(Balances("4210").saldo[2], Cents(99999));  // as before the run
  for (const char* gone : {"KORREKT.TMP", "BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR", "X_JL.NTX"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  // The lines the clean-up removed stay in BUCHTEST.DBF.
  EXPECT_TRUE(Exists("BUCHTEST.DBF"));
  for (const char* index : {"BUCHEN.NTX", "DATUM.NTX", "BUCH_OP.NTX", "ABS.NTX", "DATEV-01.NTX",
                            "DATEV-04.NTX", "MATCH_ST.NTX"}) {
    EXPECT_TRUE(Exists(index)) << index;
  }
  data::Session s;
  // The raw T does not return, because BUCHEN.KOR was taken after the clean-up had removed it.
  EXPECT_EQ((*s.Use(YearFile("BUCHEN.DBF")))->RecCount(), 2u);  // the booking and its tax line
}

// The year directory of the fixture copied into a file system in memory
// under "p/01/2026".
std::unique_ptr<data::MemFileSystem> InMemory(const std::filesystem::path& year) {
  auto mem = std::make_unique<data::MemFileSystem>();
  for (const char* d : {"p", "p/01", "p/01/2026"}) EXPECT_TRUE(mem->MakeDir(d).ok());
  for (const auto& e : std::filesystem::directory_iterator(year)) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::string path = "p/01/2026/" + e.path().filename().string();
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    Result<std::unique_ptr<data::File>> f = mem->Create(path);
    EXPECT_TRUE(f.ok());
    EXPECT_TRUE((*f)->WriteAt(0, bytes.data(), bytes.size()).ok());
    // Each file is synced, so that a later Crash takes away only what the correction itself wrote
    // and not the starting state.
    EXPECT_TRUE((*f)->Sync().ok());
  }
  return mem;
}

// The live records of a table, byte for byte.
std::vector<std::string> LiveRecords(data::FileSystem& fs, const std::string& path) {
  // Records marked deleted are left out, so a table compares equal before and after packing as
  // long as its live records and their order are the same. Headers and indexes are not compared. A
  // failed read ends the list early and fails the test.
  std::vector<std::string> out;
  Result<std::unique_ptr<data::Table>> t = data::Table::Open(fs, path);
  EXPECT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  if (!t.ok()) return out;
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    Result<const char*> rec = (*t)->Peek(n);
    EXPECT_TRUE(rec.ok()) << path;
    if (!rec.ok()) break;
    if (!data::IsDeleted(*rec)) out.emplace_back(*rec, (*t)->record_length());
  }
  return out;
}

// The tables a correction rewrites, and therefore the ones that must never be left half changed.
constexpr const char* kTables[] = {"BUCHEN.DBF", "DATEV-03.DBF", "MAND_ST.DBF"};
using YearState = std::map<std::string, std::vector<std::string>>;

YearState StateOf(data::FileSystem& fs) {
  YearState s;
  for (const char* t : kTables) s[t] = LiveRecords(fs, std::string("p/01/2026/") + t);
  return s;
}

// A run to its end, or one stopped in the account phase and aborted.
Status RunCorrection(data::Dirs& dirs, bool abort) {
  // An error returns at once without Abort, as when the program ends in mid-run: safety copies and
  // work files stay behind for the next entry into the year to deal with.
  BalanceCorrection run(dirs, "DATEV-03");
  VX_RETURN_IF_ERROR(run.CleanUp());
  VX_RETURN_IF_ERROR(run.MakeBackups());
  int seen = 0;
  bool stopped = false;
  VX_RETURN_IF_ERROR(
      run.CheckAccounts([&](const AccountCheck&) { return !abort || ++seen < 3; }, &stopped));
  if (stopped) return run.Abort();
  VX_RETURN_IF_ERROR(run.Rewrite(nullptr));
  return run.DeleteBackups();
}

// A disk that fails at any write of a balance correction, as a full disk
// does (the run reports the failure) or followed by a power cut, then the
// next entry into the year (which removes the work files and runs an
// interrupted correction to its end): each table is as before the run or
// as a completed run leaves it, never a mixture.
TEST_F(BalanceCorrectionTest, FailureAtAnyWriteLeavesEachTableOldOrCorrected) {
  Book({Entry(3, "4210", "1200", 11900, 1), Entry(5, "8400", "1000", 23800, 1)});
  RawLines("TNTx");  // a booking without its tax line, removed by the clean-up
  SetSaldo("4210", 3, Cents(99999));
  session_.CloseAll();
  const std::filesystem::path year = prog_ / "01" / "2026";
  YearState before, after;
  {
    std::unique_ptr<data::MemFileSystem> mem = InMemory(year);
    // One undisturbed run supplies the two permitted states of each table: as it was, and as a
    // completed run leaves it.
    before = StateOf(*mem);
    data::Dirs dirs(*mem, "p");
    ASSERT_TRUE(dirs.Cd("01/2026"));
    ASSERT_TRUE(RunCorrection(dirs, false).ok());
    after = StateOf(*mem);
  }
  // If a table did not change at all, the check for old or corrected would pass without proving
  // anything, so journal and chart must differ.
  ASSERT_NE(before["BUCHEN.DBF"], after["BUCHEN.DBF"]);
  ASSERT_NE(before["DATEV-03.DBF"], after["DATEV-03.DBF"]);
  // In CI every third write is tried.
  const uint64_t step = std::getenv("CI") != nullptr ? 3 : 1;
  for (const auto& [abort, crash] : {std::pair{false, true}, std::pair{true, true},
                                     std::pair{false, false}, std::pair{true, false}}) {
    bool completed = false;
    // The failing write moves on until a run succeeds, which means the fault now lies beyond its
    // last write. The limit of 5000 only keeps a run that never succeeds from looping forever.
    for (uint64_t n = 1; !completed && n < 5000; n += step) {
      SCOPED_TRACE(::testing::Message()
                   << (abort ? "aborted" : "completed") << " run, "
                   << (crash ? "power cut" : "disk full") << " at write " << n);
      std::unique_ptr<data::MemFileSystem> mem = InMemory(year);
      data::Dirs dirs(*mem, "p");
      ASSERT_TRUE(dirs.Cd("01/2026"));
      // Set only after the year is copied in, so the fixture's own writes cannot be the ones that
      // fail.
      mem->FailWriteAt(n);
      const Status run = RunCorrection(dirs, abort);
      completed = run.ok();
      // The fault is lifted before the clean-up of the work files, which has to write in order to
      // finish or undo the interrupted run.
      mem->FailWriteAt(0);
      if (crash) {
        // Applies to a run that succeeded too: its result must have been durable when it returned.
        mem->Crash();
      } else if (!completed) {
        // With a full disk the program goes on running, so the caller must get an io error whose
        // German text says that the operation failed.
        EXPECT_EQ(run.code(), Code::io) << run.ToString();
        EXPECT_NE(run.message().find("fehlgeschlagen"), std::string::npos) << run.message();
      }
      Result<WorkFiles> w = CleanWorkFiles(dirs, "DATEV-03");
      ASSERT_TRUE(w.ok()) << w.status().ToString();
      const YearState now = StateOf(*mem);
      for (const char* t : kTables) {
        // Each table is judged by itself; a cleaned journal next to the old chart is allowed, as
        // an abort leaves exactly that.
        EXPECT_TRUE(now.at(t) == before[t] || now.at(t) == after[t]) << t << " is half replaced";
      }
      // The reverse mixture is not allowed: the chart is rewritten from the cleaned journal, so a
      // corrected chart requires that the journal was replaced first.
      if (now.at("DATEV-03.DBF") == after["DATEV-03.DBF"]) {
        EXPECT_EQ(now.at("BUCHEN.DBF"), after["BUCHEN.DBF"]);
      }
      EXPECT_FALSE(mem->Exists("p/01/2026/KORREKT.TMP"));
    }
    EXPECT_TRUE(completed) << "the run never reached its end";
  }
}

TEST_F(BalanceCorrectionTest, YearInUseElsewhereIsRefusedBeforeAnyChange) {
  RawLines("TN");
  data::Session other;
  // A second session holding the journal stands in for another workstation and stays open during
  // the run, so the exclusive open must fail.
  ASSERT_TRUE(other.Use(YearFile("BUCHEN.DBF")).ok());
  BalanceCorrection run(dirs_, "DATEV-03");
  EXPECT_EQ(run.CleanUp().code(), Code::locked);
  EXPECT_FALSE(Exists("BUCHTEST.DBF"));
  // "TN" would lose its T in a clean-up; both lines being there shows that the journal was left
  // alone.
  EXPECT_EQ(other.current()->RecCount(), 2u);
}

}  // namespace
}  // namespace vx::booking
