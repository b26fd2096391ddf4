// A whole 25 x 80 screen as readable text, for golden files: what the user
// reads and in which colours, compared in one piece.
//
//   Zeichen
//   00 |  VX-KBR 1.36                                                 05.03.2026  |
//   ...
//   Farben
//   00 |AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA|
//   ...
//   Legende
//   A 70 N/W
//   B 1F W+/B
//
// The characters are UTF-8 (cp437 box characters as Unicode). Each cell of
// the colour map is the letter of its attribute; letters are given in the
// order the attributes first occur, reading the rows from the top left, so
// a screen keeps its letters as long as its colours stay. The legend names
// each letter's attribute in hex and as an xBase colour ("W+/B" bright
// white on blue, "*" after the background for blink).
#pragma once

#include <string>

#include "screen/cell_grid.h"

namespace vx::screen {

// The dump of `grid` described above.
std::string ScreenDump(const CellGrid& grid);

// The xBase colour of an attribute: "W+/B" for 0x1F, "N/W" for 0x70,
// "GR+/B*" for 0x9E.
std::string AttrColor(Attr a);

}  // namespace vx::screen
