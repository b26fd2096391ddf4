/*
 * Makes a uniquely named directory in the constructor and removes it with its contents in the
 * destructor.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <string>

namespace vx::testing {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "vxkbr-test-XXXXXX").string();
  char* p = mkdtemp(templ.data());
  path_ = p ? std::filesystem::path(p) : std::filesystem::path(templ);
}

TempDir::~TempDir() {
  // Failures of remove_all land in ec instead of being thrown from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path SourceDir() {
  if (const char* s = std::getenv("VXKBR_SOURCE_DIR")) return s;
  return VXKBR_SOURCE_DIR_FALLBACK;
}

}  // namespace vx::testing
