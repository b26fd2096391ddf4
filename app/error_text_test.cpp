/*
 * Checks the wording, the context line and the wrapping of the error window, mostly with tables of
 * cases. Errors built by Make share one description and one procedure, so the expected tables can
 * reuse the same first two lines. Expected texts with umlauts go through Dos, because the results
 * are cp437 and are compared byte by byte. Joined strips wrapping and indentation where only the
 * words matter.
 */
#include "app/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/cp437.h"

namespace vx::app {
namespace {

FatalError Make(ErrorKind k, std::string name, int line, int os = 0) {
  FatalError e(k, "Fehler", std::move(name), "PARA_DEKL", line);
  // Without an errno DosErrorNumber has to fall back on the kind of the error.
  if (os) e.SetOsError(os);
  return e;
}

TEST(ErrorText, EachCategoryGetsItsWindow) {
  struct Row {
    const char* what;
    FatalError error;
    ErrorLines lines;
  };
  const std::string art = Dos("Art des Fehlers : Fehler");
  const std::string fn = Dos("Funktionsname ..: PARA_DEKL");
  const std::string z7 = Dos("Zeile ..........: 7");
  // The two missing_file rows differ only in their line number, 0 against 7, which switches from
  // the plain words to the labelled lines; their number 2 comes from the kind. The ENOENT and
  // EMFILE rows have kind io, so there the errno alone selects the plain words. ENOSPC has no
  // wording of its own and is printed as the platform's number.
  const Row rows[] = {
      {"missing file without line",
       Make(ErrorKind::missing_file, "PARAM01.DBF", 0),
       {Dos("Datei PARAM01.DBF ist nicht vorhanden! Könnte es sein,"),
        Dos("daß  sie gelöscht wurde,  Ihre Festplatte  voll ist,"),
        Dos("oder daß das Programm falsch installiert wurde?"), "(-> \"install.txt\")", ""}},
      {"missing file with line",
       Make(ErrorKind::missing_file, "PARAM01.DBF", 7),
       {art, fn, z7, Dos("Dateiname ......: PARAM01.DBF"), Dos("Fehlernummer ...: 2")}},
      {"ENOENT from the system",
       Make(ErrorKind::io, "A.DBF", 0, ENOENT),
       {Dos("Datei A.DBF ist nicht vorhanden! Könnte es sein,"),
        Dos("daß  sie gelöscht wurde,  Ihre Festplatte  voll ist,"),
        Dos("oder daß das Programm falsch installiert wurde?"), "(-> \"install.txt\")", ""}},
      {"too many files",
       Make(ErrorKind::io, "B.NTX", 0, EMFILE),
       {Dos("Datei B.NTX konnte nicht geöffnet werden. Der"),
        Dos("Grund dafür ist meistens, daß in der Datei \"config."),
        Dos("sys\" folgende Zeile fehlt:  \"files=20\". Diese Datei"),
        Dos("muß im Stammverzeichnis von c: stehen!"), ""}},
      {"disk full",
       Make(ErrorKind::io, "BUCHEN.DBF", 0, ENOSPC),
       {art, fn, "", Dos("Dateiname ......: BUCHEN.DBF"),
        Dos("Fehlernummer ...: ") + std::to_string(ENOSPC)}},
      {"undefined",
       Make(ErrorKind::undefined, "WAHL_DATUM", 3),
       {art, fn, Dos("Zeile ..........: 3"), Dos("Variablenname ..: WAHL_DATUM"), ""}},
      {"type", Make(ErrorKind::type, "", 0), {art, fn, "", "", ""}},
      {"corrupt",
       Make(ErrorKind::corrupt, "KR.NTX", 0),
       {art, fn, "", Dos("Dateiname ......: KR.NTX"), ""}},
      {"internal", Make(ErrorKind::internal, "", 0), {art, fn, "", "", ""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ErrorLines got = ErrorWindowLines(r.error);
    // Comparing by index names the line that differs. The loop reads five entries without checking
    // the size, so it depends on RawLines returning five in each of its branches.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(got[i], r.lines[i]) << "line " << i + 1;
  }
}

// The context an error gathered follows the five lines the window
// prescribes, which stay as they are; it takes the place of a free line so
// the window keeps its size where it can, and wraps under its label.
TEST(ErrorText, ContextFollowsTheFiveLinesWhereThereIsRoom) {
  const std::string art = Dos("Art des Fehlers : Fehler");
  const std::string fn = Dos("Funktionsname ..: PARA_DEKL");
  const std::string where = Dos("Aufgetreten ....: ");
  const std::string pad(18, ' ');
  struct Row {
    const char* what;
    FatalError error;
    std::vector<std::string> context;  // innermost first
    std::vector<std::string> rows;
  };
  // The syntax error starts with three empty lines and one context line, six rows in all; dropping
  // the last empty one gives five. The file error has a single empty line and a context of two
  // rows, so seven rows shrink to six and no further. There "beim Aktualisieren von BUCHEN.NTX,
  // beim" fills the 39 columns beside the label exactly.
  const Row rows[] = {
      {"free lines: the window keeps its five rows",
       Make(ErrorKind::syntax, "", 0),
       {"beim Auswerten von kontonr+x"},
       {art, fn, "", "", where + "beim Auswerten von kontonr+x"}},
      {"a file error: the free line number row gives way",
       Make(ErrorKind::io, "BUCHEN.DBF", 0, ENOSPC),
       {"beim Aktualisieren von BUCHEN.NTX", "beim Buchen von Beleg 4711"},
       {art, fn, Dos("Dateiname ......: BUCHEN.DBF"),
        Dos("Fehlernummer ...: ") + std::to_string(ENOSPC),
        where + "beim Aktualisieren von BUCHEN.NTX, beim",
        pad + "Buchen von Beleg 4711"}},
      {"the plain words of a missing file, then where",
       Make(ErrorKind::missing_file, "PARAM01.DBF", 0),
       {"beim Anlegen des Jahres 2027"},
       {Dos("Datei PARAM01.DBF ist nicht vorhanden! Könnte es sein,"),
        Dos("daß  sie gelöscht wurde,  Ihre Festplatte  voll ist,"),
        Dos("oder daß das Programm falsch installiert wurde?"), "(-> \"install.txt\")",
        where + "beim Anlegen des Jahres 2027"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const ErrorLines plain = ErrorWindowLines(r.error);
    // The context goes onto a copy, so that the lines without context come from the same error and
    // can be compared with the first five.
    FatalError e = r.error;
    for (const std::string& c : r.context) e.AddContext(c);
    const ErrorLines lines = ErrorWindowLines(e);
    // Must be an ASSERT: the next check forms an iterator five entries past the beginning, which
    // would be invalid for a shorter result.
    ASSERT_EQ(lines.size(), kErrorLines + 1);
    EXPECT_EQ(ErrorLines(lines.begin(), lines.begin() + kErrorLines), plain);
    EXPECT_EQ(ErrorWindowRows(lines), r.rows);
  }
}

// A failed Status keeps the frames the layers added on its way up, and the
// fatal error made of it shows them.
TEST(ErrorText, StatusContextReachesTheWindow) {
  Status s = Status::Io("prog/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen");
  s.AddContext("beim Aktualisieren von BUCHEN.NTX");
  // The frame added to the Status has to survive the conversion and stand before the one added to
  // the FatalError afterwards.
  FatalError e = StatusError(s, "BUCHEN.DBF", "B_MASKE");
  e.AddContext("beim Buchen von Beleg 7");
  const ErrorLines lines = ErrorWindowLines(e);
  // The line is longer than a row of 57 columns and still in one piece, since wrapping is left to
  // ErrorWindowRows.
  EXPECT_EQ(lines.back(),
            Dos("Aufgetreten ....: beim Aktualisieren von BUCHEN.NTX, beim Buchen von Beleg 7"));
}

// The words of `rows` joined by single blanks: what a reader sees.
std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) {
    for (size_t i = 0; i < r.size();) {
      size_t end = r.find(' ', i);
      if (end == std::string::npos) end = r.size();
      // Runs of blanks and empty rows add no word, so the indent of continuation rows and the
      // dropped empty lines leave no trace in the result.
      if (end > i) out += (out.empty() ? "" : " ") + r.substr(i, end - i);
      i = end + 1;
    }
  }
  return out;
}

TEST(ErrorText, WindowRowsShowTheWholeReason) {
  const std::string art = Dos("Art des Fehlers : ");
  const std::string damaged =
      Dos("Datei BUCHEN.DBF ist beschädigt (nur 53 von 54 Sätzen, Position 12345)");
  // The path has 52 characters; the colon that follows it in the table belongs to the same word
  // and makes it 53.
  const std::string long_path = "/home/buchhaltung/vxkbr/programm/01/2026/PARAM01.DBF";
  struct Row {
    const char* what;
    ErrorLines lines;
    std::vector<std::string> rows;
  };
  // In the second case "Datei BUCHEN.DBF ist beschädigt (nur 53" takes exactly 39 columns, which
  // holds only while the umlaut counts as one byte. The wrapped line makes six rows, so the last
  // empty line goes and the one in the middle stays. In the third case the path shrinks to 37
  // columns, the reason needs two more rows, and two of the four empty lines are dropped.
  const Row rows[] = {
      {"short lines stay as they are, five rows",
       {art + "kurz", "b", "", "", ""},
       {art + "kurz", "b", "", "", ""}},
      {"a long reason wraps under its label",
       {art + damaged, Dos("Funktionsname ..: PRG_WAHL"), "", Dos("Dateiname ......: BUCHEN.DBF"),
        ""},
       {art + Dos("Datei BUCHEN.DBF ist beschädigt (nur 53"),
        std::string(18, ' ') + Dos("von 54 Sätzen, Position 12345)"),
        Dos("Funktionsname ..: PRG_WAHL"), "", Dos("Dateiname ......: BUCHEN.DBF")}},
      {"a path is shortened in the middle, the reason after it kept",
       {art + long_path + Dos(": Öffnen nicht erlaubt (Zugriff verweigert)"), "", "", "", ""},
       {art + "/home/buchhal.../01/2026/PARAM01.DBF:",
        std::string(18, ' ') + Dos("Öffnen nicht erlaubt (Zugriff"),
        std::string(18, ' ') + "verweigert)", "", ""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> got = ErrorWindowRows(r.lines);
    EXPECT_EQ(got, r.rows);
    // Holds for the labelled first rows and the indented ones alike, as the indent is part of the
    // row's size.
    for (const std::string& row : got) EXPECT_LE(row.size(), kErrorRowWidth) << row;
  }
}

TEST(ErrorText, MoreThanFiveRowsDropEmptyLinesAndKeepEveryWord) {
  std::string reason;
  // The thirty words fill six rows beside the label. With the four other lines that makes ten
  // rows, and eight once both empty ones are gone, so the result stays above five. The blank after
  // the last word adds nothing.
  for (int i = 0; i < 30; ++i) reason += "Wort" + std::to_string(i) + " ";
  ErrorLines lines{Dos("Art des Fehlers : ") + reason, Dos("Funktionsname ..: X"), "",
                   Dos("Fehlernummer ...: 28"), ""};
  std::vector<std::string> got = ErrorWindowRows(lines);
  EXPECT_GT(got.size(), 5u);
  for (const std::string& row : got) EXPECT_FALSE(row.empty());
  EXPECT_EQ(Joined(got), Joined({lines[0], lines[1], lines[3]}));
  // The empty fifth line is gone, so the error number closes the window.
  EXPECT_EQ(got.back(), Dos("Fehlernummer ...: 28"));
}

}  // namespace
}  // namespace vx::app
