// The command line of vxkbr:
//   vxkbr [WORT]          run in the current directory; a word containing
//                         "sw" chooses black and white
//   vxkbr --install DIR   create a complete program directory
//   vxkbr --demo DIR [--bookings N]
//                         a program directory with a demo client and a
//                         year of N bookings (default 600)
//   vxkbr --convert DIR   convert a program directory of an older version
//   vxkbr --pdf FILE.PRN OUT.PDF
//                         render a printer byte stream (a spool file) as PDF
//   vxkbr --help | -h     usage
//   vxkbr --version | -V  program name and version
#pragma once

#include <string>
#include <vector>

namespace vx::app {

struct CommandLine {
  enum class Action { run, install, demo, convert, pdf, help, version, error };
  Action action = Action::run;
  std::string word;          // run: the display word ("" when absent)
  std::string dir;           // install, demo, convert: the directory to work on; pdf: FILE.PRN
  std::string output;        // pdf: OUT.PDF
  long long bookings = 600;  // demo: how many bookings
  std::string error;         // error: what is wrong, for the user
};

// Parses the arguments after the program name. "--" ends the options, so a
// word beginning with "-" can still be given.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text (UTF-8) and the version line.
std::string UsageText();
std::string VersionText();

}  // namespace vx::app
