/*
 * Splits an amount at a rate, replaces the tax by a hand-set one if wanted, and rounds to cents as
 * the last step. gross_entry names the side that is kept, so it must be the same in each call for
 * a booking.
 */
#include "rules/vat_split.h"

namespace vx::rules {

VatSplit Split(Money amount, Money rate, bool gross_entry) {
  const Money hundred = Money::FromInt(100);
  VatSplit s;
  if (gross_entry) {
    s.gross = amount;
    // 116 at 16 percent: 116 * 100 / 116 = 100.
    s.net = rate.IsZero() ? amount : amount * hundred / (hundred + rate);
  } else {
    s.net = amount;
    s.gross = rate.IsZero() ? amount : amount * (hundred + rate) / hundred;
  }
  s.tax = rate.IsZero() ? Money() : s.gross - s.net;
  return s;
}

VatSplit WithTax(const VatSplit& s, Money tax, bool gross_entry) {
  VatSplit r = s;
  r.tax = tax;
  if (gross_entry)
    r.net = s.gross - tax;
  else
    r.gross = s.net + tax;
  return r;
}

VatSplit Stored(const VatSplit& s, bool gross_entry) {
  VatSplit r;
  r.tax = s.tax.Round(2);
  if (gross_entry) {
    r.gross = s.gross.Round(2);
    // 10.00 at 19 percent: the tax of 1.5966 becomes 1.60, which leaves 8.40 net.
    r.net = r.gross - r.tax;
  } else {
    r.net = s.net.Round(2);
    r.gross = r.net + r.tax;
  }
  return r;
}

}  // namespace vx::rules
