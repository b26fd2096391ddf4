/*
 * Carries one run from the check of the program directory to its exit code, and puts the repair
 * questions on the screen. RunVxkbr builds the screen and the Program, installs the repair dialog,
 * the working date and the procedures, and then hands control to Vxkbr. Errors thrown on that way
 * become the error window and exit code 1.
 */
#include "app/program.h"

#include <exception>
#include <system_error>

#include "app/error_window.h"
#include "app/standard_screen.h"
#include "app/startup.h"
#include "screen/headless_terminal.h"
#include "screen/message.h"

namespace vx::app {

screen::ClientHeader Program::Header() const {
  return {g.mname, g.mstrasse, g.mplz, g.mort, g.gb_datum, g.kal_jahr};
}

void Program::Hilfstext(std::string_view topic) {
  // Kept even when no help procedure is registered, so the topic is in force either way.
  help_topic = std::string(topic);
  if (!registry.Contains("HILFSTEXT")) return;
  expr::Value arg = expr::Value::Char(help_topic);
  registry.Call("HILFSTEXT", std::span<const expr::Value>(&arg, 1), session.scope());
}

void Program::Mandmit() { screen::Mandmit(s, Header(), g.anzeige, g.p_zeigeobe); }

void Program::Mandohne() { screen::Mandohne(s, Header(), g.anzeige, g.p_zeigeobe); }

void OfferRepairs(Program& p) {
  screen::Screen& s = p.s;
  data::RepairDialog dialog;
  // Both callbacks hold a reference to the screen, so it must outlive the session that stores
  // them.
  dialog.ask = [&s](const std::string& file, const std::string& damage) {
    // Damage text beyond 80 characters is cut to fit the row; the covered cells come back after
    // the answer.
    screen::SavedRegion footer = screen::Nachricht(s, 24, damage.substr(0, 80));
    screen::SavedRegion row = screen::Nachricht(s, 1, "Datei " + file + " reparieren (J/N)?");
    s.Brumm();
    const bool yes = screen::Antwort(s);
    screen::Nachricht(s, row);
    screen::Nachricht(s, footer);
    return yes;
  };
  dialog.done = [&s](const std::string& file, const std::string& copy) {
    screen::SavedRegion row = screen::Nachricht(
        s, 1, "Datei " + file + " repariert, das Original liegt in " + copy + " - beliebige Taste");
    s.Beep();
    screen::Warte(s);
    screen::Nachricht(s, row);
  };
  p.session.set_repair_dialog(std::move(dialog));
}

namespace {

void RegisterOwnProcedures(Program& p) {
  p.registry.RegisterAction("FREI_SPEIC", [&p] { FreiSpeic(p.s); });
}

FatalError NoDirectory(const std::filesystem::path& dir, const std::error_code& ec) {
  FatalError e(ErrorKind::io, ec.message(), dir.string(), "VXKBR");
  e.SetOsError(ec.value());
  return e;
}

RunResult Fatal(screen::Screen& s, const FatalError& e) {
  ErrorLines lines = ErrorWindowLines(e);
  FehlerFen(s, lines);
  return {1, lines, ""};
}

}  // namespace

RunResult RunVxkbr(screen::Terminal& terminal, const std::filesystem::path& dir,
                   std::string_view word, Date today, const ProgramSetup& setup) {
  // Declared outside the try block because the handlers still draw on it after the Program is
  // gone.
  screen::Screen s(terminal, screen::WantsMonochrome(word));
  try {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(dir, ec);
    // For a plain file is_directory returns false with ec clear, so the code is supplied here; a
    // failed lookup keeps its own.
    if (!ec && !std::filesystem::is_directory(abs, ec) && !ec)
      ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) throw NoDirectory(dir, ec);
    Program p(s, abs);
    OfferRepairs(p);
    p.g.SetWorkingDate(today);
    RegisterOwnProcedures(p);
    if (setup) setup(p);
    Vxkbr(p, word);
    if (p.declined) {
      return {0, std::nullopt, p.farewell.empty() ? "... dann eben nicht ....\n" : p.farewell};
    }
    return {};
  } catch (const screen::ScriptExhausted&) {
    throw;
  } catch (const FatalError& e) {
    return Fatal(s, e);
  } catch (const std::exception& e) {
    return Fatal(s, FatalError(ErrorKind::internal, e.what(), "", "VXKBR"));
  }
}

}  // namespace vx::app
