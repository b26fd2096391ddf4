// A file system in memory for tests. Besides behaving like a disk it can
// fail on purpose:
//   * FailWriteAt(n): the n-th write from now (WriteAt, Truncate, Sync all
//     count) fails with an io Status; a failing WriteAt first writes the
//     first half of its bytes, as a torn write does. Every later write
//     fails too until FailWriteAt(0), as a full or vanished disk would.
//   * Crash(): every file loses what was written since its last Sync(), as
//     after a power cut, and every File opened before is dead (its calls
//     fail), as the program that held it is. Directory changes (create,
//     rename, remove) count as durable at once.
// Locks are held per open File, as with open-file-description locks.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "data/fs.h"

namespace vx::data {

class MemFileSystem : public FileSystem {
 public:
  MemFileSystem();
  ~MemFileSystem() override;

  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  Result<std::unique_ptr<File>> Create(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  Result<std::vector<std::string>> List(const std::string& dir) override;
  Status MakeDir(const std::string& path) override;
  Status RemoveDir(const std::string& path) override;

  // 0 switches failing off. With `count` > 0 only that many writes fail
  // (from the n-th on), as on a disk that was full for a moment.
  void FailWriteAt(uint64_t n, uint64_t count = 0);
  // Writes (WriteAt, Truncate, Sync) done so far.
  uint64_t writes() const;
  // The path of the first write that failed since FailWriteAt; empty when
  // none did.
  std::string first_failed() const;
  void Crash();

  // The whole current content of a file (tests look at bytes); empty when
  // there is none.
  std::string Contents(const std::string& path) const;
  void SetContents(const std::string& path, std::string bytes);

  struct Node;
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vx::data
