// The choice of the working client; the year is the working date's.
#pragma once

#include "master/ui/client_context.h"

namespace vx::master::ui {

// WAEHLEN: the client list (or, with one client, that client at once) and
// its year record for the working date's year. Afterwards g.durchlauf
// tells whether client and year are set; the last key is Esc when the user
// left the list. Sets MNUMMER, MNAME, MSTRASSE, MPLZ, MORT, KAL_JAHR,
// MJAHR, MRAHMEN and the four chart index names.
void Waehlen(Context& c);

}  // namespace vx::master::ui
