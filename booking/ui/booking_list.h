// B_LISTE, the booking list of each booking kind: its file one line per
// record (business bookings and assets in date order, open items by item
// number), newest last. Return opens the kind's menu: for business
// bookings GB_LISTE (new booking, change, delete, search), for open items
// and assets the registered choice functions OP_LISTE and A_LISTE. Alt+B /
// Alt+N switch between gross and net entry. While the list is open its
// workstation holds the year (booking/year_lock.h).
#pragma once

#include <string>

#include "booking/ui/entry.h"

namespace vx::booking::ui {

// The list header of a kind, the line of the current record of its file
// (the chart RAHMEN stands on the line's account through the relation),
// and the status line the list opens with.
std::string ListHeader(app::BookingKind kind);
std::string ListLine(app::BookingKind kind, data::WorkArea& area, data::WorkArea& chart);
std::string ListStatusLine(app::BookingKind kind, bool gross);

// B_LISTE: opens, runs and closes the list of business bookings. A year
// held by another workstation is refused with a message.
// REQUIRES: the year directory is current and its chart open as RAHMEN.
// ctx.journal is the kind's area while the list runs.
void BListe(BookingContext& ctx);

}  // namespace vx::booking::ui
