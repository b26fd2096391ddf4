// Small helpers the evaluation dialogs share: the fatal error of a failed
// table operation, the chart of the year, the currency text, rules of
// repeated characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

// Ends the program through the error window: a table of `procedure` failed.
[[noreturn]] void Fatal(const Status& s, std::string_view procedure);

// The chart RAHMEN, every account (fatal when it cannot be read).
std::vector<rules::ChartAccount> Chart(ReportContext& c, std::string_view procedure);

// " " + B_WAEHRUNG without surrounding blanks.
std::string Currency(const app::Globals& g);
// An amount (Amount13) followed by the currency.
std::string WithCurrency(const app::Globals& g, Money m);
// `n` times the first character of `graf` (a blank when it is empty).
std::string Repeat(std::string_view graf, int n);

}  // namespace vx::reports::ui
