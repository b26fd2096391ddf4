// The booking entry's procedures as the menus and hot keys call them by
// name: B_LISTE (the booking list of the kind in UEBERGABE), BRUT_UMSCH
// and NETT_UMSCH (Alt+B / Alt+N), RUNDUNGSFE (the rounding notice).
#pragma once

#include "booking/ui/entry.h"
#include "data/expr/registry.h"

namespace vx::booking::ui {

// Registers the procedures; called from an expression each answers 0.
// `ctx` must outlive the registry's use.
void RegisterEntryProcedures(expr::Registry& registry, BookingContext& ctx);

}  // namespace vx::booking::ui
