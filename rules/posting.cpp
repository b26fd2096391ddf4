/*
 * Turns a booking into a plan of signed account and statistics changes, then writes that plan into
 * a ledger. PlanPosting() only computes, and Apply() alone touches the balances, sending account
 * changes through Post() so the month-start balances stay carried forward. A reversal takes the
 * same path with the plan from Negated().
 */
#include "rules/posting.h"

#include <cassert>

namespace vx::rules {

void Post(AccountBalances& a, int month, Money amount) {
  assert(month >= 1 && month <= 12);
  a.saldo[month - 1] += amount;
  a.eb += amount;
  a.umsatz += amount;
  a.gebucht = true;
  // Starting at the posted month leaves its own opening balance alone: a March posting rewrites
  // ab[3] to ab[12] from ab[2] onward.
  for (int k = month; k <= 12; ++k) a.ab[k] = a.ab[k - 1] + a.saldo[k - 1];
}

std::array<Money, 12>& TaxStatistics::Field(StatField f) {
  switch (f) {
    case StatField::vst:
      return vst;
    case StatField::ust:
      return ust;
    case StatField::eink:
      return eink;
    case StatField::verk:
      return verk;
  }
  return vst;
}

PostingPlan PostingPlan::Negated() const {
  PostingPlan r = *this;
  for (auto& d : r.accounts) d.amount = -d.amount;
  for (auto& d : r.statistics) d.amount = -d.amount;
  // With -1, Apply() skips the rate and leaves satz as it stands.
  r.rate_code = -1;
  return r;
}

PostingPlan PlanPosting(const Booking& b) {
  PostingPlan p;
  p.month = b.month;
  const bool income = b.kind == AccountKind::income;
  p.accounts.push_back({b.account, b.net});
  p.accounts.push_back({b.money_account, income ? b.gross : -b.gross});
  if (!b.rate.IsZero())
    p.accounts.push_back({income ? b.output_tax_account : b.input_tax_account, b.tax});

  // The same lines count as in the rebuild from the journal (Rebuild()):
  // every coded main line, whatever its account.
  if (b.tax_code != 0) {
    p.statistics.push_back({b.tax_code, income ? StatField::ust : StatField::vst, b.tax});
    p.statistics.push_back({b.tax_code, income ? StatField::verk : StatField::eink, b.gross});
    p.rate_code = b.tax_code;
    p.rate = b.rate;
  } else if (b.tax_code == 0 && b.chart_record == 1) {
    p.statistics.push_back({2, StatField::vst, b.gross});
  }
  return p;
}

void Apply(const PostingPlan& plan, Ledger& ledger) {
  // Indexing the map creates a zeroed account or statistics entry on first use, so a plan may name
  // new ones.
  for (const AccountDelta& d : plan.accounts)
    Post(ledger.accounts[d.account], plan.month, d.amount);
  for (const StatDelta& d : plan.statistics)
    ledger.statistics[d.tax_code].Field(d.field)[plan.month - 1] += d.amount;
  if (plan.rate_code >= 0) ledger.statistics[plan.rate_code].satz = plan.rate;
}

}  // namespace vx::rules
