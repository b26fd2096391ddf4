// Accounts of an open chart (a master chart or the year's RAHMEN): their
// balances, the booked state with the clearing of a stale GEBUCHT mark, the
// lookup by number, and the check of the two default accounts for asset
// sales.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "data/work_area.h"
#include "master/chart_rules.h"

namespace vx::master {

// The balance fields of the current account. Errors: corrupt.
Result<AccountBalances> BalancesOf(data::WorkArea& chart);

// Whether the current account counts as booked (see IsBooked); a GEBUCHT
// mark left over from reversed bookings is cleared in the record.
Result<bool> CheckBooked(data::WorkArea& chart, bool with_ab13);

// Positions on the account with number `kontonr` (blanks around dropped)
// through the number order; the controlling order is left as it was. True
// when found; otherwise the record pointer goes back to where it was.
Result<bool> SeekAccount(data::WorkArea& chart, std::string_view kontonr);

// Whether an account other than record `self` has exactly this number /
// name (compared in capitals, trailing blanks aside), looked up through the
// number / name order. A blank value counts as taken. The record pointer
// and the controlling order go back where they were.
Result<bool> NumberTaken(data::WorkArea& chart, std::string_view kontonr, uint32_t self);
Result<bool> NameTaken(data::WorkArea& chart, std::string_view konto, uint32_t self);

// The outcome of the check of the asset-sale accounts.
enum class AssetSaleCheck {
  ok,
  expense_missing,   // "Dieses Ausgabekonto ist nicht vorhanden !"
  not_expense,       // "Dieses Konto ist nicht als Ausgabekonto deklariert!"
  clearing_missing,  // "Dieses Verrechnungskonto ist nicht vorhanden !"
  not_money,         // "Das Verrechnungskonto ist nicht als Geldkonto deklariert!"
};

// The message of an outcome (UTF-8), "" for ok.
std::string_view AssetSaleMessage(AssetSaleCheck c);

// KTO_VORGAB's check: `anlage` must be an expense account ("A") of the
// chart and `verrech` a money account ("G"). The record pointer goes back.
Result<AssetSaleCheck> CheckAssetSaleAccounts(data::WorkArea& chart, std::string_view anlage,
                                              std::string_view verrech);

}  // namespace vx::master
