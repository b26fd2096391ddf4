/*
 * Reduces the stored assets and the journal lines of a year to the plain figures of the asset
 * schedule. The two functions are independent: one walks the register once, the other seeks each
 * asset account in the journal and sorts its lines into sales and purchases. Both move the
 * position of the area they are given, and both return the first read error instead of a partial
 * list.
 */
#include "assets/register_figures.h"

#include <algorithm>
#include <set>

#include "assets/asset.h"
#include "base/text.h"
#include "data/files.h"

namespace vx::assets {

namespace bu = data::buchen;

Result<std::vector<rules::AveurAsset>> AveurAssets(data::WorkArea& area, int fiscal_year) {
  std::vector<rules::AveurAsset> out;
  VX_RETURN_IF_ERROR(area.GoTop());
  while (!area.Eof()) {
    Result<Asset> a = ReadAsset(area);
    if (!a.ok()) return a.status();
    rules::AveurAsset v;
    v.kontonr = std::string(Trim(a->kontonr));
    v.text = std::string(TrimRight(a->text));
    v.cost = a->betrag_n.Round(2);
    v.opening = a->OpeningValue().Round(2);
    // An unposted asset keeps zero in both figures, so its end value equals its opening value.
    // SUMME_AFA includes the special part: 1000.00 with 400.00 special leaves 600.00 regular.
    if (a->gebucht) {
      v.special = a->sonder_ab[2].Round(2);
      v.depreciation = a->summe_afa.Round(2) - v.special;
    }
    v.end = v.opening - v.special - v.depreciation;
    v.addition = a->loeschen == 0;
    v.low_value = a->gwg;
    v.pool = a->afa_art == static_cast<int>(rules::AfaMethod::pool);
    const Date acquired = a->an_datum.empty() ? a->datum : a->an_datum;
    v.acquired_year = acquired.empty() ? fiscal_year : acquired.year();
    out.push_back(std::move(v));
    VX_RETURN_IF_ERROR(area.Skip());
  }
  return out;
}

Result<std::vector<rules::AveurDisposal>> AveurDisposals(
    data::WorkArea& journal, std::string_view v_konto,
    const std::vector<std::string>& asset_accounts) {
  std::vector<rules::AveurDisposal> out;
  const std::string clearing(Trim(v_konto));
  if (clearing.empty()) return out;
  // The walk below stops at the first line of another account, so the lines of one account must
  // lie together.
  VX_RETURN_IF_ERROR(journal.SetOrder(1));  // BUCHEN.NTX: kontonr
  for (const std::string& account : asset_accounts) {
    VX_RETURN_IF_ERROR(journal.Seek(expr::Value::Char(account)));
    std::vector<std::pair<std::string, Money>> sales;  // document, book value
    std::set<std::string> purchases;                   // documents
    // The stored number is trimmed before the comparison, so the entries of asset_accounts must
    // come without padding. An account with no lines simply yields nothing.
    while (!journal.Eof() && Trim(journal.Raw(bu::kKontonr)) == account) {
      Result<expr::Value> net = journal.Get(bu::kBetragN);
      Result<expr::Value> av = journal.Get(bu::kAv);
      if (!net.ok()) return net.status();
      if (!av.ok()) return av.status();
      const std::string beleg(Trim(journal.Raw(bu::kBeleg)));
      const bool against_clearing = Trim(journal.Raw(bu::kGegen)) == clearing;
      if (against_clearing && net->number().Sign() < 0 && av->number().IsZero()) {
        sales.emplace_back(beleg, -net->number());
      } else if (!against_clearing && net->number().Sign() > 0 &&
                 beleg != bu::kOpeningBalanceBeleg) {
        purchases.insert(beleg);
      }
      VX_RETURN_IF_ERROR(journal.Skip());
    }
    // Matching waits until the account is read to its end, since a sale may stand before its
    // purchase. A blank document number never matches.
    for (const auto& [beleg, value] : sales) {
      out.push_back({account, value.Round(2), !beleg.empty() && purchases.count(beleg) > 0});
    }
  }
  return out;
}

}  // namespace vx::assets
