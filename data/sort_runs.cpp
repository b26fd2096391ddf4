#include "data/sort_runs.h"

#include <algorithm>
#include <cstring>

namespace vx::data {

namespace {

// Reads one run of the work file a buffer at a time.
class RunReader {
 public:
  RunReader(File& file, const SortedRun& run, size_t entry_size, size_t buffer_entries)
      : file_(file),
        offset_(run.offset),
        left_(run.count),
        e_(entry_size),
        cap_(buffer_entries),
        buf_(std::min<uint64_t>(run.count, buffer_entries) * entry_size + kSlack) {}

  // Bytes after the last buffered entry that may be read (not used): the
  // merge loads an entry's first sixteen bytes as two words.
  static constexpr size_t kSlack = 16;

  // The current entry; nullptr past the end. Valid until Advance().
  const char* current() const { return cur_ < end_ ? cur_ : nullptr; }
  // The rest of the buffer: [current(), current() + buffered() entries).
  size_t buffered() const { return static_cast<size_t>(end_ - cur_) / e_; }

  // Fills the buffer when it is used up; a run that is over stays empty.
  Status Fill() {
    if (cur_ < end_ || left_ == 0) return Status::Ok();
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, cap_));
    VX_RETURN_IF_ERROR(file_.ReadExact(offset_, buf_.data(), n * e_));
    offset_ += n * e_;
    left_ -= n;
    cur_ = buf_.data();
    end_ = cur_ + n * e_;
    return Status::Ok();
  }
  // Steps over `n` buffered entries and refills when they were the last.
  Status Advance(size_t n = 1) {
    cur_ += n * e_;
    return Fill();
  }

 private:
  File& file_;
  uint64_t offset_;
  uint64_t left_;
  size_t e_;
  size_t cap_;
  std::vector<char> buf_;
  const char* cur_ = nullptr;
  const char* end_ = nullptr;
};

// Collects entries into pieces of a buffer's size for the sink.
class PieceWriter {
 public:
  PieceWriter(const EntrySink& sink, size_t entry_size, size_t buffer_entries)
      : sink_(sink), e_(entry_size), buf_(buffer_entries * entry_size) {}

  Status Put(const char* entry) {
    std::memcpy(buf_.data() + used_, entry, e_);
    used_ += e_;
    return used_ == buf_.size() ? Flush() : Status::Ok();
  }
  Status Flush() {
    if (used_ == 0) return Status::Ok();
    const size_t n = used_ / e_;
    used_ = 0;
    return sink_(buf_.data(), n);
  }

 private:
  const EntrySink& sink_;
  size_t e_;
  std::vector<char> buf_;
  size_t used_ = 0;
};

}  // namespace

RunFile::RunFile(std::unique_ptr<File> file, size_t entry_size)
    : file_(std::move(file)), e_(entry_size) {}

Status RunFile::Append(const char* entries, size_t count) {
  if (count == 0) return Status::Ok();
  const size_t bytes = count * e_;
  VX_RETURN_IF_ERROR(file_->WriteAt(end_, entries, bytes));
  runs_.push_back({end_, count, std::string(entries, e_), std::string(entries + bytes - e_, e_)});
  end_ += bytes;
  return Status::Ok();
}

// The buffer of each of `runs` runs (and of the output) in entries.
size_t RunFile::BufferFor(size_t memory, size_t runs) const {
  const size_t share = memory / (runs + 1);
  return std::max(kMinBufferEntries, std::min(share, kMaxBuffer) / e_);
}

Status RunFile::Merge(size_t memory, const EntrySink& sink) {
  const size_t buffers = memory / (kMinBufferEntries * e_);
  const size_t fan_in = buffers > 3 ? buffers - 1 : 2;
  while (runs_.size() > fan_in) {
    std::vector<SortedRun> longer;
    for (size_t i = 0; i < runs_.size(); i += fan_in) {
      const std::span<const SortedRun> group(runs_.data() + i, std::min(fan_in, runs_.size() - i));
      if (group.size() == 1) {  // the last one alone stays as it is
        longer.push_back(group[0]);
        continue;
      }
      SortedRun run{end_, 0, "", ""};
      const EntrySink append = [&](const char* entries, size_t count) {
        VX_RETURN_IF_ERROR(file_->WriteAt(end_, entries, count * e_));
        if (run.count == 0) run.first.assign(entries, e_);
        run.last.assign(entries + (count - 1) * e_, e_);
        run.count += count;
        end_ += count * e_;
        return Status::Ok();
      };
      VX_RETURN_IF_ERROR(MergeGroup(group, BufferFor(memory, group.size()), append));
      longer.push_back(std::move(run));
    }
    runs_ = std::move(longer);
  }
  return MergeGroup(runs_, BufferFor(memory, runs_.size()), sink);
}

Status RunFile::MergeGroup(std::span<const SortedRun> runs, size_t buffer, const EntrySink& sink) {
  for (size_t i = 1; i < runs.size(); ++i) {
    if (runs[i - 1].last >= runs[i].first) return HeapMerge(runs, buffer, sink);
  }
  return Copy(runs, buffer, sink);
}

// Runs that do not overlap, passed on a buffer at a time.
Status RunFile::Copy(std::span<const SortedRun> runs, size_t buffer, const EntrySink& sink) {
  for (const SortedRun& run : runs) {
    RunReader r(*file_, run, e_, buffer);
    VX_RETURN_IF_ERROR(r.Fill());
    while (r.current() != nullptr) {
      const size_t n = r.buffered();
      VX_RETURN_IF_ERROR(sink(r.current(), n));
      VX_RETURN_IF_ERROR(r.Advance(n));
    }
  }
  return Status::Ok();
}

// An entry's place in the merge: its first sixteen bytes as two
// big-endian words (cut to the entry), compared before any byte after them.
struct Head {
  uint64_t hi, lo;
  const char* entry;
  RunReader* run;
};

uint64_t BigEndian64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

// The mask keeping the first `bytes` (0 to 8 and more) bytes of a word.
uint64_t MaskOf(size_t bytes) {
  if (bytes >= 8) return ~uint64_t{0};
  return bytes == 0 ? 0 : ~uint64_t{0} << (64 - 8 * bytes);
}

// A binary heap of the runs by their current entry; the smallest goes out,
// its run moves on and sinks to its place.
Status RunFile::HeapMerge(std::span<const SortedRun> runs, size_t buffer, const EntrySink& sink) {
  const size_t e = e_;
  const uint64_t mask_hi = MaskOf(e), mask_lo = MaskOf(e > 8 ? e - 8 : 0);
  const auto load = [&](Head& h) {
    h.entry = h.run->current();
    h.hi = BigEndian64(h.entry) & mask_hi;
    h.lo = BigEndian64(h.entry + 8) & mask_lo;
  };
  const auto greater = [e](const Head& a, const Head& b) {
    if (a.hi != b.hi) return a.hi > b.hi;
    if (a.lo != b.lo) return a.lo > b.lo;
    return e > 16 && std::memcmp(a.entry + 16, b.entry + 16, e - 16) > 0;
  };
  std::vector<std::unique_ptr<RunReader>> readers;
  std::vector<Head> heap;
  for (const SortedRun& run : runs) {
    readers.push_back(std::make_unique<RunReader>(*file_, run, e_, buffer));
    VX_RETURN_IF_ERROR(readers.back()->Fill());
    if (readers.back()->current() == nullptr) continue;
    heap.push_back({0, 0, nullptr, readers.back().get()});
    load(heap.back());
  }
  std::make_heap(heap.begin(), heap.end(), greater);
  PieceWriter out(sink, e_, buffer);
  while (!heap.empty()) {
    Head& top = heap.front();
    VX_RETURN_IF_ERROR(out.Put(top.entry));
    VX_RETURN_IF_ERROR(top.run->Advance());
    if (top.run->current() == nullptr) {
      std::pop_heap(heap.begin(), heap.end(), greater);
      heap.pop_back();
      continue;
    }
    load(top);
    // Sift the top down to its place.
    const size_t n = heap.size();
    for (size_t i = 0;;) {
      size_t c = 2 * i + 1;
      if (c >= n) break;
      if (c + 1 < n && greater(heap[c], heap[c + 1])) ++c;
      if (!greater(heap[i], heap[c])) break;
      std::swap(heap[i], heap[c]);
      i = c;
    }
  }
  return out.Flush();
}

}  // namespace vx::data
