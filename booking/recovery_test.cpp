#include "booking/recovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "booking/correction.h"
#include "booking/correction_test_support.h"
#include "booking/test_year.h"
#include "data/files.h"
#include "data/reorg.h"

namespace vx::booking {
namespace {

using testing::Entry;

const Entry kExpense{"4210", Date::Ymd(2026, 3, 10), "ER1", "Miete", Money::FromCents(11900),
                     " 1",   Money::FromInt(19),     "1200"};

class RecoveryTest : public testing::YearTest {
 protected:
  PostingStore Store() {
    StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    return PostingStore(session_, *chart_, f);
  }
  void Touch(const std::string& name) { std::ofstream(prog_ / "01" / "2026" / name) << "x"; }
  bool Exists(const std::string& name) {
    return std::filesystem::exists(prog_ / "01" / "2026" / name);
  }
};

// A balance correction killed while it rewrote the balances: entering the
// year runs it to its end from the journal and removes its work files.
TEST_F(RecoveryTest, InterruptedCorrectionIsFinishedAndItsWorkFilesGo) {
  {
    data::WorkArea* j = *OpenJournal(session_, dirs_, false);
    PostingStore store = Store();
    testing::Book(store, *j, *chart_, kExpense);
    ASSERT_TRUE(session_.Close(j->number()).ok());
  }
  ASSERT_TRUE(*SeekAccount(*chart_, "4210"));
  ASSERT_TRUE(chart_->Put("SALDO3", expr::Value::Number(Money::FromInt(999), 2)).ok());
  ASSERT_TRUE(session_.CloseAll().ok());
  ASSERT_TRUE(data::MakeTmp(dirs_).ok());
  for (const char* f : {"RAHMEN.KOR", "BUCHEN.PAK", "DATUM.SRT", "MAND_ST.CPY"}) Touch(f);

  Result<WorkFiles> w = CleanWorkFiles(dirs_, "DATEV-03");
  ASSERT_TRUE(w.ok()) << w.status().ToString();
  EXPECT_TRUE(w->correction_finished);
  EXPECT_EQ(w->removed, 3);
  EXPECT_FALSE(WorkFilesNotice(*w).empty());
  for (const char* f : {"KORREKT.TMP", "RAHMEN.KOR", "BUCHEN.PAK", "DATUM.SRT", "MAND_ST.CPY"})
    EXPECT_FALSE(Exists(f)) << f;
  chart_ = testing::OpenChart(session_, dirs_);
  data::WorkArea* j = *OpenJournal(session_, dirs_, false);
  testing::ExpectSameLedger(testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF")),
                            testing::RebuiltLedger(*chart_, *j), "after entering the year");
}

// Safety copies kept after a completed correction are the user's: without
// KORREKT.TMP they stay.
TEST_F(RecoveryTest, SafetyCopiesOfACompletedCorrectionStay) {
  ASSERT_TRUE(session_.CloseAll().ok());
  Touch("RAHMEN.KOR");
  Result<WorkFiles> w = CleanWorkFiles(dirs_, "DATEV-03");
  ASSERT_TRUE(w.ok());
  EXPECT_FALSE(w->correction_finished);
  EXPECT_TRUE(Exists("RAHMEN.KOR"));
  EXPECT_TRUE(WorkFilesNotice(*w).empty());
}

// The new line of a mask that was open when the program was killed is
// live and blank: it goes, the lines before it stay.
TEST_F(RecoveryTest, BlankLinesAtTheEndOfTheJournalGo) {
  data::WorkArea* j = *OpenJournal(session_, dirs_, false);
  PostingStore store = Store();
  const uint32_t main = testing::Book(store, *j, *chart_, kExpense);
  ASSERT_TRUE(j->AppendBlank().ok());
  ASSERT_TRUE(j->AppendBlank().ok());
  Result<int> removed = RemoveBlankTail(*j);
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(*removed, 2);
  ASSERT_TRUE(j->Goto(main + 1).ok());
  EXPECT_FALSE(j->Deleted()) << "the tax line";
  EXPECT_EQ(*RemoveBlankTail(*j), 0);
}

// A change killed after its reversal: the log gives the journal line and
// the balances back as they were before the change.
TEST_F(RecoveryTest, UndoGivesBackEveryRecordTheWorkChanged) {
  data::WorkArea* j = *OpenJournal(session_, dirs_, false);
  PostingStore store = Store();
  const uint32_t main = testing::Book(store, *j, *chart_, kExpense);
  const rules::Ledger before = testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  UndoLog log(data::DefaultFileSystem(), dirs_.CurrentPath());
  ASSERT_TRUE(log.Begin("Test").ok());
  log.Remember(*j, main);
  log.RememberCount(*j);
  ASSERT_TRUE(log.Sync().ok());
  store.SetUndo(&log);
  ASSERT_TRUE(j->Goto(main).ok());
  ASSERT_TRUE(ReverseLine(store, *j, *chart_).ok());
  ASSERT_TRUE(j->Put("TEXT", expr::Value::Char("geaendert")).ok());
  ASSERT_TRUE(j->AppendBlank().ok());
  ASSERT_TRUE(j->Flush().ok());
  Result<UndoReport> r = UndoLeftBehind(session_, dirs_, {chart_, j}, false);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_TRUE(r->undone);
  EXPECT_EQ(r->title, "Test");
  EXPECT_FALSE(Exists("BUCHEN.LOG"));
  ASSERT_TRUE(j->Goto(main).ok());
  EXPECT_EQ(TrimRight(j->Raw("TEXT")), "Miete");
  ASSERT_TRUE(j->Goto(main + 2).ok());
  EXPECT_TRUE(j->Deleted()) << "the appended line";
  testing::ExpectSameLedger(testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF")),
                            before, "after the undo");
}

}  // namespace
}  // namespace vx::booking
