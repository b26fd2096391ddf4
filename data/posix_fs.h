// The real file system: POSIX calls, open-file-description locks (fcntl
// F_OFD_SETLK), so two opens of one table in the same process lock against
// each other as two workstations would.
#pragma once

#include "data/fs.h"

namespace vx::data {

class PosixFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  Result<std::unique_ptr<File>> Create(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  // Syncs the directory after the rename.
  Status Rename(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  Result<std::vector<std::string>> List(const std::string& dir) override;
  Status MakeDir(const std::string& path) override;
  Status RemoveDir(const std::string& path) override;
  Status SyncDir(const std::string& dir) override;
};

}  // namespace vx::data
