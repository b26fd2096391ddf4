// The carry-over of a year into its successor: which open items, assets and
// account balances go over and with what values (the rules), and the file
// steps that build the new year from the previous one (CarryOver).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"

namespace vx::master {

// --- rules ------------------------------------------------------------------

// An open item goes over when an amount is still open; the new item's
// BETRAG is that open rest. nullopt: not carried (paid, or a part-payment
// record, whose TEILSUMME is 0).
std::optional<Money> CarriedOpenAmount(Money teilsumme);

// What becomes of an asset in the new year.
struct AssetCarry {
  bool carried = false;  // RESTWERT not 0
  bool fully_depreciated = false;
  Money summe_afa;  // SUMME_AFA of the new record
};
// An asset goes over when its book value RESTWERT is not 0. It counts as
// fully depreciated (GEBUCHT "*", SUMME_AFA 0) when its residual value
// REST_AFA lies within RESTWERT +- 0.5; otherwise its depreciation of the
// new year is still to be booked and it keeps SUMME_AFA.
AssetCarry CarryAsset(Money restwert, Money rest_afa, Money summe_afa);

// Whether an account of kind `art` with end balance `eb` opens the new
// year with an opening balance (money and asset accounts with EB not 0).
bool HasOpeningBalance(std::string_view art, Money eb);

// The month-start balances of a year whose first is `ab1` after the month
// sums `saldo`: AB(m+1) = ABm + SALDOm for m = 1..12, so AB13 is the
// balance after December.
std::array<Money, 13> RollMonthStarts(Money ab1, const std::array<Money, 12>& saldo);

// --- the files --------------------------------------------------------------

// The parts of the carry-over, reported before each starts.
enum class CarryStep { open_items, assets, balances };

// Whether the previous year's asset register has an asset whose
// depreciation of the year is not booked (GEBUCHT empty). not_found when
// the previous year directory or its ANLAGEN.DBF is missing.
Result<bool> DepreciationUnbooked(data::Dirs& dirs, std::string_view client, int year);

// Builds year `new_year` of `client` from year new_year - 1, whose chart
// copy is `chart`: the new directory with empty BUCHEN, MAND_ST and NUMMER
// from the templates; the open items still open; the assets with a book
// value; the macros unchanged; the chart with every account, the money and
// asset accounts with an end balance opening the new year with it and an
// opening-balance booking each. Errors: not_found when the previous year
// or one of its files is missing (nothing is created then); invalid for bad
// names; corrupt, io.
Status CarryOver(data::Dirs& dirs, std::string_view client, int new_year, std::string_view chart,
                 const std::function<void(CarryStep)>& progress = {});

}  // namespace vx::master
