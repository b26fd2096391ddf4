/*
 * Runs ConvertCommand on real directories in a temporary place. Write builds tables, Without
 * supplies their older structures, RunConvert captures what the command prints, and Column reads a
 * field back for comparison. The main test installs a current directory, replaces some tables with
 * older ones, and then checks the report, the data, the backup and a second run. The other test
 * expects an empty directory to be refused.
 */
#include "app/convert_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/installer.h"
#include "data/record_scanner.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using data::FieldDef;

// Derives the older structure from the current one by leaving out a field, so it follows later
// changes to the table definitions. A name the table does not have gives the full list.
std::vector<FieldDef> Without(data::TableId id, const char* field) {
  std::vector<FieldDef> out;
  for (const FieldDef& f : data::FieldDefsOf(data::Spec(id))) {
    if (f.name != field) out.push_back(f);
  }
  return out;
}

// Writes a table; each row gives the first fields' texts, "*" first deletes it.
void Write(const fs::path& path, const std::vector<FieldDef>& fields,
           const std::vector<std::vector<std::string>>& rows) {
  auto t = data::Table::Create(data::DefaultFileSystem(), path.string(), fields);
  // ASSERT_TRUE leaves this helper and not the calling test, and it needs a function returning
  // void.
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  std::vector<char> rec((*t)->record_length());
  for (const auto& row : rows) {
    (*t)->Blank(rec.data());
    // Counts fields, not row entries: "*" marks the record and uses up no field. {"*", "02",
    // "weg"} therefore puts "02" in the first field and "weg" in the second; fields without a text
    // keep what Blank set.
    size_t i = 0;
    for (const std::string& v : row) {
      if (v == "*") {
        data::MarkDeleted(rec.data());
        continue;
      }
      const data::Field& f = (*t)->fields()[i++];
      data::EncodeText(Dos(v), f, rec.data() + f.offset);
    }
    ASSERT_TRUE((*t)->Append(rec.data()).ok());
  }
  ASSERT_TRUE((*t)->Close().ok());
}

// Returns the field of each record, deleted ones included, since the deletion mark is not looked
// at. The backup check below depends on that.
std::vector<std::string> Column(const fs::path& path, const char* field) {
  auto t = data::Table::Open(data::DefaultFileSystem(), path.string(), {.read_only = true});
  EXPECT_TRUE(t.ok()) << path;
  std::vector<std::string> out;
  // A function that returns a value cannot use the ASSERT macros, so the failed open is noted by
  // EXPECT_TRUE and left by hand.
  if (!t.ok()) return out;
  int i = (*t)->FieldIndex(field);
  std::vector<char> rec((*t)->record_length());
  // Record numbers start at 1, so the last one equals the record count.
  for (uint32_t r = 1; r <= (*t)->record_count(); ++r) {
    EXPECT_TRUE((*t)->Read(r, rec.data()).ok());
    out.push_back(cp437::ToUtf8(
        std::string(Trim(data::FieldBytes(rec.data(), (*t)->fields()[static_cast<size_t>(i)])))));
  }
  return out;
}

// Both output and errors go to one temporary file, so the text returned holds them in the order
// they were written and a failed run shows its reason.
std::string RunConvert(const fs::path& dir, int* code) {
  std::FILE* out = std::tmpfile();
  *code = ConvertCommand(dir.string(), (testing::SourceDir() / "templates").string(),
                         Date::Ymd(2026, 12, 25), out, out);
  // A stream must be repositioned between writing and reading; this also goes back to the start of
  // the text.
  std::rewind(out);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
  std::fclose(out);
  return text;
}

// A program directory of an older version: the client table lacks TELEFAX,
// the year's chart lacks GEBUCHT.
TEST(ConvertCommand, ConvertsAnOlderDirectoryKeepsABackupAndReportsEachFile) {
  testing::TempDir tmp;
  fs::path prog = tmp / "alt";
  ASSERT_TRUE(data::Install(data::DefaultFileSystem(), prog.string(),
                            (testing::SourceDir() / "templates").string())
                  .ok());
  // One live and one deleted client, which give the "1 Sätze, 1 gelöschte" of the report checked
  // below.
  Write(prog / "MANDANT.DBF", Without(data::TableId::mandant, "TELEFAX"),
        {{"01", "Fischer"}, {"*", "02", "weg"}});
  Write(prog / "JAHRGANG.DBF", data::FieldDefsOf(data::Spec(data::TableId::jahrgang)),
        {{"01", "2025", "DATEV-03"}});
  // The content does not matter: the loop over the directory below only checks that no index file
  // is left.
  std::ofstream(prog / "KR.NTX") << "old index";
  fs::create_directories(prog / "01" / "2025");
  // The year gets current copies of its other tables, so its chart, written next under the name
  // given in JAHRGANG.DBF, is the one with an older structure.
  for (const char* f : {"BUCHEN.DBF", "OFFPOST.DBF", "ANLAGEN.DBF", "MAKRO.DBF", "MAND_ST.DBF",
                        "NUMMER.DBF"}) {
    fs::copy_file(prog / f, prog / "01" / "2025" / f);
  }
  Write(prog / "01" / "2025" / "DATEV-03.DBF", Without(data::TableId::konten, "GEBUCHT"),
        {{"1000", "Kasse", "G"}});

  int code = 0;
  std::string out = RunConvert(prog, &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("gesichert in " + prog.string() + "/ALTDATEN"), std::string::npos) << out;
  // The blanks follow from the report's format: 17 to fill the 11 characters of the name up to 28,
  // one between the columns and 5 before the one-digit count, 23 together.
  EXPECT_NE(out.find("MANDANT.DBF                       1 Sätze, 1 gelöschte nicht übernommen"),
            std::string::npos)
      << out;
  EXPECT_EQ(Column(prog / "MANDANT.DBF", "NAME"), std::vector<std::string>{"Fischer"});
  EXPECT_EQ(Column(prog / "01/2025/DATEV-03.DBF", "KONTO"), std::vector<std::string>{"Kasse"});
  auto chart = data::Table::Open(data::DefaultFileSystem(), (prog / "01/2025/DATEV-03.DBF").string());
  ASSERT_TRUE(chart.ok());
  // The field left out of the old chart has to be back, in its place in the current structure.
  EXPECT_EQ((*chart)->Structure(), data::FieldDefsOf(data::Spec(data::TableId::konten)));
  // The backup still has the deleted client, while the converted table above has lost it.
  EXPECT_EQ(Column(prog / "ALTDATEN/MANDANT.DBF", "NAME"),
            (std::vector<std::string>{"Fischer", "weg"}));
  EXPECT_TRUE(fs::exists(prog / "ALTDATEN/01/2025/DATEV-03.DBF"));
  for (const auto& e : fs::directory_iterator(prog)) {
    // Upper case makes the comparison independent of how the extension is spelled on disk.
    std::string ext = Upper(e.path().extension().string());
    EXPECT_NE(ext, ".ALF") << e.path();
    EXPECT_NE(ext, ".NTX") << e.path();
  }
  EXPECT_FALSE(fs::exists(prog / "KONVERT.INS"));

  out = RunConvert(prog, &code);  // a second time: nothing to do
  EXPECT_EQ(code, 0);
  // Shows that the exit code 0 comes from the nothing-to-do branch and not from a second
  // conversion.
  EXPECT_NE(out.find("schon die Strukturen dieser Version"), std::string::npos) << out;
}

TEST(ConvertCommand, ADirectoryWithoutDataIsRefused) {
  testing::TempDir tmp;
  int code = 0;
  std::string out = RunConvert(tmp.path(), &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("MANDANT.DBF fehlt"), std::string::npos) << out;
}

}  // namespace
}  // namespace vx::app
