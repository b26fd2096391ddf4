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
// "Steuersatz-Liste" (rows 14 to 14 + zeilen, columns 36 to 75); Esc closes
// (0); Return closes too and, while business or asset bookings are entered,
// types two Del keys, the trimmed code and Return ahead of the pending keys,
// so the code field of the entry receives the chosen code. Other keys: 1.
int St1(Context& c, int mode, int zeilen);

// The amounts of the tax display of the booking entry.
struct TaxAmounts {
  Money m_steuer;  // the tax
  Money m_brutto;  // gross
  Money m_netto;   // net
};

// MWSTB_AEND (`brutto`, gross entry) and MWSTN_AEND (net entry), the F3
// handlers of the tax display: the tax is edited at (16, 52) and taken after
// "Steueränderung übernehmen (J/N) ?" = J; then the net (gross entry) or
// gross amount (net entry) follows from it, also when the answer is no. Tax
// and the other amount are shown at (16, 52) and (18, 52) and Return is
// queued to accept the display. Nothing stops a tax larger than the gross
// amount: the net amount is negative then.
void MwstAend(Context& c, TaxAmounts& a, bool brutto);

}  // namespace vx::master::ui
