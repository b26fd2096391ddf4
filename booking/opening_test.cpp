/*
 * Runs opening balances through a test year with the real chart and journal. Set stores an amount
 * on a chart record, Leave turns the balances into journal lines, and Lines reads those lines back
 * by account. Chart and journal stay open for the whole test, so a later step works on what the
 * earlier ones wrote. ExpectConsistent compares the stored ledger with one rebuilt from the
 * journal, which shows a balance that has no matching line.
 */
#include "booking/opening.h"

#include <gtest/gtest.h>

#include "booking/correction_test_support.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "booking/test_year.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
using expr::Value;

Money M(int64_t cents) { return Money::FromCents(cents); }

class OpeningTest : public testing::YearTest {
 protected:
  OpeningTest() {
    journal_ = *OpenJournal(session_, dirs_, false);
    StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    store_ = std::make_unique<PostingStore>(session_, *chart_, f);
  }
  void Set(const char* konto, Money amount) {
    ASSERT_TRUE(*SeekAccount(*chart_, konto)) << konto;
    ASSERT_TRUE(SetOpeningBalance(*chart_, amount).ok()) << konto;
  }
  Result<OpeningRun> Leave() {
    return WriteOpeningBookings(*chart_, *journal_, Date::Ymd(2026, 1, 15));
  }
  // The visible opening-balance lines by account.
  std::map<std::string, Money> Lines() {
    std::map<std::string, Money> out;
    for (Status s = journal_->GoTop(); !journal_->Eof(); s = journal_->Skip(1)) {
      if (journal_->Raw(bu::kBeleg) != bu::kOpeningBalanceBeleg) continue;
      // The padded account number is trimmed so that the keys equal short literals such as "1000".
      // The map holds one amount per account: with two lines for one account, the later one would
      // stay.
      out[std::string(TrimRight(journal_->Raw(bu::kKontonr)))] =
          (*journal_->Get(bu::kBetragN)).number();
    }
    return out;
  }
  void ExpectConsistent(const std::string& where) {
    testing::ExpectSameLedger(testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF")),
                              testing::RebuiltLedger(*chart_, *journal_), where);
  }

  data::WorkArea* journal_ = nullptr;
  std::unique_ptr<PostingStore> store_;
};

TEST_F(OpeningTest, BalanceCarriesThroughEveryMonthAndTheEndBalance) {
  testing::Book(
      *store_, *journal_, *chart_,
      {"1200", Date::Ymd(2026, 1, 20), "GB1", "Einzahlung", M(10000), " 0", Money(), "1000"});
  // The January booking of 100.00 is already in, so the opening balance has a month's sum to
  // carry: 2500.00 + 100.00 = 2600.00 from AB2 on, unchanged up to AB13 because no later month has
  // a booking.
  Set("1200", M(250000));
  rules::AccountBalances b;
  ASSERT_TRUE(ReadBalances(*chart_, b).ok());
  EXPECT_EQ(b.ab[0], M(250000));
  EXPECT_EQ(b.ab[1], M(260000)) << "AB2 = AB1 + SALDO1";
  EXPECT_EQ(b.ab[12], M(260000)) << "AB13";
  EXPECT_EQ(b.eb, M(260000));
}

// The rows build on each other: `set` holds only the changes, `lines` the full state expected
// afterwards. The counts are created, rewritten, removed. In the second row only 1200 changes, yet
// two lines are rewritten, because 1000 has a booking too.
TEST_F(OpeningTest, LeavingBooksRewritesAndRemovesTheOpeningLines) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, int64_t>> set;
    OpeningRun run;
    std::map<std::string, Money> lines;
  } rows[] = {
      {"two new balances",
       {{"1000", 50000}, {"1200", 250000}},
       {2, 0, 0},
       {{"1000", M(50000)}, {"1200", M(250000)}}},
      {"one changed, one unchanged",
       {{"1200", 300000}},
       {0, 2, 0},
       {{"1000", M(50000)}, {"1200", M(300000)}}},
      {"one set to 0", {{"1000", 0}}, {0, 1, 1}, {{"1200", M(300000)}}},
      {"set again after removal",
       {{"1000", 7000}},
       {1, 1, 0},
       {{"1000", M(7000)}, {"1200", M(300000)}}},
  };
  for (const auto& r : rows) {
    for (const auto& [konto, cents] : r.set) Set(konto, M(cents));
    Result<OpeningRun> run = Leave();
    ASSERT_TRUE(run.ok()) << r.what << ": " << run.status().ToString();
    EXPECT_EQ(*run, r.run) << r.what;
    EXPECT_EQ(Lines(), r.lines) << r.what;
    ExpectConsistent(r.what);
  }
  ASSERT_TRUE(*SeekAccount(*chart_, "1000"));
  EXPECT_EQ(chart_->Raw(ko::kAb), "*");
  // The first run numbers 1000 and 1200 as 1 and 2. Removing 1000 frees its 1, but 1200 still
  // holds 2, so the new booking gets 3 and the gap stays.
  EXPECT_EQ((*chart_->Get(ko::kBestNr)).number(), Money::FromInt(3)) << "highest + 1";
}

TEST_F(OpeningTest, AMissingLineIsWrittenAnew) {
  Set("1000", M(50000));
  ASSERT_TRUE(Leave().ok());
  // Only the journal is changed: the chart still marks 1000 as booked, so the next run has to find
  // out for itself that the line is gone.
  for (Status s = journal_->GoTop(); !journal_->Eof(); s = journal_->Skip(1)) {
    ASSERT_TRUE(journal_->Delete().ok());
  }
  Result<OpeningRun> run = Leave();
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(Lines(), (std::map<std::string, Money>{{"1000", M(50000)}}));
}

}  // namespace
}  // namespace vx::booking
