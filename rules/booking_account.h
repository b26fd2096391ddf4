// Which accounts a new booking may be made on in each booking area, and the
// money account it is paid from or into: the depreciation account only by
// the asset management, money transfers only with a second money account
// and not among open items, asset accounts only in the asset bookings, no
// tax account there, and a money account that may not become negative kept
// at or above 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/money.h"
#include "rules/refusal.h"
#include "rules/tax_rate.h"

namespace vx::rules {

// The booking areas.
enum class BookingArea {
  business,    // business bookings (BUCHEN)
  open_items,  // open items (OFFPOST)
  assets,      // asset bookings (ANLAGEN)
};

// The account typed into the account field, as the chart holds it.
struct BookingAccount {
  bool found = false;
  std::optional<AccountKind> kind;  // ART; nullopt when not found or no kind
  uint32_t recno = 0;               // its record in the chart
  int money_accounts = 0;           // the chart's money accounts (asked for a money account only)
};

// Why the account cannot be booked in the area; nullopt when the account
// look-up decides (an account that is not found offers the account list).
// The checks in their order:
// * business and open items: the depreciation account (an expense account
//   in chart record 3); a money account among open items; a money account
//   when the chart holds no second one; an asset account;
// * assets: the two tax accounts (chart records 1 and 2); an income,
//   expense or money account.
std::optional<Refusal> BookingAccountRefusal(BookingArea area, const BookingAccount& a);

// The money account of a booking that may not become negative (NEGATIV "N"):
// its balance `balance`; for a change of a booking with the same money
// account, `old_effect` is what the booking before the change did to it.
// An income booking pays its gross amount in, every other booking pays it
// out. Refused when the balance would fall below 0.
std::optional<Refusal> MoneyAccountRefusal(bool negative_allowed, Money balance, Money old_effect,
                                           AccountKind kind, Money gross);

// The refusal when the chart holds no money account besides the booking
// account.
Refusal NoMoneyAccountRefusal();

}  // namespace vx::rules
