#include "base/task.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace vx {
namespace {

// Restores the process's processors and the cap when a test ends.
class WorkersTest : public testing::Test {
 protected:
  WorkersTest() { sched_getaffinity(0, sizeof saved_, &saved_); }
  ~WorkersTest() override {
    sched_setaffinity(0, sizeof saved_, &saved_);
    Task::LimitWorkers(0);
  }
  cpu_set_t saved_;
};

// A process bound to one processor spreads no pass over threads.
TEST_F(WorkersTest, FollowTheProcessorsTheProcessMayRunOn) {
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &saved_)) {
      CPU_SET(c, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(Task::Workers(), 1u);
}

TEST_F(WorkersTest, StayWithinTheCapAndTheMaximum) {
  const unsigned all = Task::Workers();
  EXPECT_GE(all, 1u);
  EXPECT_LE(all, Task::kMaxWorkers);
  Task::LimitWorkers(1);
  EXPECT_EQ(Task::Workers(), 1u);
  Task::LimitWorkers(100);
  EXPECT_EQ(Task::Workers(), all);
}

}  // namespace
}  // namespace vx
