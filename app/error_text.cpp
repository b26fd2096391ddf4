/*
 * Turns a FatalError into the German lines of the error window and those lines into rows of
 * limited width. ErrorWindowLines gets five lines from RawLines, either fixed plain sentences or
 * labelled entries, and appends the gathered context. ErrorWindowRows wraps such lines one by one
 * and then gives up empty rows while there are more than five. Widths are string sizes, which
 * relies on cp437 texts taking one byte per column.
 */
#include "app/error_text.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/cp437.h"

namespace vx::app {
namespace {

std::array<std::string, 3> StandardLines(const FatalError& e) {
  // A line number of 0 leaves an empty third entry instead of dropping it, so the entries after it
  // keep their places.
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
  // Has to come before the general file branch, which would accept these errors as well.
  if (PlainWords(e)) return dos == 2 ? MissingFile(e.name()) : TooManyFiles(e.name());
  if (IsFileError(e.kind())) {
    return Standard(e, Dos("Dateiname ......: ") + e.name(),
                    Dos("Fehlernummer ...: ") + std::to_string(dos));
  }
  if (e.kind() == ErrorKind::undefined)
    return Standard(e, Dos("Variablenname ..: ") + e.name(), "");
  // Without a name the error falls through to two empty lines, so no bare label is shown.
  if (e.kind() == ErrorKind::corrupt && !e.name().empty())
    return Standard(e, Dos("Dateiname ......: ") + e.name(), "");
  return Standard(e, "", "");
}

}  // namespace

FatalError StatusError(const Status& s, std::string name, std::string procedure) {
  return StatusFatal(s, std::move(name), std::move(procedure));
}

int DosErrorNumber(const FatalError& e) {
  // An errno set on the error wins over its kind: kind io with ENOENT gives 2, ENOSPC passes
  // through unchanged. The kind decides only when os_error() is 0.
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
  if (!e.context().empty()) lines.push_back(Dos("Aufgetreten ....: ") + ContextText(e.context()));
  return lines;
}

namespace {

constexpr size_t kLabelWidth = 18;  // "Art des Fehlers : "

// A path too long for `width` columns: its beginning, "...", and as much of
// its end as fits, cut at a '/' where one lies in the kept end.
std::string ShortenPath(const std::string& path, size_t width) {
  if (path.size() <= width || width < 12) return path;
  // A word of 53 characters in 39 columns keeps 13 at the front and 23 at the end; moving the end
  // forward to its first '/' can make the result shorter, here 37.
  size_t head = width / 3;
  size_t tail = width - head - 3;
  std::string end = path.substr(path.size() - tail);
  size_t slash = end.find('/');
  // A '/' in the second half of the end is ignored, since cutting there would throw away more than
  // half of what was kept.
  if (slash != std::string::npos && slash < end.size() / 2) end = end.substr(slash);
  return path.substr(0, head) + "..." + end;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    if (end > i) out.emplace_back(text.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

// One line of the window over as many rows as it needs.
std::vector<std::string> WrapLine(const std::string& line) {
  // A line that fits keeps its double blanks; an empty one yields one empty row. Longer lines are
  // rebuilt from Words, which leaves single blanks.
  if (line.size() <= kErrorRowWidth) return {line};
  // A label is recognised by ": " at offsets 16 and 17, with text after it.
  bool labelled = line.size() > kLabelWidth && line.compare(kLabelWidth - 2, 2, ": ") == 0;
  const size_t indent = labelled ? kLabelWidth : 0;
  const size_t room = kErrorRowWidth - indent;
  std::vector<std::string> rows;
  std::string row;  // the current row after its indent
  auto flush = [&] {
    rows.push_back((rows.empty() ? line.substr(0, indent) : std::string(indent, ' ')) + row);
    row.clear();
  };
  for (std::string word : Words(std::string_view(line).substr(indent))) {
    if (word.size() > room && word.find('/') != std::string::npos) word = ShortenPath(word, room);
    if (!row.empty() && row.size() + 1 + word.size() > room) flush();
    // The row is empty here, because a word this long has just forced a flush, so assigning to it
    // loses nothing. A word of 100 characters in 39 columns is split into 39, 39 and 22.
    for (; word.size() > room; word.erase(0, room)) {
      row = word.substr(0, room);
      flush();
    }
    if (!row.empty()) row += ' ';
    row += word;
  }
  if (!row.empty()) flush();
  return rows;
}

}  // namespace

std::vector<std::string> ErrorWindowRows(const ErrorLines& lines) {
  std::vector<std::string> all;
  for (const std::string& l : lines) {
    for (std::string& r : WrapLine(l)) all.push_back(std::move(r));
  }
  // Going backwards keeps the lower indexes valid after an erase.
  for (size_t i = all.size(); i-- > 0 && all.size() > kErrorLines;) {
    if (all[i].empty()) all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (all.size() < kErrorLines) all.emplace_back();
  return all;
}

}  // namespace vx::app
