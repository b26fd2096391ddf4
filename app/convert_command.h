// `vxkbr --convert DIR`: prepares a program directory of an older version
// for the conversion (data/conversion_prepare.h), runs the conversion
// without a screen and reports per file how many records came over.
#pragma once

#include <cstdio>
#include <string>

#include "base/date.h"

namespace vx::app {

// Returns the exit code: 0 done (or nothing to do), 1 failed. The report
// goes to `out`, errors to `err` (UTF-8).
int ConvertCommand(const std::string& dir, const std::string& templates_dir, Date today,
                   std::FILE* out, std::FILE* err);

}  // namespace vx::app
