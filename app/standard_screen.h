// The standard screen of the program: the header rows with product name
// and working date, the frame of the work area, the start screen, and the
// free-memory notice of Alt+M.
#pragma once

#include "globals/globals.h"
#include "screen/screen.h"

namespace vx::app {

// Header row 0 in F_KOPFFUSS: "VX-KBR 1.36" at column 2, the working date
// with four-digit year at column 68.
void HeaderRow(screen::Screen& s, const Globals& g);

// STANDARDBI: header rows 0-1 and footer row 24 blank in F_KOPFFUSS with the
// header row; the single frame 2,0 - 23,79 in F_HINTERDU with its inside
// cleared. The colour is F_HINTERDU afterwards.
void StandardBi(screen::Screen& s, const Globals& g);

// STARTEN: BEEP, the work area cleared, the start screen in F_HINTERHE
// (title rows 5 and 6 centred, "<F1> Hilfe" at 20,34). No key is awaited.
void Starten(screen::Screen& s, Globals& g);

// FREI_SPEIC: the footer shows the free working memory in kilobytes until
// a key or click; the screen is restored afterwards.
void FreiSpeic(screen::Screen& s);

// The free memory in kilobytes as the system reports it (available memory).
long FreeMemoryKb();

}  // namespace vx::app
