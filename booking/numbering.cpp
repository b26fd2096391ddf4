/*
 * Connects the year's numbering in memory with the numbering rules and with its record in the
 * file. The rules work on a DocumentCounters, so each call here builds one from the YearNumbering,
 * and calls that move counters copy the values back. LoadNumbering fills the memory from record 1,
 * and SaveNumbering puts the counters back there; the rule functions never touch the file.
 */
#include "booking/numbering.h"

#include "base/text.h"
#include "base/yes_no.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace nr = data::nummer;
using expr::Value;
using rules::AccountKind;

// Runs a numbering rule on the counters of `n`.
template <typename F>
void Apply(app::YearNumbering& n, F rule) {
  // The rule works on a copy, and only the four counters return from it: a change it made to flags
  // or prefixes would be lost.
  rules::DocumentCounters c = CountersOf(n);
  rule(c);
  TakeCounters(n, c);
}

Status GetText(data::WorkArea& a, std::string_view field, std::string& out) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  out = std::string(TrimRight(v->str()));
  return Status::Ok();
}

// A yes/no field: "J" or "N"; other text (a blank field) reads as no.
Status GetJaNein(data::WorkArea& a, std::string_view field, bool& out) {
  std::string text;
  VX_RETURN_IF_ERROR(GetText(a, field, text));
  out = ReadJaNein(text, false);
  return Status::Ok();
}

Status GetCounter(data::WorkArea& a, std::string_view field, int64_t& out) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  // Decimals are cut off, not rounded: 12.9 reads as 12.
  out = v->number().Truncated();
  return Status::Ok();
}

Status PutCounter(data::WorkArea& a, std::string_view field, int64_t value) {
  return a.Put(field, Value::Int(value));
}

}  // namespace

bool Automatic(const app::YearNumbering& n) { return n.automatik; }
bool Separate(const app::YearNumbering& n) { return n.trenn; }

rules::DocumentCounters CountersOf(const app::YearNumbering& n) {
  rules::DocumentCounters c;
  c.automatic = Automatic(n);
  c.separate = Separate(n);
  c.zero_fill = n.null;
  c.common = n.allgemein;
  c.expense = n.abel_nr;
  c.income = n.ebel_nr;
  c.money = n.gbel_nr;
  c.expense_prefix = n.abel;
  c.income_prefix = n.ebel;
  c.money_prefix = n.gbel;
  return c;
}

// Must cover the same four counters that CountersOf hands out; one left out here would never
// advance.
void TakeCounters(app::YearNumbering& n, const rules::DocumentCounters& c) {
  n.allgemein = c.common;
  n.abel_nr = c.expense;
  n.ebel_nr = c.income;
  n.gbel_nr = c.money;
}

std::string DocumentNumber(const app::YearNumbering& n, AccountKind kind) {
  return rules::DocumentNumber(CountersOf(n), kind);
}

void RaiseCounters(app::YearNumbering& n) {
  Apply(n, [](rules::DocumentCounters& c) { rules::RaiseCounters(c); });
}
void LowerCounters(app::YearNumbering& n) {
  Apply(n, [](rules::DocumentCounters& c) { rules::LowerCounters(c); });
}

void KeepOwnCounter(app::YearNumbering& n, AccountKind kind) {
  Apply(n, [kind](rules::DocumentCounters& c) { rules::KeepOwnCounter(c, kind); });
}

bool CounterFits(const app::YearNumbering& n, AccountKind kind) {
  return rules::CounterFits(CountersOf(n), kind);
}

// Returns the rule's own answer, passed out of the lambda by reference. The counters are copied
// back in either case.
bool StepCounter(app::YearNumbering& n, AccountKind kind, int by) {
  bool stepped = false;
  Apply(n, [&](rules::DocumentCounters& c) { stepped = rules::StepCounter(c, kind, by); });
  return stepped;
}

Status LoadNumbering(data::WorkArea& a, app::YearNumbering& n) {
  VX_RETURN_IF_ERROR(a.Goto(1));
  if (a.Eof()) return Status::NotFound(std::string(nr::kFile) + ": kein Datensatz");
  // Fields are read into a copy that replaces `n` only at the end, so an error half way leaves `n`
  // as it was. Starting from `n` keeps members that the record does not supply.
  app::YearNumbering r = n;
  VX_RETURN_IF_ERROR(GetJaNein(a, nr::kAutomatik, r.automatik));
  VX_RETURN_IF_ERROR(GetJaNein(a, nr::kTrennung, r.trenn));
  VX_RETURN_IF_ERROR(GetJaNein(a, nr::kNullen, r.null));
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
  // An empty file gets its first record here, whereas LoadNumbering reports it as not found.
  if (a.Eof()) VX_RETURN_IF_ERROR(a.AppendBlank());
  // Only the counters in use are written: three with separate numbering, otherwise the common one.
  // The others keep their stored values, even if they differ in memory.
  if (Separate(n)) {
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kAbelegNr, n.abel_nr));
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kEbelegNr, n.ebel_nr));
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kGbelegNr, n.gbel_nr));
  } else {
    VX_RETURN_IF_ERROR(PutCounter(a, nr::kZaehler, n.allgemein));
  }
  VX_RETURN_IF_ERROR(a.Put(nr::kMerkDat, Value::FromDate(n.mmerk_dat)));
  // Reached only when each Put succeeded; a counter that is refused returns before the flush.
  return a.Flush();
}

}  // namespace vx::booking
