// An index file held in memory, for the index tests: the bytes outlive the
// File objects opened on them, so a test can close and reopen an index and
// look at or damage its bytes in between.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "data/fs.h"

namespace vx::data {

class MemoryIndexStore {
 public:
  std::string bytes;

  std::unique_ptr<File> Open();
};

class MemoryIndexFile : public File {
 public:
  explicit MemoryIndexFile(MemoryIndexStore& store) : File("TEST.NTX"), store_(store) {}

  Result<size_t> ReadAt(uint64_t offset, char* out, size_t n) override {
    if (offset >= store_.bytes.size()) return size_t{0};
    n = std::min<size_t>(n, store_.bytes.size() - offset);
    std::copy_n(store_.bytes.data() + offset, n, out);
    return n;
  }
  Status WriteAt(uint64_t offset, const char* data, size_t n) override {
    if (store_.bytes.size() < offset + n) store_.bytes.resize(offset + n, '\0');
    std::copy_n(data, n, store_.bytes.data() + offset);
    return Status::Ok();
  }
  Status Truncate(uint64_t size) override {
    store_.bytes.resize(size, '\0');
    return Status::Ok();
  }
  Status Sync() override { return Status::Ok(); }
  Result<uint64_t> Size() override { return uint64_t{store_.bytes.size()}; }
  Status Lock(uint64_t, uint64_t, bool) override { return Status::Ok(); }
  Status Unlock(uint64_t, uint64_t) override { return Status::Ok(); }

 private:
  MemoryIndexStore& store_;
};

inline std::unique_ptr<File> MemoryIndexStore::Open() {
  return std::make_unique<MemoryIndexFile>(*this);
}

}  // namespace vx::data
