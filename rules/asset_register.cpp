#include "rules/asset_register.h"

namespace vx::rules {

ListFigures ListLine(const RegisterRow& r) {
  ListFigures f;
  f.depreciation = r.posted ? r.summe_afa : Money();
  f.opening = r.posted ? r.restwert + r.summe_afa : r.restwert;
  f.end = f.opening.Round(2) - f.depreciation.Round(2);
  return f;
}

std::map<std::string, GroupFigures> GroupsOf(const std::vector<RegisterRow>& rows,
                                             const std::vector<Disposal>& disposals) {
  std::map<std::string, GroupFigures> out;
  for (const RegisterRow& r : rows) {
    GroupFigures& g = out[r.group];
    const ListFigures f = ListLine(r);
    (r.bought_this_year ? g.additions : g.start) += f.opening.Round(2);
    if (r.posted) {
      g.special += r.special.Round(2);
      g.depreciation += (r.summe_afa - r.special).Round(2);
    }
  }
  for (const Disposal& d : disposals) {
    GroupFigures& g = out[d.group];
    g.start += d.book_value.Round(2);
    g.disposals += d.book_value.Round(2);
  }
  for (auto& [group, g] : out)
    g.end = g.start + g.additions - g.special - g.depreciation - g.disposals;
  return out;
}

}  // namespace vx::rules
