// The name a new chart of accounts may have: it becomes the stem of the
// chart's file and index files. The rules of the accounts themselves are in
// rules/chart.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace vx::master {

// The width of a chart name (RAHMNAME).
inline constexpr size_t kChartNameWidth = 8;

// RAHMENVALI: the name a new chart gets from the typed text: every "." turns
// into "_" and the blanks around are dropped. Invalid when the result is
// empty, is not usable as a file name stem (characters that could leave the
// program directory or that file names cannot hold: / \ : * ? " < > |,
// control characters, a leading dot, a reserved table name), or when an
// existing chart shares its first six characters in capitals (their index
// files would be the same). `existing` holds the names of the charts there
// are (any case, blanks around allowed).
Result<std::string> NewChartName(std::string_view typed, const std::vector<std::string>& existing);

}  // namespace vx::master
