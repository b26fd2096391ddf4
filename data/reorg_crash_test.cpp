// Reorganisations on a disk that fails at the n-th write, followed by a
// power cut: whatever n is, the tables open afterwards, no live record or
// help text is lost, and the next reorganisation completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/error.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/dirs.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/mem_fs.h"
#include "data/order.h"
#include "data/reorg.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

// An installed program directory "p" with the year "p/01/2026" in memory.
std::unique_ptr<MemFileSystem> Installed() {
  auto fs = std::make_unique<MemFileSystem>();
  std::filesystem::path src = testing::SourceDir() / "templates";
  EXPECT_TRUE(fs->MakeDir("t").ok());
  EXPECT_TRUE(fs->MakeDir("t/docs").ok());
  // The path relative to the templates is kept, so files of the docs folder land in t/docs; both
  // directories were made above.
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    fs->SetContents("t/" + std::filesystem::relative(e.path(), src).string(), ss.str());
  }
  EXPECT_TRUE(Install(*fs, "p", "t").ok());
  EXPECT_TRUE(fs->MakeDir("p/01").ok());
  EXPECT_TRUE(fs->MakeDir("p/01/2026").ok());
  // The year tables are byte copies of the freshly installed ones; the chart copy DATEV-03.DBF
  // follows separately, since ReorganiseYear is called with that chart.
  for (TableId id : kYearTemplates) {
    std::string f(Spec(id).file);
    fs->SetContents("p/01/2026/" + f, fs->Contents("p/" + f));
  }
  fs->SetContents("p/01/2026/DATEV-03.DBF", fs->Contents("p/DATEV-03.DBF"));
  return fs;
}

// KONTONR is written at the offset of the first field, so a table passed here must begin with
// KONTONR.
void Append(Table& t, std::string_view kontonr, int cents, bool deleted) {
  std::vector<char> rec(t.record_length());
  t.Blank(rec.data());
  EncodeText(kontonr, t.fields()[t.FieldIndex("KONTONR")], rec.data() + t.fields()[0].offset);
  const Field& betrag = t.fields()[t.FieldIndex("BETRAG")];
  ASSERT_TRUE(EncodeNumeric(Money::FromCents(cents), betrag, rec.data() + betrag.offset).ok());
  // Byte 0 of a dBASE record is its deletion flag: '*' marks it deleted, while the record keeps
  // its place until a pack.
  if (deleted) rec[0] = '*';
  ASSERT_TRUE(t.Append(rec.data()).ok());
}

// The live records of a table as "field=value;" texts of the given fields.
std::multiset<std::string> Live(FileSystem& fs, const std::string& path,
                                const std::vector<std::string>& fields) {
  // A multiset ignores the record order but counts equal lines separately, so losing one of two
  // identical records would still show.
  std::multiset<std::string> out;
  Result<std::unique_ptr<Table>> t = Table::Open(fs, path);
  EXPECT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  if (!t.ok()) return out;
  std::vector<char> rec((*t)->record_length());
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    EXPECT_TRUE((*t)->Read(n, rec.data()).ok());
    if (rec[0] == '*') continue;
    std::string line;
    for (const std::string& name : fields) {
      const Field& f = (*t)->fields()[(*t)->FieldIndex(name)];
      std::string value;
      // A memo field holds only a reference into the memo file, so the text itself is fetched;
      // comparing references would fail once texts have moved.
      if (f.type == FieldType::memo) {
        EXPECT_TRUE((*t)->ReadMemo(FieldBytes(rec.data(), f), value).ok()) << path << " " << n;
      } else {
        value = std::string(Trim(FieldBytes(rec.data(), f)));
      }
      line += name + "=" + value + ";";
    }
    out.insert(line);
  }
  return out;
}

TEST(ReorgCrash, YearReorganisationLosesNothingWhereverTheDiskFails) {
  const std::vector<std::string> kFields = {"KONTONR", "BETRAG"};
  std::multiset<std::string> expected;
  bool completed = false;
  // Each pass starts from a new installation and lets a later write fail, until a run reports
  // success. The limit ends the loop if that never happens, and the check after it then fails.
  for (uint64_t n = 1; !completed && n < 2000; ++n) {
    SCOPED_TRACE(n);
    std::unique_ptr<MemFileSystem> fs = Installed();
    {
      Result<std::unique_ptr<Table>> t = Table::Open(*fs, "p/01/2026/BUCHEN.DBF");
      ASSERT_TRUE(t.ok());
      for (int i = 0; i < 30; ++i) Append(**t, i % 2 ? "8400" : "1000", 100 * i + 1, i % 7 == 3);
    }
    expected = Live(*fs, "p/01/2026/BUCHEN.DBF", kFields);
    Dirs dirs(*fs, "p");
    ASSERT_TRUE(dirs.Cd("01/2026"));
    // Set only after the journal is filled and read, so none of the preparing writes can be the
    // one that fails.
    fs->FailWriteAt(n);
    const Status st = ReorganiseYear(dirs, "DATEV-03");
    completed = st.ok();
    const std::string failed = BaseName(fs->first_failed());
    fs->FailWriteAt(0);
    // A failure in a table says whose reorganisation it was; the counter
    // record belongs to the journal's.
    if (!completed && failed.ends_with(".DBF")) {
      // For example, a failed write to NUMMER.DBF must be reported as "beim Reorganisieren von
      // BUCHEN.DBF".
      EXPECT_EQ(ContextText(st.context()),
                "beim Reorganisieren von " + (failed == "NUMMER.DBF" ? "BUCHEN.DBF" : failed))
          << st.ToString();
    }
    fs->Crash();

    // Deleted lines are skipped on both sides, so the journal may be found packed or not yet
    // packed; only the 26 live lines must be there.
    EXPECT_EQ(Live(*fs, "p/01/2026/BUCHEN.DBF", kFields), expected);
    Status again = ReorganiseYear(dirs, "DATEV-03");
    ASSERT_TRUE(again.ok()) << again.ToString();
    Result<std::unique_ptr<Table>> t = Table::Open(*fs, "p/01/2026/BUCHEN.DBF");
    ASSERT_TRUE(t.ok());
    // Now the physical count must match too: 26 records, with the four deleted ones gone.
    EXPECT_EQ((*t)->record_count(), expected.size());
    std::vector<IndexRef> refs;
    for (const IndexRef& r : IndexesOf(TableId::buchen))
      refs.push_back({"p/01/2026/" + r.file, r.key});
    Result<std::vector<std::unique_ptr<Order>>> orders = Order::OpenAll(**t, refs);
    ASSERT_TRUE(orders.ok());
    for (auto& o : *orders) {
      // OpenAll rebuilds an index it finds stale, so correct entries alone would prove little. An
      // empty reason shows that the reorganisation itself left the index current.
      EXPECT_EQ(o->rebuild_reason(), "") << o->path();
      EXPECT_EQ(o->file().entries(), expected.size()) << o->path();
    }
  }
  EXPECT_TRUE(completed) << "the reorganisation never ran to its end";
}

TEST(ReorgCrash, MasterReorganisationKeepsEveryHelpText) {
  const std::vector<std::string> kFields = {"HILFSNAME", "HILFE"};
  bool completed = false;
  for (uint64_t n = 1; !completed && n < 4000; ++n) {
    SCOPED_TRACE(n);
    std::unique_ptr<MemFileSystem> fs = Installed();
    {
      // Help record 2 is marked deleted in place, so the compacted copy has something to leave out
      // and differs from the old file.
      Result<std::unique_ptr<Table>> t = Table::Open(*fs, "p/HILFE.DBF");
      ASSERT_TRUE(t.ok());
      std::vector<char> rec((*t)->record_length());
      ASSERT_TRUE((*t)->Read(2, rec.data()).ok());
      rec[0] = '*';
      ASSERT_TRUE((*t)->Write(2, rec.data()).ok());
    }
    std::multiset<std::string> expected = Live(*fs, "p/HILFE.DBF", kFields);
    Dirs dirs(*fs, "p");
    fs->FailWriteAt(n);
    completed = ReorganiseMaster(dirs).ok();
    fs->FailWriteAt(0);
    fs->Crash();

    if (fs->Exists("p/HILFE.BAK")) {
      // An unfinished swap is never left behind with all master indexes
      // present: the next start runs the master reorganisation.
      EXPECT_FALSE(MissingMasterIndexes(dirs).empty());
    }
    // Recovery runs alone first, so the help texts are checked before a complete reorganisation
    // rewrites them.
    ASSERT_TRUE(RecoverReorganisation(dirs).ok());
    EXPECT_EQ(Live(*fs, "p/HILFE.DBF", kFields), expected);
    Status again = ReorganiseMaster(dirs);
    ASSERT_TRUE(again.ok()) << again.ToString();
    EXPECT_EQ(Live(*fs, "p/HILFE.DBF", kFields), expected);
    // After a completed run neither the set-aside help file nor the work copy may remain.
    EXPECT_FALSE(fs->Exists("p/HILFE.BAK"));
    EXPECT_FALSE(fs->Exists("p/TMPTMP.DBF"));
  }
  EXPECT_TRUE(completed) << "the reorganisation never ran to its end";
}

}  // namespace
}  // namespace vx::data
