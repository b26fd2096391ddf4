// PARA_DEKL: the settings of the run (paths, the settings record PARAM01,
// the working state), and the start-up checks that look at the program
// directory: leftover files of an older version (conversion) and missing
// master indexes (rebuild).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/expr/value.h"
#include "globals/globals.h"

namespace vx::app {

// Reads one field of the settings record by its upper-case name; nullopt
// when the record has no such field.
using FieldReader = std::function<std::optional<expr::Value>(std::string_view field)>;

// Copies the settings record into the globals: passwords, interface,
// printer sequences and margins, booking and print switches; mitkomma
// follows strich, d_druck and d_einheit both take DRUCKER. A field the
// record lacks leaves its variable at its start value; a field of another
// type than expected is ignored the same way.
void LoadParam01(Globals& g, const FieldReader& field);

// The fields LoadParam01 reads, upper case, in record order.
std::vector<std::string> Param01Fields();

// The master indexes whose absence starts the data-safety notice and the
// master reorganisation.
const std::vector<std::string>& MasterIndexFiles();

// The files of `names` present in `dir` (names compared without regard to
// case), as they are named on disk.
std::vector<std::filesystem::path> PresentFiles(const std::filesystem::path& dir,
                                                const std::vector<std::string>& names);
// True when one of the names is missing from `dir`.
bool AnyMissing(const std::filesystem::path& dir, const std::vector<std::string>& names);

// A file in `dir` whose name equals `name` without regard to case; nullopt
// when there is none.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& dir,
                                                std::string_view name);

}  // namespace vx::app
