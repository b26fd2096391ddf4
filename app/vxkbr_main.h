// The program entry: the command line (--install, --help, --version, the
// optional colour word), then start-up and the main menu.
#pragma once

namespace vx::app {

// Returns the process exit code.
int VxkbrMain(int argc, char** argv);

}  // namespace vx::app
