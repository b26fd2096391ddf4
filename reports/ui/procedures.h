// The evaluation procedures as the menus call them by name: the period
// choices and the screen, printer and spool actions of every evaluation
// ("akt_guv(wahl_datum)", "qpakt_veraend(quartal)").
#pragma once

#include "data/expr/registry.h"
#include "reports/ui/context.h"

namespace vx::reports::ui {

// REQUIRES: `c` outlives the registry's use of the procedures.
void RegisterReportProcedures(expr::Registry& registry, ReportContext& c);

}  // namespace vx::reports::ui
