// Which journal lines make up an account's amount on the Anlage EÜR, and
// what each of them shows there. The form takes the year amount of every
// income, expense and tax account from the chart (SALDO1 to SALDO12); these
// are the lines that were posted into those fields, counted as the
// income-surplus statement counts them: by the month of their date (the day
// the money was received or paid), opening-balance lines left out.
// Values in, values out.
#pragma once

#include <string_view>

#include "base/money.h"
#include "rules/journal_line.h"

namespace vx::rules {

// Whether `line` is one of the lines that make up the year amount of
// `account` (trimmed account number of an income, expense or tax account):
// booked on the account (KONTONR), dated in a month of the year, not an
// opening-balance line. A line that names the account as its money account
// (GEGEN) never counts: only money accounts receive those.
bool CountsOnAccount(const LineView& line, std::string_view account);

// What a counted line adds to its account's amount: its net amount rounded
// to 2 decimals, as it was posted.
Money CountedAmount(const LineView& line);

// The net, tax and gross amount a counted line shows, arranged so that the
// column the account's amount stands in holds exactly CountedAmount(): the
// tax column for the two tax accounts, the net column for every other.
// * On an income or expense account: the line's net, tax and gross amount.
// * On a tax account: the tax is the line's amount; a tax line shows beside
//   it the net and gross amount of its booking (`booking`, the main line
//   stored before it; nullptr when there is none), a line booked directly
//   on the tax account its gross amount and no net amount.
struct ShownAmounts {
  Money net, tax, gross;
};
ShownAmounts AmountsShown(const LineView& line, const LineView* booking, bool tax_account);

}  // namespace vx::rules
