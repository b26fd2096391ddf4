#include "assets/register_figures.h"

#include <algorithm>

#include "assets/asset.h"
#include "base/text.h"
#include "data/files.h"

namespace vx::assets {

namespace bu = data::buchen;

Result<std::vector<rules::RegisterRow>> RegisterRows(data::WorkArea& area) {
  std::vector<rules::RegisterRow> out;
  VX_RETURN_IF_ERROR(area.GoTop());
  while (!area.Eof()) {
    Result<Asset> a = ReadAsset(area);
    if (!a.ok()) return a.status();
    out.push_back({a->kontonr, a->betrag_n, a->restwert, a->summe_afa, a->sonder_ab[2], a->gebucht,
                   a->loeschen == 0});
    VX_RETURN_IF_ERROR(area.Skip());
  }
  return out;
}

Result<std::vector<rules::Disposal>> Disposals(data::WorkArea& journal, std::string_view v_konto,
                                               const std::vector<std::string>& asset_accounts) {
  std::vector<rules::Disposal> out;
  const std::string clearing(Trim(v_konto));
  if (clearing.empty()) return out;
  VX_RETURN_IF_ERROR(journal.GoTop());
  while (!journal.Eof()) {
    const std::string account(Trim(journal.Raw(bu::kKontonr)));
    if (Trim(journal.Raw(bu::kGegen)) == clearing &&
        std::find(asset_accounts.begin(), asset_accounts.end(), account) != asset_accounts.end()) {
      Result<expr::Value> net = journal.Get(bu::kBetragN);
      Result<expr::Value> av = journal.Get(bu::kAv);
      if (!net.ok()) return net.status();
      if (!av.ok()) return av.status();
      if (net->number().Sign() < 0 && av->number().IsZero()) {
        out.push_back({account, -net->number()});
      }
    }
    VX_RETURN_IF_ERROR(journal.Skip());
  }
  return out;
}

Result<std::map<std::string, rules::GroupFigures>> YearGroups(
    data::WorkArea& area, data::WorkArea& journal, std::string_view v_konto,
    const std::vector<std::string>& asset_accounts) {
  Result<std::vector<rules::RegisterRow>> rows = RegisterRows(area);
  if (!rows.ok()) return rows.status();
  Result<std::vector<rules::Disposal>> gone = Disposals(journal, v_konto, asset_accounts);
  if (!gone.ok()) return gone.status();
  return rules::GroupsOf(*rows, *gone);
}

}  // namespace vx::assets
