/*
 * Installs the shipped templates and checks what arrives on disk: table structures, start values,
 * documents and help texts. The InstallerTest cases each begin with a fresh installation in a
 * temporary directory and read it back, mostly through ReadRows, which turns a table into maps of
 * field name to text. The remaining tests set up their own directories to cover the search for the
 * templates, faulty templates and failing writes. For those failures they expect an error code and
 * an empty program directory.
 */
#include "data/installer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/expr/environment.h"
#include "data/expr/expr.h"
#include "data/files.h"
#include "data/mem_fs.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

std::string Templates() { return (testing::SourceDir() / "templates").string(); }

// The records of an installed table as field name -> trimmed text (numbers
// as stored, memos as their text).
using Row = std::map<std::string, std::string>;

std::vector<Row> ReadRows(FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<Table>> t = Table::Open(fs, path);
  EXPECT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  // EXPECT_TRUE only records the failure and goes on, so the function must leave by itself before
  // t is dereferenced.
  if (!t.ok()) return {};
  std::vector<Row> rows;
  // One buffer serves the whole loop and each Read overwrites it, so the values are copied into
  // the row before the next record.
  std::vector<char> rec((*t)->record_length());
  // Record numbers start at 1, so record n ends up at rows[n - 1].
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    EXPECT_TRUE((*t)->Read(n, rec.data()).ok());
    Row row;
    for (const Field& f : (*t)->fields()) {
      std::string_view bytes = FieldBytes(rec.data(), f);
      // The record itself holds only a reference to the memo; the text comes through ReadMemo and
      // is kept untrimmed.
      if (f.type == FieldType::memo) {
        std::string text;
        EXPECT_TRUE((*t)->ReadMemo(bytes, text).ok());
        row[f.name] = text;
      } else {
        // Trimming drops the alignment, so a stored " 0" is compared as "0".
        row[f.name] = std::string(Trim(bytes));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Gives each test its own installation, made by Install from the templates of the source tree. A
// test may change or reinstall it without affecting the others.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Status s = Install(fs_, prog_, Templates());
    // A fatal failure in SetUp keeps the test body from running, so the tests can assume that
    // Install succeeded.
    ASSERT_TRUE(s.ok()) << s.ToString();
  }
  std::string P(std::string_view name) const { return JoinPath(prog_, name); }

  // Must stay declared before prog_: members are initialized in order of declaration, and the
  // initializer of prog_ uses tmp_.
  testing::TempDir tmp_;
  PosixFileSystem fs_;
  std::string prog_ = (tmp_ / "vxkbr").string();
};

TEST_F(InstallerTest, WritesEveryTableTheDocumentsAndNoIndex) {
  for (const TableSpec& spec : AllTables()) {
    // Tables not marked as shipped must be absent after the installation, so their absence is
    // checked instead of their structure.
    if (!spec.shipped) {
      EXPECT_FALSE(fs_.Exists(P(spec.file))) << spec.file;
      continue;
    }
    EXPECT_TRUE(fs_.Exists(P(spec.file))) << spec.file;
    Result<std::unique_ptr<Table>> t = Table::Open(fs_, P(spec.file));
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    EXPECT_EQ((*t)->Structure(), FieldDefsOf(spec)) << spec.file;
  }
  EXPECT_TRUE(fs_.Exists(P("HILFE.DBT")));
  // The chart is checked by name because it is a table file beyond those AllTables lists; its
  // structure is that of konten.
  EXPECT_TRUE(fs_.Exists(P("DATEV-03.DBF")));
  for (std::string_view doc : kDocuments) {
    std::ifstream in(P(doc), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_GT(text.str().size(), 500u) << doc;
    EXPECT_NE(text.str().find("\r\n"), std::string::npos) << doc;
    // In UTF-8 the German umlauts and the sharp s all start with the byte C3, so finding it means
    // a document was copied without conversion.
    EXPECT_EQ(text.str().find("\xC3"), std::string::npos) << doc << " holds UTF-8, not cp437";
  }
  for (const auto& entry : std::filesystem::directory_iterator(prog_)) {
    // The extension is compared in upper case, so an index file is noticed in either spelling.
    EXPECT_NE(Upper(entry.path().extension().string()), ".NTX") << entry.path();
  }
}

TEST_F(InstallerTest, TaxCodesSitAtRecordCodePlusOne) {
  std::vector<Row> steuer = ReadRows(fs_, P("STEUER.DBF"));
  ASSERT_EQ(steuer.size(), 22u);
  std::vector<Row> mand_st = ReadRows(fs_, P("MAND_ST.DBF"));
  ASSERT_EQ(mand_st.size(), 22u);
  // The vector counts from 0 and records from 1, so code c sits at steuer[c], which is record c +
  // 1: code 1, with 19.00, is record 2. Both tables must keep this order without gaps, or a record
  // number derived from a code would hit the wrong rate.
  for (int c = 0; c < 22; ++c) {
    EXPECT_EQ(steuer[c]["MATCH"], std::to_string(c)) << "record " << c + 1;
    EXPECT_EQ(mand_st[c]["MATCH"], std::to_string(c)) << "record " << c + 1;
  }
  EXPECT_EQ(steuer[0]["A_SATZ"], "0.00");
  EXPECT_EQ(steuer[1]["A_SATZ"], "19.00");
  EXPECT_EQ(steuer[2]["A_SATZ"], "7.00");
  EXPECT_EQ(steuer[20]["BEMERKUNG"], "Steuerfrei mit VSt-Abzug");
  EXPECT_EQ(steuer[21]["BEMERKUNG"], "Steuerfrei ohne VSt-Abzug");
  EXPECT_EQ(steuer[20]["A_SATZ"], "0.00");
  EXPECT_EQ(steuer[21]["A_SATZ"], "0.00");
}

TEST_F(InstallerTest, ChartDatev03StartsWithTheBuiltInAccounts) {
  std::vector<Row> kr = ReadRows(fs_, P("KR.DBF"));
  ASSERT_EQ(kr.size(), 1u);
  EXPECT_EQ(kr[0]["RAHMNAME"], "DATEV-03");
  std::vector<Row> chart = ReadRows(fs_, P("DATEV-03.DBF"));
  // The count is asserted before the first three rows are indexed below.
  ASSERT_GT(chart.size(), 40u);
  const char* builtin[3][3] = {
      {"161", "Vorsteuer", "A"}, {"171", "Umsatzsteuer", "E"}, {"480", "Abschreibungen", "A"}};
  // Position matters here as well as content: the three accounts must be the first records, in
  // this order.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chart[i]["KONTONR"], builtin[i][0]);
    EXPECT_EQ(chart[i]["KONTO"], builtin[i][1]);
    EXPECT_EQ(chart[i]["ART"], builtin[i][2]);
    EXPECT_EQ(chart[i]["NEGATIV"], "N");
  }
  std::map<std::string, int> kinds;
  std::set<std::string> numbers, names;
  // The loop variable is not const because operator[] of a map may insert. The second member of an
  // insert result is false for a value already present, which reveals duplicates; names are
  // compared in upper case, so a difference in case alone does not make them distinct.
  for (Row& r : chart) {
    ++kinds[r["ART"]];
    EXPECT_TRUE(numbers.insert(r["KONTONR"]).second) << "number twice: " << r["KONTONR"];
    EXPECT_TRUE(names.insert(Upper(r["KONTO"])).second) << "name twice: " << r["KONTO"];
  }
  for (const char* kind : {"E", "A", "G", "V"}) EXPECT_GE(kinds[kind], 2) << kind;
  // Together with the loop above this allows no kind besides E, A, G and V: a fifth letter in ART
  // would add a fifth key.
  EXPECT_EQ(kinds.size(), 4u);
  // The accounts stay in the chart file; the table of accounts itself is installed empty.
  EXPECT_EQ(ReadRows(fs_, P("KONTEN.DBF")).size(), 0u);
}

TEST_F(InstallerTest, SettingsPrintersAndNumbering) {
  std::vector<Row> param = ReadRows(fs_, P("PARAM01.DBF"));
  ASSERT_EQ(param.size(), 1u);
  Row& p = param[0];
  std::pair<const char*, const char*> defaults[] = {
      {"PR_PRUEF", "N"},
      {"TRENNZ", "J"},
      {"LAENGE", "58"},
      {"DRUCKER", "LPT1"},
      {"GWG", "800.00"},
      {"BRIEFKOPF", "N"},
      {"INFO", "N"},
      {"SOUND", "J"},
      {"LINKS_RAND", "0"},
      {"RECHTS", "0"},
      {"WARTEN", "N"},
      {"DRU_CKER", "Test-Drucker"},
      {"SCHOENEIN", "chr(27)+chr(120)+chr(1)"},
      {"SCHOENAUS", "chr(27)+chr(120)+chr(0)"},
      {"WAEHRUNG", "EUR"},
      {"UST", "USt"},
      {"VST", "VSt"},
      {"BELEG_NR", ""},
      {"AKTIVIERT", "N"},
  };
  for (const auto& [field, value] : defaults) EXPECT_EQ(p[field], value) << field;

  std::vector<Row> printers = ReadRows(fs_, P("DRUPARA.DBF"));
  ASSERT_GE(printers.size(), 6u);
  EXPECT_EQ(printers[0]["DRUCKER"], "Test-Drucker");
  // The settings carry their own copy of the printer's INIT sequence, so the two templates must be
  // changed together.
  EXPECT_EQ(printers[0]["INIT"], p["INIT"]);
  // Every sequence is an expression of pure built-ins giving control bytes.
  expr::EmptyEnvironment env;
  for (Row& r : printers) {
    // The fields hold expressions such as chr(27)+chr(120)+chr(1), not the bytes themselves. Each
    // is evaluated with an empty environment, so a sequence that needed a variable would fail
    // here.
    for (const char* f : {"INIT", "FETT_EIN", "FETT_AUS", "BREIT_EIN", "BREIT_AUS", "SCHMAL_EIN",
                          "SCHMAL_AUS", "NLQ_EIN", "NLQ_AUS"}) {
      Result<expr::Value> v = expr::TryEvaluate(r[f], env, expr::Mode::pure);
      ASSERT_TRUE(v.ok()) << r["DRUCKER"] << " " << f << ": " << v.status().ToString();
      ASSERT_TRUE(v->is_character()) << r["DRUCKER"] << " " << f;
      // Must come before the access to the first character below.
      ASSERT_FALSE(v->str().empty()) << r["DRUCKER"] << " " << f;
      // The cast matters where char is signed: a byte from 0x80 upwards would be negative and pass
      // as smaller than 0x20.
      EXPECT_LT(static_cast<unsigned char>(v->str()[0]), 0x20) << r["DRUCKER"] << " " << f;
    }
  }

  std::vector<Row> nummer = ReadRows(fs_, P("NUMMER.DBF"));
  ASSERT_EQ(nummer.size(), 1u);
  EXPECT_EQ(nummer[0]["OPOS"], "0");  // no payment numbered yet
  for (const char* empty :
       {"BUCHEN.DBF", "OFFPOST.DBF", "ANLAGEN.DBF", "MAKRO.DBF", "MANDANT.DBF", "JAHRGANG.DBF"}) {
    EXPECT_EQ(ReadRows(fs_, P(empty)).size(), 0u) << empty;
  }
}

TEST_F(InstallerTest, HelpIndexListsEveryTopicAndNothingMissing) {
  std::vector<Row> help = ReadRows(fs_, P("HILFE.DBF"));
  ASSERT_GT(help.size(), 10u);
  EXPECT_EQ(help[0]["HILFSNAME"], "INDEX ZUR HILFE");
  std::set<std::string> topics;
  for (Row& r : help) {
    // Names are stored in upper case, because the checks below turn index entries and references
    // into upper case before comparing.
    EXPECT_EQ(r["HILFSNAME"], Upper(r["HILFSNAME"]));
    topics.insert(r["HILFSNAME"]);
  }
  std::string index = help[0]["HILFE"];
  for (Row& r : help) {
    // The index need not list itself. Comparing addresses works because r is a reference into
    // help, not a copy.
    if (&r == &help[0]) continue;
    // The brackets are part of the search text, so a topic whose name is merely contained in a
    // longer one does not count as listed.
    EXPECT_NE(Upper(index).find("[" + r["HILFSNAME"] + "]"), std::string::npos) << r["HILFSNAME"];
  }
  // Every cross reference leads to an existing topic.
  for (Row& r : help) {
    const std::string& text = r["HILFE"];
    // Visits each opening bracket in turn. In "a [Bc] d" open is 2 and close is 5, so two
    // characters from position 3 are taken and "BC" is looked up. An opening bracket without a
    // closing one fails the test.
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
      size_t close = text.find(']', open);
      ASSERT_NE(close, std::string::npos);
      std::string target = Upper(text.substr(open + 1, close - open - 1));
      EXPECT_TRUE(topics.count(target)) << r["HILFSNAME"] << " -> " << target;
    }
  }
}

TEST_F(InstallerTest, RefusesAnExistingInstallationAndChangesNothing) {
  // The settings are read before the second Install, so a rewrite with different bytes would show
  // in the comparison at the end.
  std::ifstream before_in(P("PARAM01.DBF"), std::ios::binary);
  std::stringstream before;
  before << before_in.rdbuf();
  Status again = Install(fs_, prog_, Templates());
  EXPECT_EQ(again.code(), Code::exists) << again.ToString();
  std::ifstream after_in(P("PARAM01.DBF"), std::ios::binary);
  std::stringstream after;
  after << after_in.rdbuf();
  EXPECT_EQ(before.str(), after.str());
}

// The DBF files as another program reads them: field names, types, widths
// and record counts through Python's dbfread.
TEST_F(InstallerTest, IndependentReaderSeesTheDataModel) {
  const char* python = "/usr/bin/python3";
  // A non-zero exit status means that the interpreter or the module is missing; the test is then
  // skipped, not failed.
  if (std::system((std::string(python) + " -c 'import dbfread' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-dbfread is not installed; the independent check is skipped";
  }
  std::string script = (tmp_ / "read.py").string();
  // The stream is a temporary and closes at the end of this statement, so the script is completely
  // on disk before it is run.
  std::ofstream(script) << "import sys, glob, os, dbfread\n"
                           "for p in sorted(glob.glob(os.path.join(sys.argv[1], '*.DBF'))):\n"
                           "    t = dbfread.DBF(p, encoding='cp437', load=True)\n"
                           "    n = os.path.basename(p)\n"
                           "    print(n, 'records', len(t.records))\n"
                           "    for f in t.fields:\n"
                           "        print(n, f.name, f.type, f.length, f.decimal_count)\n";
  std::string out_path = (tmp_ / "out.txt").string();
  std::string cmd = std::string(python) + " " + script + " " + prog_ + " > " + out_path;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out_path);
  std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string expected;
  // Builds the lines exactly as the script prints them: first the count, such as "STEUER.DBF
  // records 22", then one line per field. Any change to the format has to be made in both places.
  auto add_table = [&](std::string_view file, const TableSpec& spec, int records) {
    expected += std::string(file) + " records " + std::to_string(records) + "\n";
    for (const FieldSpec& f : spec.fields) {
      // The cast relies on the FieldType values being the type letters of the DBF format, which is
      // what dbfread reports.
      expected += std::string(file) + " " + std::string(f.name) + " " + static_cast<char>(f.type) +
                  " " + std::to_string(f.length) + " " + std::to_string(f.decimals) + "\n";
    }
  };
  // A map keeps its keys sorted, matching the sorted() in the script; the comparison at the end is
  // of one whole string, so the order of the files counts.
  std::map<std::string, std::pair<const TableSpec*, int>> files;
  for (const TableSpec& spec : AllTables()) {
    if (!spec.shipped) continue;
    Result<std::unique_ptr<Table>> t = Table::Open(fs_, P(spec.file));
    ASSERT_TRUE(t.ok());
    files[std::string(spec.file)] = {&spec, static_cast<int>((*t)->record_count())};
  }
  Result<std::unique_ptr<Table>> chart = Table::Open(fs_, P("DATEV-03.DBF"));
  ASSERT_TRUE(chart.ok());
  // The script sees every DBF file in the directory, so the chart has to be added to the tables
  // from AllTables.
  files["DATEV-03.DBF"] = {&Spec(TableId::konten), static_cast<int>((*chart)->record_count())};
  for (const auto& [file, spec_count] : files)
    add_table(file, *spec_count.first, spec_count.second);
  EXPECT_EQ(seen, expected);
}

TEST(Installer, TemplatesAreFoundBesideInstalledOrInTheSourceTree) {
  testing::TempDir tmp;
  namespace fs = std::filesystem;
  // Makes a directory holding one template and returns its normalized path, the form in which the
  // result of FindTemplatesDir is compared.
  auto templates_in = [&](const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "PARAM01.txt") << "table PARAM01.DBF\n";
    return dir.lexically_normal();
  };
  const fs::path beside = templates_in(tmp / "a" / "templates");
  const fs::path installed = templates_in(tmp / "usr" / "share" / "vxkbr" / "templates");
  const fs::path in_tree = templates_in(tmp / "src" / "templates");
  const fs::path source = (testing::SourceDir() / "templates").lexically_normal();
  struct Row {
    fs::path exe;
    fs::path found;
  };
  // Each row pairs a program path with the directory expected for it: beside the program, under
  // share next to bin, one level above a build directory, and last the source tree, when nothing
  // lies near the program. The programs are not created, so the search has to work from the path
  // alone.
  const Row rows[] = {
      {tmp / "a" / "vxkbr", beside},
      {tmp / "usr" / "bin" / "vxkbr", installed},
      {tmp / "src" / "build" / "vxkbr", in_tree},
      {tmp / "anywhere" / "build-release" / "vxkbr", source},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.exe);
    EXPECT_EQ(FindTemplatesDir(r.exe), r.found);
  }
  // With no existing candidate the answer is an empty optional, not a path that does not exist.
  EXPECT_EQ(FirstTemplatesDir({tmp / "none", tmp / "nothing"}), std::nullopt);
}

TEST(Installer, BrokenOrIncompleteTemplatesInstallNothing) {
  struct Case {
    const char* name;
    const char* file;  // template changed
    const char* text;  // its new text; nullptr removes it
    const char* message;
  } cases[] = {
      {"missing table", "MAKRO.txt", nullptr, "MAKRO.DBF"},
      {"width drifted", "KR.txt", "table KR.DBF\nfield RAHMNAME C 9\n", "RAHMNAME"},
      {"syntax", "STEUER.txt", "table STEUER.DBF\nfield MATCH C\n", "Zeile 2"},
      {"chart missing", "DATEV-03.txt", nullptr, "DATEV-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case damages its own copy of the templates, so one case cannot influence the next and
    // the source tree stays untouched.
    testing::TempDir tmp;
    std::filesystem::copy(testing::SourceDir() / "templates", tmp / "templates",
                          std::filesystem::copy_options::recursive);
    if (c.text == nullptr) {
      std::filesystem::remove(tmp / "templates" / c.file);
    } else {
      std::ofstream(tmp / "templates" / c.file) << c.text;
    }
    PosixFileSystem fs;
    // Created beforehand so that is_empty below has a directory to look at; it throws for a path
    // that does not exist.
    std::filesystem::create_directory(tmp / "prog");
    Status s = Install(fs, (tmp / "prog").string(), (tmp / "templates").string());
    EXPECT_EQ(s.code(), Code::invalid) << s.ToString();
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "prog"));
  }
}

// A disk that fails half-way: the error is reported and the files written so
// far are removed again, whichever write fails.
TEST(Installer, FailedWriteLeavesNoHalfInstallation) {
  // The templates are copied into the memory file system, because Install reads and writes through
  // the one fs it is given and only this one can be told to fail.
  MemFileSystem fs;
  ASSERT_TRUE(fs.MakeDir("t").ok());
  ASSERT_TRUE(fs.MakeDir("t/docs").ok());
  for (const auto& e :
       std::filesystem::recursive_directory_iterator(testing::SourceDir() / "templates")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The path relative to the templates directory keeps files below docs in t/docs, which was
    // created above.
    std::string rel =
        std::filesystem::relative(e.path(), testing::SourceDir() / "templates").string();
    fs.SetContents("t/" + rel, ss.str());
  }
  // The numbers spread the failure from the first write to a late one, so that the clean-up is
  // tested with few and with many files already written. Each round uses its own directory.
  for (uint64_t n : {1, 7, 40, 200}) {
    SCOPED_TRACE(n);
    std::string dir = "p" + std::to_string(n);
    ASSERT_TRUE(fs.MakeDir(dir).ok());
    fs.FailWriteAt(n);
    Status s = Install(fs, dir, "t");
    // Switches the failure off again before the directory is listed and before the next round sets
    // up its directory.
    fs.FailWriteAt(0);
    EXPECT_EQ(s.code(), Code::io) << s.ToString();
    Result<std::vector<std::string>> left = fs.List(dir);
    ASSERT_TRUE(left.ok());
    EXPECT_TRUE(left->empty()) << (*left)[0];
  }
  ASSERT_TRUE(Install(fs, "p1", "t").ok());  // the same directory installs once the disk works
}

}  // namespace
}  // namespace vx::data
