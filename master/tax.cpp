/*
 * Reads the current tax-rate record into an editing copy and writes back one of its two halves,
 * the current rate with its remark or the change date with the new rate.
 */
#include "master/tax.h"

#include "base/cp437.h"
#include "data/files.h"

namespace vx::master {

namespace st = data::steuer;

Result<TaxRecord> ReadTaxRecord(data::WorkArea& steuer) {
  if (steuer.Eof()) return Status::Invalid("STEUER.DBF: kein aktueller Satz");
  TaxRecord r;
  Result<expr::Value> v = steuer.Get(st::kMatch);
  if (!v.ok()) return v.status();
  r.match = v->str();
  // The one result variable is reused for each field, and the first unreadable field ends the
  // reading with its status.
  if (v = steuer.Get(st::kASatz); !v.ok()) return v.status();
  r.a_satz = v->number();
  if (v = steuer.Get(st::kBemerkung); !v.ok()) return v.status();
  r.bemerkung = v->str();
  if (v = steuer.Get(st::kDatum); !v.ok()) return v.status();
  r.datum = v->date();
  if (v = steuer.Get(st::kNSatz); !v.ok()) return v.status();
  r.n_satz = v->number();
  return r;
}

rules::TaxCode TaxCodeOf(const TaxRecord& r) { return {r.a_satz, r.datum, r.n_satz}; }

Status WriteTaxRecord(data::WorkArea& steuer, const TaxRecord& r, bool aktuell) {
  // Fixed records are known by their record number, and the refusal comes before the first write.
  if (rules::IsFixedTaxRecord(steuer.RecNo()))
    return Status::Invalid(Dos("Dieser Steuersatz kann nicht geändert werden"));
  // The match text is not written in either case.
  if (aktuell) {
    VX_RETURN_IF_ERROR(steuer.Put(st::kASatz, expr::Value::Number(r.a_satz, 2)));
    VX_RETURN_IF_ERROR(steuer.Put(st::kBemerkung, expr::Value::Char(r.bemerkung)));
  } else {
    VX_RETURN_IF_ERROR(steuer.Put(st::kDatum, expr::Value::FromDate(r.datum)));
    VX_RETURN_IF_ERROR(steuer.Put(st::kNSatz, expr::Value::Number(r.n_satz, 2)));
  }
  return steuer.Flush();
}

}  // namespace vx::master
