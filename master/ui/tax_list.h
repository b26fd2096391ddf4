// ST_LISTE, the tax-rate list "Steuersätze definieren" with its editor: the
// current rate and remark, or a scheduled change (date and new rate), of
// every code except the fixed records 1, 21 and 22.
#pragma once

#include "base/money.h"
#include "master/ui/client_context.h"
#include "screen/liste.h"

namespace vx::master::ui {

// The list over STEUER.DBF (alias MATCH, index MATCH.NTX) until Esc.
// Editing a rate asks for the password first when one is set. Throws
// FatalError when the table is missing or damaged.
void StListe(Context& c);

// ST_AENDERN: edits the current record of the open MATCH area: the current
// rate and remark (`aktuell`) or the change date and the new rate. The
// fixed records are refused with "Dieser Steuersatz kann nicht geändert
// werden - beliebige Taste".
void StAendern(Context& c, data::WorkArea& match, bool aktuell);

// ST_1: the choice function of the tax-code list the booking entry opens
// over the open MATCH area (the current work area). Mode 0 draws the window
// "Steuersatz-Liste" (rows 14 to 14 + zeilen, columns 36 to 75); Esc closes;
// Return closes too and, while business or asset bookings are entered,
// types two Del keys, the trimmed code and Return ahead of the pending keys,
// so the code field of the entry receives the chosen code. Other keys go on.
screen::ListResult St1(Context& c, int mode, int zeilen);

}  // namespace vx::master::ui
