// Document numbering of a year: the counters of the numbering record, how a
// new booking draws its number from them, and the number it gets.
//
// The counters hold the last number used. With separate numbering expense
// and asset bookings count with the expense counter, income bookings with
// the income counter and money transfers with the money counter, each
// behind its prefix; otherwise every booking counts with the common
// counter, without prefix. A new booking raises the counters before its
// kind is known (all three with separate numbering); an abandoned booking
// lowers them again, so that it leaves no gap; a saved booking keeps only
// its own counter raised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/money.h"
#include "rules/tax_rate.h"

namespace vx::rules {

// The width of a document number (BELEG).
inline constexpr size_t kDocumentNumberWidth = 8;

// The largest value the numbering record holds in the common counter
// (ZAEHLER, 8 digits) and in each separate counter (6 digits).
inline constexpr int64_t kCommonCounterLimit = 99999999;
inline constexpr int64_t kSeparateCounterLimit = 999999;

// The numbering of a year as its record holds it.
struct DocumentCounters {
  bool automatic = false;  // AUTOMATIK "J": numbers assigned by the program
  bool separate = false;   // TRENNUNG "J": one counter per account kind
  bool zero_fill = false;  // NULLEN "J": numbers padded with zeros
  int64_t common = 0;      // ZAEHLER
  int64_t expense = 0;     // ABELEG_NR: expense and asset bookings
  int64_t income = 0;      // EBELEG_NR: income bookings
  int64_t money = 0;       // GBELEG_NR: money transfers
  std::string expense_prefix, income_prefix, money_prefix;  // ABELEG, EBELEG, GBELEG
  bool operator==(const DocumentCounters&) const = default;
};

// The counters a number can be drawn from.
enum class Counter { common, expense, income, money };

// The counter a booking of account kind `kind` draws its number from.
Counter CounterOf(const DocumentCounters& n, AccountKind kind);
int64_t CounterValue(const DocumentCounters& n, Counter c);
// The largest value counter `c` holds.
int64_t CounterLimit(Counter c);

// The document number of the counter for `kind` as it stands: the trimmed
// prefix (separate numbering only), zeros up to 6 (separate) or 8 (common)
// digits when zero fill is on, then the counter; cut to the field width.
// Examples: prefix "ER", counter 12, zero fill: "ER000012"; common counter
// 7 with zero fill: "00000007".
std::string DocumentNumber(const DocumentCounters& n, AccountKind kind);

// A new booking starts: with automatic numbering all three separate
// counters or the common counter go up by 1.
void RaiseCounters(DocumentCounters& n);
// The booking was abandoned: the same counters go down by 1 again.
void LowerCounters(DocumentCounters& n);
// A booking of kind `kind` was saved: with automatic separate numbering
// the two counters that do not belong to the kind go back down.
void KeepOwnCounter(DocumentCounters& n, AccountKind kind);

// Whether a booking of kind `kind` holding its raised counter can be
// saved: false when that counter has gone past the last number its field
// holds (the numbers of the year are used up).
bool CounterFits(const DocumentCounters& n, AccountKind kind);

// F8 / F9: the counter of `kind` one down (`by` -1) or up (+1). Refused
// (false, nothing changes) below 0 or past the counter's last number.
bool StepCounter(DocumentCounters& n, AccountKind kind, int by);

// The last number used that the client settings accept as a counter's
// start: not below 0 (the next booking then gets number 1). The field of
// the numbering record bounds it from above.
bool IsCounterStart(Money last_used);

}  // namespace vx::rules
