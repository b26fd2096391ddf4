// The printed lists of the general evaluations: the chart of accounts of
// the client (KTO_PLAN) and the open-items journal (POP_JOURNA), each with
// its logical SPOOL parameter.
#pragma once

#include <vector>

#include "print/report.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

// KTO_PLAN: the chart open as RAHMEN, on paper or into the spool file.
void KtoPlan(ReportContext& c, bool spool);
// POP_JOURNA: the open items of OFFPOST.DBF in date order.
void PopJourna(ReportContext& c, bool spool);

// The printed chart list of `chart` (the chart name in the title).
bool PrintKtoPlan(print::PrintContext& ctx, const std::vector<rules::ChartAccount>& chart);

// One open item as the journal lists it.
struct OpenItem {
  Date datum;
  std::string beleg, kontonr, text, ar;
  Money betrag, teilsumme;
};
// The printed open-items journal; part-payment records are left out.
bool PrintOpenItems(print::PrintContext& ctx, const std::vector<OpenItem>& items);

}  // namespace vx::reports::ui
