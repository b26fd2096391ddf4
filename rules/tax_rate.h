// The tax rate that applies to a booking, chosen from a tax code's current
// rate, its scheduled new rate and the date of the change.
#pragma once

#include <cstdint>

#include "base/date.h"
#include "base/money.h"

namespace vx::rules {

// One tax code as the tax-rate table holds it.
struct TaxCode {
  Money current_rate;  // A_SATZ, percent
  Date change_date;    // DATUM, may be empty
  Money new_rate;      // N_SATZ, percent
};

// The rate for a booking dated `booking` entered on the working date
// `working`: the current rate unless a change date is set and both dates
// lie on or after it, then the new rate.
Money ValidRate(const TaxCode& code, Date working, Date booking);

// Kinds of chart accounts (ART).
enum class AccountKind : char { income = 'E', expense = 'A', money = 'G', asset = 'V' };

// Sets *kind from an ART letter; false (and *kind unchanged) for any other.
bool ParseAccountKind(char c, AccountKind* kind);

// Whether a booking carries no tax whatever its code: a money transfer, an
// expense booked on the input-tax account itself (chart record 1) or an
// income booked on the output-tax account itself (chart record 2).
bool CarriesNoTax(AccountKind kind, int chart_record);

// Records 1 (code "0"), 21 and 22 (the two tax-free codes "20" and "21")
// of the tax-rate table are fixed: they can never be edited.
bool IsFixedTaxRecord(uint32_t recno);

}  // namespace vx::rules
