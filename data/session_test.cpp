/*
 * Checks on an in-memory file system that a table known by its id opens with its indexes in a free
 * area, and that a missing table or alias gives the expected error. Each test gets a new fixture,
 * whose SetUp() makes the directory p/01/2026 and changes into it; the tests then create the
 * tables they need. UseTable() fills the areas, and Find() and AreaOf() look them up again.
 */
#include "data/session.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "data/dirs.h"
#include "data/files.h"
#include "data/mem_fs.h"
#include "data/table.h"

namespace vx::data {
namespace {

class UseTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_.MakeDir("p").ok());
    ASSERT_TRUE(fs_.MakeDir("p/01").ok());
    ASSERT_TRUE(fs_.MakeDir("p/01/2026").ok());
    ASSERT_TRUE(dirs_.Cd("01/2026"));
  }
  void CreateTable(TableId id, const std::string& path) {
    Result<std::unique_ptr<Table>> t = Table::Create(fs_, path, FieldDefsOf(Spec(id)));
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    // Closed again so that UseTable() can open the file exclusively.
    ASSERT_TRUE((*t)->Close().ok());
  }
  // fs_ stands first because dirs_ and session_ are built on it: it is constructed before them and
  // destroyed after them.
  MemFileSystem fs_;
  Dirs dirs_{fs_, "p"};
  Session session_{fs_};
};

TEST_F(UseTableTest, OpensTheYearTableWithEveryIndexInAFreeArea) {
  // The lower-case name shows that the table is found regardless of case.
  CreateTable(TableId::makro, "p/01/2026/makro.dbf");
  CreateTable(TableId::offpost, "p/01/2026/OFFPOST.DBF");
  Result<WorkArea*> a = UseTable(session_, dirs_, TableId::makro, "MAKRO", false);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  EXPECT_EQ((*a)->alias(), "MAKRO");
  EXPECT_EQ((*a)->order_count(), static_cast<int>(IndexesOf(TableId::makro).size()));
  // No index file was created above, so those found here were built by UseTable().
  for (const IndexRef& i : IndexesOf(TableId::makro)) {
    EXPECT_TRUE(fs_.Exists("p/01/2026/" + i.file)) << i.file;
  }
  // A second table goes to the next free area, the first stays open.
  Result<WorkArea*> b = UseTable(session_, dirs_, TableId::offpost, "OFFPOST", true);
  ASSERT_TRUE(b.ok()) << b.status().ToString();
  EXPECT_NE((*a)->number(), (*b)->number());
  EXPECT_EQ(session_.Find("MAKRO"), *a);
}

TEST_F(UseTableTest, AMissingTableIsNotFoundAndUsesNoArea) {
  const int free = session_.FreeArea();
  Result<WorkArea*> a = UseTable(session_, dirs_, TableId::makro, "MAKRO", false);
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.status().code(), Code::not_found);
  EXPECT_EQ(session_.FreeArea(), free);
  EXPECT_EQ(session_.Find("MAKRO"), nullptr);
}

TEST_F(UseTableTest, AreaOfAnAliasNoAreaHasIsAProgramError) {
  CreateTable(TableId::makro, "p/01/2026/MAKRO.DBF");
  Result<WorkArea*> a = UseTable(session_, dirs_, TableId::makro, "MAKRO", false);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  EXPECT_EQ(&AreaOf(session_, "makro", "MAKRO_UF"), *a);
  try {
    AreaOf(session_, "RAHMEN", "AB_LISTE");
    // Without this line the test would pass when nothing is thrown.
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::undefined);
    EXPECT_EQ(e.description(), "Alias RAHMEN nicht gefunden");
    EXPECT_EQ(e.name(), "RAHMEN");
    EXPECT_EQ(e.procedure(), "AB_LISTE");
  }
}

}  // namespace
}  // namespace vx::data
