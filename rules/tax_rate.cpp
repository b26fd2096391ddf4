/*
 * Stateless rules that pick a tax rate by date, translate account letters and tell which bookings
 * carry no tax and which tax records are fixed.
 */
#include "rules/tax_rate.h"

namespace vx::rules {

Money ValidRate(const TaxCode& code, Date working, Date booking) {
  if (code.change_date.empty()) return code.current_rate;
  // With a change on 1 July, a booking dated 30 June entered on 15 July still takes the current
  // rate.
  if (working < code.change_date || booking < code.change_date) return code.current_rate;
  return code.new_rate;
}

bool ParseAccountKind(char c, AccountKind* kind) {
  switch (c) {
    case 'E':
      *kind = AccountKind::income;
      return true;
    case 'A':
      *kind = AccountKind::expense;
      return true;
    case 'G':
      *kind = AccountKind::money;
      return true;
    case 'V':
      *kind = AccountKind::asset;
      return true;
    default:
      return false;
  }
}

bool CarriesNoTax(AccountKind kind, int chart_record) {
  if (kind == AccountKind::money) return true;
  // Kind and record count together: income on record 1 still carries tax.
  if (kind == AccountKind::expense && chart_record == 1) return true;
  return kind == AccountKind::income && chart_record == 2;
}

bool IsFixedTaxRecord(uint32_t recno) { return recno == 1 || recno == 21 || recno == 22; }

}  // namespace vx::rules
