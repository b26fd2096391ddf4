// What the client and year dialogs work with: the program's globals, the
// screen, the directories and the work areas, and the access check of the
// settings' password, which belongs to another part of the program.
#pragma once

#include <functional>
#include <string_view>

#include "data/dirs.h"
#include "data/expr/registry.h"
#include "data/session.h"
#include "globals/globals.h"
#include "screen/screen.h"

namespace vx::master::ui {

struct Context {
  app::Globals& g;
  screen::Screen& s;
  data::Dirs& dirs;
  data::Session& session;
  // BERECHTIGT: true when the user may go on (asked only while a password
  // is set). Empty: access is granted.
  std::function<bool()> berechtigt;
  // The change of the working date is running (its hot key is not taken
  // again meanwhile).
  bool in_dat_aender = false;
  // The choice of the Anlage EÜR line of an account of the year's chart
  // (the evaluations provide it); empty: the year's account menu offers none.
  std::function<void(std::string_view kontonr)> euer_line{};
};

// Registers the dialogs as the procedures the menus and hot keys call by
// name: MAND_LISTE, WAEHLEN, DAT_AENDER (Alt+S, "dat_aendern") and
// MAND_VOREI; called from an expression each answers 0. `c` must outlive
// the registry's use.
void RegisterProcedures(expr::Registry& registry, Context& c);

}  // namespace vx::master::ui
