// PRG_WAHL: one action of the work area inside the working client's year:
// entering the year directory, opening the year, the booking and master
// functions of the year, the two evaluation choice lists and the graphics
// program, and leaving the year again.
#pragma once

#include <string_view>
#include <vector>

#include "app/mem_file.h"
#include "app/program.h"

namespace vx::app {

// Runs the work-area action `welchmenu` with period `zeitraum` (the
// strings of the main-menu table). The current directory is the year
// directory meanwhile and the program directory again afterwards, also
// when a fatal error leaves early.
// REQUIRES: a working client and year are chosen.
void PrgWahl(Program& p, std::string_view welchmenu, std::string_view zeitraum);

// The TEMP.MEM hand-over variables M_OVL_1 .. M_OVL_10 of the graphics
// program for the working client.
std::vector<MemVar> GrafikVariables(const Globals& g);

}  // namespace vx::app
