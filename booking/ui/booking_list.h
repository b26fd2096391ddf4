// B_LISTE, the booking list of business bookings: the journal one line per
// record in date order, newest last, with the menu of GB_LISTE on Return
// (new booking, change, delete, search) and Alt+B / Alt+N switching between
// gross and net entry. While the list is open its workstation holds the
// year (booking/year_lock.h).
#pragma once

#include <string>

#include "booking/ui/entry.h"

namespace vx::booking::ui {

// The list header and the line of the current journal record (the chart
// RAHMEN stands on the line's account through the relation).
std::string JournalHeader();
std::string JournalLine(data::WorkArea& journal, data::WorkArea& chart);

// B_LISTE: opens, runs and closes the list of business bookings. A year
// held by another workstation is refused with a message. Returns 0.
// REQUIRES: the year directory is current and its chart open as RAHMEN;
// ctx.g.uebergabe is gbuch. Correction and deletion call the registered
// procedures JL_AENDERN and JL_LOESCHE.
int BListe(BookingContext& ctx);

}  // namespace vx::booking::ui
