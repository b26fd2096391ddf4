// The export of a year's journal as a ledger-cli journal (plain text,
// UTF-8), read by `ledger` and `hledger`: one transaction per booking, dated
// and described by its document number and text, with a posting per
// account it touches. Income and receipts are credits, expenses and
// payments debits, so every transaction balances:
//
//   2026-03-02 (00000001) Miete 12
//       Ausgaben:4210 Miete                100.00
//       Ausgaben:161 Vorsteuer              19.00
//       Geld:1200 Bank                    -119.00
//
// Accounts are named by kind ("Einnahmen", "Ausgaben", "Geld", "Anlagen"),
// number and name; an opening balance is posted against
// "Eigenkapital:Anfangsbestände"; a counter account that is not in the
// chart appears as "Gegenkonto:<GEGEN>". Deleted lines are left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/dirs.h"

namespace vx::booking {

struct LedgerExport {
  int64_t transactions = 0;
};

// Writes the journal of the current (year) directory, whose chart is
// `chart_name`, to the file `path` (replaced). Errors: not_found for a
// missing table; corrupt naming the record whose fields are unreadable; io.
Result<LedgerExport> ExportLedger(data::Dirs& dirs, std::string_view chart_name,
                                  const std::string& path);

// An account name as ledger reads it: UTF-8, no ":" inside a part, no run
// of two blanks (which would end the name), no ";" (a comment).
std::string LedgerName(std::string_view cp437);

}  // namespace vx::booking
