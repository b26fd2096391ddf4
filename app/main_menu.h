// The main menu (HAUPTMENU) and the dispatch of its choices.
#pragma once

#include <span>
#include <string_view>

#include "app/menu_tree.h"
#include "app/program.h"
#include "data/expr/value.h"

namespace vx::app {

// HAUPTMENU: runs the bar until the user confirms leaving the program.
void Hauptmenu(Program& p);

// Runs the action of a main-menu choice (title 1-5, entry).
void Dispatch(Program& p, int title, int entry);

// Calls the procedure `name` of a subsystem with `args` when one is
// registered; returns false (and does nothing) when none is. The result of
// the procedure goes to *result when given.
bool CallIfPresent(Program& p, std::string_view name, std::span<const expr::Value> args = {},
                   expr::Value* result = nullptr);

// The password check before a privileged function: true when no password
// is set, else the result of BERECHTIGT (access is refused when no check is
// available).
bool Berechtigt(Program& p);

// WAEHLEN: the choice of the working client; true when a client and year
// are chosen afterwards and the choice was not left with Esc.
bool Waehlen(Program& p);

}  // namespace vx::app
