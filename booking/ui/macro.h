// The booking macros ("Standardbuchungen") of the year: EA_MAKRO, their
// maintenance list with the macro mask (account, text, amount, tax code,
// money account) and its field checks, and MAKROTEXT, the F2 key of the
// booking mask, which offers the list of macros and fills the new booking
// from the chosen one; the booking mask then confirms the fields by itself
// (MAKRO) and stops only in the date and document-number fields, and in the
// amount field when the macro has none.
#pragma once

#include "booking/ui/entry.h"
#include "screen/mask.h"

namespace vx::booking::ui {

// EA_MAKRO: the maintenance list over MAKRO.DBF until Esc.
// REQUIRES: the year directory current, the chart open as RAHMEN.
void EaMakro(BookingContext& ctx);

// MAKROTEXT: the macro list of F2 in the booking mask; a chosen macro is
// written into the current booking (ctx.journal), its date the date offered
// next, and its account typed into the account field. The mask's own keys
// are switched off while the list runs and on again afterwards.
// REQUIRES: ctx.journal set, the chart open as RAHMEN.
void Makrotext(BookingContext& ctx);

// The state of one macro mask, seen by its field checks.
struct MacroMaskState {
  std::string programm;  // "buchen", "aendern", "loeschen"
  bool saved = false;    // the money-account check ended the mask
};

// MAKRO_UF: the field checks of the macro mask (protocol of GETMASKE).
// REQUIRES: the macro file open as MAKRO.
screen::MaskResult MakroUf(BookingContext& ctx, MacroMaskState& st, screen::MaskState& mask,
                           int status, const std::string& varname);

}  // namespace vx::booking::ui
