#include "data/year_presence.h"

#include <gtest/gtest.h>

#include "data/mem_fs.h"
#include "data/posix_fs.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

// Two workstations and what each may do in one year directory.
TEST(YearPresence, WorkOnTheWholeYearWaitsForTheOthersToLeave) {
  vx::testing::TempDir tmp;
  PosixFileSystem fs;
  const std::string dir = tmp.path().string();
  ASSERT_EQ(YearPresence::Enter(fs, dir).status().code(), Code::not_found);
  ASSERT_TRUE(fs.Create(dir + "/NUMMER.DBF").ok());

  auto here = YearPresence::Enter(fs, dir);
  auto there = YearPresence::Enter(fs, dir);
  ASSERT_TRUE(here.ok() && there.ok());
  Status refused = (*here)->MakeWhole();
  EXPECT_EQ(refused.code(), Code::locked);
  EXPECT_EQ(refused.message(), YearPresence::InUseMessage());
  EXPECT_FALSE((*here)->whole());
  EXPECT_EQ(YearPresence::Whole(fs, dir).status().code(), Code::locked);

  there->reset();  // the other workstation leaves the year
  ASSERT_TRUE((*here)->MakeWhole().ok());
  EXPECT_EQ(YearPresence::Enter(fs, dir).status().code(), Code::locked);
  EXPECT_EQ(YearPresence::Whole(fs, dir).status().code(), Code::locked);
  ASSERT_TRUE((*here)->MakeShared().ok());
  EXPECT_TRUE(YearPresence::Enter(fs, dir).ok());
  here->reset();
  EXPECT_TRUE(YearPresence::Whole(fs, dir).ok());
}

// The presence byte never meets the table's own locks: the table opens,
// its records and the file lock of booking's claim go on beside it.
TEST(YearPresence, TheTableLocksGoOnBesideIt) {
  MemFileSystem fs;
  ASSERT_TRUE(fs.MakeDir("y").ok());
  std::vector<FieldDef> fields = {{"OPOS", FieldType::numeric, 6, 0}};
  auto made = Table::Create(fs, "y/NUMMER.DBF", fields);
  ASSERT_TRUE(made.ok()) << made.status().ToString();
  ASSERT_TRUE((*made)->Close().ok());
  auto whole = YearPresence::Whole(fs, "y");
  ASSERT_TRUE(whole.ok());
  TableOptions shared;
  shared.shared = true;
  auto a = Table::Open(fs, "y/NUMMER.DBF", shared);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  EXPECT_TRUE((*a)->LockFile().ok());
  ASSERT_TRUE((*a)->Close().ok());
  auto b = Table::Open(fs, "y/NUMMER.DBF");
  EXPECT_TRUE(b.ok()) << b.status().ToString();
}

}  // namespace
}  // namespace vx::data
