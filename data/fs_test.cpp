/*
 * Tests the path helpers on plain strings, then the file lookup on the real and the in-memory file
 * system, and last the faults and locks that the in-memory one can simulate. The lookup cases sit
 * in one shared function, so both implementations must give the same answers. The last test is a
 * single sequence in which each step relies on the state left by the one before.
 */
#include "data/fs.h"

#include <gtest/gtest.h>

#include "data/mem_fs.h"
#include "data/posix_fs.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

TEST(FsTest, PathParts) {
  // One path per row with the three results expected from it. The rows cover a bare name, a root
  // file, a dot in a directory name and a name with two dots.
  struct Row {
    const char* path;
    const char* dir;
    const char* base;
    const char* dbt;
  } rows[] = {{"BUCHEN.DBF", "", "BUCHEN.DBF", "BUCHEN.DBT"},
              {"01/1994/buchen.dbf", "01/1994", "buchen.dbf", "01/1994/buchen.DBT"},
              {"/HILFE", "/", "HILFE", "/HILFE.DBT"},
              {"a.b/HILFE", "a.b", "HILFE", "a.b/HILFE.DBT"},
              {"x.y.z", "", "x.y.z", "x.y.DBT"}};
  for (const Row& r : rows) {
    EXPECT_EQ(DirName(r.path), r.dir) << r.path;
    EXPECT_EQ(BaseName(r.path), r.base) << r.path;
    EXPECT_EQ(WithExtension(r.path, ".DBT"), r.dbt) << r.path;
  }
  EXPECT_EQ(JoinPath("", "A"), "A");
  EXPECT_EQ(JoinPath("d/", "A"), "d/A");
}

// The same lookups on both file systems.
void CheckFindNoCase(FileSystem& fs, const std::string& dir) {
  ASSERT_TRUE(fs.MakeDir(JoinPath(dir, "sub")).ok());
  // The last two names differ only in case, so the disk run needs a temporary directory on a file
  // system that tells them apart.
  for (const char* name : {"sub/BUCHEN.DBF", "sub/Hilfe.dbf", "sub/two.ntx", "sub/TWO.NTX"}) {
    ASSERT_TRUE(fs.Create(JoinPath(dir, name)).ok()) << name;
  }
  struct Row {
    const char* asked;
    Code code;
    const char* found;
  } rows[] = {{"sub/buchen.dbf", Code::ok, "sub/BUCHEN.DBF"},
              {"sub/HILFE.DBF", Code::ok, "sub/Hilfe.dbf"},
              {"sub/two.ntx", Code::ok, "sub/two.ntx"},  // the exact name wins
              {"sub/Two.ntx", Code::invalid, ""},        // two others match
              {"sub/none.dbf", Code::not_found, ""},
              {"nodir/x.dbf", Code::not_found, ""}};
  for (const Row& r : rows) {
    auto got = FindNoCase(fs, JoinPath(dir, r.asked));
    // status() is asked only after a failure; success is mapped to Code::ok so that one column
    // covers both.
    EXPECT_EQ(got.ok() ? Code::ok : got.status().code(), r.code) << r.asked;
    if (got.ok()) {
      EXPECT_EQ(*got, JoinPath(dir, r.found)) << r.asked;
    }
  }
}

TEST(FsTest, FindNoCaseOnDiskAndInMemory) {
  vx::testing::TempDir tmp;
  PosixFileSystem posix;
  CheckFindNoCase(posix, tmp.path().string());
  MemFileSystem mem;
  // With an empty `dir`, JoinPath leaves the relative names as they are.
  CheckFindNoCase(mem, "");
}

TEST(FsTest, MemFsFailsTheNthWriteTornAndCrashDropsUnsynced) {
  MemFileSystem fs;
  auto f = fs.Create("F").value();
  ASSERT_TRUE(f->WriteAt(0, "synced", 6).ok());
  ASSERT_TRUE(f->Sync().ok());
  // Counting starts here: "AB" is write 1 and succeeds, "CDEF" is write 2 and fails after half its
  // bytes, "CD".
  fs.FailWriteAt(2);
  ASSERT_TRUE(f->WriteAt(6, "AB", 2).ok());
  EXPECT_EQ(f->WriteAt(8, "CDEF", 4).code(), Code::io);
  EXPECT_EQ(fs.Contents("F"), "syncedABCD");  // the failed write was torn
  EXPECT_EQ(f->Sync().code(), Code::io);      // and the disk stays broken
  fs.FailWriteAt(0);
  fs.Crash();
  // Only the first six bytes had been synced. "AB" is lost although its write returned ok, because
  // the Sync after it failed.
  EXPECT_EQ(fs.Contents("F"), "synced");
  EXPECT_EQ(f->WriteAt(0, "x", 1).code(), Code::io);  // the old handle died
  auto g = fs.Open("F", OpenMode::read_write).value();
  ASSERT_TRUE(g->Lock(10, 1, true).ok());
  auto h = fs.Open("F", OpenMode::read_only).value();
  // Even a shared lock is refused while another open file holds the byte exclusively. Byte 11 next
  // to it is free, and byte 10 becomes so after the Unlock.
  EXPECT_EQ(h->Lock(10, 1, false).code(), Code::locked);
  EXPECT_TRUE(h->Lock(11, 1, false).ok());
  g->Unlock(10, 1);
  EXPECT_TRUE(h->Lock(10, 1, false).ok());
}

}  // namespace
}  // namespace vx::data
