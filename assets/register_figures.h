// The asset register read for its figures (rules/asset_register.h): the
// rows of the register and the disposals of the year found in the journal,
// and from both the movement of each group (asset account) in the year, as
// the asset schedule of the income-surplus statement needs it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/work_area.h"
#include "rules/asset_register.h"

namespace vx::assets {

// Every visible asset of the open register `area` (its position is lost).
Result<std::vector<rules::RegisterRow>> RegisterRows(data::WorkArea& area);

// The sales of the year: the journal lines that took an asset's book value
// off its account against the clearing account `v_konto` (negative amount,
// no asset number). `asset_accounts` are the accounts of kind "V".
Result<std::vector<rules::Disposal>> Disposals(data::WorkArea& journal, std::string_view v_konto,
                                               const std::vector<std::string>& asset_accounts);

// The groups of the year from both.
Result<std::map<std::string, rules::GroupFigures>> YearGroups(
    data::WorkArea& area, data::WorkArea& journal, std::string_view v_konto,
    const std::vector<std::string>& asset_accounts);

}  // namespace vx::assets
