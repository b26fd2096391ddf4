// The sums-and-balances list of a month, a quarter or the year: on the
// screen a list of the accounts by name (MAKT_VERAE, QAKT_VERAE with the
// list function VERAEND_LI), on paper by account number (MPAKT_VERA,
// QPAKT_VERA with PRINT_SUS).
#pragma once

#include <string_view>
#include <vector>

#include "print/report.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

void MaktVerae(ReportContext& c, rules::Period p);
void MpaktVera(ReportContext& c, rules::Period p);

// PRINT_SUS over the accounts in chart order. False when the report was not
// made or its output failed.
bool PrintSus(print::PrintContext& ctx, const std::vector<rules::ChartAccount>& chart,
              rules::Period p, std::string_view period_text);

// One line of the screen list: name, opening, turnover, closing.
std::string SusScreenLine(const rules::ChartAccount& a, rules::Period p);

}  // namespace vx::reports::ui
