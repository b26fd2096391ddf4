// An index file held in memory, for the index tests: the bytes outlive the
// IndexIo objects opened on them, so a test can close and reopen an index
// and look at or damage its bytes in between.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "data/index_cache.h"

namespace vx::data {

class MemoryIndexStore {
 public:
  std::string bytes;

  std::unique_ptr<IndexIo> Open();
};

class MemoryIndexIo : public IndexIo {
 public:
  explicit MemoryIndexIo(MemoryIndexStore& store) : store_(store) {}

  Status ReadAt(uint64_t offset, char* out, size_t n) override {
    if (offset + n > store_.bytes.size()) return Status::Io(name_ + ": read past the end");
    std::copy_n(store_.bytes.data() + offset, n, out);
    return Status::Ok();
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
  const std::string& name() const override { return name_; }

 private:
  MemoryIndexStore& store_;
  std::string name_ = "TEST.NTX";
};

inline std::unique_ptr<IndexIo> MemoryIndexStore::Open() {
  return std::make_unique<MemoryIndexIo>(*this);
}

}  // namespace vx::data
