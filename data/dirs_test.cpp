/*
 * Runs Dirs against an in-memory file system holding a small program directory with one client and
 * one year directory. The tests check both the returned values and the current directory left
 * behind, since a refused call must not move it. Steps within a test build on each other, so their
 * order matters.
 */
#include "data/dirs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/mem_fs.h"

namespace vx::data {
namespace {

// dirs_ keeps a reference to fs_, so fs_ has to be declared first. "p" does not exist yet when
// dirs_ is built; SetUp creates it before a test uses it.
class DirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_.MakeDir("p").ok());
    ASSERT_TRUE(fs_.MakeDir("p/01").ok());
    ASSERT_TRUE(fs_.MakeDir("p/01/2026").ok());
    for (const char* f : {"p/STEUER.DBF", "p/hilfe.dbt", "p/BUCHEN.DBF", "p/DATEV-03.DBF",
                          "p/01/2026/buchen.dbf", "p/DOK.TXT", "p/MATCH.NTX"}) {
      fs_.SetContents(f, "x");
    }
  }
  MemFileSystem fs_;
  Dirs dirs_{fs_, "p"};
};

// The rows share one Dirs, and each starts where the row before it ended. The fourth row fails
// because the third has already reached the program directory.
TEST_F(DirsTest, CdStaysInsideTheProgramDirectory) {
  struct Row {
    const char* path;
    bool ok;
    const char* current;  // afterwards
  } rows[] = {
      {"01\\2026", true, "01/2026"},
      {"..", true, "01"},
      {"..", true, ""},
      {"..", false, ""},
      {"01/2026", true, "01/2026"},
      {"@", true, ""},
      {"@/01", true, "01"},
      {"/etc", false, "01"},
      {"../../..", false, "01"},
      {"2027", false, "01"},
      {"@/../etc", false, "01"},
      {"", true, "01"},
  };
  for (const Row& r : rows) {
    // An absolute path names the program directory as the program sees it.
    std::string path = r.path[0] == '@' ? (std::filesystem::absolute("p").string() + (r.path + 1))
                                        : std::string(r.path);
    EXPECT_EQ(dirs_.Cd(path), r.ok) << r.path;
    EXPECT_EQ(dirs_.current(), r.current) << r.path;
  }
}

TEST_F(DirsTest, MdAndRd) {
  EXPECT_TRUE(dirs_.Md("02"));
  EXPECT_FALSE(dirs_.Md("02"));  // exists
  EXPECT_TRUE(dirs_.Md("02\\1994"));
  EXPECT_FALSE(dirs_.Md("../x"));
  EXPECT_FALSE(dirs_.Rd("02"));  // not empty
  EXPECT_TRUE(dirs_.Cd("02/1994"));
  EXPECT_FALSE(dirs_.Rd("."));  // the current directory
  EXPECT_TRUE(dirs_.Cd(".."));
  EXPECT_TRUE(dirs_.Cd(".."));
  // The child goes first, because a directory that is not empty cannot be removed.
  EXPECT_TRUE(dirs_.Rd("02/1994"));
  EXPECT_TRUE(dirs_.Rd("02"));
  EXPECT_FALSE(fs_.Exists("p/02"));
  // Here "" resolves to the program directory, as the two steps up ended there.
  EXPECT_FALSE(dirs_.Rd(""));
  EXPECT_FALSE(dirs_.Rd(".."));
}

TEST_F(DirsTest, SearchPathFindsOnlyProgramDirectoryFiles) {
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  struct Row {
    const char* name;
    const char* found;  // nullptr: not found
  } rows[] = {
      {"BUCHEN.DBF", "p/01/2026/buchen.dbf"},  // the year's own, any case
      {"steuer.dbf", "p/STEUER.DBF"},          // master file by the search path
      {"HILFE.DBT", "p/hilfe.dbt"},
      {"match.ntx", "p/MATCH.NTX"},
      {"dok.txt", "p/DOK.TXT"},
      {"MAKRO.DBF", nullptr},     // a year file: never the template
      {"DATEV-03.DBF", nullptr},  // a chart copy: never the master chart
      {"../../STEUER.DBF", "p/STEUER.DBF"},
      {"../../../etc/passwd", nullptr},
  };
  for (const Row& r : rows) {
    Result<std::string> f = dirs_.Find(r.name);
    if (r.found == nullptr) {
      EXPECT_FALSE(f.ok()) << r.name;
    } else {
      // Stops here on an error, since the next line reads the value.
      ASSERT_TRUE(f.ok()) << r.name << ": " << f.status().ToString();
      EXPECT_EQ(*f, r.found) << r.name;
    }
  }
}

TEST_F(DirsTest, NewFilesAreUpperCaseUnlessTheFileExists) {
  ASSERT_TRUE(dirs_.Cd("01/2026"));
  // The existing file keeps its lower-case name, and the upper-case one in "p" plays no part.
  EXPECT_EQ(*dirs_.NewFile("buchen.dbf"), "p/01/2026/buchen.dbf");
  EXPECT_EQ(*dirs_.NewFile("vxkbr.tmp"), "p/01/2026/VXKBR.TMP");
  EXPECT_EQ(*dirs_.NewFileInProgramDir("kr.dbf"), "p/KR.DBF");
  // From two levels down, the third ".." has nothing left to remove.
  EXPECT_FALSE(dirs_.NewFile("../../../x").ok());
  // A line break is not allowed in a file name.
  EXPECT_FALSE(dirs_.NewFile("a\nb").ok());
}

}  // namespace
}  // namespace vx::data
