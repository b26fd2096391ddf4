/*
 * Checks the template parser on a small valid text, on a list of faulty ones and on the shipped
 * templates, which are also compared with the program's table definitions. The first two tests
 * work on strings in memory, the last reads the templates directory through ReadFile. Faulty texts
 * are expected to fail with the number of the offending line in the message.
 */
#include "data/installer_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/paths.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(InstallerTemplate, ParsesFieldsRowsAndMemos) {
  constexpr std::string_view kText =
      "# comment\n"
      "table hilfe.dbf\n"
      "field NAME C 10\n"
      "field BETRAG N 8 2\n"
      "field DATUM D 8\n"
      "field TEXT M 10\n"
      "\n"
      "columns NAME | BETRAG | DATUM\n"
      "row \" 0\" | -12.50 | 31.12.2026\n"
      "memo TEXT\n"
      "Zeile \xC3\xA4\n"
      "end\n"
      "row Leer |  | \n";
  Result<TableTemplate> t = ParseTemplate(kText, "x.txt");
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ(t->file, "HILFE.DBF");
  ASSERT_EQ(t->fields.size(), 4u);
  ASSERT_EQ(t->records.size(), 2u);
  // Three column values plus the memo, which the parser appends after them although TEXT is not
  // named in the columns line.
  const auto& first = t->records[0].values;
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].text, " 0");
  EXPECT_EQ(first[1].number, Money::FromCents(-1250));
  EXPECT_EQ(first[2].date, Date::Ymd(2026, 12, 31));
  EXPECT_EQ(first[3].field, "TEXT");
  // The UTF-8 pair C3 A4 becomes the single cp437 byte 84, and the memo line gets CR LF.
  EXPECT_EQ(first[3].text, "Zeile \x84\r\n");
  // The second row ends in a separator, so its third cell exists and is empty; the date field
  // stays empty instead of failing.
  EXPECT_TRUE(t->records[1].values[2].date.empty());
}

TEST(InstallerTemplate, RejectsBrokenTemplatesWithTheLine) {
  struct Row {
    const char* text;
    const char* message;
  } rows[] = {
      {"field A C 1\n", "Zeile 1"},
      {"table A.DBF\nfield A X 1\n", "Zeile 2"},
      {"table A.DBF\nfield A C 300\n", "Zeile 2"},
      {"table A.DBF\nfield A N 5 4\n", "Zeile 2"},
      {"table A.DBF\nfield A C 2\ncolumns A\nrow abc\n", "Zeile 4"},
      {"table A.DBF\nfield A N 4 1\ncolumns A\nrow 123.4\n", "Zeile 4"},
      {"table A.DBF\nfield A N 4 1\ncolumns A\nrow 1.25\n", "Zeile 4"},
      {"table A.DBF\nfield A C 2\ncolumns A\nrow a | b\n", "Zeile 4"},
      {"table A.DBF\nfield A C 2\ncolumns B\n", "Zeile 3"},
      {"table A.DBF\nfield A D 8\ncolumns A\nrow 2026\n", "Zeile 4"},
      {"table A.DBF\nfield M M 10\ncolumns M\nrow x\nmemo M\ntext\n", "Zeile 6"},
      {"table A.DBF\nfrobnicate\n", "Zeile 2"},
  };
  for (const Row& r : rows) {
    Result<TableTemplate> t = ParseTemplate(r.text, "a.txt");
    ASSERT_FALSE(t.ok()) << r.text;
    EXPECT_NE(t.status().message().find(r.message), std::string::npos)
        << r.text << " -> " << t.status().message();
  }
}

// The shipped templates must describe exactly the structures the program
// works with: a template that drifted from files.h would install files the
// program cannot use.
TEST(InstallerTemplate, ShippedTemplatesMatchTheDataModel) {
  std::filesystem::path dir = testing::SourceDir() / "templates";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    Result<TableTemplate> t =
        ParseTemplate(ReadFile(entry.path()), entry.path().filename().string());
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    const TableSpec* spec = FindSpec(t->file);
    // A file name without a specification of its own is taken for a chart of accounts, which must
    // have the structure of konten.
    if (spec == nullptr) spec = &Spec(TableId::konten);  // a chart file
    EXPECT_TRUE(CheckTemplateStructure(*t, spec->fields).ok())
        << CheckTemplateStructure(*t, spec->fields).ToString();
    ++seen;
  }
  // Without a minimum count the test would also pass on a directory holding no templates.
  EXPECT_GE(seen, 15);
}

}  // namespace
}  // namespace vx::data
