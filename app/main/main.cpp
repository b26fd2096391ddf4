/*
 * Passes the command line to VxkbrMain, whose result becomes the exit status.
 */
#include "app/vxkbr_main.h"

int main(int argc, char** argv) { return vx::app::VxkbrMain(argc, argv); }
