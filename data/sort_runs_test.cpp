#include "data/sort_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/mem_fs.h"

namespace vx::data {
namespace {

constexpr size_t kEntry = 6;

// An entry of six bytes: a big-endian key, so byte order is number order.
std::string EntryOf(uint64_t v) {
  std::string e(kEntry, '\0');
  for (size_t i = 0; i < kEntry; ++i) e[kEntry - 1 - i] = static_cast<char>(v >> (8 * i));
  return e;
}

// Runs of every shape the merge takes (one run, runs one after the other,
// overlapping runs, runs of one entry, more runs than the buffers allow),
// merged with little and with plenty of memory: the entries come out in
// ascending order, every one once, and the file holds nothing else.
TEST(RunFile, MergeGivesEveryEntryInOrder) {
  struct Case {
    const char* name;
    std::vector<size_t> runs;  // entries per run
    bool overlapping;          // runs drawn from one random set, else consecutive
    size_t memory;
  };
  const Case cases[] = {
      {"one run", {500}, true, 1 << 20},
      {"runs one after the other", {300, 1, 700, 64, 65}, false, 1 << 20},
      {"one after the other, little memory", {300, 1, 700, 64, 65}, false, 0},
      {"overlapping, all merged at once", {300, 1, 700, 64, 65, 128, 2}, true, 1 << 20},
      {"overlapping, two at a time", {300, 1, 700, 64, 65, 128, 2}, true, 0},
      {"overlapping, three at a time",
       {100, 100, 100, 100, 100, 100, 100, 100, 100, 7},
       true,
       4 * RunFile::kMinBufferEntries * kEntry},
      {"many single entries", std::vector<size_t>(37, 1), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFileSystem fs;
    auto file = fs.Create("WORK.SRT");
    ASSERT_TRUE(file.ok());
    RunFile runs(std::move(*file), kEntry);
    std::mt19937_64 rng(3);
    std::vector<std::string> want;
    uint64_t next = 0;
    for (size_t count : c.runs) {
      std::vector<std::string> run;
      for (size_t i = 0; i < count; ++i) {
        run.push_back(EntryOf(c.overlapping ? (rng() >> 20) : next++));
      }
      std::sort(run.begin(), run.end());
      std::string bytes;
      for (const std::string& e : run) bytes += e;
      ASSERT_TRUE(runs.Append(bytes.data(), count).ok());
      want.insert(want.end(), run.begin(), run.end());
    }
    std::sort(want.begin(), want.end());
    std::vector<std::string> got;
    const Status s = runs.Merge(c.memory, [&](const char* entries, size_t count) {
      EXPECT_GT(count, 0u);
      for (size_t i = 0; i < count; ++i) got.emplace_back(entries + i * kEntry, kEntry);
      return Status::Ok();
    });
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(got, want);
  }
}

// A failing read of the work file or a failing sink ends the merge with
// that Status (in a merge of all runs and in one of groups written back).
TEST(RunFile, FailuresEndTheMerge) {
  struct Case {
    const char* name;
    size_t memory;
    bool sink_fails;
    size_t most_given;  // entries the sink may have had
  };
  const Case cases[] = {{"sink, one pass", 1 << 20, true, 500},
                        {"sink, groups first", 0, true, 499},
                        {"write of a group", 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFileSystem fs;
    auto file = fs.Create("WORK.SRT");
    ASSERT_TRUE(file.ok());
    RunFile runs(std::move(*file), kEntry);
    for (uint64_t r = 0; r < 5; ++r) {
      std::string bytes;
      for (uint64_t i = 0; i < 100; ++i) bytes += EntryOf(i * 5 + r);
      ASSERT_TRUE(runs.Append(bytes.data(), 100).ok());
    }
    if (!c.sink_fails) fs.FailWriteAt(1);
    size_t given = 0;
    const Status s = runs.Merge(c.memory, [&](const char*, size_t count) {
      given += count;
      return c.sink_fails && given > 200 ? Status::Io("disk full") : Status::Ok();
    });
    EXPECT_EQ(s.code(), Code::io) << s.ToString();
    EXPECT_LE(given, c.most_given);
  }
}

}  // namespace
}  // namespace vx::data
