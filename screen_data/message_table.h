// The small routines of the dialogues that look at the current table: the
// end-of-table check that ends a dialogue on an empty table, and the test
// whether a name held in a variable denotes a field.
#pragma once

#include <string_view>

#include "base/status.h"
#include "screen/screen.h"

namespace vx::data {
class WorkArea;
}

namespace vx::screen_data {

// SATZ_END1: goes to the last record of `area`; when the table shows no
// record, puts Esc into the keyboard buffer so that the following dialogue
// ends at once. Errors: those of moving the record pointer (the buffer is
// then left alone).
Status SatzEnd1(screen::Screen& screen, data::WorkArea& area);

// ISTDATEI: whether a name taken from a variable denotes a field. A name
// without "->" is looked up among the fields of `current` (false without a
// current table); a name with "->" denotes a field unless it begins with
// "M->" (any case), which names a memory variable.
bool Istdatei(std::string_view s_varname, const data::WorkArea* current);

}  // namespace vx::screen_data
