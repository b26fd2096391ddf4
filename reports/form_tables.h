// The text tables of the tax forms in the forms directory (templates/forms):
// a table file read whole, and the table of a form year found for a fiscal
// year.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "data/files.h"
#include "data/fs.h"

namespace vx::reports {

// The path of the table `prefix`yyyy.txt in `forms_dir` for fiscal year
// `year`: that year's table, else the newest of the ten years before.
// not_found naming `form_name` (cp437, "Anlage EÜR") when there is none.
Result<std::string> FindYearTable(data::FileSystem& fs, const std::string& forms_dir,
                                  std::string_view prefix, std::string_view form_name, int year);

// The table of FindYearTable read by `parse`; invalid, naming the file,
// when it does not parse.
template <class Table>
Result<Table> LoadYearTable(data::FileSystem& fs, const std::string& forms_dir,
                            std::string_view prefix, std::string_view form_name, int year,
                            Result<Table> (*parse)(std::string_view)) {
  Result<std::string> path = FindYearTable(fs, forms_dir, prefix, form_name, year);
  if (!path.ok()) return path.status();
  Result<std::string> text = data::ReadWholeFile(fs, *path);
  if (!text.ok()) return text.status();
  Result<Table> table = parse(*text);
  if (!table.ok()) return Status::Invalid(data::BaseName(*path) + ": " + table.status().message());
  return table;
}

}  // namespace vx::reports
