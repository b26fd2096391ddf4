// The printed account sheets: for a range of accounts one sheet per account
// with every booking of a month (KTOD_JOURN), a quarter (PKTO_JOURN) or the
// year (KTO_ALLES) on it, page sums and the closing figures; a money account
// ends with its new balance. Paper and spool file only.
#pragma once

#include <map>
#include <string>

#include "print/report.h"
#include "reports/sources.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

void KtodJourn(ReportContext& c, rules::Period month);
// Quarter 1..4, or the year (then KTO_ALLES).
void PktoJourn(ReportContext& c, rules::Period p);
void KtoAlles(ReportContext& c, std::string_view period_text);

// The account of one sheet.
struct SheetAccount {
  std::string kontonr, konto;           // as stored
  char art = ' ';
  bool tax_account = false;             // chart record 1 or 2
  Money opening;                        // AB of the period's first month
  std::map<std::string, char> kinds;    // ART of every chart account, by KONTONR as stored
};

// Whether the period's bookings from where `cur` stands touch the account
// (opening-balance lines aside). Moves the cursor.
bool SheetHasBookings(JournalCursor& cur, rules::Period p, const SheetAccount& a);

// The printed sheet of `a` for `p` from the journal `cur` stands at.
bool PrintAccountSheet(print::PrintContext& ctx, JournalCursor& cur, rules::Period p,
                       std::string_view period_text, const SheetAccount& a);

}  // namespace vx::reports::ui
