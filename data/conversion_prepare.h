// `vxkbr --convert DIR`: turns a program directory of an older version (its
// tables in the older structures under their usual names) into the state the
// conversion of older data expects, as installing a new version over it
// would (see data/conversion.h):
//
//   1. every file of the program directory and of its year directories is
//      copied into a backup directory ALTDATEN (ALTDATE1 ... when taken);
//   2. the new version is installed into the work directory KONVERT.INS;
//   3. the tables the conversion takes over (and the chart files KR.DBF
//      names) are renamed from .DBF to .ALF, the old master indexes removed;
//   4. the installed files are moved in (the help file and the documents of
//      the new version replace the old ones; the backup keeps those).
//
// Interrupted, the directory is either as before or holds the .ALF files
// and the conversion runs at the next start (or at the next --convert).
#pragma once

#include <string>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// Returns the backup directory (relative to `dir`), or "" when `dir` already
// holds files for the conversion (nothing was prepared).
// Errors: not_found when `dir` holds no data of the program (no
// MANDANT.DBF); exists when every table already has the current structure;
// invalid when a chart name in KR.DBF is no usable file name; io when
// copying or renaming fails (the message says what state is left).
Result<std::string> PrepareOlderDirectory(FileSystem& fs, const std::string& dir,
                                          const std::string& templates_dir);

}  // namespace vx::data
