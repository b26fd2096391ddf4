// STATISTIK, the statistics of a chart of accounts: how many money,
// income, expense and asset accounts it holds.
#pragma once

#include <string_view>

#include "master/ui/client_context.h"

namespace vx::master::ui {

// Shows the counts of chart `datei` (a chart name of the program directory)
// until a key is pressed; the work area selected before is selected again.
// Throws FatalError when the chart file is missing or damaged.
void Statistik(Context& c, std::string_view datei);

}  // namespace vx::master::ui
