// A piece of work on a thread of its own, for the parts of the program that
// spread a long pass over a few processors. When the system refuses another
// thread, the work runs at once on the caller's thread instead, so a busy
// machine makes the program slower, never fail.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace vx {

class Task {
 public:
  // Starts `work` (on the caller's thread when no thread can be had).
  explicit Task(std::function<void()> work) : work_(std::move(work)) {
    try {
      if (refused_)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      thread_ = std::thread([this] { work_(); });
    } catch (const std::system_error&) {
      work_();
    }
  }
  ~Task() { Join(); }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // Waits until the work is done.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  // For tests: acts as if the system refused every new thread.
  static void RefuseThreads(bool refuse) { refused_ = refuse; }

  // How many threads one pass may spread over: the processors this process
  // may run on (so a process bound to one CPU does not start eight threads
  // that take turns on it), at most kMaxWorkers, at most the limit.
  static unsigned Workers() {
    unsigned cpus = std::thread::hardware_concurrency();
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned limit = limit_;
    return std::clamp(std::min(cpus, limit == 0 ? kMaxWorkers : limit), 1u, kMaxWorkers);
  }
  // Caps Workers() at `n` threads (0: no cap), for measuring a pass on
  // fewer threads.
  static void LimitWorkers(unsigned n) { limit_ = n; }

  static constexpr unsigned kMaxWorkers = 8;

 private:
  static inline std::atomic<bool> refused_{false};
  static inline std::atomic<unsigned> limit_{0};
  std::function<void()> work_;
  std::thread thread_;
};

}  // namespace vx
