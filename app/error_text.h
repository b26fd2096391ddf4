// The five explanation lines of the error window for a fatal error, as the
// error procedures of the program word them (cp437 texts):
//   expression, type, syntax, argument   description, procedure, line
//   undefined name                       ... + "Variablenname ..: " name
//   missing file (no line number)        plain words naming the file
//   too many open files (no line)        plain words naming the file
//   other file errors                    ... + file name + error number
//   damaged table or index, other        description, procedure, line
// Lines left free show the innermost context the error gathered.
#pragma once

#include <array>
#include <string>

#include "base/error.h"
#include "base/status.h"

namespace vx::app {

using ErrorLines = std::array<std::string, 5>;

// The fatal error for a failed Status of a table or file operation: a
// missing file, damaged data, an I/O failure; `name` is the file, the
// procedure where it happened.
FatalError StatusError(const Status& s, std::string name, std::string procedure);

// The window lines for `e`, each cut to the 57 columns the window holds.
ErrorLines ErrorWindowLines(const FatalError& e);

// The operating-system error number the window shows: e.os_error(), or the
// classic number of the kind (2 file not found, 4 too many open files).
int DosErrorNumber(const FatalError& e);

}  // namespace vx::app
