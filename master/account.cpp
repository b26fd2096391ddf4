#include "master/account.h"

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

Result<AccountBalances> BalancesOf(data::WorkArea& chart) {
  AccountBalances b;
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
  return b;
}

Result<bool> CheckBooked(data::WorkArea& chart, bool with_ab13) {
  Result<AccountBalances> b = BalancesOf(chart);
  if (!b.ok()) return b.status();
  bool clear = false;
  bool booked = IsBooked(chart.Raw(ko::kGebucht), *b, with_ab13, &clear);
  if (clear) {
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kGebucht, ""));
    VX_RETURN_IF_ERROR(chart.Commit());
  }
  return booked;
}

Result<bool> SeekAccount(data::WorkArea& chart, std::string_view kontonr) {
  if (chart.order_count() < 1) return Status::Invalid("Kontenrahmen ohne Index");
  uint32_t at = chart.RecNo();
  return WithNumberOrder(chart, [&]() -> Result<bool> {
    VX_RETURN_IF_ERROR(chart.Seek(NumberKey(kontonr)));
    if (chart.Found()) return true;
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
  const std::string want = Upper(TrimRight(value));
  const size_t width = static_cast<size_t>(chart.field(i).length);
  uint32_t at = chart.RecNo();
  int before = chart.order_number();
  VX_RETURN_IF_ERROR(chart.SetOrder(order));
  Result<bool> taken = [&]() -> Result<bool> {
    VX_RETURN_IF_ERROR(chart.Seek(expr::Value::Char(PadRight(want, width))));
    if (!chart.Found()) return false;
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
  if (IsBlank(kontonr)) return true;
  return KeyTaken(chart, 1, ko::kKontonr, kontonr, self);
}

Result<bool> NameTaken(data::WorkArea& chart, std::string_view konto, uint32_t self) {
  if (IsBlank(konto)) return true;
  return KeyTaken(chart, 2, ko::kKonto, konto, self);
}

std::string_view AssetSaleMessage(AssetSaleCheck c) {
  switch (c) {
    case AssetSaleCheck::ok:
      return "";
    case AssetSaleCheck::expense_missing:
      return "Dieses Ausgabekonto ist nicht vorhanden !";
    case AssetSaleCheck::not_expense:
      return "Dieses Konto ist nicht als Ausgabekonto deklariert!";
    case AssetSaleCheck::clearing_missing:
      return "Dieses Verrechnungskonto ist nicht vorhanden !";
    case AssetSaleCheck::not_money:
      return "Das Verrechnungskonto ist nicht als Geldkonto deklariert!";
  }
  return "";
}

Result<AssetSaleCheck> CheckAssetSaleAccounts(data::WorkArea& chart, std::string_view anlage,
                                              std::string_view verrech) {
  uint32_t at = chart.RecNo();
  auto kind_of = [&](std::string_view nr) -> Result<std::string> {
    Result<bool> found = SeekAccount(chart, nr);
    if (!found.ok()) return found.status();
    if (!*found || IsBlank(nr)) return std::string();
    return std::string(Trim(chart.Raw(ko::kArt)));
  };
  Result<std::string> a = kind_of(anlage);
  if (!a.ok()) return a.status();
  Result<std::string> v = kind_of(verrech);
  if (!v.ok()) return v.status();
  VX_RETURN_IF_ERROR(chart.Goto(at));
  if (a->empty()) return AssetSaleCheck::expense_missing;
  if (*a != ko::kExpense) return AssetSaleCheck::not_expense;
  if (v->empty()) return AssetSaleCheck::clearing_missing;
  if (*v != ko::kMoney) return AssetSaleCheck::not_money;
  return AssetSaleCheck::ok;
}

}  // namespace vx::master
