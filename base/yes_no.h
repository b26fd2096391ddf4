// The yes/no settings of the tables: character fields of width 1 holding
// "J" (ja, yes) or "N" (nein, no). The program reads them once into bools
// where a table is loaded and writes them back as "J" or "N".
#pragma once

#include <string_view>

namespace vx {

// "J" -> true, "N" -> false (blanks around and lower case do not count);
// any other text (a blank field of an older file) gives `otherwise`, the
// setting's start value.
bool ReadJaNein(std::string_view text, bool otherwise);

// "J" or "N".
std::string_view JaNein(bool yes);

}  // namespace vx
