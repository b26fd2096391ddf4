// Reading journal lines for the rebuild of the balances: the fields of a
// BUCHEN.DBF record as the rebuild sees them, and the rebuild of a whole
// journal file in one pass (sliced over a few threads). The rules of the
// rebuild are rules/balance_rebuild.h; the balance correction's walk in
// date order reads its lines with ReadLine too.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"
#include "data/fs.h"
#include "data/record_scanner.h"
#include "data/table.h"
#include "rules/balance_rebuild.h"

namespace vx::booking {

// The fields of a journal record that the rebuild reads.
struct JournalFields {
  data::TextView kontonr, beleg, text, steuersatz, gegen;
  data::DateView datum;
  data::NumericView betrag, betrag_n, betrag_s;
};
// Corrupt naming the field when the journal lacks one.
Result<JournalFields> JournalFieldsOf(const data::Table& journal);

// The line of record `rec` (texts pointing into it). False when a number
// or the date is not readable (the caller names the record).
bool ReadLine(const JournalFields& f, const char* rec, rules::LineView* out);

// The chart as the correction sees it: the accounts with their kinds (in
// record order) and the account of chart record 1.
struct ChartKinds {
  std::vector<rules::ChartAccount> accounts;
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
