// Sorted runs of index entries in a work file, and their merge: the part
// of an index rebuild that sorts more entries than fit in memory. Each run
// holds entries of one size in ascending order, one run after the other in
// the file; the merge gives every entry of every run in ascending order,
// in pieces, holding a bounded buffer per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// One run of a work file.
struct SortedRun {
  uint64_t offset = 0;  // of its first entry in the file
  uint64_t count = 0;   // entries
  std::string first, last;
};

// Takes the merged entries piece by piece: `count` entries stored one
// after another.
using EntrySink = std::function<Status(const char* entries, size_t count)>;

// Invariant: runs() describe what was appended, in file order.
class RunFile {
 public:
  // Reads and below this many entries of a run are read at once.
  static constexpr size_t kMinBufferEntries = 64;
  static constexpr size_t kMaxBuffer = size_t{256} << 10;

  // Over `file` (written from its start; what it held is overwritten).
  RunFile(std::unique_ptr<File> file, size_t entry_size);

  File& file() { return *file_; }
  size_t entry_size() const { return e_; }
  const std::vector<SortedRun>& runs() const { return runs_; }

  // Appends a run of `count` ascending entries (none: no run).
  Status Append(const char* entries, size_t count);

  // Gives every entry of every run to `sink` in ascending order, using
  // buffers of about `memory` bytes together. While there are more runs
  // than such buffers allow, groups of them are first merged into longer
  // runs appended to the file. Runs that follow each other without
  // overlapping (keys that ascend through the table) are copied, not merged.
  Status Merge(size_t memory, const EntrySink& sink);

 private:
  size_t BufferFor(size_t memory, size_t runs) const;
  Status MergeGroup(std::span<const SortedRun> runs, size_t buffer, const EntrySink& sink);
  Status Copy(std::span<const SortedRun> runs, size_t buffer, const EntrySink& sink);
  Status HeapMerge(std::span<const SortedRun> runs, size_t buffer, const EntrySink& sink);

  std::unique_ptr<File> file_;
  size_t e_;
  uint64_t end_ = 0;
  std::vector<SortedRun> runs_;
};

}  // namespace vx::data
