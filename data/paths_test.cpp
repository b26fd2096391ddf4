/*
 * Pins down which file names, relative paths, client and year pairs and chart names the path
 * helpers accept, and how the names of a year's files and a chart's index files are built. Rows of
 * a table go through EXPECT checks in a loop, so a failing row is reported with its input and the
 * later rows still run. The tests share no state, so their order does not matter.
 */
#include "data/paths.h"

#include <gtest/gtest.h>

namespace vx::data {
namespace {

// Besides the empty name and the dot names, either kind of slash, the drive colon, a newline,
// wildcards and angle brackets are refused.
TEST(Paths, FileNamesThatCannotLeaveTheirDirectory) {
  struct Row {
    const char* name;
    bool ok;
  } rows[] = {
      {"BUCHEN.DBF", true}, {"01", true},           {"", false},     {".", false},
      {"..", false},        {"a/b", false},         {"a\\b", false}, {"C:X", false},
      {"x\ny", false},      {"a*b", false},         {"a?", false},   {"<x>", false},
      {"/etc", false},      {"datev-03.dbf", true},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckFileName(r.name).ok(), r.ok) << r.name;
}

// Either separator may stand between components, but an absolute path, an empty component as in
// 01//2026 and the empty path are refused.
TEST(Paths, RelativePaths) {
  struct Row {
    const char* path;
    bool ok;
  } rows[] = {
      {"01/2026", true}, {"01\\2026\\BUCHEN.DBF", true},
      {"../x", false},   {"01/../..", false},
      {"/01", false},    {"01//2026", false},
      {"", false},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckRelativePath(r.path).ok(), r.ok) << r.path;
}

TEST(Paths, ClientAndYear) {
  EXPECT_EQ(ClientDirName(1), "01");
  EXPECT_EQ(ClientDirName(99), "99");
  EXPECT_EQ(YearDirRelative("01", "2026"), std::filesystem::path("01/2026"));
  // The client must be two digits other than 00, the year four digits; 2O26 fails because its
  // second character is the letter O.
  struct Row {
    const char* client;
    const char* year;
    bool ok;
  } rows[] = {{"01", "2026", true},  {"1", "2026", false}, {"00", "2026", false},
              {"0a", "2026", false}, {"01", "26", false},  {"01", "2O26", false},
              {"..", "2026", false}};
  for (const Row& r : rows) {
    EXPECT_EQ(CheckClientYear(r.client, r.year).ok(), r.ok) << r.client << " " << r.year;
  }
}

TEST(Paths, DatvarPutsEveryYearFileIntoTheYearDirectory) {
  // The chart is passed with a trailing blank, which must not reach the file name SKR03.DBF.
  YearPaths p = Datvar("03", "1994", "SKR03 ");
  EXPECT_EQ(p.budbf, std::filesystem::path("03/1994/BUCHEN.DBF"));
  EXPECT_EQ(p.makrodbf, std::filesystem::path("03/1994/MAKRO.DBF"));
  EXPECT_EQ(p.mstdbf, std::filesystem::path("03/1994/MAND_ST.DBF"));
  EXPECT_EQ(p.opdbf, std::filesystem::path("03/1994/OFFPOST.DBF"));
  EXPECT_EQ(p.abdbf, std::filesystem::path("03/1994/ANLAGEN.DBF"));
  EXPECT_EQ(p.nummerdb, std::filesystem::path("03/1994/NUMMER.DBF"));
  EXPECT_EQ(p.ktodbf, std::filesystem::path("03/1994/SKR03.DBF"));
}

TEST(Paths, ChartIndexPrefixRule) {
  // The prefix is the name in upper case without trailing blanks, cut to six characters; a
  // two-digit number from 01 follows.
  struct Row {
    const char* chart;
    const char* prefix;
    const char* first_index;
  } rows[] = {
      {"DATEV-03", "DATEV-", "DATEV-01.NTX"}, {"SKR", "SKR", "SKR01.NTX"},
      {"skr03   ", "SKR03", "SKR0301.NTX"},   {"ABCDEF", "ABCDEF", "ABCDEF01.NTX"},
      {"ABCDEFG", "ABCDEF", "ABCDEF01.NTX"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ChartIndexPrefix(r.chart), r.prefix) << r.chart;
    EXPECT_EQ(ChartIndexFiles(r.chart)[0], r.first_index) << r.chart;
  }
  EXPECT_EQ(ChartIndexFiles("DATEV-03")[3], "DATEV-04.NTX");
  EXPECT_EQ(ChartFileName("datev-03 "), "DATEV-03.DBF");
}

TEST(Paths, ChartNames) {
  // BUCHEN is refused although well formed: its table would take the name of the year file
  // BUCHEN.DBF.
  struct Row {
    const char* name;
    bool ok;
  } rows[] = {
      {"DATEV-03", true},   {"SKR_03", true}, {"SKR.03", false}, {"", false},
      {"ABCDEFGHI", false}, {"../x", false},  {"BUCHEN", false}, {"mandant", false},
      {"Konten", false},    {"KR", false},    {"KR2", true},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckChartName(r.name).ok(), r.ok) << r.name;
}

// Whole prefixes are compared, without regard to case: DATEV and DATEV- differ by the hyphen, so
// those charts get separate index files.
TEST(Paths, ChartsSharingTheFirstSixCharactersClash) {
  EXPECT_TRUE(ChartPrefixClash("DATEV-04", "DATEV-03"));
  EXPECT_TRUE(ChartPrefixClash("datev-99", "DATEV-03"));
  EXPECT_FALSE(ChartPrefixClash("DATEV", "DATEV-03"));
  EXPECT_FALSE(ChartPrefixClash("SKR", "SKR03"));
  EXPECT_TRUE(ChartPrefixClash("SKR", "skr"));
}

}  // namespace
}  // namespace vx::data
