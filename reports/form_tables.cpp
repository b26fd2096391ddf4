/*
 * Picks the form table for a fiscal year by probing file names from that year backwards.
 */
#include "reports/form_tables.h"

#include <memory>

#include "base/cp437.h"

namespace vx::reports {

Result<std::string> FindYearTable(data::FileSystem& fs, const std::string& forms_dir,
                                  std::string_view prefix, std::string_view form_name, int year) {
  // Both ends count: for 2036 the names run from 2036 down to 2026, for 2037 only to 2027.
  for (int y = year; y >= year - 10; --y) {
    std::string path =
        data::JoinPath(forms_dir, std::string(prefix) + std::to_string(y) + ".txt");
    if (fs.Exists(path)) return path;
  }
  return Status::NotFound(Dos("Für das Jahr ") + std::to_string(year) +
                          Dos(" gibt es keinen Vordruck der ") + std::string(form_name));
}

}  // namespace vx::reports
