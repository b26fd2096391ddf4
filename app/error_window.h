// The error window of the program (FEHLER_FEN): a framed window with up to
// five lines of explanation, drawn over whatever is on the screen; the
// program ends after a key.
#pragma once

#include "app/error_text.h"
#include "screen/screen.h"

namespace vx::app {

// The most rows of text the window holds (it then fills rows 0-23); a
// longer text ends its last row in "..." (the terminal gets it whole).
inline constexpr int kMaxErrorRows = 16;

// Draws the window for `lines` (double frame, shadow, columns 10-70; rows
// 5-17 when the text fits the usual five rows, else as tall as the wrapped
// text needs, centred) in "W/R+" on colour screens, "N/W" on monochrome
// ones, and shows it. Does not wait.
void DrawErrorWindow(screen::Screen& s, const ErrorLines& lines);

// FEHLER_FEN: draws the window, waits for any key (hot keys do not run),
// then sets colour "W/N", the cursor to 23,1 and on. The caller ends the
// program.
void FehlerFen(screen::Screen& s, const ErrorLines& lines);

}  // namespace vx::app
