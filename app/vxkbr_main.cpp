#include "app/vxkbr_main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace vx::app {

int VxkbrMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine c = ParseCommandLine(args);
  switch (c.action) {
    case CommandLine::Action::help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::error:
      std::fprintf(stderr, "vxkbr: %s\n(vxkbr --help zeigt den Aufruf)\n", c.error.c_str());
      return 2;
    default:
      std::fputs("vxkbr: noch nicht vollständig\n", stderr);
      return 1;
  }
}

}  // namespace vx::app
