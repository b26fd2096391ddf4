// The data-safety notice of the first start (DATA_SAFE) and the screens of
// the master reorganisation: DIENST01 from the menu with its framed
// progress window, DIENST02 unattended at start-up with messages in row 1.
#pragma once

#include "app/program.h"
#include "screen/screen.h"

namespace vx::app {

// DATA_SAFE: the notice on a cleared screen, three tones, the keyboard
// buffer cleared, "Press any key to continue..." and one key. True when the
// key was J or j; otherwise the screen is cleared and shows "... dann eben
// nicht ...." and the caller ends the program.
bool DataSafe(screen::Screen& s);

// DIENST01: the master reorganisation with its progress window; the work
// area is restored afterwards.
void Dienst01(Program& p);

// DIENST02: the master reorganisation of the start-up, reporting in row 1.
void Dienst02(Program& p);

}  // namespace vx::app
