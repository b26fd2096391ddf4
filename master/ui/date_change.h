// The change of the working date (hot key Alt+S).
#pragma once

#include "master/ui/client_context.h"

namespace vx::master::ui {

// DAT_AENDER: the working date edited in the header row. With a year open
// only a date of that year is taken; without one, a date whose year the
// working client has not created is refused after the client choice, and
// the client is reset when the date is taken. KAL_JAHR becomes the year of
// the working date.
void DatAender(Context& c);

}  // namespace vx::master::ui
