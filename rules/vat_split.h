// The split of a booking amount into net amount and tax.
#pragma once

#include "base/money.h"

namespace vx::rules {

// The three amounts of a booking. Computed values keep the full precision
// of Money; Stored() gives what the booking record holds.
struct VatSplit {
  Money gross;  // M_BRUTTO / BETRAG
  Money net;    // M_NETTO / BETRAG_N
  Money tax;    // M_STEUER / BETRAG_S
};

// Splits `amount` at `rate` percent. Gross entry: the amount is the gross
// amount, net = gross / (100 + rate) * 100. Net entry: the amount is the net
// amount, gross = net / 100 * (100 + rate). tax = gross - net, 0 at rate 0.
VatSplit Split(Money amount, Money rate, bool gross_entry);

// The tax changed by hand: gross entry keeps the gross amount and moves the
// difference to the net amount; net entry keeps the net amount.
VatSplit WithTax(const VatSplit& s, Money tax, bool gross_entry);

// The amounts as stored, in cents. The entered side and the tax are rounded
// half away from zero; the other side is derived from them, so that
// gross == net + tax holds exactly in the record and the money account
// always moves by the sum of what the booking and tax accounts receive.
VatSplit Stored(const VatSplit& s, bool gross_entry);

}  // namespace vx::rules
