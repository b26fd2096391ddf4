// Running external programs while the screen is handed over: the user's
// shell (SHELL, F5 everywhere) and the graphics program. Programs are
// started directly (fork and exec, no command interpreter in between), so
// no text of the program's data can ever become part of a command.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"
#include "screen/screen.h"

namespace vx::app {

// The shell to run: $SHELL when it names an absolute path to an executable
// file, otherwise /bin/sh.
std::filesystem::path UserShell();

// Runs `program` with `args` (argv[1..]) in directory `dir` and waits for
// it. Returns its exit status (0-255), or 128 + signal number when a
// signal ended it. Errors: io when it could not be started.
Result<int> RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& dir);

// SHELL: saves the screen, shows "Mit EXIT gelangen Sie wieder zurück zu
// VX-KBR !" on a cleared screen in "W/N", gives the terminal to the user's
// shell (started in `dir`) until it exits, then takes it back and restores
// the screen. A shell that cannot be started is reported in the message row.
void Shell(screen::Screen& s, const std::filesystem::path& dir);

}  // namespace vx::app
