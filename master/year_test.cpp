/*
 * Tests the pure rules from tables of cases, and the file steps on an installation made in a
 * temporary directory. The file tests go through creation and deletion as a caller would, then
 * look at the disk itself to see which files came, went or stayed. The fixture installs afresh for
 * each test, so they do not depend on one another.
 */
#include "master/year.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/installer.h"
#include "data/posix_fs.h"
#include "tests/support/temp_dir.h"

namespace vx::master {
namespace {

namespace fs = std::filesystem;

TEST(YearRules, TheFirstYearIsTheWorkingDatesAndLaterOnesFollowTheLast) {
  struct Row {
    std::vector<int> years;
    int expected;
  } rows[] = {{{}, 2026}, {{2019}, 2020}, {{2024, 2022, 2023}, 2025}};
  for (const Row& r : rows) {
    // The number of years serves as label for a failing row; here it is 0, 1 or 3.
    EXPECT_EQ(ProposedYear(r.years, Date::Ymd(2026, 3, 5)), r.expected) << r.years.size();
  }
}

TEST(YearRules, AYearIsFourDigits) {
  struct Row {
    // The refused rows cover the different ways to fail: too short, blanks in front or in the
    // middle, a leading zero, too long and empty.
    const char* text;
    int year;  // 0: refused
  } rows[] = {{"2026", 2026}, {"1994", 1994}, {"26", 0},    {"  26", 0},
              {"20 6", 0},    {"0999", 0},    {"12345", 0}, {"", 0}};
  for (const Row& r : rows) {
    int y = 0;
    EXPECT_EQ(ParseYear(r.text, &y), r.year != 0) << r.text;
    if (r.year != 0) {
      EXPECT_EQ(y, r.year) << r.text;
    }
  }
}

TEST(YearRules, ADeletionListsTheYearFilesTheChartAndTheCorrectionCopies) {
  std::vector<std::string> plain = YearFilesToDelete("DATEV-03", false, false);
  // 19 fixed tables and indexes, the chart, its four indexes, NUMMER.DBF and two spool files make
  // 27.
  EXPECT_EQ(plain.size(), 27u);
  for (const char* f :
       {"BUCHEN.DBF", "ABS.NTX", "M_KTONR.NTX", "MATCH_ST.NTX", "OP_OFF.NTX", "BUCH_NR.NTX",
        "DATEV-03.DBF", "DATEV-01.NTX", "DATEV-04.NTX", "NUMMER.DBF", "VXKBR.PRN", "VXKBR.TMP"}) {
    EXPECT_NE(std::find(plain.begin(), plain.end(), f), plain.end()) << f;
  }
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "BUCHEN.KOR"), plain.end());
  std::vector<std::string> all = YearFilesToDelete("KR1", true, true);
  // The same 27, three .KOR copies and BUCHTEST.DBF.
  EXPECT_EQ(all.size(), 31u);
  for (const char* f :
       {"KR1.DBF", "KR101.NTX", "BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR", "BUCHTEST.DBF"}) {
    EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << f;
  }
}

// The order of the members matters: prog_ is built from tmp_, year_ from prog_, and dirs_ from fs_
// and prog_. On destruction the temporary directory goes last.
class YearFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        data::Install(fs_, prog_.string(), (testing::SourceDir() / "templates").string()).ok());
  }
  // The stream is a temporary, so the file is written and closed by the end of the statement. An
  // existing file would be cut down to the one byte.
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  testing::TempDir tmp_;
  data::PosixFileSystem fs_;
  fs::path prog_ = tmp_ / "prog";
  fs::path year_ = prog_ / "01" / "2026";
  data::Dirs dirs_{fs_, prog_.string()};
};

TEST_F(YearFilesTest, AFreshYearGetsTheTemplatesAndTheChart) {
  ASSERT_TRUE(CreateFreshYear(dirs_, "01", "2026", "DATEV-03").ok());
  for (const char* f : {"BUCHEN.DBF", "MAKRO.DBF", "MAND_ST.DBF", "OFFPOST.DBF", "ANLAGEN.DBF",
                        "NUMMER.DBF", "DATEV-03.DBF"}) {
    ASSERT_TRUE(fs::exists(year_ / f)) << f;
    EXPECT_EQ(fs::file_size(year_ / f), fs::file_size(prog_ / f)) << f;
  }
  // Six tables and the chart; a fresh year starts without index files.
  EXPECT_EQ(std::distance(fs::directory_iterator(year_), fs::directory_iterator()), 7);
  // The chart is copied last, so this call fails only after the tables have reached 01/2027. The
  // "../X" call still reports invalid, not exists, because the chart name is checked before the
  // directory.
  EXPECT_EQ(CreateFreshYear(dirs_, "01", "2027", "NICHTDA").code(), Code::not_found);
  EXPECT_EQ(CreateFreshYear(dirs_, "..", "2027", "DATEV-03").code(), Code::invalid);
  EXPECT_EQ(CreateFreshYear(dirs_, "01", "2027", "../X").code(), Code::invalid);
}

TEST_F(YearFilesTest, ADeletionRemovesExactlyTheListedFiles) {
  ASSERT_TRUE(CreateFreshYear(dirs_, "01", "2026", "DATEV-03").ok());
  // Six of these are on the deletion list and EIGENE.TXT is not. With the seven files of the fresh
  // year that makes the 13 removed. The lower-case index must be found as well.
  for (const char* f : {"BUCHEN.NTX", "datev-01.ntx", "VXKBR.PRN", "BUCHEN.KOR", "RAHMEN.KOR",
                        "BUCHTEST.DBF", "EIGENE.TXT"}) {
    Touch(year_ / f);
  }
  Result<std::vector<std::string>> removed = DeleteYearFiles(dirs_, "01", "2026", "DATEV-03");
  ASSERT_TRUE(removed.ok()) << removed.status().ToString();
  EXPECT_EQ(removed->size(), 13u);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(year_)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"EIGENE.TXT"});

  // With the foreign file gone, the empty directory left behind is used again, and this time the
  // deletion takes it away too.
  fs::remove(year_ / "EIGENE.TXT");
  ASSERT_TRUE(CreateFreshYear(dirs_, "01", "2026", "DATEV-03").ok());
  ASSERT_TRUE(DeleteYearFiles(dirs_, "01", "2026", "DATEV-03").ok());
  EXPECT_FALSE(fs::exists(year_));
  // Only the year directory goes; the client's directory and the chart in the program directory
  // remain.
  EXPECT_TRUE(fs::exists(prog_ / "01"));
  EXPECT_TRUE(fs::exists(prog_ / "DATEV-03.DBF"));
}

}  // namespace
}  // namespace vx::master
