// Saving a confirmed booking mask: a business booking (amounts, tax line,
// journal made durable, then the posting) and an asset booking (asset
// number, amounts and remaining value; a purchase also transferred into the
// journal and posted).
#pragma once

#include "booking/ui/entry.h"

namespace vx::booking::ui {

// REQUIRES for both: the mask's checks passed; ctx.journal on the new
// record (BUCHEN / ANLAGE).
void SaveBusinessBooking(BookingContext& ctx, EntryState& st);
void SaveAssetBooking(BookingContext& ctx, EntryState& st);

}  // namespace vx::booking::ui
