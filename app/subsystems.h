// The procedures of the subsystems, registered under the names the menus,
// hot keys and report actions use (MAND_LISTE, BERECHTIGT, ...).
#pragma once

#include "app/program.h"

namespace vx::app {

// Registers every subsystem procedure that exists in this build. Run as the
// set-up of RunVxkbr; the dialogs' contexts live as long as the program.
void RegisterSubsystems(Program& p);

}  // namespace vx::app
