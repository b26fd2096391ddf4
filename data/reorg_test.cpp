/*
 * Runs the reorganisations on real files in a temporary directory and compares the tables, indexes
 * and counters they leave with the expected ones. The fixture installs the templates and makes one
 * year directory; the tests add rows with AppendRow, reorganise, then reopen the tables with Open
 * and read them with Get. Tables are held in inner blocks or reset so that they are closed before
 * a reorganisation opens them exclusively. The year functions work on the current directory of
 * dirs_, so a test changes into 01/2026 before it calls them.
 */
#include "data/reorg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/text.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/order.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;

// Appends a record given as field -> text (numbers and dates as written in
// a template); `deleted` marks it deleted.
void AppendRow(Table& t, const Values& values, bool deleted = false) {
  std::vector<char> rec(t.record_length());
  t.Blank(rec.data());
  // Fields not named in `values` keep what Blank put there. An unknown name or a failed encoding
  // ends this helper before the record is appended, but the calling test goes on.
  for (const auto& [name, text] : values) {
    int i = t.FieldIndex(name);
    ASSERT_GE(i, 0) << name;
    const Field& f = t.fields()[i];
    char* out = rec.data() + f.offset;
    if (f.type == FieldType::numeric) {
      ASSERT_TRUE(EncodeNumeric(*Money::Parse(text), f, out).ok()) << name;
    } else if (f.type == FieldType::date) {
      EncodeDate(*Date::FromDtos(text), out);
    } else if (f.type == FieldType::memo) {
      // WriteMemo stores the text and fills the field at `out` with its reference, so it has to
      // run before the record is appended.
      ASSERT_TRUE(t.WriteMemo(text, out).ok());
    } else {
      EncodeText(text, f, out);
    }
  }
  if (deleted) rec[0] = '*';
  ASSERT_TRUE(t.Append(rec.data()).ok());
}

std::string Get(Table& t, uint32_t recno, std::string_view field) {
  std::vector<char> rec(t.record_length());
  EXPECT_TRUE(t.Read(recno, rec.data()).ok());
  const Field& f = t.fields()[t.FieldIndex(field)];
  // Memo texts are returned untrimmed, so a closing line break can be compared; other fields lose
  // their padding.
  if (f.type == FieldType::memo) {
    std::string text;
    EXPECT_TRUE(t.ReadMemo(FieldBytes(rec.data(), f), text).ok());
    return text;
  }
  return std::string(Trim(FieldBytes(rec.data(), f)));
}

// Gives null after recording a failure when the table cannot be opened; the tests use the result
// without checking it.
std::unique_ptr<Table> Open(FileSystem& fs, const fs::path& p) {
  Result<std::unique_ptr<Table>> t = Table::Open(fs, p.string());
  EXPECT_TRUE(t.ok()) << p << ": " << t.status().ToString();
  return t.ok() ? std::move(*t) : nullptr;
}

// An installed program directory with one year 01/2026 made from the
// templates, as the creation of a year does.
class ReorgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Install(fs_, prog_.string(), (testing::SourceDir() / "templates").string()).ok());
    fs::create_directories(year_);
    for (TableId id : kYearTemplates) fs::copy_file(prog_ / Spec(id).file, year_ / Spec(id).file);
    fs::copy_file(prog_ / "DATEV-03.DBF", year_ / "DATEV-03.DBF");
  }

  // The order of these members matters: each path is built from the one before it, and dirs_ needs
  // fs_ and prog_. Destruction runs backwards, so the temporary directory goes last.
  testing::TempDir tmp_;
  PosixFileSystem fs_;
  fs::path prog_ = tmp_ / "prog";
  fs::path year_ = prog_ / "01" / "2026";
  Dirs dirs_{fs_, prog_.string()};
};

TEST_F(ReorgTest, MasterReorganisationBuildsEveryMasterIndex) {
  // A fresh installation has no index files, so the whole check list is reported missing.
  EXPECT_EQ(MissingMasterIndexes(dirs_).size(), std::size(kMasterIndexCheck));
  std::vector<std::string> done;
  Status s = ReorganiseMaster(dirs_, [&](std::string_view f) { done.emplace_back(f); });
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_TRUE(MissingMasterIndexes(dirs_).empty());
  for (const char* index : {"DATEV-01.NTX", "DATEV-02.NTX", "DATEV-03.NTX", "DATEV-04.NTX"}) {
    EXPECT_TRUE(fs::exists(prog_ / index)) << index;
  }
  // The chart follows KR.DBF, which lists it, and the help file comes last. VXAUF.DBF does not
  // appear because the installation does not create it.
  std::vector<std::string> expected = {"KR.DBF",      "DATEV-03.DBF", "MANDANT.DBF", "JAHRGANG.DBF",
                                       "DRUPARA.DBF", "STEUER.DBF",   "HILFE.DBF"};
  EXPECT_EQ(done, expected);
  // Reopening finds every index current: nothing is rebuilt again.
  std::unique_ptr<Table> chart = Open(fs_, prog_ / "DATEV-03.DBF");
  std::vector<IndexRef> refs;
  for (IndexRef& r : ChartIndexes("DATEV-03")) refs.push_back({(prog_ / r.file).string(), r.key});
  Result<std::vector<std::unique_ptr<Order>>> orders = Order::OpenAll(*chart, refs);
  ASSERT_TRUE(orders.ok());
  // OpenAll would quietly rebuild a stale index, so the empty reason is what proves that the
  // reorganisation left it usable.
  for (auto& o : *orders) EXPECT_EQ(o->rebuild_reason(), "") << o->path();
  EXPECT_EQ((*orders)[0]->file().entries(), chart->record_count());
}

TEST_F(ReorgTest, DeletedRecordsDisappearAndHelpTextsSurvive) {
  {
    std::unique_ptr<Table> mandant = Open(fs_, prog_ / "MANDANT.DBF");
    AppendRow(*mandant, {{"NUMMER", "01"}, {"NAME", "Bleibt"}});
    AppendRow(*mandant, {{"NUMMER", "02"}, {"NAME", "Geloescht"}}, true);
    std::unique_ptr<Table> help = Open(fs_, prog_ / "HILFE.DBF");
    // The long text belongs to the deleted record and lets HILFE.DBT shrink. NEU is added after
    // it, so a live text behind the dropped one must survive the copying.
    AppendRow(*help, {{"HILFSNAME", "WEG"}, {"HILFE", std::string(3000, 'x')}}, true);
    AppendRow(*help, {{"HILFSNAME", "NEU"}, {"HILFE", "Neuer Text\r\n"}});
  }
  uintmax_t dbt_before = fs::file_size(prog_ / "HILFE.DBT");
  std::unique_ptr<Table> help_before = Open(fs_, prog_ / "HILFE.DBF");
  uint32_t help_count = help_before->record_count();
  std::string index_text = Get(*help_before, 1, "HILFE");
  // Closed here because the reorganisation needs the help file exclusively.
  help_before.reset();

  ASSERT_TRUE(ReorganiseMaster(dirs_).ok());

  std::unique_ptr<Table> mandant = Open(fs_, prog_ / "MANDANT.DBF");
  ASSERT_EQ(mandant->record_count(), 1u);
  EXPECT_EQ(Get(*mandant, 1, "NAME"), "Bleibt");
  std::unique_ptr<Table> help = Open(fs_, prog_ / "HILFE.DBF");
  // help_count was taken with the deleted WEG still in the file, so exactly one record fewer
  // remains. The copy keeps the record order, which leaves NEU last.
  ASSERT_EQ(help->record_count(), help_count - 1);
  EXPECT_EQ(Get(*help, 1, "HILFE"), index_text);
  EXPECT_EQ(Get(*help, help->record_count(), "HILFSNAME"), "NEU");
  EXPECT_EQ(Get(*help, help->record_count(), "HILFE"), "Neuer Text\r\n");
  EXPECT_LT(fs::file_size(prog_ / "HILFE.DBT"), dbt_before);
  EXPECT_FALSE(fs::exists(prog_ / "TMPTMP.DBF"));
  EXPECT_FALSE(fs::exists(prog_ / "TMPTMP.DBT"));
}

TEST_F(ReorgTest, AChartWithoutItsFileIsReported) {
  {
    std::unique_ptr<Table> kr = Open(fs_, prog_ / "KR.DBF");
    // KR.DBF now lists a chart FEHLT for which no FEHLT.DBF exists; the message must name that
    // file, not just give the code.
    AppendRow(*kr, {{"RAHMNAME", "FEHLT"}});
  }
  Status s = ReorganiseMaster(dirs_);
  EXPECT_EQ(s.code(), Code::not_found) << s.ToString();
  EXPECT_NE(s.message().find("FEHLT.DBF"), std::string::npos) << s.message();
}

TEST_F(ReorgTest, YearReorganisationAndTheOpenItemCounter) {
  // In the first case the highest number, 12, is not the last one, so 12 + 1 = 13 shows that the
  // whole journal is searched. In the second the counter stays at 7 although the journal holds 12,
  // because only an empty counter is set.
  struct Case {
    const char* name;
    const char* opos;              // NUMMER.DBF before
    std::vector<const char*> ops;  // OP of the live journal lines
    const char* expected;          // OPOS afterwards
  } cases[] = {
      {"empty counter continues after the highest", "0", {"5", "12", "3"}, "13"},
      {"a set counter stays", "7", {"5", "12"}, "7"},
      {"no open items yet", "0", {}, "1"},
      {"after 999999 comes 1", "0", {"999999"}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case changed the journal and the counter, so both are replaced by the installed
    // ones. Overwriting must be allowed, since SetUp already put copies there.
    for (TableId id : {TableId::buchen, TableId::nummer}) {
      fs::copy_file(prog_ / Spec(id).file, year_ / Spec(id).file,
                    fs::copy_options::overwrite_existing);
    }
    {
      std::unique_ptr<Table> nummer = Open(fs_, year_ / "NUMMER.DBF");
      std::vector<char> rec(nummer->record_length());
      // The counter stands in record 1. The record is read first and written back whole, so its
      // other fields keep their values.
      ASSERT_TRUE(nummer->Read(1, rec.data()).ok());
      const Field& f = nummer->fields()[nummer->FieldIndex("OPOS")];
      ASSERT_TRUE(EncodeNumeric(*Money::Parse(c.opos), f, rec.data() + f.offset).ok());
      ASSERT_TRUE(nummer->Write(1, rec.data()).ok());
      std::unique_ptr<Table> buchen = Open(fs_, year_ / "BUCHEN.DBF");
      for (const char* op : c.ops) AppendRow(*buchen, {{"KONTONR", "8400"}, {"OP", op}});
      // If this deleted line counted, the first case would give 888889 instead of 13, and the case
      // without open items would not give 1.
      AppendRow(*buchen, {{"KONTONR", "4900"}, {"OP", "888888"}}, true);  // deleted: no count
    }
    ASSERT_TRUE(dirs_.Cd("01/2026"));
    std::vector<YearStep> steps;
    Status s = ReorganiseYear(dirs_, "DATEV-03", [&](YearStep step) { steps.push_back(step); });
    // One step leads from 2026 to 01, the second to the program directory, from which the next
    // "01/2026" is resolved.
    ASSERT_TRUE(dirs_.Cd(".."));
    ASSERT_TRUE(dirs_.Cd(".."));
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(steps.size(), 5u);
    std::unique_ptr<Table> nummer = Open(fs_, year_ / "NUMMER.DBF");
    EXPECT_EQ(Get(*nummer, 1, "OPOS"), c.expected);
    std::unique_ptr<Table> buchen = Open(fs_, year_ / "BUCHEN.DBF");
    // The deleted line is gone from the file itself: the first case leaves 3 records of 4.
    EXPECT_EQ(buchen->record_count(), c.ops.size());
  }
  for (std::string_view index : kYearIndexCheck) EXPECT_TRUE(fs::exists(year_ / index)) << index;
  for (const std::string& index : ChartIndexFiles("DATEV-03")) {
    EXPECT_TRUE(fs::exists(year_ / index)) << index;
  }
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  EXPECT_TRUE(MissingYearIndexes(dirs_).empty());
  // The tax totals keep their fixed positions.
  std::unique_ptr<Table> mand_st = Open(fs_, year_ / "MAND_ST.DBF");
  // Tax code c stands in record c + 1, so 22 records hold the codes 0 to 21 and the last one must
  // show 21. Removing a record would shift all those behind it.
  ASSERT_EQ(mand_st->record_count(), 22u);
  EXPECT_EQ(Get(*mand_st, 22, "MATCH"), "21");
}

TEST_F(ReorgTest, YearReorganisationRefusesTheProgramDirectory) {
  // dirs_ still stands in the program directory here, so even a valid chart name is refused.
  EXPECT_EQ(ReorganiseYear(dirs_, "DATEV-03").code(), Code::invalid);
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  // A name that carries a path is invalid as such, while the well-formed SKR99 is only not_found
  // because its file does not exist.
  EXPECT_EQ(ReorganiseYear(dirs_, "../../x").code(), Code::invalid);
  EXPECT_EQ(ReorganiseYear(dirs_, "SKR99").code(), Code::not_found);
}

TEST_F(ReorgTest, MissingYearIndexesAreListed) {
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  ASSERT_TRUE(ReorganiseYear(dirs_, "DATEV-03").ok());
  // One index is really removed and another only renamed to lower case, so the list must name the
  // first and nothing else.
  fs::remove(year_ / "OP_OFF.NTX");
  fs::rename(year_ / "DATUM.NTX", year_ / "datum.ntx");  // any case counts as present
  EXPECT_EQ(MissingYearIndexes(dirs_), std::vector<std::string>{"OP_OFF.NTX"});
}

TEST_F(ReorgTest, MakeTmpCreatesTheCorrectionWorkFile) {
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  ASSERT_TRUE(MakeTmp(dirs_).ok());
  std::unique_ptr<Table> t = Open(fs_, year_ / "KORREKT.TMP");
  EXPECT_EQ(t->Structure(), FieldDefsOf(Spec(TableId::korrekt)));
  EXPECT_EQ(t->record_count(), 0u);
  // The added row makes the second MakeTmp meaningful: the count can only return to 0 if the old
  // file is replaced. The table is closed before that.
  AppendRow(*t, {{"KONTONR", "1000"}});
  t.reset();
  ASSERT_TRUE(MakeTmp(dirs_).ok());  // one left behind is replaced
  EXPECT_EQ(Open(fs_, year_ / "KORREKT.TMP")->record_count(), 0u);
}

// Another dBASE program appends a record: it writes the record bytes after
// the last one, moves the end-of-file mark and raises the record count in the
// header, and leaves our index files alone. Opening the table here again
// finds the indexes stale, rebuilds them, and loses nothing.
TEST_F(ReorgTest, TableChangedByAnotherProgramGetsItsIndexesRebuilt) {
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  {
    std::unique_ptr<Table> buchen = Open(fs_, year_ / "BUCHEN.DBF");
    AppendRow(*buchen, {{"KONTONR", "8400"}, {"DATUM", "20260105"}, {"BETRAG", "119.00"}});
    AppendRow(*buchen, {{"KONTONR", "4930"}, {"DATUM", "20260210"}, {"BETRAG", "23.80"}});
  }
  ASSERT_TRUE(ReorganiseYear(dirs_, "DATEV-03").ok());

  // The foreign append, byte by byte.
  std::string path = (year_ / "BUCHEN.DBF").string();
  uint32_t header_length, record_length, count;
  {
    // The sizes and the count come from the table itself, which is closed again before the raw
    // writing, so the change is made behind the back of the table code.
    std::unique_ptr<Table> t = Open(fs_, path);
    header_length = t->header_length();
    record_length = t->record_length();
    count = t->record_count();
    std::vector<char> rec(record_length);
    t->Blank(rec.data());
    std::string kontonr = "1000  ";
    // The bytes are placed by position: the test relies on KONTONR being the first field and DATUM
    // the second. Character fields are padded with spaces on the right.
    std::copy(kontonr.begin(), kontonr.end(), rec.begin() + t->fields()[0].offset);
    std::string datum = "20260315";
    std::copy(datum.begin(), datum.end(), rec.begin() + t->fields()[1].offset);
    t.reset();
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // This is the first byte after the last record, where the old end-of-file mark stood; the new
    // record overwrites it and a new mark 0x1A follows.
    std::fseek(f, header_length + count * record_length, SEEK_SET);
    std::fwrite(rec.data(), 1, rec.size(), f);
    std::fputc(0x1A, f);
    uint32_t n = count + 1;
    unsigned char le[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                           static_cast<unsigned char>(n >> 16),
                           static_cast<unsigned char>(n >> 24)};
    // A dBASE header keeps the record count at offset 4 as four bytes, lowest first. With two
    // records before, n is 3 and the bytes are 03 00 00 00.
    std::fseek(f, 4, SEEK_SET);
    std::fwrite(le, 1, 4, f);
    std::fclose(f);
  }

  std::unique_ptr<Table> t = Open(fs_, path);
  ASSERT_EQ(t->record_count(), count + 1);
  std::vector<IndexRef> refs;
  for (const IndexRef& r : IndexesOf(TableId::buchen)) {
    refs.push_back({(year_ / r.file).string(), r.key});
  }
  Result<std::vector<std::unique_ptr<Order>>> orders = Order::OpenAll(*t, refs);
  ASSERT_TRUE(orders.ok()) << orders.status().ToString();
  for (auto& o : *orders) {
    // A reason must be given for each index, including those whose key fields are blank in the
    // foreign record, since each lacks its entry.
    EXPECT_NE(o->rebuild_reason(), "") << o->path() << " was not noticed as stale";
    EXPECT_EQ(o->file().entries(), count + 1) << o->path();
  }
  // In account order the foreign record comes first, in date order last.
  Order& by_account = *(*orders)[0];
  // The order of `refs` decides which index this is: the first sorts by account. "1000" comes
  // before "4930" and "8400", so record 3 is found first.
  ASSERT_TRUE(by_account.First().ok());
  EXPECT_EQ(by_account.recno(), count + 1);
  Order& by_date = *(*orders)[1];
  // The second index sorts by date; 20260315 is later than 20260105 and 20260210, so record 3 is
  // last.
  ASSERT_TRUE(by_date.Last().ok());
  EXPECT_EQ(by_date.recno(), count + 1);
  // No record was deleted, so the two earlier ones still have the numbers 1 and 2.
  EXPECT_EQ(Get(*t, 1, "BETRAG"), "119.00");
  EXPECT_EQ(Get(*t, 2, "KONTONR"), "4930");
  EXPECT_EQ(Get(*t, 3, "DATUM"), "20260315");
}

}  // namespace
}  // namespace vx::data
