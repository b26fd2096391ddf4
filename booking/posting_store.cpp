/*
 * Applies posting plans by reading the touched records into a ledger in memory, letting
 * rules::Apply change it and writing the records back. PostBooking sets the order: the statistics
 * records are found and read, then the accounts are looked up and written, then the statistics are
 * written and their area is closed. If an undo log is set, the old records of a table are noted
 * and the log is synced before that table is written. The functions that read and write balances
 * or statistics work on the current record, so the caller positions the area first.
 */
#include "booking/posting_store.h"

#include <array>
#include <map>

#include "base/cp437.h"
#include "base/text.h"

namespace vx::booking {
namespace {

namespace ko = data::konten;
namespace ms = data::mand_st;
using expr::Value;

// The monthly field names, built once.
struct Names {
  std::array<std::string, 12> saldo, vst, ust, eink, verk;
  // One more than the months: ab[0] is the balance at the start of January, ab[12] the one after
  // December.
  std::array<std::string, 13> ab;
  Names() {
    for (int m = 1; m <= 12; ++m) {
      saldo[m - 1] = ko::Saldo(m);
      vst[m - 1] = ms::Vst(m);
      ust[m - 1] = ms::Ust(m);
      eink[m - 1] = ms::Eink(m);
      verk[m - 1] = ms::Verk(m);
    }
    for (int m = 1; m <= 13; ++m) ab[m - 1] = ko::Ab(m);
  }
};

// The static is built at the first call and then shared, so the names aren't put together again
// for every record.
const Names& N() {
  static const Names names;
  return names;
}

// On an error `out` keeps its old value.
Status GetMoney(data::WorkArea& a, std::string_view field, Money& out) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  out = v->number();
  return Status::Ok();
}

// Rounds before storing, so that finer fractions from a calculation don't reach the table.
Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

// `n` is deduced from both arrays, so pairing the 12 month names with the 13 balances doesn't
// compile. It stops at the first error, with the earlier elements already filled.
template <size_t n>
Status GetMonths(data::WorkArea& a, const std::array<std::string, n>& names,
                 std::array<Money, n>& out) {
  for (size_t i = 0; i < n; ++i) VX_RETURN_IF_ERROR(GetMoney(a, names[i], out[i]));
  return Status::Ok();
}

template <size_t n>
Status PutMonths(data::WorkArea& a, const std::array<std::string, n>& names,
                 const std::array<Money, n>& values) {
  for (size_t i = 0; i < n; ++i) VX_RETURN_IF_ERROR(PutMoney(a, names[i], values[i]));
  return Status::Ok();
}

// Restores the chart's order and record when it goes out of scope.
class ChartPosition {
 public:
  explicit ChartPosition(data::WorkArea& chart)
      : chart_(chart), order_(chart.order_number()), recno_(chart.RecNo()) {}
  // The order goes back first and the record last, so that the final move is the one to the noted
  // record. A destructor can't return a status, so the results are dropped.
  ~ChartPosition() {
    chart_.SetOrder(order_);
    chart_.Goto(recno_);
  }

 private:
  data::WorkArea& chart_;
  int order_;
  uint32_t recno_;
};

}  // namespace

// Leaves the chart in order 1 and on the record found; a caller that needs its old place back
// holds a ChartPosition, as PostAccounts does.
Result<bool> SeekAccount(data::WorkArea& chart, std::string_view kontonr) {
  if (chart.order_number() != 1) VX_RETURN_IF_ERROR(chart.SetOrder(1));
  const int width = chart.field(chart.FieldIndex(ko::kKontonr)).length;
  // Padding makes the key cover the whole field: "12" is sought as 12 followed by blanks and so
  // doesn't match account 1200.
  std::string key = PadRight(Upper(TrimRight(kontonr)), static_cast<size_t>(width));
  VX_RETURN_IF_ERROR(chart.Seek(Value::Char(key)));
  return chart.Found();
}

Status ReadBalances(data::WorkArea& chart, rules::AccountBalances& out) {
  VX_RETURN_IF_ERROR(GetMonths(chart, N().saldo, out.saldo));
  VX_RETURN_IF_ERROR(GetMonths(chart, N().ab, out.ab));
  VX_RETURN_IF_ERROR(GetMoney(chart, ko::kEb, out.eb));
  VX_RETURN_IF_ERROR(GetMoney(chart, ko::kUmsatz, out.umsatz));
  out.gebucht = !IsBlank(chart.Raw(ko::kGebucht));
  return Status::Ok();
}

Status WriteBalances(data::WorkArea& chart, const rules::AccountBalances& b) {
  VX_RETURN_IF_ERROR(PutMonths(chart, N().saldo, b.saldo));
  VX_RETURN_IF_ERROR(PutMonths(chart, N().ab, b.ab));
  VX_RETURN_IF_ERROR(PutMoney(chart, ko::kEb, b.eb));
  VX_RETURN_IF_ERROR(PutMoney(chart, ko::kUmsatz, b.umsatz));
  // The mark is set here but not cleared: with `gebucht` false an existing "*" stays in the
  // record.
  if (b.gebucht && IsBlank(chart.Raw(ko::kGebucht))) {
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kGebucht, "*"));
  }
  return Status::Ok();
}

Status ReadStatistics(data::WorkArea& a, rules::TaxStatistics& out) {
  VX_RETURN_IF_ERROR(GetMonths(a, N().vst, out.vst));
  VX_RETURN_IF_ERROR(GetMonths(a, N().ust, out.ust));
  VX_RETURN_IF_ERROR(GetMonths(a, N().eink, out.eink));
  VX_RETURN_IF_ERROR(GetMonths(a, N().verk, out.verk));
  // The rate is read too because WriteStatistics writes it back with the sums; without this, a
  // plan that leaves the rate alone would overwrite SATZ with the struct's starting value.
  return GetMoney(a, ms::kSatz, out.satz);
}

Status WriteStatistics(data::WorkArea& a, const rules::TaxStatistics& s) {
  VX_RETURN_IF_ERROR(PutMonths(a, N().vst, s.vst));
  VX_RETURN_IF_ERROR(PutMonths(a, N().ust, s.ust));
  VX_RETURN_IF_ERROR(PutMonths(a, N().eink, s.eink));
  VX_RETURN_IF_ERROR(PutMonths(a, N().verk, s.verk));
  return PutMoney(a, ms::kSatz, s.satz);
}

Status PostingStore::PostBooking(const rules::PostingPlan& plan) {
  // Checked before any table is opened or moved, so a bad month leaves everything as it was.
  if (plan.month < 1 || plan.month > 12) {
    return Status::Invalid("Buchungsmonat " + std::to_string(plan.month) + " ungültig");
  }
  // A rate code of 0 or more needs the statistics table even when the plan has no sums for it; a
  // negative code means no rate.
  const bool statistics = !plan.statistics.empty() || plan.rate_code >= 0;
  if (!statistics) return PostAccounts(plan);
  // The statistics records are found before any account is written, so a
  // missing one changes nothing.
  Result<StatisticsArea> st = OpenStatistics(plan);
  if (!st.ok()) return st.status();
  Status s = PostAccounts(plan);
  if (s.ok()) s = WriteStatistics(*st, plan);
  // The area is closed whether or not the writing worked, and an earlier error takes precedence
  // over one from closing.
  Status closed = session_.Close(st->area->number());
  return s.ok() ? closed : s;
}

// Every account is looked up before the first one is written, so a plan
// naming an unknown account changes nothing. rules::Post carries the
// month-start balances forward (RICHTIGSAL) as it adds each amount.
Status PostingStore::PostAccounts(const rules::PostingPlan& plan) {
  ChartPosition keep(chart_);
  std::map<std::string, uint32_t> records;
  rules::Ledger ledger;
  for (const rules::AccountDelta& d : plan.accounts) {
    // Several deltas may name the same account; it is looked up and read once.
    if (records.count(d.account) != 0) continue;
    Result<bool> found = SeekAccount(chart_, d.account);
    if (!found.ok()) return found.status();
    if (!*found) return Status::NotFound("Konto " + std::string(Trim(d.account)) + " fehlt");
    records[d.account] = chart_.RecNo();
    VX_RETURN_IF_ERROR(ReadBalances(chart_, ledger.accounts[d.account]));
  }
  if (undo_ != nullptr) {
    // A loop of its own, so that the old state of every account is in the log and one sync covers
    // them before the first record changes.
    for (const auto& [account, recno] : records) {
      VX_RETURN_IF_ERROR(chart_.Goto(recno));
      undo_->Remember(chart_, recno);
    }
    VX_RETURN_IF_ERROR(undo_->Sync());
  }
  // This ledger holds accounts only, so the statistics and the rate are taken out of the copy;
  // WriteStatistics applies them to its own ledger.
  rules::PostingPlan accounts_only = plan;
  accounts_only.statistics.clear();
  accounts_only.rate_code = -1;
  rules::Apply(accounts_only, ledger);
  for (const auto& [account, recno] : records) {
    VX_RETURN_IF_ERROR(chart_.Goto(recno));
    VX_RETURN_IF_ERROR(WriteBalances(chart_, ledger.accounts[account]));
  }
  return chart_.Flush();
}

Result<PostingStore::StatisticsArea> PostingStore::OpenStatistics(
    const rules::PostingPlan& plan) {
  data::UseOptions use;
  use.alias = "MAND_ST";
  use.exclusive = !statistics_.shared;
  use.indexes = statistics_.indexes;
  const int area = session_.FreeArea();
  if (area == 0) return Status::Invalid("kein freier Arbeitsbereich");
  Result<data::WorkArea*> opened = session_.UseIn(area, statistics_.path, use);
  if (!opened.ok()) return opened.status();
  StatisticsArea st{*opened, {}, {}};
  // Reads the record of a code once, however often the plan names it. Code 0 is record 1 and code
  // 3 is record 4; end of file after the move means the table has no such record.
  auto load = [&](int code) -> Status {
    if (st.records.count(code) != 0) return Status::Ok();
    VX_RETURN_IF_ERROR(st.area->Goto(static_cast<uint32_t>(code) + 1));
    if (st.area->Eof())
      return Status::NotFound(Dos("Steuerschlüssel ") + std::to_string(code) + " fehlt");
    st.records[code] = st.area->RecNo();
    return ReadStatistics(*st.area, st.ledger.statistics[code]);
  };
  Status s;
  for (const rules::StatDelta& d : plan.statistics) {
    if (s.ok()) s = load(d.tax_code);
  }
  if (s.ok() && plan.rate_code >= 0) s = load(plan.rate_code);
  // The caller gets no area to close on an error, so it is closed here. On success it stays open,
  // and PostBooking closes it.
  if (!s.ok()) {
    session_.Close(area);
    return s;
  }
  return st;
}

Status PostingStore::WriteStatistics(StatisticsArea& st, const rules::PostingPlan& plan) {
  data::WorkArea& a = *st.area;
  if (undo_ != nullptr) {
    for (const auto& [code, recno] : st.records) {
      VX_RETURN_IF_ERROR(a.Goto(recno));
      undo_->Remember(a, recno);
    }
    VX_RETURN_IF_ERROR(undo_->Sync());
  }
  // Only the accounts are dropped: `rate_code` stays, so this is where a new rate reaches the
  // ledger.
  rules::PostingPlan stats_only = plan;
  stats_only.accounts.clear();
  rules::Apply(stats_only, st.ledger);
  for (const auto& [code, recno] : st.records) {
    VX_RETURN_IF_ERROR(a.Goto(recno));
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // hides the one that writes a record.
    VX_RETURN_IF_ERROR(booking::WriteStatistics(a, st.ledger.statistics[code]));
  }
  return a.Flush();
}

}  // namespace vx::booking
