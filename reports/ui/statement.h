// The income-surplus statement of a month, a quarter or the year: on the
// screen the overview (AKT_GUV, AKT_GUVQ with BILDGUV), on paper the
// amounts of every income and expense account and the overview (PAKT_GUV,
// PAKT_GUVQ with PRINTGUV).
#pragma once

#include <string_view>
#include <vector>

#include "print/report.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

// AKT_GUV / AKT_GUVQ: the statement of `p` on the screen until a key.
// REQUIRES: the chart open as RAHMEN.
void AktGuv(ReportContext& c, rules::Period p);
// PAKT_GUV / PAKT_GUVQ: the statement on paper or into the spool file.
void PaktGuv(ReportContext& c, rules::Period p);

// BILDGUV: the screen layout of the figures.
void Bildguv(ReportContext& c, const rules::Statement& s, std::string_view period_text);
// PRINTGUV: the printed statement of `chart` for `p`; false when the
// report was not made or its output failed (the user has been told).
bool Printguv(print::PrintContext& ctx, const std::vector<rules::ChartAccount>& chart,
              rules::Period p, std::string_view period_text);

}  // namespace vx::reports::ui
