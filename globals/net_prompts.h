// The screen side of the network routines (data/locking.h): the short waits
// end early on a key, and after a failed cycle the message line asks
// whether to try again (any key) or give up (Esc).
#pragma once

#include "data/locking.h"
#include "screen/screen.h"

namespace vx::app {

// REQUIRES: `s` outlives the callbacks.
data::NetCallbacks ScreenNetCallbacks(screen::Screen& s);

}  // namespace vx::app
