// The undo log around one save, change or deletion of a booking in the
// booking lists: begun before the first write, removed after the last
// sync, and undone at once when the work fails (a full disk, a table that
// cannot be written), so a failed work stores nothing and the program goes
// on with a message.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "booking/ui/entry.h"

namespace vx::booking::ui {

// Begins the log of a work (`title` names it in the notice should it be
// undone later). A log of an earlier work still there is undone first.
// False, after a message, when that undo or the new log cannot be
// written: the work must not begin then. True without a log (ctx.undo
// null).
bool BeginWork(BookingContext& ctx, std::string_view title);
// The work is complete and durable.
void EndWork(BookingContext& ctx);
// The work failed with `e`: its log is undone and the user told what
// failed, in which file and where (the context `e` gathered). An error
// other than one of the disk (a damaged table, a program error) is thrown
// on after the undo, to the error window.
void FailedWork(BookingContext& ctx, const FatalError& e);

// The context frame of a work on the booking with document number `beleg`
// (blanks around it ignored): "beim Buchen von Beleg 4711" for `verb`
// "Buchen"; without a number "beim Buchen".
std::string OnDocument(std::string_view verb, std::string_view beleg);

// Entering the year for booking: a log left behind undone, a blank tail of
// the journal removed, with the notice. REQUIRES: ctx.lock held; the
// journal of the kind not yet open.
void RepairYear(BookingContext& ctx);

}  // namespace vx::booking::ui
