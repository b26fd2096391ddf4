#include "booking/year_lock.h"

#include <gtest/gtest.h>

#include "booking/numbering.h"
#include "booking/test_year.h"

namespace vx::booking {
namespace {

class YearLockTest : public testing::YearTest {};

// A second workstation: its own session on the same year directory.
TEST_F(YearLockTest, SecondWorkstationIsRefusedUntilTheFirstLetsGo) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "network installation" : "single installation");
    app::YearNumbering first, second;
    Result<std::unique_ptr<YearLock>> a = YearLock::Acquire(session_, dirs_, shared, first);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    data::Session other;
    data::Dirs other_dirs(data::DefaultFileSystem(), prog_.string());
    ASSERT_TRUE(other_dirs.Cd("01/2026"));
    Result<std::unique_ptr<YearLock>> b = YearLock::Acquire(other, other_dirs, shared, second);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.status().code(), Code::locked);
    EXPECT_EQ(b.status().message(), YearLock::BusyMessage());
    a->reset();
    Result<std::unique_ptr<YearLock>> c = YearLock::Acquire(other, other_dirs, shared, second);
    EXPECT_TRUE(c.ok()) << c.status().ToString();
  }
}

// The counters are read again when the year is taken, so a workstation
// that entered the year earlier continues from what the other one saved.
TEST_F(YearLockTest, TakingTheYearReloadsTheCounters) {
  app::YearNumbering stale;
  stale.allgemein = 1;
  {
    app::YearNumbering n;
    Result<std::unique_ptr<YearLock>> a = YearLock::Acquire(session_, dirs_, false, n);
    ASSERT_TRUE(a.ok());
    n.allgemein = 17;
    ASSERT_TRUE(SaveNumbering(a->get()->nummer(), n).ok());
  }
  Result<std::unique_ptr<YearLock>> b = YearLock::Acquire(session_, dirs_, false, stale);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(stale.allgemein, 17);
}

TEST_F(YearLockTest, AnEmptyRememberedDateKeepsTheDateOffered) {
  app::YearNumbering n;
  n.mmerk_dat = Date::Ymd(2026, 3, 5);
  Result<std::unique_ptr<YearLock>> a = YearLock::Acquire(session_, dirs_, false, n);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(n.mmerk_dat, Date::Ymd(2026, 3, 5));
}

}  // namespace
}  // namespace vx::booking
