// The dialogs of the interface to VX-Auftrag: the settings dialog that
// switches it on (VXAUF, main menu) and the list of waiting items shown by
// F3 inside the open-item entry (SCHNITTSTE with its list function
// SCHNITT_1), whose items are taken over into the open items (VXCOPY,
// interface/transfer.h).
#pragma once

#include "booking/ui/entry.h"
#include "data/expr/registry.h"

namespace vx::interface::ui {

// VXAUF: the settings dialog.
void Vxauf(booking::ui::BookingContext& ctx);

// What SCHNITTSTE did; called by name it answers the number.
enum class TransferList {
  shown = 2,           // the list was shown
  nothing_to_show = 3  // no waiting item, no or a damaged transfer file
};

// SCHNITTSTE: the transfer list.
// REQUIRES: ctx.journal is the open items of the year (OFFPOST).
TransferList Schnittste(booking::ui::BookingContext& ctx);

// Registers VXAUF and SCHNITTSTE.
void RegisterInterfaceProcedures(expr::Registry& registry, booking::ui::BookingContext& ctx);

}  // namespace vx::interface::ui
