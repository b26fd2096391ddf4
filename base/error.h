// Fatal run-time errors: the failures the program ends through its error
// window (a missing file, a damaged index, a full disk, an undefined name in
// an expression). They are thrown, gather context on the way up, and are
// caught in one place in app/.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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
  // Adds a context frame ("beim Buchen von Beleg 4711"); the innermost
  // comes first.
  FatalError& AddContext(std::string what);
  // Adds the frames a failed Status gathered (innermost first).
  FatalError& AddContext(const Status& s);

 private:
  ErrorKind kind_;
  std::string description_;
  std::string name_;
  std::string procedure_;
  int line_;
  int os_error_ = 0;
  std::vector<std::string> context_;
};

// The context frames joined for a reader, innermost first:
// "beim Aktualisieren von BUCHEN.NTX, beim Buchen von Beleg 4711"; empty
// without frames.
std::string ContextText(const std::vector<std::string>& frames);

// `text` with every word that holds the path of a file with an extension
// ("/home/kbr/01/2026/BUCHEN.NTX:") reduced to its last part
// ("BUCHEN.NTX:"): a reason short enough for a message line, the file still
// named. Devices and directories ("/dev/lp0", "01/2026/") stay whole.
std::string FileNamesOnly(std::string_view text);

// `text` followed by " (" + the context + ")" when that fits into `width`
// columns, with the paths in the text reduced to file names (FileNamesOnly)
// when only that makes it fit; else `text` as it is: the reason comes
// before the context.
std::string WithContext(std::string_view text, const std::vector<std::string>& frames,
                        size_t width);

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

// Runs `work()` as the step `what` names in the user's terms ("beim Anlegen
// des Jahres 2027"): a FatalError thrown out of it, or a failed Status or
// Result it returns, leaves with `what` added as a context frame. Other
// results and exceptions pass unchanged.
template <typename F>
decltype(auto) InContext(std::string_view what, F&& work) {
  using R = std::invoke_result_t<F>;
  try {
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(work)();
    } else if constexpr (std::is_same_v<std::decay_t<R>, Status>) {
      Status s = std::forward<F>(work)();
      s.AddContext(std::string(what));
      return s;
    } else if constexpr (requires(R r) { r.status(); r.ok(); }) {
      R r = std::forward<F>(work)();
      if (r.ok()) return r;
      return R(r.status().AddContext(std::string(what)));
    } else {
      return std::forward<F>(work)();
    }
  } catch (FatalError& e) {
    e.AddContext(std::string(what));
    throw;
  }
}

}  // namespace vx
