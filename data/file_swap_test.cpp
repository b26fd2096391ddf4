// The exclusive open, the atomic replacement and the index rebuild on a
// disk that fails at the n-th write, with and without a power cut after
// it: a table or file is always either the old one or the whole new one.
#include "data/file_swap.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "data/dbf_field.h"
#include "data/mem_fs.h"
#include "data/record_scanner.h"

namespace vx::data {
namespace {

constexpr const char* kDir = "p/01/2026";
constexpr const char* kJournal = "p/01/2026/BUCHEN.DBF";

// The records of a table in record order: "*" for a deleted one, then the
// account number and the amount in cents.
using Records = std::vector<std::string>;

Records RecordsOf(FileSystem& fs, const std::string& path) {
  Records out;
  Result<std::unique_ptr<Table>> t = Table::Open(fs, path);
  EXPECT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  if (!t.ok()) return out;
  FieldLookup fields(**t);
  TextView nr = fields.Text(buchen::kKontonr);
  NumericView betrag = fields.Number(buchen::kBetrag);
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    Result<const char*> rec = (*t)->Peek(n);
    EXPECT_TRUE(rec.ok());
    if (!rec.ok()) break;
    Money m;
    EXPECT_TRUE(betrag.Read(*rec, &m));
    out.push_back((IsDeleted(*rec) ? "*" : "") + std::string(nr.Trimmed(*rec)) + ":" +
                  std::to_string(m.Cents()));
  }
  return out;
}

Records LiveOnly(const Records& all) {
  Records out;
  for (const std::string& r : all)
    if (r[0] != '*') out.push_back(r);
  return out;
}

// A program directory "p" with the year 01/2026 whose journal holds
// `count` bookings, every third one deleted.
std::unique_ptr<MemFileSystem> YearWithJournal(int count) {
  auto fs = std::make_unique<MemFileSystem>();
  for (const char* d : {"p", "p/01", kDir}) EXPECT_TRUE(fs->MakeDir(d).ok());
  Result<std::unique_ptr<Table>> t =
      Table::Create(*fs, kJournal, FieldDefsOf(Spec(TableId::buchen)));
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  if (!t.ok()) return fs;
  Table& table = **t;
  const Field& nr = table.fields()[table.FieldIndex(buchen::kKontonr)];
  const Field& betrag = table.fields()[table.FieldIndex(buchen::kBetrag)];
  std::vector<char> rec(table.record_length());
  for (int i = 0; i < count; ++i) {
    table.Blank(rec.data());
    EncodeText(i % 2 ? "8400" : "4930", nr, rec.data() + nr.offset);
    EXPECT_TRUE(
        EncodeNumeric(Money::FromCents(100 * i + 7), betrag, rec.data() + betrag.offset).ok());
    if (i % 3 == 1) MarkDeleted(rec.data());
    EXPECT_TRUE(table.Append(rec.data()).ok());
  }
  EXPECT_TRUE(table.Close().ok());
  return fs;
}

// Every index of the journal opens with as many entries as the table has
// records (a stale or cut index is rebuilt on the way).
void ExpectIndexesFit(FileSystem& fs) {
  Result<std::unique_ptr<Table>> t = Table::Open(fs, kJournal);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  std::vector<IndexRef> refs;
  for (const IndexRef& r : IndexesOf(TableId::buchen))
    refs.push_back({JoinPath(kDir, r.file), r.key});
  Result<std::vector<std::unique_ptr<Order>>> orders = Order::OpenAll(**t, refs);
  ASSERT_TRUE(orders.ok()) << orders.status().ToString();
  for (auto& o : *orders) EXPECT_EQ(o->file().entries(), (*t)->record_count()) << o->path();
}

struct PackCase {
  PackMode mode;
  bool packs;  // the journal (which holds deleted records) is packed
};
const PackCase kPackCases[] = {
    {PackMode::always, true}, {PackMode::when_deleted, true}, {PackMode::never, false}};

TEST(FileSwap, ReorganisedTableIsOldOrNewWhereverTheDiskFailsAndPowerIsCut) {
  for (const PackCase& c : kPackCases) {
    bool completed = false;
    for (uint64_t n = 1; !completed && n < 500; ++n) {
      SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << ", write " << n);
      std::unique_ptr<MemFileSystem> fs = YearWithJournal(40);
      const Records old = RecordsOf(*fs, kJournal);
      const Records packed = c.packs ? LiveOnly(old) : old;
      Dirs dirs(*fs, "p");
      ASSERT_TRUE(dirs.Cd("01/2026"));
      fs->FailWriteAt(n);
      completed = ReorganiseTable(dirs, TableId::buchen, {}, c.mode).ok();
      fs->FailWriteAt(0);
      fs->Crash();

      const Records now = RecordsOf(*fs, kJournal);
      EXPECT_TRUE(now == old || now == packed) << "a table neither old nor reorganised";
      EXPECT_FALSE(fs->Exists(WithExtension(kJournal, ".PAK")));
      ExpectIndexesFit(*fs);
      // The next run completes.
      Status again = ReorganiseTable(dirs, TableId::buchen, {}, c.mode);
      ASSERT_TRUE(again.ok()) << again.ToString();
      EXPECT_EQ(RecordsOf(*fs, kJournal), packed);
    }
    EXPECT_TRUE(completed) << "the reorganisation never ran to its end";
  }
}

// A disk that stays full from the n-th write on: the reorganisation fails
// with the file system's message naming the file, the journal keeps its
// records (packed only when the pack itself was through) and no work file
// is left behind.
TEST(FileSwap, FullDiskLeavesTheTableAndReportsTheFailure) {
  bool completed = false;
  for (uint64_t n = 1; !completed && n < 500; ++n) {
    SCOPED_TRACE(n);
    std::unique_ptr<MemFileSystem> fs = YearWithJournal(25);
    const Records old = RecordsOf(*fs, kJournal);
    const std::string before = fs->Contents(kJournal);
    Dirs dirs(*fs, "p");
    ASSERT_TRUE(dirs.Cd("01/2026"));
    fs->FailWriteAt(n);
    Status s = ReorganiseTable(dirs, TableId::buchen, {}, PackMode::always);
    fs->FailWriteAt(0);
    completed = s.ok();
    if (completed) break;
    EXPECT_EQ(s.code(), Code::io) << s.ToString();
    EXPECT_NE(s.message().find("fehlgeschlagen"), std::string::npos) << s.message();
    const Records now = RecordsOf(*fs, kJournal);
    if (now != LiveOnly(old)) {
      EXPECT_EQ(fs->Contents(kJournal), before) << "the old table changed";
    }
    EXPECT_FALSE(fs->Exists(WithExtension(kJournal, ".PAK")));
  }
  EXPECT_TRUE(completed);
}

TEST(FileSwap, TableAnotherProgramHasOpenIsRefusedUntouched) {
  std::unique_ptr<MemFileSystem> fs = YearWithJournal(6);
  const std::string before = fs->Contents(kJournal);
  TableOptions shared;
  shared.shared = true;
  Result<std::unique_ptr<Table>> other = Table::Open(*fs, kJournal, shared);
  ASSERT_TRUE(other.ok());
  Dirs dirs(*fs, "p");
  ASSERT_TRUE(dirs.Cd("01/2026"));
  Status s = ReorganiseTable(dirs, TableId::buchen, {}, PackMode::always);
  EXPECT_EQ(s.code(), Code::locked);
  EXPECT_NE(s.message().find("BUCHEN.DBF"), std::string::npos) << s.message();
  EXPECT_EQ(fs->Contents(kJournal), before);
  EXPECT_EQ(OpenExclusive(dirs, buchen::kFile).status().code(), Code::locked);
}

// An index file of another spelling is replaced under its own name, and
// the chart's four indexes are named after the chart.
TEST(FileSwap, IndexesAreRebuiltUnderTheirNamesOfTheDataModel) {
  std::unique_ptr<MemFileSystem> fs = YearWithJournal(9);
  fs->SetContents(JoinPath(kDir, "datum.ntx"), "no index at all");
  Dirs dirs(*fs, "p");
  ASSERT_TRUE(dirs.Cd("01/2026"));
  ASSERT_TRUE(ReorganiseTable(dirs, TableId::buchen, {}, PackMode::never).ok());
  EXPECT_FALSE(fs->Exists(JoinPath(kDir, "DATUM.NTX")));
  ExpectIndexesFit(*fs);
  for (const IndexRef& r : IndexesOf(TableId::buchen)) {
    if (r.file != "DATUM.NTX") {
      EXPECT_TRUE(fs->Exists(JoinPath(kDir, r.file))) << r.file;
    }
  }

  Result<std::unique_ptr<Table>> chart =
      Table::Create(*fs, JoinPath(kDir, TableFileOf(TableId::konten, "DATEV-03")),
                    FieldDefsOf(Spec(TableId::konten)));
  ASSERT_TRUE(chart.ok());
  ASSERT_TRUE((*chart)->Close().ok());
  ASSERT_TRUE(ReorganiseTable(dirs, TableId::konten, "DATEV-03", PackMode::always).ok());
  for (const IndexRef& r : IndexesOf(TableId::konten, "DATEV-03")) {
    EXPECT_TRUE(fs->Exists(JoinPath(kDir, r.file))) << r.file;
  }
  EXPECT_EQ(ReorganiseTable(dirs, TableId::konten, "../X", PackMode::always).code(), Code::invalid);
}

// The two replacements a safety copy goes through: a copy into the place
// of a file, and a finished file renamed over another.
enum class Step { copy_into, replace };

TEST(FileSwap, ReplacedFileIsOldOrNewWhereverTheDiskFailsAndPowerIsCut) {
  const std::string from = JoinPath(kDir, "NEW.DAT"), to = JoinPath(kDir, "OLD.DAT");
  const std::string old_bytes(3000, 'o'), new_bytes(5000, 'n');
  for (Step step : {Step::copy_into, Step::replace}) {
    for (bool crash : {false, true}) {
      bool completed = false;
      for (uint64_t n = 1; !completed && n < 100; ++n) {
        SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(step) << ", crash "
                                          << crash << ", write " << n);
        MemFileSystem fs;
        for (const char* d : {"p", "p/01", kDir}) ASSERT_TRUE(fs.MakeDir(d).ok());
        {
          // Both files durable, as a table closed before is.
          for (const auto& [path, bytes] : {std::pair{from, new_bytes}, std::pair{to, old_bytes}}) {
            Result<std::unique_ptr<File>> f = fs.Create(path);
            ASSERT_TRUE(f.ok());
            ASSERT_TRUE((*f)->WriteAt(0, bytes.data(), bytes.size()).ok());
            ASSERT_TRUE((*f)->Sync().ok());
          }
        }
        fs.FailWriteAt(n);
        Status s =
            step == Step::copy_into ? CopyInto(fs, from, to, true) : ReplaceFile(fs, from, to);
        fs.FailWriteAt(0);
        completed = s.ok();
        if (crash) fs.Crash();
        const std::string now = fs.Contents(to);
        if (completed) {
          EXPECT_EQ(now, new_bytes);
        } else {
          EXPECT_EQ(s.code(), Code::io) << s.ToString();
          EXPECT_EQ(now, old_bytes) << "a failed replacement changed the file";
        }
        EXPECT_FALSE(fs.Exists(WithExtension(to, ".CPY")));
      }
      EXPECT_TRUE(completed);
    }
  }
}

}  // namespace
}  // namespace vx::data
