// Fatal run-time errors: the failures the program ends through its error
// window (a missing file, a damaged index, a full disk, an undefined name in
// an expression). They are thrown, gather context on the way up, and are
// caught in one place in app/.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"

namespace vx {

enum class ErrorKind {
  io,            // read/write/open failure of a file ("DOS-Fehler")
  missing_file,  // a file the program needs is not there
  open_files,    // too many open files
  corrupt,       // a damaged table or index
  undefined,     // undefined variable, field, alias or procedure
  type,          // type mismatch in an expression
  syntax,        // syntax error in an expression
  argument,      // wrong argument of a function
  internal,      // anything else
};

// A fatal error with what the error window shows: the description, the
// procedure and line where it happened, the name involved (file, variable),
// and the context lines added while it travelled up.
class FatalError : public std::runtime_error {
 public:
  FatalError(ErrorKind kind, std::string description, std::string name = {},
             std::string procedure = {}, int line = 0);

  ErrorKind kind() const { return kind_; }
  const std::string& description() const { return description_; }
  const std::string& name() const { return name_; }
  const std::string& procedure() const { return procedure_; }
  int line() const { return line_; }
  const std::vector<std::string>& context() const { return context_; }
  int os_error() const { return os_error_; }

  FatalError& SetProcedure(std::string procedure, int line = 0);
  FatalError& SetOsError(int err) {
    os_error_ = err;
    return *this;
  }
  // Adds "while ..." context; the innermost comes first.
  FatalError& AddContext(std::string what);

 private:
  ErrorKind kind_;
  std::string description_;
  std::string name_;
  std::string procedure_;
  int line_;
  int os_error_ = 0;
  std::vector<std::string> context_;
};

// The system's error number `err` (errno) in the program's words, e.g.
// "Zugriff verweigert"; numbers without a text of their own give
// "Systemfehler <number>".
std::string SystemErrorText(int err);

// The fatal error for a failed Status of a table or file operation, `name`
// the file: a missing file (with the system's "no such file" number), a
// damaged one, an I/O failure (a lock held elsewhere included); anything
// else is an internal error.
FatalError StatusFatal(const Status& s, std::string name = {}, std::string procedure = {});

// The coarser reading the booking dialogs give their tables' failures: a
// damaged file, or else an I/O failure.
FatalError IoFatal(const Status& s, std::string name = {}, std::string procedure = {});

// Throws IoFatal when `s` failed.
void CheckIo(const Status& s, std::string_view name, std::string_view procedure);

// The value of `r`; throws IoFatal when it failed.
template <typename T>
T CheckedIo(Result<T> r, std::string_view name, std::string_view procedure) {
  CheckIo(r.status(), name, procedure);
  return std::move(*r);
}

}  // namespace vx
