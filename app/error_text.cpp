#include "app/error_text.h"

#include <cerrno>

#include "base/cp437.h"

namespace vx::app {
namespace {

constexpr size_t kWidth = 57;

std::array<std::string, 3> StandardLines(const FatalError& e) {
  return {Dos("Art des Fehlers : ") + e.description(), Dos("Funktionsname ..: ") + e.procedure(),
          e.line() == 0 ? std::string() : Dos("Zeile ..........: ") + std::to_string(e.line())};
}

ErrorLines Standard(const FatalError& e, std::string l4, std::string l5) {
  auto s = StandardLines(e);
  return {s[0], s[1], s[2], std::move(l4), std::move(l5)};
}

ErrorLines MissingFile(const std::string& file) {
  return {Dos("Datei ") + file + Dos(" ist nicht vorhanden! Könnte es sein,"),
          Dos("daß  sie gelöscht wurde,  Ihre Festplatte  voll ist,"),
          Dos("oder daß das Programm falsch installiert wurde?"), Dos("(-> \"install.txt\")"), ""};
}

ErrorLines TooManyFiles(const std::string& file) {
  return {Dos("Datei ") + file + Dos(" konnte nicht geöffnet werden. Der"),
          Dos("Grund dafür ist meistens, daß in der Datei \"config."),
          Dos("sys\" folgende Zeile fehlt:  \"files=20\". Diese Datei"),
          Dos("muß im Stammverzeichnis von c: stehen!"), ""};
}

bool IsFileError(ErrorKind k) {
  return k == ErrorKind::io || k == ErrorKind::missing_file || k == ErrorKind::open_files;
}

// The two installation problems explained in plain words.
bool PlainWords(const FatalError& e) {
  int dos = DosErrorNumber(e);
  return IsFileError(e.kind()) && e.line() == 0 && (dos == 2 || dos == 4);
}

ErrorLines RawLines(const FatalError& e) {
  int dos = DosErrorNumber(e);
  if (PlainWords(e)) return dos == 2 ? MissingFile(e.name()) : TooManyFiles(e.name());
  if (IsFileError(e.kind())) {
    return Standard(e, Dos("Dateiname ......: ") + e.name(),
                    Dos("Fehlernummer ...: ") + std::to_string(dos));
  }
  if (e.kind() == ErrorKind::undefined)
    return Standard(e, Dos("Variablenname ..: ") + e.name(), "");
  if (e.kind() == ErrorKind::corrupt && !e.name().empty())
    return Standard(e, Dos("Dateiname ......: ") + e.name(), "");
  return Standard(e, "", "");
}

}  // namespace

FatalError StatusError(const Status& s, std::string name, std::string procedure) {
  return StatusFatal(s, std::move(name), std::move(procedure));
}

int DosErrorNumber(const FatalError& e) {
  switch (e.os_error()) {
    case 0:
      break;
    case ENOENT:
      return 2;
    case EMFILE:
    case ENFILE:
      return 4;
    default:
      return e.os_error();
  }
  if (e.kind() == ErrorKind::missing_file) return 2;
  if (e.kind() == ErrorKind::open_files) return 4;
  return 0;
}

ErrorLines ErrorWindowLines(const FatalError& e) {
  ErrorLines lines = RawLines(e);
  bool plain = PlainWords(e);
  size_t next = 0;
  for (size_t i = 3; i < lines.size() && !plain; ++i) {
    if (lines[i].empty() && next < e.context().size()) lines[i] = e.context()[next++];
  }
  for (std::string& l : lines) {
    if (l.size() > kWidth) l.resize(kWidth);
  }
  return lines;
}

}  // namespace vx::app
