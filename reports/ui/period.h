// The period choices run before every monthly or quarterly/yearly
// evaluation: MONAT_WAHL (a month, WAHL_DATUM) and QUARTAL_WA (a quarter or
// the year, QUARTAL, and the destination).
#pragma once

#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

// MONAT_WAHL: WAHL_DATUM becomes the 1st of the chosen month of the fiscal
// year KAL_JAHR (of the working date's year while no year is chosen), or the
// empty date after Esc.
void MonatWahl(ReportContext& c);
// QUARTAL_WA: QUARTAL becomes 1..4 or 5 (the year) and MONITOR asks for the
// destination; after Esc nothing is set.
void QuartalWa(ReportContext& c);

// The period of a report procedure's argument: a date gives its month, a
// number 1..4 a quarter and 5 the year. nullopt for anything else.
std::optional<rules::Period> PeriodOfArgument(const expr::Value& v);

// The fiscal year as a number (KAL_JAHR, else the working date's year).
int FiscalYear(const app::Globals& g);

}  // namespace vx::reports::ui
