// The program entry: the command line (--install, --help, --version, the
// optional colour word), then start-up and the main menu.
#pragma once

namespace vx::app {

// Returns the process exit code: 0 after a normal end, 1 after an error
// (the error window, a failed installation), 2 for a wrong command line.
int VxkbrMain(int argc, char** argv);

}  // namespace vx::app
