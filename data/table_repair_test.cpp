/*
 * Builds small damaged tables in memory and opens them through a Session whose repair dialog notes
 * what it was asked and gives a fixed answer. The checks cover both sides: what the user was
 * shown, and which bytes are in the table and its copy afterwards.
 */
#include "data/table_repair.h"

#include <gtest/gtest.h>

#include "data/mem_fs.h"
#include "data/session.h"
#include "data/table.h"

namespace vx::data {
namespace {

// A table of one C 3 field whose header names `count` records, followed
// by `records` whole records and `torn` bytes of a further one.
std::string Damaged(uint32_t count, int records, int torn) {
  std::string h(65, '\0');
  h[0] = 0x03;
  // Fills just the lowest of the four count bytes, so count has to stay below 256.
  h[4] = static_cast<char>(count);
  h[8] = 65;
  // One flag byte plus the three characters of the field.
  h[10] = 4;
  h[32] = 'A';
  h[43] = 'C';
  h[48] = 3;
  h[64] = 0x0D;
  // Holds for up to ten records: " r9 " has the four bytes of a record, " r10 " would have five
  // and shift what follows.
  for (int i = 0; i < records; ++i) h += " r" + std::to_string(i) + " ";
  h += std::string(" rx ").substr(0, static_cast<size_t>(torn));
  return h;
}

struct Asked {
  int asks = 0;
  std::string file, damage, copy;
};

// Both callbacks keep a reference to `a`, which must outlive any call of the dialog.
RepairDialog Answer(Asked& a, bool yes) {
  return {[&a, yes](const std::string& file, const std::string& damage) {
            ++a.asks;
            a.file = file;
            a.damage = damage;
            return yes;
          },
          [&a](const std::string&, const std::string& copy) { a.copy = copy; }};
}

TEST(TableRepair, ACountBeyondTheFileIsRepairedOnlyWhenTheUserSaysSo) {
  struct Row {
    const char* what;
    std::string bytes;
    bool yes;
    bool opens;
    uint32_t records;
  };
  // Damaged(5, 3, 0) is 65 + 12 = 77 bytes, room for 3 of 5 records. Damaged(4, 3, 2) is 79 bytes,
  // and 14 / 4 is again 3.
  const Row rows[] = {
      {"count too high, declined", Damaged(5, 3, 0), false, false, 0},
      {"count too high, repaired", Damaged(5, 3, 0), true, true, 3},
      {"torn last record, repaired", Damaged(4, 3, 2), true, true, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MemFileSystem fs;
    fs.SetContents("X.DBF", r.bytes);
    Session session(fs);
    Asked asked;
    session.set_repair_dialog(Answer(asked, r.yes));
    Result<WorkArea*> area = session.Use("X.DBF");
    EXPECT_EQ(asked.asks, 1);
    EXPECT_EQ(asked.file, "X.DBF");
    EXPECT_NE(asked.damage.find("X.DBF"), std::string::npos);
    ASSERT_EQ(area.ok(), r.opens) << area.status().ToString();
    if (!r.opens) {
      EXPECT_EQ(area.status().code(), Code::corrupt);
      EXPECT_EQ(fs.Contents("X.DBF"), r.bytes);  // never changed unasked
      EXPECT_FALSE(fs.Exists("X.BAK"));
      continue;
    }
    EXPECT_EQ((*area)->RecCount(), r.records);
    EXPECT_EQ(asked.copy, "X.BAK");
    EXPECT_EQ(fs.Contents("X.BAK"), r.bytes);  // the original kept
  }
}

TEST(TableRepair, OtherDamageAndReadOnlyOpensAreNotOffered) {
  MemFileSystem fs;
  std::string bad = Damaged(2, 2, 0);
  bad[10] = 0;  // record length 0: no repair by count
  fs.SetContents("BAD.DBF", bad);
  // This table could be mended by its count, so the read-only open alone has to keep the dialog
  // away.
  fs.SetContents("RO.DBF", Damaged(5, 3, 0));
  Session session(fs);
  Asked asked;
  session.set_repair_dialog(Answer(asked, true));
  EXPECT_FALSE(session.Use("BAD.DBF").ok());
  UseOptions ro;
  ro.read_only = true;
  ro.exclusive = false;
  EXPECT_FALSE(session.Use("RO.DBF", ro).ok());
  EXPECT_EQ(asked.asks, 0);
}

TEST(TableRepair, TheCopyTakesAFreeName) {
  MemFileSystem fs;
  // The content is no table at all; the choice of a name asks just which files exist.
  fs.SetContents("X.DBF", "x");
  EXPECT_EQ(RepairCopyName(fs, "X.DBF"), "X.BAK");
  fs.SetContents("X.BAK", "x");
  EXPECT_EQ(RepairCopyName(fs, "X.DBF"), "X.B01");
}

}  // namespace
}  // namespace vx::data
