// The program's small screen functions: window shadow, writing text that
// keeps the screen's colours (with highlighted hot-key letters), recolouring
// a rectangle, the hot-key letter of a menu text, the width of a list, the
// mouse functions and the cursor query. They work on the cell grid directly,
// so recolouring a bar rewrites no text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/cell_grid.h"
#include "screen/screen.h"

namespace vx::screen {

// SCHATTEN: the shadow of the window at rows t-b, columns l-r: the cells of
// column r+1 (rows t+1 to b+1) and of row b+1 (columns l+1 to r) get
// attribute 8 (dark grey on black), 7 on a monochrome screen; characters
// stay. Cells off the screen are left out.
void Schatten(Screen& screen, int t, int l, int b, int r);
void Schatten(CellGrid& grid, int t, int l, int b, int r, bool monochrome);

// SAY_OA: writes text (at most 255 characters) from (row, col) on, keeping
// the cells' attributes; text past column 79 continues in the next row.
void SayOa(CellGrid& grid, int row, int col, std::string_view text);
// With a hot-key colour: every "#" is left out and the cell receiving the
// next character gets `hot_attr`. A hot attribute of 0 writes "#" as it is.
void SayOa(CellGrid& grid, int row, int col, std::string_view text, int hot_attr);
void SayOa(CellGrid& grid, int row, int col, std::string_view text, std::string_view hot_colour);

// ATTR: sets the attribute of rows t-b, columns l-r to Ftonum(colour);
// nothing when t > b or r < l.
void AttrRect(CellGrid& grid, int t, int l, int b, int r, std::string_view colour);

// HOTKEY: "" for a separator (text starting with "-") or a text without
// "#"; otherwise the character after the first "#", upper-cased (a-z and the
// umlauts ä, ö, ü; a "#" before ä gives Ä).
std::string Hotkey(std::string_view text);

// ABREIT: the greatest length of the elements before the first empty one.
int Abreit(const std::vector<std::string>& texts);

// MAUSINIT: detects the mouse once (switching the terminal's reporting on).
void Mausinit(Screen& screen);
// SETMAUS: remembers whether the pointer is to be shown.
void Setmaus(Screen& screen, bool show);
// MAUS_PRESS: the left button is down (see MouseState::MausPress).
bool MausPress(Screen& screen);
// FINDE_SCH over the mouse position of the screen.
int FindeSch(Screen& screen, std::span<const Rect> buttons);
// GETCURSOR: the text cursor is visible.
bool Getcursor(const Screen& screen);

}  // namespace vx::screen
