// The Anlage AVEÜR of the working year: the table of its form year
// (AVEURyyyy.txt), the groups of the asset accounts (AVEURKTO.txt), the
// asset register of the year (ANLAGEN.DBF) with the sales found in the
// journal, the figures computed from them, and what they give the
// Anlage EÜR.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"
#include "data/fs.h"
#include "data/session.h"
#include "rules/aveuer.h"
#include "rules/euer_accounts.h"
#include "rules/report_figures.h"

namespace vx::reports {

// The table for fiscal year `year` from `forms_dir`: that year's, else the
// newest earlier one. not_found when there is none; invalid (naming the
// file) when it does not parse.
Result<rules::AveurTable> LoadAveurTable(data::FileSystem& fs, const std::string& forms_dir,
                                         int year);
// The groups of the asset accounts (AVEURKTO.txt of `forms_dir`).
Result<std::vector<rules::AccountRange>> LoadAssetGroups(data::FileSystem& fs,
                                                         const std::string& forms_dir);

// The register of the current (year) directory: its assets and the sales of
// the year against the clearing account `v_konto` on the asset accounts
// (kind "V") of `chart`. Both tables are opened in free work areas and
// closed again, the area selected before stays selected. A year without a
// register file has none.
struct YearRegister {
  std::vector<rules::AveurAsset> assets;
  std::vector<rules::AveurDisposal> disposals;
  bool empty() const { return assets.empty() && disposals.empty(); }
};
Result<YearRegister> ReadYearRegister(data::Session& session, const data::Dirs& dirs,
                                      const std::vector<rules::ChartAccount>& chart,
                                      std::string_view v_konto, int fiscal_year, bool shared);

// The AVEÜR of the year from the register.
struct AveurOfYear {
  int year = 0;
  rules::AveurTable table;
  rules::AveurFigures figures;
  bool from_register = false;  // the register has assets or sales
};
AveurOfYear ComputeAveurOfYear(rules::AveurTable table,
                               const std::vector<rules::AccountRange>& groups,
                               const YearRegister& reg, int year);

// What the AVEÜR gives the Anlage EÜR: nullopt when the register is empty
// (the form then takes the depreciation account as it stands). The
// depreciation account is record 3 of `chart`, the residual book values
// go to `anlage_kto`.
std::optional<rules::RegisterFeed> EuerFeed(const AveurOfYear& a,
                                            const std::vector<rules::ChartAccount>& chart,
                                            std::string_view anlage_kto);

}  // namespace vx::reports
