// The change and deletion of a saved business booking from the booking
// list: JL_AENDERN runs the booking mask on the booking's values and, when
// the user accepts, reverses the old posting and makes the new one (the
// account kind and the presence of tax must stay as they were); JL_LOESCHE
// shows the booking read-only, asks, and deletes it with its tax line and
// everything it posted (a part payment goes back to its open item).
#pragma once

#include "booking/posting_store.h"
#include "booking/ui/entry.h"

namespace vx::booking::ui {

// JL_AENDERN: changes the current journal line.
// REQUIRES: ctx.journal set (a booking list runs), the chart open as RAHMEN.
void JlAendern(BookingContext& ctx);

// JL_LOESCHE: deletes the current business booking. When the
// journal is empty afterwards, Esc is queued (the list closes).
// REQUIRES: as JlAendern.
void JlLoesche(BookingContext& ctx);

// The statistics file of the year for a posting store: MAND_ST.DBF of the
// current directory with its index. Throws FatalError when it is missing.
StatisticsFile YearStatistics(BookingContext& ctx);

}  // namespace vx::booking::ui
