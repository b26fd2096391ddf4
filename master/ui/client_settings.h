// The client settings of the open year: document numbering and the
// default cash account, kept in the year's NUMMER.DBF.
#pragma once

#include "master/ui/client_context.h"

namespace vx::master::ui {

// MAND_VOREI (work-area entry "Mandant-Einstellungen"): shows and edits
// the numbering record of the current (year) directory. Confirmed values
// are written back and kept in the numbering globals; refused ones change
// nothing.
void MandVorei(Context& c);

}  // namespace vx::master::ui
