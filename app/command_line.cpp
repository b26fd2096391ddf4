/*
 * Reads the arguments in one left-to-right scan and turns them into a single CommandLine value.
 * The first option that stands for an action ends the scan: its helper checks what follows and
 * builds a fresh value, so a word read earlier is dropped. Bad input throws nothing here; it comes
 * back as the action error with a German message for the user. When no such option turns up, the
 * default action run stays, with at most one word.
 */
#include "app/command_line.h"

namespace vx::app {
namespace {

// Starts from a new value, so an error result carries no directory or word that was read before
// the mistake was found.
CommandLine Error(std::string what) {
  CommandLine c;
  c.action = CommandLine::Action::error;
  c.error = std::move(what);
  return c;
}

CommandLine Simple(CommandLine::Action a) {
  CommandLine c;
  c.action = a;
  return c;
}

// "--install DIR" or "--convert DIR" (the option `args[i]` gives the action).
CommandLine ParseDirOption(const std::vector<std::string>& args, size_t i,
                           CommandLine::Action action) {
  const std::string& option = args[i];
  if (i + 1 >= args.size()) return Error(option + " braucht ein Verzeichnis");
  // Exactly one argument may follow the option. With i = 0, one element in args is too few and
  // three are too many. args[i + 1] can be quoted here because the check above has returned when
  // it is absent.
  if (i + 2 < args.size()) return Error("zu viele Argumente nach " + option + " " + args[i + 1]);
  CommandLine c;
  c.action = action;
  c.dir = args[i + 1];
  return c;
}

CommandLine ParseInstall(const std::vector<std::string>& args, size_t i) {
  return ParseDirOption(args, i, CommandLine::Action::install);
}

// "--demo DIR [--bookings N]" from args[i] on.
CommandLine ParseDemo(const std::vector<std::string>& args, size_t i) {
  // An argument starting with "-" counts as a missing directory, so "--demo --bookings 5" is
  // reported and not taken as a directory called "--bookings".
  if (i + 1 >= args.size() || args[i + 1].starts_with("-"))
    return Error("--demo braucht ein Verzeichnis");
  CommandLine c;
  c.action = CommandLine::Action::demo;
  c.dir = args[i + 1];
  size_t rest = i + 2;
  if (rest == args.size()) return c;
  // Either nothing follows the directory or exactly the option and its number: for {"--demo", "d",
  // "--bookings", "50"} rest is 2 and rest + 2 equals the size 4.
  if (args[rest] != "--bookings" || rest + 2 != args.size())
    return Error("nach --demo " + c.dir + " ist nur --bookings ANZAHL erlaubt");
  const std::string& n = args[rest + 1];
  // Has to come before stoll: digits alone and at most eight of them mean that stoll can neither
  // throw nor overflow, nor silently skip trailing text as in "12x".
  if (n.empty() || n.size() > 8 || n.find_first_not_of("0123456789") != std::string::npos)
    return Error("--bookings braucht eine Anzahl von 1 bis 99999999: " + n);
  c.bookings = std::stoll(n);
  // Zero passes the digit check, also when written "000", so the lower bound needs its own test.
  if (c.bookings < 1) return Error("--bookings braucht eine Anzahl von 1 bis 99999999: " + n);
  return c;
}

// "--pdf FILE.PRN OUT.PDF" at args[i].
CommandLine ParsePdf(const std::vector<std::string>& args, size_t i) {
  if (i + 2 >= args.size()) return Error("--pdf braucht eine Druckdatei und eine PDF-Datei");
  if (i + 3 < args.size()) return Error("zu viele Argumente nach --pdf");
  CommandLine c;
  c.action = CommandLine::Action::pdf;
  c.dir = args[i + 1];
  c.output = args[i + 2];
  return c;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  // A flag and not a test for an empty c.word: an empty argument is a word too, and a second one
  // after it is an error.
  bool have_word = false;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      // From here on each argument reaches the word branches, even another "--", which then
      // becomes the word.
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      return Simple(CommandLine::Action::help);
    } else if (options && (a == "--version" || a == "-V")) {
      return Simple(CommandLine::Action::version);
    } else if (options && a.starts_with("--install=")) {
      // "--install=" has 10 characters, so the rest is the directory. The two-argument form is
      // rebuilt, with the later arguments behind it, so that the same count check applies:
      // "--install=a b" becomes {"--install", "a", "b"} and is refused.
      std::vector<std::string> rest = {"--install", a.substr(10)};
      rest.insert(rest.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      return ParseInstall(rest, 0);
    } else if (options && a == "--install") {
      return ParseInstall(args, i);
    } else if (options && a == "--convert") {
      return ParseDirOption(args, i, CommandLine::Action::convert);
    } else if (options && a == "--pdf") {
      return ParsePdf(args, i);
    } else if (options && a == "--demo") {
      return ParseDemo(args, i);
    } else if (options && a.size() > 1 && a[0] == '-') {
      // Must stand after the known options. A lone "-" has size 1, fails this test and is taken as
      // a word.
      return Error("unbekannte Option " + a);
    } else if (have_word) {
      return Error("nur ein Wort erlaubt, zuviel: " + a);
    } else {
      c.word = a;
      have_word = true;
    }
  }
  return c;
}

// The default of 600 and the version number are written out in this text. They have to be changed
// together with CommandLine::bookings and VersionText.
std::string UsageText() {
  return "Aufruf: vxkbr [WORT]\n"
         "       vxkbr --install VERZEICHNIS\n"
         "       vxkbr --demo VERZEICHNIS [--bookings ANZAHL]\n"
         "       vxkbr --convert VERZEICHNIS\n"
         "       vxkbr --pdf DRUCKDATEI PDF-DATEI\n"
         "\n"
         "VX-KBR 1.36, Einnahme-Überschuß-Rechnung. Das Programm arbeitet im\n"
         "aktuellen Verzeichnis (dem Programmverzeichnis mit den Stammdateien).\n"
         "\n"
         "  WORT                enthält es \"sw\" (gleich welche Schreibweise),\n"
         "                      zeigt das Programm schwarz-weiß; beginnt es mit\n"
         "                      kleinem \"sw\", startet auch das Grafikprogramm\n"
         "                      schwarz-weiß\n"
         "  --install VERZ      legt ein vollständiges Programmverzeichnis an\n"
         "  --demo VERZ         legt ein Programmverzeichnis mit einem Beispiel-\n"
         "                      Mandanten und einem gebuchten Jahr an\n"
         "  --bookings ANZAHL   Zahl der Beispielbuchungen (Vorgabe 600)\n"
         "  --convert VERZ      übernimmt die Daten einer älteren Version in VERZ\n"
         "                      (die alten Dateien werden vorher in VERZ/ALTDATEN\n"
         "                      gesichert) und meldet je Datei die Zahl der Sätze\n"
         "  --pdf PRN PDF       setzt eine Druckdatei (z.B. die Spool-Datei\n"
         "                      VXKBR.PRN) in eine PDF-Datei um; die Drucker-\n"
         "                      sequenzen kommen aus PARAM01.DBF des aktuellen\n"
         "                      Verzeichnisses\n"
         "  -h, --help          zeigt diese Hilfe\n"
         "  -V, --version       zeigt die Version\n";
}

std::string VersionText() { return "VX-KBR 1.36\n"; }

}  // namespace vx::app
