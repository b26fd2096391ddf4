// STD_EINSTE, the settings dialog "Standardeinstellungen": the booking,
// country and printer settings of PARAM01.DBF and the access password.
#pragma once

#include "master/ui/client_context.h"

namespace vx::master::ui {

// Edits the settings. Every field is confirmed with Return; the J/N fields
// accept only J or N, the printer interface only LPT1, LPT2, COM1, COM2 or
// COM3, each refusal explained in the message row. A set password shows as
// eight "*": left so, it stays; cleared, it is removed; typed over, the new
// one is stored as a hash. After "Eingabe sichern ? (J/N)" = J the record is
// written; otherwise the file stays unchanged while the globals keep the
// values entered. Throws FatalError when PARAM01.DBF is missing or damaged.
void StdEinste(Context& c);

}  // namespace vx::master::ui
