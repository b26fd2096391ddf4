// The cash book of a money account for a month (MKA_BUCH) or a quarter or
// the year (QKA_BUCH): every receipt and payment of the account with page
// sums and carry-overs, and the cash balance at the end. Paper and spool
// file only.
#pragma once

#include <map>
#include <string>

#include "print/report.h"
#include "reports/sources.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

void MkaBuch(ReportContext& c, rules::Period month);
void QkaBuch(ReportContext& c, rules::Period p);

// What the printed cash book needs besides the journal.
struct CashAccount {
  std::string kontonr;  // as stored (padded)
  std::string konto;
  Money opening;                            // AB of the period's first month
  std::map<std::string, char> kinds;        // ART of every chart account, by KONTONR as stored
};

// The printed cash book of `p` from the journal `cur` stands at; `header`
// is the period as the page header shows it ("-> Monat: März 2026").
bool PrintCashBook(print::PrintContext& ctx, JournalCursor& cur, rules::Period p,
                   std::string_view header, std::string_view period_text, const CashAccount& a);

}  // namespace vx::reports::ui
