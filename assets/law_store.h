// The depreciation law of the program directory: the periods of
// AFARECHT.DBF (shipped from templates/AFARECHT.txt) read into a checked
// rules::DepreciationLaw. A program directory made before the table was
// shipped reads the template beside the program instead.
#pragma once

#include <filesystem>

#include "base/status.h"
#include "data/dirs.h"
#include "data/installer_template.h"
#include "rules/depreciation_law.h"

namespace vx::assets {

// The law of the table template `t` (AFARECHT.txt parsed). invalid naming
// the row for an unknown REGEL and for the checks of DepreciationLaw::Make.
Result<rules::DepreciationLaw> LawFromTemplate(const data::TableTemplate& t);

// The law of AFARECHT.DBF in the program directory of `dirs`; when that
// file is missing, of AFARECHT.txt in the templates beside `executable`
// (empty: the running program). not_found when neither exists; corrupt or
// invalid for a damaged or contradictory table (the message names it).
Result<rules::DepreciationLaw> LoadLaw(const data::Dirs& dirs,
                                       const std::filesystem::path& executable = {});

}  // namespace vx::assets
