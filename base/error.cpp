/*
 * Turns failures into the FatalError exceptions the program throws, and words them for the reader.
 * A failed Status enters through StatusFatal, IoFatal or CheckIo, which choose an ErrorKind and
 * copy message and frames; further frames are appended on the way up. The text helpers work apart
 * from that: WithContext joins a reason and its frames with the help of ContextText and
 * FileNamesOnly.
 */
#include "base/error.h"

#include <cerrno>

#include "base/cp437.h"

namespace vx {

// The base class is initialised first, so what() is built before description and name are moved
// into the members. "voll" with "KONTEN.DBF" gives "voll: KONTEN.DBF"; frames added later do not
// reach what().
FatalError::FatalError(ErrorKind kind, std::string description, std::string name,
                       std::string procedure, int line)
    : std::runtime_error(description + (name.empty() ? "" : ": " + name)),
      kind_(kind),
      description_(std::move(description)),
      name_(std::move(name)),
      procedure_(std::move(procedure)),
      line_(line) {}

// The first non-empty procedure wins, so an outer layer cannot overwrite the place an inner one
// recorded.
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

FatalError& FatalError::AddContext(const Status& s) {
  for (const std::string& c : s.context()) context_.push_back(c);
  return *this;
}

std::string ContextText(const std::vector<std::string>& frames) {
  std::string out;
  for (const std::string& f : frames) out += (out.empty() ? "" : ", ") + f;
  return out;
}

std::string FileNamesOnly(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Two blanks in a row yield an empty word, so the spacing of the text is kept.
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    // Only a file with an extension is reduced ("/dev/lp0" stays whole).
    const size_t slash = word.rfind('/');
    // The dot must follow the last slash: "/a.b/lp0" stays whole although a directory has a dot.
    if (slash != std::string_view::npos && word.find('.', slash) != std::string_view::npos) {
      word.remove_prefix(slash + 1);
    }
    out += word;
    if (end < text.size()) out += ' ';
    i = end + 1;
  }
  return out;
}

std::string WithContext(std::string_view text, const std::vector<std::string>& frames,
                        size_t width) {
  const std::string where = frames.empty() ? "" : " (" + ContextText(frames) + ")";
  if (text.size() + where.size() <= width) return std::string(text) + where;
  const std::string shorter = FileNamesOnly(text);
  if (shorter.size() + where.size() <= width) return shorter + where;
  // Nothing is cut off here: the full text comes back even when it is wider than `width` by
  // itself.
  return std::string(text);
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
      // The only text here with a letter outside ASCII, hence the only one passed through Dos.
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
      // A Status carries no errno, so the number is supplied here; the other kinds leave
      // os_error() at 0.
      os = ENOENT;
      break;
    case Code::corrupt:
      kind = ErrorKind::corrupt;
      break;
    case Code::io:
    case Code::locked:
      kind = ErrorKind::io;
      break;
    // invalid, exists and cancelled end here. So would an ok Status, which is not checked for:
    // pass failures only.
    default:
      break;
  }
  FatalError e(kind, s.message(), std::move(name), std::move(procedure));
  if (os != 0) e.SetOsError(os);
  e.AddContext(s);
  return e;
}

// Unlike in StatusFatal, not_found becomes a plain io error without a system error number.
FatalError IoFatal(const Status& s, std::string name, std::string procedure) {
  FatalError e(s.code() == Code::corrupt ? ErrorKind::corrupt : ErrorKind::io, s.message(),
               std::move(name), std::move(procedure));
  e.AddContext(s);
  return e;
}

void CheckIo(const Status& s, std::string_view name, std::string_view procedure) {
  if (!s.ok()) throw IoFatal(s, std::string(name), std::string(procedure));
}

}  // namespace vx
