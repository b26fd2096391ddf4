#include "app/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/cp437.h"

namespace vx::app {
namespace {

FatalError Make(ErrorKind k, std::string name, int line, int os = 0) {
  FatalError e(k, "Fehler", std::move(name), "PARA_DEKL", line);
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
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(got[i], r.lines[i]) << "line " << i + 1;
  }
}

TEST(ErrorText, ContextFillsFreeLinesAndLongLinesAreCut) {
  FatalError e(ErrorKind::syntax, std::string(80, 'x'), "", "LISTE", 0);
  e.AddContext("beim Lesen von BUCHEN.DBF").AddContext("beim Buchen");
  ErrorLines got = ErrorWindowLines(e);
  EXPECT_EQ(got[0].size(), 57u);
  EXPECT_EQ(got[3], "beim Lesen von BUCHEN.DBF");
  EXPECT_EQ(got[4], "beim Buchen");
}

}  // namespace
}  // namespace vx::app
