// The rebuild of the balances from a whole journal file in one pass (sliced
// over a few threads), its lines read as booking/journal_line.h reads them.
// The rules of the rebuild are rules/balance_rebuild.h.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"
#include "booking/journal_line.h"
#include "data/fs.h"
#include "data/table.h"
#include "rules/balance_rebuild.h"

namespace vx::booking {

// The chart as the correction sees it: the accounts with their kinds (in
// record order) and the account of chart record 1.
struct ChartKinds {
  std::vector<rules::RebuildAccount> accounts;
  std::string input_tax_account;
};

// Rebuilds the ledger of `chart` from the journal file `journal_path` in
// one pass in record order, deleted records left out; large journals are
// read in consecutive slices on a few threads whose sums are merged.
// Errors of the table; corrupt naming the record when a field cannot be
// read.
Result<rules::Ledger> RebuildFromJournal(data::FileSystem& fs, const std::string& journal_path,
                                         const ChartKinds& chart);

}  // namespace vx::booking
