#include "base/error.h"

#include <cerrno>

#include "base/cp437.h"

namespace vx {

FatalError::FatalError(ErrorKind kind, std::string description, std::string name,
                       std::string procedure, int line)
    : std::runtime_error(description + (name.empty() ? "" : ": " + name)),
      kind_(kind),
      description_(std::move(description)),
      name_(std::move(name)),
      procedure_(std::move(procedure)),
      line_(line) {}

FatalError& FatalError::SetProcedure(std::string procedure, int line) {
  if (procedure_.empty()) {
    procedure_ = std::move(procedure);
    line_ = line;
  }
  return *this;
}

FatalError& FatalError::AddContext(std::string what) {
  context_.push_back(std::move(what));
  return *this;
}

std::string SystemErrorText(int err) {
  switch (err) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht vorhanden";
    case EACCES:
    case EPERM:
      return "Zugriff verweigert";
    case ENOSPC:
    case EDQUOT:
      return "Festplatte voll";
    case EROFS:
      return "Laufwerk nur lesbar";
    case EMFILE:
    case ENFILE:
      return "Zu viele offene Dateien";
    case EIO:
      return "Lese- oder Schreibfehler des Laufwerks";
    case EEXIST:
      return "Schon vorhanden";
    case ENOTEMPTY:
      return "Verzeichnis nicht leer";
    case EISDIR:
      return "Ist ein Verzeichnis";
    case ENOTDIR:
      return "Kein Verzeichnis";
    case ENAMETOOLONG:
      return "Name zu lang";
    case EBUSY:
    case EAGAIN:
      return "Wird gerade benutzt";
    case EFBIG:
      return Dos("Datei zu groß");
    case EXDEV:
      return "Anderes Laufwerk";
    default:
      return "Systemfehler " + std::to_string(err);
  }
}

FatalError StatusFatal(const Status& s, std::string name, std::string procedure) {
  ErrorKind kind = ErrorKind::internal;
  int os = 0;
  switch (s.code()) {
    case Code::not_found:
      kind = ErrorKind::missing_file;
      os = ENOENT;
      break;
    case Code::corrupt:
      kind = ErrorKind::corrupt;
      break;
    case Code::io:
    case Code::locked:
      kind = ErrorKind::io;
      break;
    default:
      break;
  }
  FatalError e(kind, s.message(), std::move(name), std::move(procedure));
  if (os != 0) e.SetOsError(os);
  return e;
}

FatalError IoFatal(const Status& s, std::string name, std::string procedure) {
  return FatalError(s.code() == Code::corrupt ? ErrorKind::corrupt : ErrorKind::io, s.message(),
                    std::move(name), std::move(procedure));
}

void CheckIo(const Status& s, std::string_view name, std::string_view procedure) {
  if (!s.ok()) throw IoFatal(s, std::string(name), std::string(procedure));
}

}  // namespace vx
