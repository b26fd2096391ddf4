// The yearly turnover of the accounts: on the screen the twelve months of
// the account under the bar of a list of all accounts by name (AKT_EINZEL
// with EINZEL_WAH and JAHR_UMSAT), on paper one account asked for
// (PAKT_EINZE).
#pragma once

#include "print/report.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

void AktEinzel(ReportContext& c);
void PaktEinze(ReportContext& c);

// The printed yearly turnover of account `a`.
bool PrintJahresumsatz(print::PrintContext& ctx, const rules::ChartAccount& a);

// The kind text of an account sheet ("Erlöskonto", ...), cp437.
std::string KindOfSheet(char art);

}  // namespace vx::reports::ui
