/*
 * Builds the AVEÜR of a year in steps: the form table and account groups come from text files,
 * ReadYearRegister collects assets and sales from the year's tables, ComputeAveurOfYear turns them
 * into figures, and EuerFeed passes on what the EÜR needs. The steps share no state beyond the
 * values handed from one to the next. Only ReadYearRegister touches the session, and it puts the
 * selected work area back on every way out.
 */
#include "reports/aveuer.h"

#include "assets/register_figures.h"
#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "reports/form_tables.h"

namespace vx::reports {
namespace {

// Work areas opened for reading, closed again; the area selected before
// is selected again.
class Opened {
 public:
  // The selected area is noted here, so the object must exist before the first table is opened.
  explicit Opened(data::Session& s) : s_(s), before_(s.selected()) {}
  // Closing comes before selecting, so the old area is the one left selected. Both statuses are
  // dropped because a destructor has no way to return them.
  ~Opened() {
    for (data::WorkArea* a : areas_) (void)s_.Close(a->number());
    (void)s_.Select(before_);
  }
  // A copy would close the same areas a second time.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  // Hands the result through unchanged and notes only areas that did open, so a failed open leaves
  // nothing to close.
  Result<data::WorkArea*> Keep(Result<data::WorkArea*> a) {
    if (a.ok()) areas_.push_back(*a);
    return a;
  }

 private:
  data::Session& s_;
  int before_;
  std::vector<data::WorkArea*> areas_;
};

}  // namespace

Result<rules::AveurTable> LoadAveurTable(data::FileSystem& fs, const std::string& forms_dir,
                                         int year) {
  return LoadYearTable<rules::AveurTable>(fs, forms_dir, "AVEUR", Dos("Anlage AVEÜR"), year,
                                          rules::ParseAveurTable);
}

Result<std::vector<rules::AccountRange>> LoadAssetGroups(data::FileSystem& fs,
                                                         const std::string& forms_dir) {
  const std::string path = data::JoinPath(forms_dir, "AVEURKTO.txt");
  Result<std::string> text = data::ReadWholeFile(fs, path);
  if (!text.ok()) return text.status();
  Result<std::vector<rules::AccountRange>> r = rules::ParseAccountRanges(*text);
  if (!r.ok()) return Status::Invalid("AVEURKTO.txt: " + r.status().message());
  return r;
}

Result<YearRegister> ReadYearRegister(data::Session& session, const data::Dirs& dirs,
                                      const std::vector<rules::ChartAccount>& chart,
                                      std::string_view v_konto, int fiscal_year, bool shared) {
  YearRegister out;
  // No register file is a normal case and gives an empty register, not an error.
  if (!dirs.Find(data::anlagen::kFile).ok()) return out;
  Opened opened(session);
  Result<data::WorkArea*> reg =
      opened.Keep(data::UseTable(session, dirs, data::TableId::anlagen, "", shared));
  if (!reg.ok()) return reg.status();
  Result<std::vector<rules::AveurAsset>> assets = assets::AveurAssets(**reg, fiscal_year);
  if (!assets.ok()) return assets.status();
  out.assets = std::move(*assets);
  std::vector<std::string> accounts;
  for (const rules::ChartAccount& a : chart) {
    if (a.art == 'V') accounts.emplace_back(Trim(a.kontonr));
  }
  // Without a clearing account, asset accounts or a journal no sales can be looked up; the assets
  // already read are still returned.
  if (Trim(v_konto).empty() || accounts.empty() || !dirs.Find(data::buchen::kFile).ok()) {
    return out;
  }
  Result<data::WorkArea*> journal = opened.Keep(data::UseTable(session, dirs, data::TableId::buchen, "", shared));
  if (!journal.ok()) return journal.status();
  Result<std::vector<rules::AveurDisposal>> gone =
      assets::AveurDisposals(**journal, v_konto, accounts);
  if (!gone.ok()) return gone.status();
  out.disposals = std::move(*gone);
  return out;
}

AveurOfYear ComputeAveurOfYear(rules::AveurTable table,
                               const std::vector<rules::AccountRange>& groups,
                               const YearRegister& reg, int year) {
  AveurOfYear a;
  a.year = year;
  // The figures must be computed before the table is moved into the result on the next line.
  a.figures = rules::ComputeAveur(table, groups, reg.assets, reg.disposals, year);
  a.table = std::move(table);
  // Sales alone are enough: a year with no assets left but one disposal still counts as coming
  // from the register.
  a.from_register = !reg.empty();
  return a;
}

std::optional<rules::RegisterFeed> EuerFeed(const AveurOfYear& a,
                                            const std::vector<rules::ChartAccount>& chart,
                                            std::string_view anlage_kto) {
  if (!a.from_register) return std::nullopt;
  std::string depreciation;
  for (const rules::ChartAccount& c : chart) {
    // If the chart has no record 3 the account stays empty and the feed is still made.
    if (c.recno == 3) depreciation = std::string(Trim(c.kontonr));
  }
  return rules::FeedOf(a.figures, depreciation, anlage_kto);
}

}  // namespace vx::reports
