// What the evaluation dialogs work with: the program's state, the screen,
// the open tables of the year (the chart as RAHMEN), the printing shared by
// every printed report, and the procedures they call by name (MONITOR).
#pragma once

#include <functional>
#include <string>

#include "data/dirs.h"
#include "data/expr/registry.h"
#include "data/session.h"
#include "globals/globals.h"
#include "print/report.h"
#include "screen/screen.h"

namespace vx::reports::ui {

struct ReportContext {
  app::Globals& g;
  screen::Screen& s;
  data::Session& session;
  data::Dirs& dirs;
  print::PrintContext& print;
  const expr::Registry* registry = nullptr;
  // MANDOHNE, the client status line; empty: nothing drawn.
  std::function<void()> mandohne;
  // The tables of the tax forms (templates/forms beside the program); empty
  // when they were not found.
  std::string forms_dir{};
};

// Calls the procedure `name` of the registry (nothing when it is missing).
void CallByName(ReportContext& c, std::string_view name);
// MANDOHNE through the context.
void Mandohne(ReportContext& c);
// MAND_LEER, the short status line: the area below the client block cleared.
void MandLeer(ReportContext& c);

}  // namespace vx::reports::ui
