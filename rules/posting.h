// The posting of a booking into the monthly account balances and the VAT
// statistics, computed as a plan: which account and which statistics field
// change by how much. The store applies a plan; a reversal applies the same
// plan negated, so it can never drift from its posting.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/money.h"
#include "rules/tax_rate.h"

namespace vx::rules {

// The balance fields of one chart account.
// Invariant kept by Post(): ab[k+1] == ab[k] + saldo[k] for every month
// from the first posted month on (ab[0] is AB1, the opening balance;
// ab[12] is AB13, the balance at the end of the year).
struct AccountBalances {
  std::array<Money, 12> saldo{};  // SALDO1..SALDO12
  std::array<Money, 13> ab{};     // AB1..AB13
  Money eb;                       // EB, running balance
  Money umsatz;                   // UMSATZ, running turnover
  bool gebucht = false;           // GEBUCHT "*"

  bool operator==(const AccountBalances&) const = default;
};

// Adds `amount` to month `month` (1..12) of an account: SALDOm, EB and
// UMSATZ, then carries the month-start balances forward through AB13.
// REQUIRES: 1 <= month <= 12.
void Post(AccountBalances& a, int month, Money amount);

// The statistics fields of one tax code (MAND_ST record code + 1).
enum class StatField { vst, ust, eink, verk };

struct TaxStatistics {
  std::array<Money, 12> vst{}, ust{}, eink{}, verk{};
  Money satz;  // the rate last used

  std::array<Money, 12>& Field(StatField f);
  bool operator==(const TaxStatistics&) const = default;
};

// What a booking posts: its accounts, kinds, tax code and stored amounts.
struct Booking {
  int month = 0;                            // 1..12, of the booking date
  AccountKind kind = AccountKind::expense;  // kind of the booking account
  std::string account;                      // KONTONR
  int chart_record = 0;                     // record number of the booking account in the chart
  std::string money_account;                // GEGEN
  std::string input_tax_account;            // account of chart record 1
  std::string output_tax_account;           // account of chart record 2
  int tax_code = 0;                         // VAL(STEUERSATZ)
  Money rate;                               // percent
  Money gross, net, tax;                    // BETRAG, BETRAG_N, BETRAG_S as stored
};

struct AccountDelta {
  std::string account;
  Money amount;
  bool operator==(const AccountDelta&) const = default;
};

struct StatDelta {
  int tax_code;
  StatField field;
  Money amount;
  bool operator==(const StatDelta&) const = default;
};

struct PostingPlan {
  int month = 0;
  std::vector<AccountDelta> accounts;
  std::vector<StatDelta> statistics;
  // The rate to note in the statistics record of the code (-1: none).
  int rate_code = -1;
  Money rate;

  // The same plan with every amount negated (the reversal). The noted rate
  // is dropped: a reversal does not change the rate last used.
  PostingPlan Negated() const;
};

// The plan of one booking:
// * the booking account receives the net amount;
// * the money account receives the gross amount, added for income and
//   subtracted for every other kind (a transfer moves it from GEGEN to the
//   booking account);
// * the input-tax account (expense, asset) or output-tax account (income)
//   receives the tax, when the rate is not 0;
// * the statistics of the code receive tax and gross amount (input tax and
//   purchases for expense and asset bookings, output tax and sales for
//   income), when the code is not 0, on whatever account (a money transfer
//   counts as a purchase, as in the rebuild); a booking with code 0
//   directly on the input-tax account adds its gross amount to the input
//   tax of code 2.
PostingPlan PlanPosting(const Booking& b);

// Balances of a set of accounts and statistics of tax codes, by account
// number and code value.
struct Ledger {
  std::map<std::string, AccountBalances> accounts;
  std::map<int, TaxStatistics> statistics;
};

// Applies a plan: every account delta through Post(), every statistics
// delta to its month, and the noted rate.
void Apply(const PostingPlan& plan, Ledger& ledger);

}  // namespace vx::rules
