// SUCHEN, the search menu of the booking lists: a choice of what to search
// for (date, account number, document number, amount, booking text) that
// opens the small input frame and runs the matching search input. The
// inputs themselves belong to the booking lists and are handed in.
#pragma once

#include <functional>

#include "screen/screen.h"

namespace vx::screen {

// The five search inputs (DAT_GET, KONTO_GET, BEL_GET, BET_GET, BUT_GET).
// Each asks for its value in the input frame and positions the list.
struct SearchInputs {
  std::function<void()> dat_get;
  std::function<void()> konto_get;
  std::function<void()> bel_get;
  std::function<void()> bet_get;
  std::function<void()> but_get;
};

// Shows the menu at row 10, column 5 with its key line in row 1; a choice
// draws the input frame (GET_FENSTE) and runs its input; Esc does nothing
// and gives row 1 back. REQUIRES: every input is set.
void Suchen(Screen& screen, const SearchInputs& inputs);

}  // namespace vx::screen
