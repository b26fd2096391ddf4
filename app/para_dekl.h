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
// printer sequences and margins, booking and print switches (the yes/no
// fields read once as bools, text other than "J"/"N" leaving the start
// value); mitkomma follows strich, d_druck and d_einheit both take
// DRUCKER. A field the record lacks leaves its variable at its start value;
// a field of another type than expected is ignored the same way.
void LoadParam01(Globals& g, const FieldReader& field);

// The fields LoadParam01 reads, upper case, in record order.
std::vector<std::string> Param01Fields();

// A file in `dir` whose name equals `name` without regard to case; nullopt
// when there is none.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& dir,
                                                std::string_view name);

}  // namespace vx::app
