// The five explanation lines of the error window for a fatal error, as the
// error procedures of the program word them (cp437 texts):
//   expression, type, syntax, argument   description, procedure, line
//   undefined name                       ... + "Variablenname ..: " name
//   missing file (no line number)        plain words naming the file
//   too many open files (no line)        plain words naming the file
//   other file errors                    ... + file name + error number
//   damaged table or index, other        description, procedure, line
// The context the error gathered on the way up follows as a sixth line,
// "Aufgetreten ....: beim Aktualisieren von BUCHEN.NTX, beim Buchen von
// Beleg 4711".
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/status.h"

namespace vx::app {

// The five lines of the window, then the context line when there is one.
using ErrorLines = std::vector<std::string>;

// The lines the window always has.
inline constexpr size_t kErrorLines = 5;

// The fatal error for a failed Status of a table or file operation: a
// missing file, damaged data, an I/O failure; `name` is the file, the
// procedure where it happened.
FatalError StatusError(const Status& s, std::string name, std::string procedure);

// The window lines for `e`, whole: nothing is cut, the terminal shows
// them as they are once the program has ended.
ErrorLines ErrorWindowLines(const FatalError& e);

// The columns a row of the error window holds.
inline constexpr size_t kErrorRowWidth = 57;

// The rows the window shows for `lines`: each line wrapped at blanks over
// as many rows as it needs (its continuation rows indented under the text
// after a "Label ...: " of 18 columns), a path too long for a row shortened
// in the middle ("/home/.../01/2026/BUCHEN.DBF"), a word too long without a
// '/' broken. Empty lines are kept while the five rows of the window
// suffice; when the text needs more rows, empty lines are left out (the
// last first) as far as that saves rows, so a context line takes the place
// of a free one. Never fewer than five rows; every row at most
// kErrorRowWidth columns.
std::vector<std::string> ErrorWindowRows(const ErrorLines& lines);

// The operating-system error number the window shows: e.os_error(), or the
// classic number of the kind (2 file not found, 4 too many open files).
int DosErrorNumber(const FatalError& e);

}  // namespace vx::app
