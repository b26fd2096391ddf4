// The chart, tax-rate and settings dialogs as procedures named by strings,
// for the menus, the privileged-function check and the lists that call
// them by name.
#pragma once

#include "data/expr/registry.h"
#include "master/ui/client_context.h"

namespace vx::master::ui {

// Registers RAHMEN_LIS, KONTO_LIST (chart name), STATISTIK (chart name),
// KTO_MAND, KTO_VORGAB, ST_LISTE, ST_1 (the tax-code choice function,
// MODUS and ZEILEN), STD_EINSTE and BERECHTIGT (sets ZUGRIFF). Each returns
// 0, ST_1 its list answer. `c` must outlive the registry's use.
void RegisterChartProcedures(expr::Registry& registry, Context& c);

}  // namespace vx::master::ui
