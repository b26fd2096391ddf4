#include "app/vxkbr_main.h"

#include <cstdio>
#include <cstring>

namespace vx::app {

int VxkbrMain(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("VX-KBR 1.36");
    return 0;
  }
  std::fputs("vxkbr: not yet complete\n", stderr);
  return 1;
}

}  // namespace vx::app
