/*
 * Checks which SHELL values are accepted and how a program receives its arguments, directory and
 * exit status, using a small script in a temporary directory.
 */
#include "app/external.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

TEST(External, UserShellTakesOnlyAnAbsoluteExecutable) {
  struct Row {
    const char* shell;  // nullptr: unset
    const char* expected;
  };
  // /etc/passwd is not executable, /bin is a directory, and a value with arguments is taken whole
  // as a path that does not exist.
  const Row rows[] = {
      {nullptr, "/bin/sh"},       {"", "/bin/sh"},
      {"bash", "/bin/sh"},        {"/gibt/es/nicht", "/bin/sh"},
      {"/etc/passwd", "/bin/sh"}, {"/bin/sh -c 'rm -rf /'", "/bin/sh"},
      {"/bin", "/bin/sh"},        {"/bin/true", "/bin/true"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shell ? r.shell : "(unset)");
    if (r.shell)
      setenv("SHELL", r.shell, 1);
    else
      unsetenv("SHELL");
    EXPECT_EQ(UserShell(), std::filesystem::path(r.expected));
  }
}

TEST(External, RunProgramPassesArgumentsAsTheyAreInItsDirectory) {
  testing::TempDir dir;
  std::filesystem::path script = dir / "prog";
  // A '|' after each argument shows where it ends, and the relative out.txt lands in the directory
  // the program was started in. The temporary stream closes with this statement, before the script
  // runs.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > out.txt\nexit 3\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  Result<int> r = RunProgram(script, {"a b", "$(touch boom)", ";ls"}, dir.path());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, 3);
  std::ifstream in(dir / "out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(out, "a b|$(touch boom)|;ls|");
  // The file would exist if a shell had expanded the second argument.
  EXPECT_FALSE(std::filesystem::exists(dir / "boom"));
  EXPECT_EQ(RunProgram(dir / "fehlt", {}, dir.path()).status().code(), Code::io);
}

}  // namespace
}  // namespace vx::app
