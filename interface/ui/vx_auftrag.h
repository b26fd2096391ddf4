// The dialogs of the interface to VX-Auftrag: the settings dialog that
// switches it on (VXAUF, main menu) and the list of waiting items shown by
// F3 inside the open-item entry (SCHNITTSTE with its list function
// SCHNITT_1), whose items are taken over into the open items (VXCOPY,
// interface/transfer.h).
#pragma once

#include "booking/ui/entry.h"
#include "data/expr/registry.h"

namespace vx::interface::ui {

// VXAUF: the settings dialog. Returns 0.
int Vxauf(booking::ui::BookingContext& ctx);

// SCHNITTSTE: the transfer list; 2 when it was shown, 3 when there was
// nothing to show (no waiting item, no or a damaged transfer file).
// REQUIRES: ctx.journal is the open items of the year (OFFPOST).
int Schnittste(booking::ui::BookingContext& ctx);

// Registers VXAUF and SCHNITTSTE.
void RegisterInterfaceProcedures(expr::Registry& registry, booking::ui::BookingContext& ctx);

}  // namespace vx::interface::ui
