/*
 * Checks that a guarded work area ends up closed on each way out of a scope, and that the caller's
 * area is selected again only when the guard was told to. The fixture builds two tables in a file
 * system in memory; the tests open the second area, change it, and then look at the session.
 */
#include "data/area_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/mem_fs.h"
#include "data/table.h"

namespace vx::data {
namespace {

// KUNDEN.DBF open in area 3 while area 1 holds LISTE.DBF, the table of the
// caller's list.
class AreaGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KUNDEN.DBF", "LISTE.DBF"}) {
      auto t = Table::Create(fs_, name, {{"NAME", FieldType::character, 20, 0}});
      ASSERT_TRUE(t.ok()) << t.status().ToString();
      ASSERT_TRUE((*t)->Close().ok());
    }
    ASSERT_TRUE(session_.Use("LISTE.DBF").ok());
  }
  WorkArea* OpenKunden() {
    Result<WorkArea*> a = session_.UseIn(3, "KUNDEN.DBF");
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_TRUE(session_.Select(3).ok());
    return a.ok() ? *a : nullptr;
  }
  MemFileSystem fs_;
  // Declared after fs_, so the session is destroyed first, while the file system it refers to
  // still exists.
  Session session_{fs_};
};

TEST_F(AreaGuardTest, TheAreaIsClosedAndTheCallersAreaSelectedHoweverTheScopeEnds) {
  struct Case {
    const char* what;
    bool reselect;
    bool close_explicitly;
    bool error_inside;
    int selected_after;
  } cases[] = {
      {"closed on the way out", true, true, false, 1}, {"an error inside", true, false, true, 1},
      {"an error after Close()", true, true, true, 1}, {"an early return", true, false, false, 1},
      {"without reselecting", false, false, true, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(session_.Select(1).ok());
    try {
      WorkArea* kunden = OpenKunden();
      ASSERT_NE(kunden, nullptr);
      // The optional lets one scope use either constructor; the guard is destroyed when the try
      // block is left, before the checks below run.
      std::optional<AreaGuard> guard;
      if (c.reselect) {
        guard.emplace(session_, 3, 1);
      } else {
        guard.emplace(session_, 3);
      }
      ASSERT_TRUE(kunden->AppendBlank().ok());
      if (c.close_explicitly) {
        EXPECT_TRUE(guard->Close().ok()) << c.what;
      }
      if (c.error_inside) throw std::runtime_error("Abbruch");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(session_.Area(3), nullptr) << c.what;
    EXPECT_NE(session_.Area(1), nullptr) << c.what;
    // OpenKunden left area 3 selected, so the case without reselecting must still show 3.
    EXPECT_EQ(session_.selected(), c.selected_after) << c.what;
  }
}

// A full disk: the way out reports the failed flush, and the area is closed
// all the same.
TEST_F(AreaGuardTest, AFailedFlushIsReportedByCloseAndTheAreaIsClosedAnyway) {
  WorkArea* kunden = OpenKunden();
  ASSERT_NE(kunden, nullptr);
  {
    AreaGuard guard(session_, 3, 1);
    ASSERT_TRUE(kunden->AppendBlank().ok());
    // Closing is what has to write the appended record, so the write failure surfaces there and
    // not in AppendBlank.
    fs_.FailWriteAt(1);
    EXPECT_FALSE(guard.Close().ok());
    EXPECT_TRUE(guard.Close().ok());  // nothing left to close
  }
  fs_.FailWriteAt(0);
  EXPECT_EQ(session_.Area(3), nullptr);
  EXPECT_EQ(session_.selected(), 1);
}

}  // namespace
}  // namespace vx::data
