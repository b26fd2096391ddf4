/*
 * Checks the .MEM encoder byte by byte and the writer through real files in a temporary directory.
 * The encoding tests work out offsets by hand from the 32-byte header and the value sizes; the
 * file tests compare the disk contents with EncodeMem and look at the two kinds of failure,
 * invalid input and an unusable path.
 */
#include "app/mem_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

double DoubleAt(const std::string& b, size_t off) {
  double d;
  // Copied because the offset need not be aligned for a double.
  std::memcpy(&d, b.data() + off, 8);
  return d;
}

TEST(MemFile, EncodesEachTypeWithHeaderAndValue) {
  struct Row {
    MemVar var;
    unsigned char type;
    unsigned char lo, hi;
    size_t value_size;
  };
  // The literal is split so that "c" is not read as part of the hex escape. Its four bytes and the
  // NUL give the length 5.
  const Row rows[] = {
      {{"m_ovl_1", std::string("ab\xFF"
                               "c")},
       0xC3,
       5,
       0,
       5},
      {{"M_OVL_9", Date::Ymd(2000, 1, 1)}, 0xC4, 1, 0, 8},
      {{"FLAG", true}, 0xCC, 1, 0, 1},
      {{"BETRAG", 12.5}, 0xCE, 18, 6, 8},
      {{"LEER", std::string()}, 0xC3, 1, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.var.name);
    Result<std::string> b = EncodeMem({r.var});
    ASSERT_TRUE(b.ok());
    // Header, value and end byte: 32 + 5 + 1 = 38 for the first row.
    ASSERT_EQ(b->size(), 32 + r.value_size + 1);
    std::string name(b->data(), 11);
    EXPECT_EQ(name.substr(0, name.find('\0')), Upper(r.var.name));
    EXPECT_EQ(static_cast<unsigned char>((*b)[11]), r.type);
    EXPECT_EQ(static_cast<unsigned char>((*b)[16]), r.lo);
    EXPECT_EQ(static_cast<unsigned char>((*b)[17]), r.hi);
    for (size_t i : {12u, 13u, 14u, 15u, 18u, 31u}) EXPECT_EQ((*b)[i], '\0') << i;
    EXPECT_EQ(b->back(), '\x1A');
  }
}

TEST(MemFile, ValuesReadBackAsStored) {
  Result<std::string> b =
      EncodeMem({{"A", std::string("xy")}, {"D", Date::Ymd(2000, 1, 1)}, {"E", Date()}});
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->substr(32, 3), std::string("xy\0", 3));
  // "A" takes 32 + 3 = 35 bytes, so the value of "D" begins 32 bytes after that, at 67.
  EXPECT_EQ(DoubleAt(*b, 35 + 32), 2451545.0);
  // "D" takes 32 + 8 = 40 bytes, which puts this value at 107.
  EXPECT_EQ(DoubleAt(*b, 35 + 40 + 32), 0.0);
}

TEST(MemFile, RejectsBadNamesAndLeavesNoFile) {
  testing::TempDir dir;
  // One name is empty and the other has 11 characters, one more than allowed.
  for (const char* name : {"", "ELF_ZEICHEN"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(EncodeMem({{name, true}}).status().code(), Code::invalid);
    EXPECT_FALSE(WriteMemFile(dir / "TEMP.MEM", {{name, true}}).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "TEMP.MEM"));
  }
}

TEST(MemFile, WritesFileAndReportsUnwritableDirectory) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteMemFile(dir / "TEMP.MEM", {{"X", std::string("1")}}).ok());
  std::ifstream in(dir / "TEMP.MEM", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), *EncodeMem({{"X", std::string("1")}}));
  // The parent directory does not exist, so opening the temporary file already fails.
  EXPECT_EQ(WriteMemFile(dir / "fehlt" / "TEMP.MEM", {{"X", true}}).code(), Code::io);
}

}  // namespace
}  // namespace vx::app
