// The error window of the program (FEHLER_FEN): a framed window with up to
// five lines of explanation, drawn over whatever is on the screen; the
// program ends after a key.
#pragma once

#include "app/error_text.h"
#include "screen/screen.h"

namespace vx::app {

// Draws the window for `lines` (rows 5-17, columns 10-70, double frame,
// shadow) in "W/R+" on colour screens, "N/W" on monochrome ones, and shows
// it. Does not wait.
void DrawErrorWindow(screen::Screen& s, const ErrorLines& lines);

// FEHLER_FEN: draws the window, waits for any key (hot keys do not run),
// then sets colour "W/N", the cursor to 23,1 and on. The caller ends the
// program.
void FehlerFen(screen::Screen& s, const ErrorLines& lines);

}  // namespace vx::app
