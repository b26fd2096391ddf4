// The drill-down of the Anlage EÜR on the screen: Return on a form line
// opens the window of the accounts that make it up; Return on an account
// there opens the bookings of the year behind its amount on the line, the
// last entry all bookings of the line. The bookings are paged like the
// form, with their sums at the foot.
#pragma once

#include <vector>

#include "reports/euer_bookings.h"
#include "reports/ui/euer.h"

namespace vx::reports::ui {

// The window of the accounts of line `r` (a sum line is refused with a
// warning). Esc goes back to the form.
void LineAccounts(ReportContext& c, const EuerOfYear& e, const rules::FormRow& r);

// The bookings of `accounts` (all of line `r`, or one of them) on the
// screen until Esc. The screen under it is put back.
void LineBookings(ReportContext& c, const EuerOfYear& e, const rules::FormRow& r,
                  const std::vector<FormAccount>& accounts);

}  // namespace vx::reports::ui
