/*
 * Answers questions about the accounts in an open chart of accounts: their balances, whether they
 * are booked, whether a number or name exists, and whether two accounts suit the sale of an asset.
 * The values are read here, while the verdicts come from the functions in rules. The chart is
 * shared with the caller, so searches put back the controlling order and, with one exception, the
 * record. The exception is SeekAccount, which stays on the account it finds. Order 1 must be the
 * index on the number and order 2 the one on the name.
 */
#include "master/account.h"

#include <optional>

#include "base/text.h"
#include "data/files.h"

namespace vx::master {
namespace {

namespace ko = data::konten;

Result<Money> NumberOf(data::WorkArea& chart, std::string_view field) {
  Result<expr::Value> v = chart.Get(field);
  if (!v.ok()) return v.status();
  return v->number();
}

// The key of the number order for an account number.
expr::Value NumberKey(std::string_view kontonr) {
  // Capitals, padded to six characters: "ab1" becomes "AB1" and three blanks.
  return expr::Value::Char(PadRight(Upper(Trim(kontonr)), 6));
}

// Runs `f` with order 1 controlling, then restores the order.
template <typename F>
auto WithNumberOrder(data::WorkArea& chart, F f) -> decltype(f()) {
  int order = chart.order_number();
  VX_RETURN_IF_ERROR(chart.SetOrder(1));
  auto r = f();
  VX_RETURN_IF_ERROR(chart.SetOrder(order));
  return r;
}

}  // namespace

Result<rules::AccountBalances> BalancesOf(data::WorkArea& chart) {
  rules::AccountBalances b;
  // The fields are numbered from 1 to 13 and the array from 0 to 12, so field 13 lands in entry
  // 12.
  for (int m = 1; m <= 13; ++m) {
    Result<Money> v = NumberOf(chart, ko::Ab(m));
    if (!v.ok()) return v.status();
    b.ab[static_cast<size_t>(m - 1)] = *v;
  }
  Result<Money> u = NumberOf(chart, ko::kUmsatz);
  if (!u.ok()) return u.status();
  Result<Money> e = NumberOf(chart, ko::kEb);
  if (!e.ok()) return e.status();
  b.umsatz = *u;
  b.eb = *e;
  b.gebucht = !IsBlank(chart.Raw(ko::kGebucht));
  return b;
}

// Works on the current record and can change it: when the rules find the mark out of date, it is
// cleared and committed at once. The chart must therefore be open for writing.
Result<bool> CheckBooked(data::WorkArea& chart, rules::BookedFor use) {
  Result<rules::AccountBalances> b = BalancesOf(chart);
  if (!b.ok()) return b.status();
  const rules::BookedState state = rules::JudgeBooked(*b, use);
  if (state.clear_mark) {
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kGebucht, ""));
    VX_RETURN_IF_ERROR(chart.Commit());
  }
  return state.booked;
}

Result<bool> SeekAccount(data::WorkArea& chart, std::string_view kontonr) {
  if (chart.order_count() < 1) return Status::Invalid("Kontenrahmen ohne Index");
  uint32_t at = chart.RecNo();
  return WithNumberOrder(chart, [&]() -> Result<bool> {
    VX_RETURN_IF_ERROR(chart.Seek(NumberKey(kontonr)));
    if (chart.Found()) return true;
    // A failed search has moved the area, so the caller's record is brought back. After a hit the
    // area stays on the account found.
    VX_RETURN_IF_ERROR(chart.Goto(at));
    return false;
  });
}

namespace {

// Whether a record other than `self` holds `value` (in capitals, trailing
// blanks aside) in `field`, the key of order `order`.
Result<bool> KeyTaken(data::WorkArea& chart, int order, std::string_view field,
                      std::string_view value, uint32_t self) {
  if (chart.order_count() < order) return Status::Invalid("Kontenrahmen ohne Index");
  const int i = chart.FieldIndex(field);
  if (i < 0) return Status::Invalid("Kontenrahmen ohne Feld " + std::string(field));
  // Only trailing blanks are dropped, so leading ones count, unlike in NumberKey.
  const std::string want = Upper(TrimRight(value));
  const size_t width = static_cast<size_t>(chart.field(i).length);
  uint32_t at = chart.RecNo();
  int before = chart.order_number();
  VX_RETURN_IF_ERROR(chart.SetOrder(order));
  // The search runs in a lambda called on the spot, so that an error in it ends only the search
  // and the order and record are still restored below.
  Result<bool> taken = [&]() -> Result<bool> {
    VX_RETURN_IF_ERROR(chart.Seek(expr::Value::Char(PadRight(want, width))));
    if (!chart.Found()) return false;
    // Equal keys stand next to each other in the index. The first hit may be the record being
    // edited, so the walk goes on: with "1200" in records 4 and 9 and self 4, record 9 makes it
    // taken.
    while (!chart.Eof() && Upper(TrimRight(chart.Raw(i))) == want) {
      if (chart.RecNo() != self) return true;
      VX_RETURN_IF_ERROR(chart.Skip(1));
    }
    return false;
  }();
  VX_RETURN_IF_ERROR(chart.SetOrder(before));
  VX_RETURN_IF_ERROR(chart.Goto(at));
  return taken;
}

}  // namespace

Result<bool> NumberTaken(data::WorkArea& chart, std::string_view kontonr, uint32_t self) {
  return KeyTaken(chart, 1, ko::kKontonr, kontonr, self);
}

Result<bool> NameTaken(data::WorkArea& chart, std::string_view konto, uint32_t self) {
  return KeyTaken(chart, 2, ko::kKonto, konto, self);
}

Result<rules::AssetSaleCheck> CheckAssetSaleAccounts(data::WorkArea& chart, std::string_view anlage,
                                                     std::string_view verrech) {
  uint32_t at = chart.RecNo();
  // The kind of an account; nullopt when it is not there (or has none).
  auto kind_of = [&](std::string_view nr) -> Result<std::optional<std::string>> {
    Result<bool> found = SeekAccount(chart, nr);
    if (!found.ok()) return found.status();
    if (!*found || IsBlank(nr) || IsBlank(chart.Raw(ko::kArt))) return std::optional<std::string>();
    // Copied into a string, because the next search moves the area to another record.
    return std::optional<std::string>(Trim(chart.Raw(ko::kArt)));
  };
  Result<std::optional<std::string>> a = kind_of(anlage);
  if (!a.ok()) return a.status();
  Result<std::optional<std::string>> v = kind_of(verrech);
  if (!v.ok()) return v.status();
  // SeekAccount stays on an account it finds, so the caller's record is restored here.
  VX_RETURN_IF_ERROR(chart.Goto(at));
  // The views point into `a` and `v`, which live until the verdict is returned.
  auto view = [](const std::optional<std::string>& k) -> std::optional<std::string_view> {
    if (!k) return std::nullopt;
    return std::string_view(*k);
  };
  return rules::JudgeAssetSaleAccounts(view(*a), view(*v));
}

}  // namespace vx::master
