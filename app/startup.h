// The run of the program from start-up to exit (VXKBR): the loading line,
// colours and settings, the conversion trigger, the index check with the
// data-safety notice and the master reorganisation, the standard screen
// and start screen, the hot keys, the main menu and the orderly exit.
#pragma once

#include <string_view>

#include "app/program.h"

namespace vx::app {

// VXKBR. Returns when the user has left the main menu or declined the
// data-safety notice; the screen is cleared then. Fatal errors are thrown.
void Vxkbr(Program& p, std::string_view schwarz_we);

// PARA_DEKL: run-time settings, paths, the settings record, the working
// state. Throws FatalError when PARAM01.DBF is missing or unreadable.
void ParaDekl(Program& p);

// Binds Alt+S (working date), Alt+M (free memory) and F5 (shell), and
// unbinds them again.
void BindHotKeys(Program& p);
void UnbindHotKeys(Program& p);

}  // namespace vx::app
