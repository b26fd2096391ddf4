// Accounts of an open chart (a master chart or the year's RAHMEN): their
// balances, the booked state with the clearing of a stale GEBUCHT mark, the
// lookup by number, and the check of the two default accounts for asset
// sales.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "data/work_area.h"
#include "rules/chart.h"

namespace vx::master {

// The balance fields AB1 .. AB13, UMSATZ, EB and the GEBUCHT mark of the
// current account (the monthly SALDO fields are not read). Errors: corrupt.
Result<rules::AccountBalances> BalancesOf(data::WorkArea& chart);

// Whether the current account counts as booked (rules::JudgeBooked); a
// GEBUCHT mark left over from reversed bookings is cleared in the record.
Result<bool> CheckBooked(data::WorkArea& chart, rules::BookedFor use);

// Positions on the account with number `kontonr` (blanks around dropped)
// through the number order; the controlling order is left as it was. True
// when found; otherwise the record pointer goes back to where it was.
Result<bool> SeekAccount(data::WorkArea& chart, std::string_view kontonr);

// Whether an account other than record `self` has exactly this number /
// name (compared in capitals, trailing blanks aside), looked up through the
// number / name order. The record pointer and the controlling order go back
// where they were.
Result<bool> NumberTaken(data::WorkArea& chart, std::string_view kontonr, uint32_t self);
Result<bool> NameTaken(data::WorkArea& chart, std::string_view konto, uint32_t self);

// KTO_VORGAB's check (rules::JudgeAssetSaleAccounts) of the accounts with
// the numbers `anlage` and `verrech`. The record pointer goes back.
Result<rules::AssetSaleCheck> CheckAssetSaleAccounts(data::WorkArea& chart, std::string_view anlage,
                                                     std::string_view verrech);

}  // namespace vx::master
