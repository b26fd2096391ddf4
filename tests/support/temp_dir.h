// A fresh temporary directory per test, removed afterwards.
#pragma once

#include <filesystem>

namespace vx::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

 private:
  std::filesystem::path path_;
};

// The source tree (for templates/ and golden files): $VXKBR_SOURCE_DIR as set
// by ctest, else the tree this binary was built from.
std::filesystem::path SourceDir();

}  // namespace vx::testing
