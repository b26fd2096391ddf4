// The asset register read for the asset schedule of the income-surplus
// statement (Anlage AVEÜR, rules/aveuer.h): the assets of the register and
// the disposals of the year found in the journal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/work_area.h"
#include "rules/asset_register.h"

namespace vx::assets {

// Every visible asset of the open register `area` as the Anlage AVEÜR of
// year `fiscal_year` reads it (its position is lost): the book value at the
// start (RESTWERT, plus SUMME_AFA once posted), the special and the regular
// depreciation posted in the year, the end value; a purchase of the year
// (LOESCHEN 0), a low-value asset written off (GWG), an asset of the pool
// (method 4) with the year of its acquisition.
Result<std::vector<rules::AveurAsset>> AveurAssets(data::WorkArea& area, int fiscal_year);

// The sales of the year found through the account index of the journal
// (order BUCHEN.NTX of `journal`, which is set): on each asset account the
// lines that took a book value off it against the clearing account
// `v_konto` (negative, no asset number). A sale whose document number has
// a purchase on the same account in the year's journal was bought in the
// year. The order of `journal` is left on the account index.
Result<std::vector<rules::AveurDisposal>> AveurDisposals(
    data::WorkArea& journal, std::string_view v_konto,
    const std::vector<std::string>& asset_accounts);

}  // namespace vx::assets
