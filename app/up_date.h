// UP_DATE: the start-up's conversion of an older version's data — the
// safety question, the progress on the screen, the notice of a missing year
// directory — and the recovery of a conversion a kill or a full disk
// interrupted (see data/conversion.h).
#pragma once

#include "app/program.h"

namespace vx::app {

// Finishes or throws away an interrupted conversion and says so; then, when
// files of an older version lie in the program directory, asks the safety
// question and converts them. False when the user declined: the program
// ends and the question comes again at the next start. A conversion that
// fails is a FatalError naming the file; the old data are then unchanged.
bool UpDate(Program& p);

}  // namespace vx::app
