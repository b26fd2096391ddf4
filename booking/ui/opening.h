// AB_LISTE, the opening balances of the year: the chart of accounts with
// the opening balance of every account, Return to enter one (stored at
// once, every month-start balance following it), and on leaving with "j"
// the opening-balance bookings of the journal written, rewritten or
// removed.
#pragma once

#include "booking/ui/entry.h"

namespace vx::booking::ui {

// AB_LISTE: runs the list until it is left with "j". Alt+S
// (change of the working date) is unbound meanwhile and bound again to the
// procedure it had.
// REQUIRES: the year directory current, the chart open as RAHMEN.
void AbListe(BookingContext& ctx);

}  // namespace vx::booking::ui
