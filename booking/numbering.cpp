#include "booking/numbering.h"

#include "base/text.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace nr = data::nummer;
using expr::Value;
using rules::AccountKind;

void Step(app::YearNumbering& n, int64_t by) {
  if (!Automatic(n)) return;
  if (Separate(n)) {
    n.abel_nr += by;
    n.ebel_nr += by;
    n.gbel_nr += by;
  } else {
    n.allgemein += by;
  }
}

const std::string& PrefixFor(const app::YearNumbering& n, AccountKind kind) {
  switch (kind) {
    case AccountKind::income:
      return n.ebel;
    case AccountKind::money:
      return n.gbel;
    default:
      return n.abel;
  }
}

Status GetText(data::WorkArea& a, std::string_view field, std::string& out) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  out = std::string(TrimRight(v->str()));
  return Status::Ok();
}

Status GetCounter(data::WorkArea& a, std::string_view field, int64_t& out) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  out = v->number().Truncated();
  return Status::Ok();
}

Status PutCounter(data::WorkArea& a, std::string_view field, int64_t value) {
  return a.Put(field, Value::Int(value));
}

}  // namespace

bool Automatic(const app::YearNumbering& n) { return n.automatik == "J"; }
bool Separate(const app::YearNumbering& n) { return n.trenn == "J"; }

int64_t& CounterFor(app::YearNumbering& n, AccountKind kind) {
  if (!Separate(n)) return n.allgemein;
  switch (kind) {
    case AccountKind::income:
      return n.ebel_nr;
    case AccountKind::money:
      return n.gbel_nr;
    default:
      return n.abel_nr;
  }
}

std::string DocumentNumber(const app::YearNumbering& n, AccountKind kind) {
  const bool separate = Separate(n);
  app::YearNumbering copy = n;
  const int64_t counter = CounterFor(copy, kind);
  std::string digits = std::to_string(counter);
  std::string zeros;
  const size_t width = separate ? 6 : 8;
  if (n.null == "J" && digits.size() < width) zeros.assign(width - digits.size(), '0');
  std::string number = separate ? std::string(Trim(PrefixFor(n, kind))) : std::string();
  number += zeros + digits;
  if (number.size() > kBelegWidth) number.resize(kBelegWidth);
  return number;
}

void RaiseCounters(app::YearNumbering& n) { Step(n, 1); }
void LowerCounters(app::YearNumbering& n) { Step(n, -1); }

void KeepOwnCounter(app::YearNumbering& n, AccountKind kind) {
  if (!Automatic(n) || !Separate(n)) return;
  if (kind != AccountKind::expense && kind != AccountKind::asset) --n.abel_nr;
  if (kind != AccountKind::income) --n.ebel_nr;
  if (kind != AccountKind::money) --n.gbel_nr;
}

Status LoadNumbering(data::WorkArea& a, app::YearNumbering& n) {
  VX_RETURN_IF_ERROR(a.Goto(1));
  if (a.Eof()) return Status::NotFound(std::string(nr::kFile) + ": kein Datensatz");
  app::YearNumbering r = n;
  VX_RETURN_IF_ERROR(GetText(a, nr::kAutomatik, r.automatik));
  VX_RETURN_IF_ERROR(GetText(a, nr::kTrennung, r.trenn));
  VX_RETURN_IF_ERROR(GetText(a, nr::kNullen, r.null));
  VX_RETURN_IF_ERROR(GetCounter(a, nr::kZaehler, r.allgemein));
  VX_RETURN_IF_ERROR(GetText(a, nr::kAbeleg, r.abel));
  VX_RETURN_IF_ERROR(GetCounter(a, nr::kAbelegNr, r.abel_nr));
  VX_RETURN_IF_ERROR(GetText(a, nr::kEbeleg, r.ebel));
  VX_RETURN_IF_ERROR(GetCounter(a, nr::kEbelegNr, r.ebel_nr));
  VX_RETURN_IF_ERROR(GetText(a, nr::kGbeleg, r.gbel));
  VX_RETURN_IF_ERROR(GetCounter(a, nr::kGbelegNr, r.gbel_nr));
  VX_RETURN_IF_ERROR(GetText(a, nr::kKasse, r.kassenkto));
  VX_RETURN_IF_ERROR(GetText(a, nr::kAnlage, r.anlage_kto));
  VX_RETURN_IF_ERROR(GetText(a, nr::kVerrech, r.v_konto));
  VX_RETURN_IF_ERROR(GetCounter(a, nr::kOpos, r.jlop_nr));
  Result<Value> merk = a.Get(nr::kMerkDat);
  if (!merk.ok()) return merk.status();
  r.mmerk_dat = merk->date();
  n = r;
  return Status::Ok();
}

Status SaveNumbering(data::WorkArea& a, const app::YearNumbering& n) {
  VX_RETURN_IF_ERROR(a.Goto(1));
  if (a.Eof()) VX_RETURN_IF_ERROR(a.AppendBlank());
  if (Separate(n)) {
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kAbelegNr, n.abel_nr));
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kEbelegNr, n.ebel_nr));
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kGbelegNr, n.gbel_nr));
  } else {
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kZaehler, n.allgemein));
  }
  VX_RETURN_IF_ERROR(a.Put(nr::kMerkDat, Value::FromDate(n.mmerk_dat)));
  return a.Flush();
}

}  // namespace vx::booking
