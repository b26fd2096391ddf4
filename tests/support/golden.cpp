/*
 * Compares a text byte for byte with its stored file and turns the first difference into a
 * readable failure, or writes the file when the environment asks for it.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace vx::testing {
namespace {

// Returns line n, counted from 0, without its newline; for a text of two lines, n = 2 gives the
// end marker.
std::string LineAt(std::string_view text, size_t n) {
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return "<Ende>";
    start = nl + 1;
  }
  size_t end = text.find('\n', start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& name, std::string_view text) {
  std::filesystem::path path = SourceDir() / "tests" / "golden" / name;
  const char* update = std::getenv("VXKBR_UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return ::testing::AssertionFailure() << "golden file written: " << path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure()
           << "no golden file " << path << " (write it with VXKBR_UPDATE_GOLDEN=1)";
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string want = ss.str();
  if (want == text) return ::testing::AssertionSuccess();
  size_t line = 0;
  // Newlines in the common start give the line: with one shared newline before the difference,
  // line is 1 and the message says 2. A shorter text stops the loop at its end.
  for (size_t i = 0; i < std::min(want.size(), text.size()) && want[i] == text[i]; ++i) {
    if (want[i] == '\n') ++line;
  }
  return ::testing::AssertionFailure()
         << name << " differs in line " << line + 1 << ":\n  golden: " << LineAt(want, line)
         << "\n  got:    " << LineAt(text, line);
}

}  // namespace vx::testing
