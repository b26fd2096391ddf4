/*
 * Checks the asset postings against real tables of a test year: posting and reversal, sale,
 * deletion, a missing account, the refusal checks and the posting of a whole register. The fixture
 * books one machine and enters it in the register, and the tests then run the functions on it.
 * After most changes the stored balances are compared with a ledger rebuilt from the journal, so a
 * chart posting without its matching line, or the reverse, shows up. Helpers read the current
 * record, so tests depend on where the asset area stands.
 */
#include "assets/depreciation_posting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "assets/law_store.h"
#include "base/cp437.h"
#include "booking/correction_test_support.h"
#include "booking/journal.h"
#include "booking/test_year.h"
#include "data/files.h"

namespace vx::assets {
namespace {

namespace an = data::anlagen;
namespace bu = data::buchen;
using booking::testing::Entry;
using expr::Value;

// Dereferences the parse result unchecked, so it is meant for valid literals only.
Money M(const char* s) { return *Money::Parse(s); }
Date D(int month, int day) { return Date::Ymd(2026, month, day); }

// A year with one machine bought on 10 March for 11 900.00 gross (19 %)
// from the bank: its journal lines carry AV 1, its register record the
// net cost 10 000.00, linear over five years, residual value 1.00.
class AssetPostingTest : public booking::testing::YearTest {
 protected:
  // The order matters: Buy books through the store, the journal and the asset table, so all three
  // are opened first. files_ is built without an undo log, so tests run without one unless they
  // set it.
  AssetPostingTest() {
    journal_ = *booking::OpenJournal(session_, dirs_, false);
    booking::StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    store_ = std::make_unique<booking::PostingStore>(session_, *chart_, f);
    data::UseOptions use;
    use.alias = "ANLAGE";
    // A free area is selected first so that opening the register does not take over the area of a
    // table already open.
    session_.Select(session_.FreeArea());
    asset_ = *session_.Use(YearFile("ANLAGEN.DBF"), use);
    Buy();
    files_ = std::make_unique<YearFiles>(YearFiles{*store_, *chart_, *journal_, *asset_});
  }

  // Returns void because the ASSERT macros need it, and they could not be used directly in the
  // constructor that calls this.
  void Buy() {
    const Entry e{"0210", D(3, 10), "ER7", "Fräsmaschine", M("11900.00"), " 3", M("19"), "1200"};
    const uint32_t main = booking::testing::Book(*store_, *journal_, *chart_, e);
    // The booking leaves two journal lines in consecutive records, and both must carry the asset
    // number for LinesOfAsset to find them.
    for (uint32_t r : {main, main + 1}) {
      ASSERT_TRUE(journal_->Goto(r).ok());
      ASSERT_TRUE(journal_->Put(bu::kAv, Value::Int(1)).ok());
    }
    ASSERT_TRUE(journal_->Flush().ok());
    ASSERT_TRUE(asset_->AppendBlank().ok());
    // A failed ASSERT leaves only this lambda, not Buy, so the field name is added to show which
    // write failed.
    auto put = [this](std::string_view f, Value v) { ASSERT_TRUE(asset_->Put(f, v).ok()) << f; };
    put(an::kBuchNr, Value::Int(1));
    put(an::kKontonr, Value::Char("0210"));
    put(an::kDatum, Value::FromDate(e.datum));
    put(an::kAnDatum, Value::FromDate(e.datum));
    put(an::kBeleg, Value::Char("ER7"));
    put(an::kText, Value::Char(Dos("Fräsmaschine")));
    put(an::kBetrag, Value::Number(M("11900.00"), 2));
    put(an::kBetragN, Value::Number(M("10000.00"), 2));
    put(an::kBetragS, Value::Number(M("1900.00"), 2));
    put(an::kSteuersatz, Value::Char(" 3"));
    put(an::kGegen, Value::Char("1200"));
    // Nothing is depreciated yet, so the book value equals the net cost, 11900.00 less 1900.00
    // tax.
    put(an::kRestwert, Value::Number(M("10000.00"), 2));
    put(an::kRestAfa, Value::Number(M("1.00"), 2));
    put(an::kAfaArt, Value::Int(1));
    put(an::kUrAfa, Value::Int(1));
    put(an::kNd, Value::Int(5));
    ASSERT_TRUE(asset_->Flush().ok());
  }

  // Reads the table afresh, so a test sees what was stored and not what a function left in its
  // argument.
  Asset Current() { return *ReadAsset(*asset_); }

  rules::Ledger Stored() {
    return booking::testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  }
  // The label names the step in the failure message, as one test may call this several times.
  void ExpectConsistent(const std::string& where) {
    booking::testing::ExpectSameLedger(Stored(),
                                       booking::testing::RebuiltLedger(*chart_, *journal_), where);
  }
  // Counts the journal lines left after deletions and leaves the journal at its end.
  int Lines() {
    int n = 0;
    EXPECT_TRUE(journal_->GoTop().ok());
    while (!journal_->Eof()) {
      ++n;
      EXPECT_TRUE(journal_->Skip().ok());
    }
    return n;
  }

  // A full year at the fixture's figures: 10000.00 less the residual 1.00, divided by 5, is
  // 1999.80. It is set by hand so these tests do not depend on the depreciation rules. The special
  // amount comes on top, and the book value is taken from the current record.
  rules::YearDepreciation Year(Money special = {}) {
    rules::YearDepreciation y;
    y.amount = M("1999.80") + special;
    y.special = special;
    y.book_value = Current().restwert - y.amount;
    y.rate = M("20.00");
    return y;
  }

  data::WorkArea* journal_ = nullptr;
  data::WorkArea* asset_ = nullptr;
  std::unique_ptr<booking::PostingStore> store_;
  // Holds a reference to the store, so it is declared after it and destroyed before it.
  std::unique_ptr<YearFiles> files_;
};

// Posts 1999.80 plus 500.00 special depreciation, then deletes it and expects the ledger and the
// asset's values back as they were.
TEST_F(AssetPostingTest, PostingAndItsDeletionReturnEveryFigure) {
  const rules::Ledger before = Stored();
  Asset a = Current();
  a.sonder_ab[3] = M("500.00");  // entered for this year
  ASSERT_TRUE(WriteAsset(*asset_, a).ok());
  const Asset entered = Current();
  a = entered;
  ASSERT_TRUE(PostDepreciation(*files_, a, Year(M("500.00")), "480", D(12, 20)).ok());
  const rules::Ledger posted = Stored();
  // Months count from 0, so index 11 is December, the month of the posting.
  EXPECT_EQ(posted.accounts.at("480").saldo[11], M("2499.80"));
  EXPECT_EQ(posted.accounts.at("0210").saldo[11], M("-2499.80"));
  // 10000.00 less 2499.80.
  EXPECT_EQ(posted.accounts.at("0210").ab[12], M("7500.20"));
  ExpectConsistent("after the posting");
  const Asset after = Current();
  EXPECT_TRUE(after.gebucht);
  EXPECT_EQ(after.summe_afa, M("2499.80"));
  EXPECT_EQ(after.restwert, M("7500.20"));
  EXPECT_EQ(after.sonder_ab[1], M("500.00"));
  EXPECT_EQ(after.sonder_ab[2], M("500.00"));
  EXPECT_TRUE(after.sonder_ab[3].IsZero());
  // Two purchase lines and two depreciation lines.
  EXPECT_EQ(Lines(), 4);

  a = after;
  Result<bool> deleted = DeleteDepreciation(*files_, a);
  ASSERT_TRUE(deleted.ok() && *deleted);
  booking::testing::ExpectSameLedger(Stored(), before, "after the deletion");
  ExpectConsistent("after the deletion");
  const Asset back = Current();
  EXPECT_FALSE(back.gebucht);
  EXPECT_EQ(back.restwert, entered.restwert);
  EXPECT_EQ(back.sonder_ab[1], entered.sonder_ab[1]);
  EXPECT_EQ(back.sonder_ab[3], entered.sonder_ab[3]);
  EXPECT_EQ(Lines(), 2);
  // Deleting again finds no lines and changes nothing.
  a = back;
  deleted = DeleteDepreciation(*files_, a);
  ASSERT_TRUE(deleted.ok());
  EXPECT_FALSE(*deleted);
}

// The depreciation is posted and deleted first, so the sale writes off 10000.00 and not the
// 8000.20 that remained after posting.
TEST_F(AssetPostingTest, SaleWritesOffTheBookValueThroughTheClearingAccount) {
  Asset a = Current();
  ASSERT_TRUE(PostDepreciation(*files_, a, Year(), "480", D(12, 20)).ok());
  const rules::Ledger before = Stored();
  a = Current();
  // Also restores the book value in `a`, which SellAsset then uses.
  ASSERT_TRUE(*DeleteDepreciation(*files_, a));
  ASSERT_TRUE(SellAsset(*files_, a, "2310", "1360", D(12, 28), {}).ok());
  const rules::Ledger sold = Stored();
  EXPECT_EQ(sold.accounts.at("0210").eb, M("0.00"));
  EXPECT_EQ(sold.accounts.at("2310").saldo[11], M("10000.00"));
  // The clearing account gets the book value once with each sign, so its balance must not move.
  EXPECT_EQ(sold.accounts.at("1360").eb, before.accounts.at("1360").eb);
  EXPECT_EQ(sold.accounts.at("480").eb, M("0.00"));
  ExpectConsistent("after the sale");
  ASSERT_TRUE(asset_->GoTop().ok());
  EXPECT_TRUE(asset_->Eof());  // the record is gone
  Result<std::vector<AssetLine>> left = LinesOfAsset(*journal_, 1);
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty());  // the purchase lines lost their asset number
  // The two purchase lines remain and the sale adds two; the depreciation lines are gone.
  EXPECT_EQ(Lines(), 4);
}

// Covers the longest way through DeleteAsset: the depreciation is reversed, then the purchase,
// then the record goes.
TEST_F(AssetPostingTest, DeletingAPurchasedAssetRemovesEveryLineAndPosting) {
  Asset a = Current();
  ASSERT_TRUE(PostDepreciation(*files_, a, Year(), "480", D(12, 20)).ok());
  ASSERT_TRUE(DeleteAsset(*files_, Current()).ok());
  for (const char* nr : {"0210", "480", "1200", "161"}) {
    EXPECT_TRUE(Stored().accounts.at(nr).eb.IsZero()) << nr;
  }
  EXPECT_EQ(Lines(), 0);
  ExpectConsistent("after deleting the asset");
}

// No undo log is set, so the unchanged figures show that the store refused the plan before
// writing, not that something was put back.
TEST_F(AssetPostingTest, MissingAccountWritesNothing) {
  const rules::Ledger before = Stored();
  Asset a = Current();
  Status s = PostDepreciation(*files_, a, Year(), "9999", D(12, 20));
  EXPECT_EQ(s.code(), Code::not_found);
  booking::testing::ExpectSameLedger(Stored(), before, "refused");
  EXPECT_EQ(Lines(), 2);
  EXPECT_FALSE(Current().gebucht);
}

// Starts from an asset that can be posted and breaks one condition at a time: the year, the day
// before the asset's date, the posted mark, the missing method. The fragments searched for contain
// no umlauts, so they match in cp437 too.
TEST(PostingRefusal, InTheOrderOfTheChecks) {
  Asset a;
  a.datum = D(3, 10);
  a.afa_art = 1;
  EXPECT_FALSE(PostingRefusal(a, D(12, 1), 2026).has_value());
  EXPECT_NE(PostingRefusal(a, Date::Ymd(2027, 1, 5), 2026)->first.find("2026"), std::string::npos);
  EXPECT_NE(PostingRefusal(a, D(3, 9), 2026)->second.find("Anschaffungsdatum"), std::string::npos);
  a.gebucht = true;
  EXPECT_NE(PostingRefusal(a, D(12, 1), 2026)->second.find("bereits verbucht"), std::string::npos);
  a.gebucht = false;
  a.afa_art = 0;
  EXPECT_NE(PostingRefusal(a, D(12, 1), 2026)->first.find("Bevor"), std::string::npos);
}

}  // namespace
}  // namespace vx::assets

namespace vx::assets {
namespace {

// Runs PostYear with an undo log over two assets on different accounts, using the stored law
// instead of figures set by hand.
TEST_F(AssetPostingTest, PostingTheWholeRegisterAtOnce) {
  // A cupboard taken over, bought in August 2025: its second year.
  ASSERT_TRUE(asset_->AppendBlank().ok());
  ASSERT_TRUE(asset_->Put(an::kBuchNr, Value::Int(2)).ok());
  ASSERT_TRUE(asset_->Put(an::kKontonr, Value::Char("0420")).ok());
  ASSERT_TRUE(asset_->Put(an::kDatum, Value::FromDate(D(1, 1))).ok());
  ASSERT_TRUE(asset_->Put(an::kAnDatum, Value::FromDate(Date::Ymd(2025, 8, 1))).ok());
  ASSERT_TRUE(asset_->Put(an::kText, Value::Char("Schrank")).ok());
  ASSERT_TRUE(asset_->Put(an::kBetragN, Value::Number(M("1200.00"), 2)).ok());
  ASSERT_TRUE(asset_->Put(an::kRestwert, Value::Number(M("1100.00"), 2)).ok());
  ASSERT_TRUE(asset_->Put(an::kAfaArt, Value::Int(1)).ok());
  ASSERT_TRUE(asset_->Put(an::kUrAfa, Value::Int(1)).ok());
  ASSERT_TRUE(asset_->Put(an::kNd, Value::Int(6)).ok());
  // Marks the cupboard as taken over; it has no purchase lines in the journal.
  ASSERT_TRUE(asset_->Put(an::kLoeschen, Value::Int(1)).ok());
  ASSERT_TRUE(asset_->Flush().ok());
  booking::UndoLog undo(data::DefaultFileSystem(), dirs_.CurrentPath());
  files_->undo = &undo;
  const rules::DepreciationLaw law = *LoadLaw(dirs_);
  Result<int> n = PostYear(*files_, law, 2026, "480", D(12, 31));
  ASSERT_TRUE(n.ok()) << n.status().ToString();
  EXPECT_EQ(*n, 2);
  // 9 999.00 / 5 for ten months, and 1 200.00 / 6 for a whole year.
  EXPECT_EQ(Stored().accounts.at("480").saldo[11], M("1866.50"));
  EXPECT_EQ(Stored().accounts.at("0420").saldo[11], M("-200.00"));
  // Two purchase lines of the machine and two depreciation lines for each asset.
  EXPECT_EQ(Lines(), 6);
  ExpectConsistent("after posting the register");
  EXPECT_FALSE(std::filesystem::exists(undo.path()));  // the work is complete
  n = PostYear(*files_, law, 2026, "480", D(12, 31));
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0);  // each asset only once a year
  // PostYear leaves the area past the last record, so the machine must be selected again before it
  // is read.
  ASSERT_TRUE(asset_->Goto(1).ok());
  Asset a = Current();
  ASSERT_TRUE(*DeleteDepreciation(*files_, a));
  // 1866.50 less the machine's 1666.50 leaves the cupboard's share untouched.
  EXPECT_EQ(Stored().accounts.at("480").saldo[11], M("200.00"));
  ExpectConsistent("after deleting one posting");
}

}  // namespace
}  // namespace vx::assets
