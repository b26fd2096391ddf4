// The five searches of the booking list (DAT_GET, KONTO_GET, BEL_GET,
// BET_GET, BUT_GET): each asks for its value in the search frame and
// positions the journal on the first line that matches; when none does it
// says so with the error tone and leaves the journal on its last line.
#pragma once

#include "booking/ui/entry.h"
#include "screen/suchen.h"

namespace vx::booking::ui {

// REQUIRES for all: ctx.journal set.
void DatGet(BookingContext& ctx);
void KontoGet(BookingContext& ctx);
void BelGet(BookingContext& ctx);
void BetGet(BookingContext& ctx);
void ButGet(BookingContext& ctx);

// The five searches for the search menu SUCHEN.
screen::SearchInputs SearchesOf(BookingContext& ctx);

}  // namespace vx::booking::ui
