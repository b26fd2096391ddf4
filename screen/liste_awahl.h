// A_WAHL1, the choice function of the account list opened from the account
// fields of the booking masks: it draws the list window, and Return types
// the chosen account number into the entry field the list was opened from.
#pragma once

#include <functional>
#include <string>

#include "screen/liste.h"

namespace vx::screen {

struct AWahl1Options {
  // WELCHELIST = "nummerzuerst": the lines show the number first.
  bool nummer_zuerst = true;
  // IST_GEGEN: the list was opened from the counter-account field; the
  // number is then followed by Home (the field stays open) instead of
  // Return.
  bool ist_gegen = false;
  // S_RET: 0 hides the scroll arrows.
  int s_ret = 1;
  // KONTONR of the current record.
  std::function<std::string()> kontonr;
};

// The choice function. Mode 0 clears rows 14 to 14 + ZEILEN, columns 27-75,
// and draws the window with its title; Esc closes the list; Return types
// six backspaces, the account number and Return (Home for the counter
// account) and closes the list; other keys go on. The scroll arrows are
// drawn after every call. Works in the highlighted work-area colour and
// gives the colour back.
// REQUIRES: options.kontonr set.
ChoiceFunction AWahl1(AWahl1Options options);

}  // namespace vx::screen
