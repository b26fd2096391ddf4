// The message line, the waits and the small boxes every dialogue uses: the
// centred message of a header or footer row, the wait for a key or a button
// click, the yes/no answer, the warning box and the waiting box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/cell_grid.h"
#include "screen/screen.h"

namespace vx::screen {

// NACHRICHT: shows `text` centred in row `row` (INT((80 - length) / 2)
// blanks in front, blanks behind up to 80 columns), keeping the row's
// colours; "#" is shown as it is. Returns the row as it was, so a caller can
// put it back with the overload below. A text longer than 80 characters is
// cut to its first 80.
SavedRegion Nachricht(Screen& screen, int row, std::string_view text);
// NACHRICHT with a row returned by an earlier call: restores it.
void Nachricht(Screen& screen, const SavedRegion& saved_row);

// WARTE: waits for a key or a click on an active button (whose keys are then
// typed). Keys bound to procedures run them and are not delivered. Returns
// the key, which is also LastKey().
int Warte(Screen& screen);

// ANTWORT: waits (raw, hot keys do not run) until J, j or Return (true; the
// last key is then Return) or N, n or Esc (false; the last key is then Esc).
// Every other key is ignored. The caller shows the question.
bool Antwort(Screen& screen);

// WARNUNG: the warning box in the warning colour with the low warning tone:
// "ACHTUNG !" and two centred lines (each cut to the 62 columns inside the
// box), waits for a key (Warte) and restores the screen under the box. The
// current colour is left at the warning colour.
void Warnung(Screen& screen, std::string_view zeile_1, std::string_view zeile_2);
// WARNUNG for a longer explanation: each of `absaetze` wrapped at blanks to
// the 62 columns of the box (a word longer than that is cut), at most
// kWarnungRows rows in all (the rest is left out). Two rows look exactly
// like the two-line box; each further row makes the box one row taller at
// the top, so the last row is always row 17.
inline constexpr int kWarnungRows = 6;
void Warnung(Screen& screen, const std::vector<std::string>& absaetze);

// BITTEWARTE: a one-line waiting box (rows 17-19) with the text centred
// (cut to 62 columns); it stays on screen until the caller's next screen
// build or restore. The current colour becomes the normal work-area colour.
void Bittewarte(Screen& screen, std::string_view zeile_1);

// ZENTRIERT: writes text in the current colour at column INT((80 - length) / 2).
void Zentriert(Screen& screen, int row, std::string_view text);
// SAY_OA_C: writes text keeping the screen colours at column
// INT((79 - length) / 2) + 1.
void SayOaC(Screen& screen, int row, std::string_view text);

// STRZERO: the number as text left-padded with "0" to `laenge` characters;
// a longer number is returned as it is. A negative number keeps its sign in
// front of the zeros ("-07").
std::string Strzero(long long number, int laenge);

}  // namespace vx::screen
