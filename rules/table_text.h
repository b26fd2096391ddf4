// The rows of the readable tables the program ships as text (the tax form
// tables and the account assignment): every line that is not blank and does
// not start with "#", with its line number, split at "|" into trimmed cells.
#pragma once

#include <string_view>
#include <vector>

namespace vx::rules {

struct TextRow {
  int number = 0;                      // line number in the text, from 1
  std::string_view line;               // trimmed
  std::vector<std::string_view> cells; // split at "|", trimmed
};

// REQUIRES: `text` outlives the rows.
std::vector<TextRow> TableRows(std::string_view text);

}  // namespace vx::rules
