/*
 * Runs the empty-table check and the field-name test against real tables in an in-memory file
 * system. OpenTable creates KUNDEN.DBF, closes it, and opens it again through the session with a
 * given number of blank records.
 */
#include "screen_data/message_table.h"

#include <gtest/gtest.h>

#include "data/mem_fs.h"
#include "data/session.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::screen_data {
namespace {

using namespace vx::screen;

class MessageTableTest : public ::testing::Test {
 protected:
  data::WorkArea& OpenTable(int records) {
    auto created = data::Table::Create(
        fs, "KUNDEN.DBF",
        {{"NAME", data::FieldType::character, 20, 0}, {"BETRAG", data::FieldType::numeric, 10, 2}});
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a reference.
    EXPECT_TRUE(created.ok()) << created.status().ToString();
    EXPECT_TRUE(created.value()->Close().ok());
    auto area = session.Use("KUNDEN.DBF");
    EXPECT_TRUE(area.ok()) << area.status().ToString();
    for (int i = 0; i < records; ++i) EXPECT_TRUE((*area)->AppendBlank().ok());
    // Starting on the first record makes the later check of RecNo show that SatzEnd1 moved.
    EXPECT_TRUE((*area)->GoTop().ok());
    return **area;
  }

  data::MemFileSystem fs;
  data::Session session{fs};
  HeadlessTerminal term;
  Screen screen{term};
};

TEST_F(MessageTableTest, SatzEnd1QueuesEscOnlyForAnEmptyTable) {
  struct Row {
    int records;
    bool deleted_all;
    // Empty means that the pending "x" must survive; otherwise Esc has to replace it, not follow
    // it.
    KeySeq queued;
  } rows[] = {{0, false, {K_ESC}}, {3, false, {}}, {2, true, {K_ESC}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.records);
    data::WorkArea& area = OpenTable(r.records);
    if (r.deleted_all)
      for (uint32_t n = 1; n <= area.RecCount(); ++n) {
        // Records count from 1. Once both are deleted the table is expected to behave like an
        // empty one, although RecCount still includes them.
        ASSERT_TRUE(area.Goto(n).ok());
        ASSERT_TRUE(area.Delete().ok());
      }
    screen.input().Keyboard("x");  // whatever was pending is replaced or kept
    ASSERT_TRUE(SatzEnd1(screen, area).ok());
    KeySeq expect = r.queued.empty() ? KeySeq{'x'} : r.queued;
    EXPECT_EQ(screen.input().Tpuffer(), expect);
    if (!r.deleted_all && r.records > 0) {
      EXPECT_EQ(area.RecNo(), static_cast<uint32_t>(r.records));
    }
    // The next case creates the same file again, so the session must let go of it first.
    ASSERT_TRUE(session.CloseAll().ok());
  }
}

TEST_F(MessageTableTest, IstdateiTellsFieldsFromMemoryVariables) {
  data::WorkArea& area = OpenTable(1);
  struct Row {
    const char* name;
    // False passes no current table: a plain name is then no field, while "rahmen->konto" still is
    // one, judged by its prefix alone.
    bool with_table;
    bool field;
  } rows[] = {
      {"name", true, true},           {"BETRAG", true, true},   {"betrag ", true, true},
      {"ort", true, false},           {"name", false, false},   {"kunden->name", true, true},
      {"rahmen->konto", false, true}, {"M->name", true, false}, {"m->wahl", false, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Istdatei(r.name, r.with_table ? &area : nullptr), r.field) << r.name;
}

}  // namespace
}  // namespace vx::screen_data
