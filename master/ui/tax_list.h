// ST_LISTE, the tax-rate list "Steuersätze definieren" with its editor: the
// current rate and remark, or a scheduled change (date and new rate), of
// every code except the fixed records 1, 21 and 22.
#pragma once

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

}  // namespace vx::master::ui
