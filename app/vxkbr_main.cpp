/*
 * Maps the parsed command line to one action and returns that action's result as the exit code.
 * Installing, converting, demo data and PDF output report on the standard streams, while the
 * normal run opens the curses terminal and hands it to RunVxkbr together with RegisterSubsystems.
 * Status and error texts are kept in code page 437 and are turned into UTF-8 just before they are
 * printed.
 */
#include "app/vxkbr_main.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/convert_command.h"
#include "app/para_dekl.h"
#include "app/program.h"
#include "app/subsystems.h"
#include "base/cp437.h"
#include "base/error.h"
#include "booking/demo.h"
#include "data/fs.h"
#include "data/installer.h"
#include "print/pdf.h"
#include "print/printer_store.h"
#include "screen/ncurses_terminal.h"

namespace vx::app {
namespace {

// On Linux this link leads to the running binary itself, so the search for templates does not
// depend on the current directory or on how the program was called. A failed read gives an empty
// path.
std::filesystem::path Executable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

// The templates of this program, or nullopt after saying they are missing.
std::optional<std::filesystem::path> Templates() {
  std::optional<std::filesystem::path> templates = data::FindTemplatesDir(Executable());
  if (!templates) std::fputs("vxkbr: die Vorlagen (templates/) wurden nicht gefunden\n", stderr);
  return templates;
}

int Install(const std::string& dir) {
  std::optional<std::filesystem::path> templates = Templates();
  // Templates has already printed the reason, so only the exit code is left to set.
  if (!templates) return 1;
  Status s = data::Install(data::DefaultFileSystem(), dir, templates->string());
  if (!s.ok()) {
    std::fprintf(stderr, "vxkbr: Installation in %s fehlgeschlagen: %s\n", dir.c_str(),
                 cp437::ToUtf8(s.message()).c_str());
    return 1;
  }
  std::printf("Programmverzeichnis %s angelegt. Starten mit: cd %s && vxkbr\n", dir.c_str(),
              dir.c_str());
  return 0;
}

int Convert(const std::string& dir) {
  std::optional<std::filesystem::path> templates = Templates();
  if (!templates) return 1;
  // ConvertCommand writes its own messages to the two streams, and its result is used as the exit
  // code unchanged.
  return ConvertCommand(dir, templates->string(), Date::Today(), stdout, stderr);
}

int Demo(const std::string& dir, long long bookings) {
  Status s = booking::MakeDemo(dir, bookings);
  if (!s.ok()) {
    std::fprintf(stderr, "vxkbr: Beispieldaten in %s nicht angelegt: %s\n", dir.c_str(),
                 cp437::ToUtf8(s.message()).c_str());
    return 1;
  }
  std::printf("Beispielmandant mit %lld Buchungen in %s angelegt. Starten mit: cd %s && vxkbr\n",
              bookings, dir.c_str(), dir.c_str());
  return 0;
}

// Renders FILE.PRN as OUT.PDF with the printer sequences of the settings
// of the current directory.
int Pdf(const std::string& prn, const std::string& pdf) {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  Globals g;
  // The name is matched without regard to case, so param01.dbf is found as well.
  std::optional<std::filesystem::path> param = FindNoCase(here, "PARAM01.DBF");
  // A file that is not there is turned into a status too, so a missing and an unreadable settings
  // file share the one warning below.
  Status loaded = param ? print::LoadSequences(data::DefaultFileSystem(), param->string(), g)
                        : Status::NotFound("PARAM01.DBF");
  // Not a reason to stop: the PDF is still made from the globals as they stand, only without
  // recognising printer sequences. Sequences that cannot be evaluated, in contrast, end the
  // command with 1.
  if (!loaded.ok()) {
    std::fprintf(stderr,
                 "vxkbr: Einstellungen nicht gelesen (%s); Druckersequenzen werden nicht "
                 "erkannt\n",
                 cp437::ToUtf8(loaded.message()).c_str());
  }
  Result<print::Sequences> seq = print::EvaluateSequences(g);
  if (!seq.ok()) {
    std::fprintf(stderr, "vxkbr: %s\n", cp437::ToUtf8(seq.status().message()).c_str());
    return 1;
  }
  Result<int> pages = print::RenderPdfFile(prn, pdf, *seq);
  if (!pages.ok()) {
    std::fprintf(stderr, "vxkbr: %s\n", cp437::ToUtf8(pages.status().message()).c_str());
    return 1;
  }
  // One page gives "1 Seite"; any other number takes the plural, such as "3 Seiten".
  std::printf("%s: %d Seite%s\n", pdf.c_str(), *pages, *pages == 1 ? "" : "n");
  return 0;
}

void PrintError(const ErrorLines& lines) {
  std::fputs("vxkbr: FOLGENDER FEHLER IST AUFGETRETEN:\n", stderr);
  for (const std::string& l : lines) {
    // Empty entries are skipped, so the list on stderr has no gaps.
    if (!l.empty()) std::fprintf(stderr, "  %s\n", cp437::ToUtf8(l).c_str());
  }
}

int Run(const std::string& word) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  // The current directory is the program directory of the run, so without it there is nothing to
  // start.
  if (ec) {
    std::fprintf(stderr, "vxkbr: aktuelles Verzeichnis: %s\n", ec.message().c_str());
    return 1;
  }
  // Declared outside the try block because it is used after the terminal is gone.
  RunResult r;
  try {
    // Lives only inside the try block. Its destructor has run before anything below is printed, on
    // the normal path as well as in the handler, so the output does not land in the curses screen.
    screen::NcursesTerminal terminal;
    r = RunVxkbr(terminal, dir, word, Date::Today(), RegisterSubsystems);
  } catch (const FatalError& e) {
    std::string where = ContextText(e.context());
    if (!where.empty()) where = " (" + where + ")";
    std::fprintf(stderr, "vxkbr: %s %s%s\n", cp437::ToUtf8(e.description()).c_str(),
                 cp437::ToUtf8(e.name()).c_str(), cp437::ToUtf8(where).c_str());
    return 1;
  }
  if (r.error) PrintError(*r.error);
  // Printed as it stands, without the conversion the error lines get, so a farewell must not
  // contain code page 437 characters.
  if (!r.farewell.empty()) std::fputs(r.farewell.c_str(), stdout);
  return r.exit_code;
}

}  // namespace

int VxkbrMain(int argc, char** argv) {
  // Skips argv[0], the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine c = ParseCommandLine(args);
  switch (c.action) {
    case CommandLine::Action::help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::error:
      std::fprintf(stderr, "vxkbr: %s\n(vxkbr --help zeigt den Aufruf)\n", c.error.c_str());
      return 2;
    case CommandLine::Action::install:
      return Install(c.dir);
    case CommandLine::Action::demo:
      return Demo(c.dir, c.bookings);
    case CommandLine::Action::convert:
      return Convert(c.dir);
    case CommandLine::Action::pdf:
      // For this action c.dir carries the print file and c.output the PDF to write.
      return Pdf(c.dir, c.output);
    case CommandLine::Action::run:
      return Run(c.word);
  }
  // Reached only if action holds a value outside the cases above; it then counts as a wrong
  // command line.
  return 2;
}

}  // namespace vx::app
