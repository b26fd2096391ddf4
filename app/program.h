// One run of the program: the process-wide state, the screen, the table of
// procedures named by strings, and the run from start-up to the exit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_text.h"
#include "base/date.h"
#include "data/dirs.h"
#include "data/expr/registry.h"
#include "data/fs.h"
#include "data/session.h"
#include "globals/globals.h"
#include "globals/variables.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace vx::print {
struct PrintContext;
}

namespace vx::app {

// What one run works with. dir is the absolute path of the program
// directory; dirs says which directory inside it is current.
struct Program {
  Program(screen::Screen& screen, std::filesystem::path program_dir,
          data::FileSystem& fs = data::DefaultFileSystem())
      : s(screen),
        dir(std::move(program_dir)),
        dirs(fs, dir.string()),
        session(fs),
        env(g, nullptr, &registry, &s.colors) {
    session.set_outer(&env);
    session.set_hide_deleted(true);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Globals g;
  screen::Screen& s;
  expr::Registry registry;
  screen::NamedWindows windows;
  std::filesystem::path dir;
  // The current directory inside the program directory.
  data::Dirs dirs;
  // The work areas; expressions see the memory variables through env.
  data::Session session;
  GlobalsEnvironment env;
  // The help topic in force (HILFSTEXT).
  std::string help_topic;
  // Set when the data-safety notice or the conversion was declined; the
  // farewell then printed on the terminal (UTF-8; a default when empty).
  bool declined = false;
  std::string farewell;
  // What the registered procedures of the subsystems work with (their
  // dialog contexts), kept for the whole run.
  std::vector<std::shared_ptr<void>> contexts;
  // What the printed reports and the output dialogs share (set when the
  // printing registers its procedures).
  print::PrintContext* print = nullptr;

  // HILFSTEXT: switches the help context (and tells the help system when
  // one is registered).
  void Hilfstext(std::string_view topic);
  // The client header block in the two positions.
  void Mandmit();
  void Mandohne();
  screen::ClientHeader Header() const;
};

// A table found damaged in a way that can be mended without loss (its
// header names more records than the file holds) is offered for repair on
// the spot: "Datei BUCHEN.DBF reparieren (J/N)?" in row 1 with the damage
// in row 24; after the repair row 1 names the copy of the original. "N"
// leaves the file as it is and the opening fails as before.
void OfferRepairs(Program& p);

// How a run ended.
struct RunResult {
  int exit_code = 0;
  // Set when a fatal error ended it: the lines of the error window, for the
  // terminal once it is back to normal.
  std::optional<ErrorLines> error;
  // A last word for the terminal once it is back to normal (UTF-8).
  std::string farewell;
};

// The whole run on `terminal` in the program directory `dir`, with the command-line word `word` and
// the start date `today`. Every fatal error of the run is caught here and shown in the error
// window; the terminal itself is restored by its owner.
// `setup` runs before the start-up: it registers the procedures of the
// subsystems.
using ProgramSetup = std::function<void(Program&)>;
RunResult RunVxkbr(screen::Terminal& terminal, const std::filesystem::path& dir,
                   std::string_view word, Date today, const ProgramSetup& setup = {});

}  // namespace vx::app
