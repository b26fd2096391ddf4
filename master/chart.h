// The chart files of the program directory: creating a chart with its three
// built-in accounts, copying one under a new name, deleting one, building
// the four indexes of a chart (KR_BAUEN) and opening a chart with them.
// The register KR.DBF itself is kept by the chart dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::master {

// The built-in accounts every chart starts with, in record order.
struct BuiltInAccount {
  std::string_view kontonr;
  std::string_view konto;
  std::string_view art;
};
inline constexpr BuiltInAccount kBuiltInAccounts[3] = {
    {"161", "Vorsteuer", "A"}, {"171", "Umsatzsteuer", "E"}, {"480", "Abschreibungen", "A"}};

// The names in the chart register open in `kr` (deleted ones hidden), trimmed,
// in its current order; the record pointer goes back where it was.
// Errors: corrupt, io.
Result<std::vector<std::string>> ChartNames(data::WorkArea& kr);

// KR_BAUEN: opens the four index files of chart `name` in the program
// directory on the chart open in `chart` and builds them from its records,
// index files that exist being overwritten. Order 1 (number) controls.
Status BuildChartIndexes(data::WorkArea& chart, const data::Dirs& dirs, std::string_view name);

// Opens chart `name` of the program directory in a free work area under
// `alias` with its four indexes (rebuilt when missing), at its first record
// by number. Errors: invalid for a bad name, not_found, locked, corrupt.
Result<data::WorkArea*> OpenChart(data::Session& session, const data::Dirs& dirs,
                                  std::string_view name, std::string_view alias);

// Creates chart `name`: a chart file with the structure of KONTEN.DBF
// holding the three built-in accounts, and its indexes. Errors: invalid for
// a bad name, exists when a file of that name is already there (it is left
// alone), io.
Status CreateChart(data::Session& session, const data::Dirs& dirs, std::string_view name);

// Creates chart `to` as a copy of chart `from`: the same structure and
// every account that is not deleted, in record order (the built-in accounts
// stay in records 1 to 3), and its indexes. Errors as CreateChart, and
// not_found when `from` has no file.
Status CopyChart(data::Session& session, const data::Dirs& dirs, std::string_view from,
                 std::string_view to);

// Deletes the chart file of `name` and its four index files. Year copies of
// the chart are not touched. Errors: invalid for a bad name, io.
Status DeleteChartFiles(const data::Dirs& dirs, std::string_view name);

// The number of accounts of each kind in a chart (deleted ones hidden);
// other kinds are not counted.
struct KindCounts {
  int geld = 0;      // "G"
  int einnahme = 0;  // "E"
  int ausgabe = 0;   // "A"
  int anlage = 0;    // "V"
  int Total() const { return geld + einnahme + ausgabe + anlage; }
};

// Counts the accounts of the chart open in `chart`, walking it in record
// order; the order and the record pointer are left at the first record.
Result<KindCounts> CountKinds(data::WorkArea& chart);

}  // namespace vx::master
