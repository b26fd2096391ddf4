/*
 * Derives opening value, depreciation and closing value of one asset, rounding both operands
 * before the subtraction.
 */
#include "rules/asset_register.h"

namespace vx::rules {

ListFigures ListLine(const RegisterRow& r) {
  ListFigures f;
  f.depreciation = r.posted ? r.summe_afa : Money();
  f.opening = r.posted ? r.restwert + r.summe_afa : r.restwert;
  f.end = f.opening.Round(2) - f.depreciation.Round(2);
  return f;
}

}  // namespace vx::rules
