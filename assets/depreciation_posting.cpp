#include "assets/depreciation_posting.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/correction.h"
#include "data/files.h"

namespace vx::assets {
namespace {

namespace bu = data::buchen;
using expr::Value;

Status PutText(data::WorkArea& j, std::string_view field, std::string_view text) {
  return j.Put(field, Value::Char(std::string(text)));
}
Status PutMoney(data::WorkArea& j, std::string_view field, Money m) {
  return j.Put(field, Value::Number(m.Round(2), 2));
}

// One journal line of the asset management.
struct NewLine {
  Date datum;
  std::string kontonr, beleg, text, gegen;
  Money amount;
  int64_t av = 0;
};

Status AppendLine(data::WorkArea& j, const NewLine& l) {
  VX_RETURN_IF_ERROR(j.AppendBlank());
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(l.datum)));
  VX_RETURN_IF_ERROR(PutText(j, bu::kKontonr, l.kontonr));
  VX_RETURN_IF_ERROR(PutText(j, bu::kBeleg, l.beleg));
  VX_RETURN_IF_ERROR(PutText(j, bu::kText, l.text));
  VX_RETURN_IF_ERROR(PutText(j, bu::kSteuersatz, " 0"));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetrag, l.amount));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragN, l.amount));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragS, Money()));
  VX_RETURN_IF_ERROR(PutText(j, bu::kGegen, l.gegen));
  VX_RETURN_IF_ERROR(j.Put(bu::kOp, Value::Int(0)));
  return j.Put(bu::kAv, Value::Int(l.av));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsDepreciationLine(const AssetLine& l) {
  return StartsWith(l.text, kDepreciationText) || StartsWith(l.text, kBookValueText);
}

// The plan one journal line posted on its own account.
rules::PostingPlan PlanOfLine(const AssetLine& l) {
  rules::PostingPlan p;
  p.month = l.datum.month();
  p.accounts.push_back({l.kontonr, l.betrag_n});
  return p;
}

// Reverses and deletes the depreciation lines among `lines`; the number
// reversed.
Result<int> RemoveDepreciationLines(YearFiles& f, const std::vector<AssetLine>& lines) {
  int n = 0;
  for (const AssetLine& l : lines) {
    if (!IsDepreciationLine(l)) continue;
    VX_RETURN_IF_ERROR(f.store.ReverseBooking(PlanOfLine(l)));
    VX_RETURN_IF_ERROR(f.journal.Goto(l.recno));
    VX_RETURN_IF_ERROR(f.journal.Delete());
    ++n;
  }
  VX_RETURN_IF_ERROR(f.journal.Flush());
  return n;
}

// Deletes the lines among `lines` that are not depreciation lines.
Status DeleteOtherLines(data::WorkArea& journal, const std::vector<AssetLine>& lines) {
  for (const AssetLine& l : lines) {
    if (IsDepreciationLine(l)) continue;
    VX_RETURN_IF_ERROR(journal.Goto(l.recno));
    VX_RETURN_IF_ERROR(journal.Delete());
  }
  return journal.Flush();
}

// The purchase of `a` as LOESCH_ST reverses it.
booking::StoredBooking PurchaseOf(const Asset& a) {
  booking::StoredBooking b;
  b.datum = a.datum;
  b.gross = a.betrag;
  b.tax = a.betrag_s;
  b.net = a.betrag_n;
  b.account = a.kontonr;
  b.money_account = a.gegen;
  b.code = a.steuersatz;
  return b;
}

Status DeleteRecord(data::WorkArea& asset) {
  VX_RETURN_IF_ERROR(asset.Delete());
  return asset.Flush();
}

}  // namespace

rules::PostingPlan DepreciationPlan(std::string_view depreciation_account,
                                    std::string_view asset_account, int month, Money amount) {
  rules::PostingPlan p;
  p.month = month;
  p.accounts.push_back({std::string(depreciation_account), amount});
  p.accounts.push_back({std::string(asset_account), -amount});
  return p;
}

std::optional<std::pair<std::string, std::string>> PostingRefusal(const Asset& a, Date working,
                                                                  int fiscal_year) {
  if (working.year() != fiscal_year) {
    return std::pair{Dos("Das Arbeitsdatum liegt nicht im Jahr " + std::to_string(fiscal_year) +
                         "."),
                     Dos("Bitte ändern Sie es zuerst mit <ALT>+<S>.")};
  }
  if (working < a.datum) {
    return std::pair{Dos("Die Buchung des Abschreibungsbetrages ist natürlich"),
                     Dos("vor dem Anschaffungsdatum nicht möglich.")};
  }
  if (a.gebucht) {
    return std::pair{Dos("Die Abschreibung dieses Anlagegutes wurde"),
                     Dos("in diesem Kalenderjahr bereits verbucht.")};
  }
  if (a.afa_art == 0) {
    return std::pair{Dos("Bevor Sie die Abschreibung verbuchen können,"),
                     Dos("müssen Sie zuerst die Abschreibungsdaten eintragen.")};
  }
  return std::nullopt;
}

Status PostDepreciation(YearFiles& f, Asset& a, const rules::YearDepreciation& y,
                        std::string_view depreciation_account, Date working) {
  VX_RETURN_IF_ERROR(
      f.store.PostBooking(DepreciationPlan(depreciation_account, a.kontonr, working.month(), y.amount)));
  const int64_t av = a.buch_nr;
  VX_RETURN_IF_ERROR(AppendLine(f.journal, {working, std::string(depreciation_account), a.beleg,
                                            std::string(kDepreciationText) + "-" + a.text.substr(0, 12),
                                            std::string(data::buchen::kAssetCounter), y.amount, av}));
  VX_RETURN_IF_ERROR(AppendLine(f.journal, {working, a.kontonr, a.beleg, std::string(kBookValueText),
                                            std::string(data::buchen::kAssetCounter), -y.amount, av}));
  VX_RETURN_IF_ERROR(f.journal.Flush());
  a.sonder_ab[1] += y.special;
  a.sonder_ab[2] = y.special;
  a.sonder_ab[3] = Money();
  a.gebucht = true;
  a.summe_afa = y.amount;
  a.restwert = y.book_value;
  a.afa_satz = y.rate;
  return WriteAsset(f.asset, a);
}

Result<std::vector<AssetLine>> LinesOfAsset(data::WorkArea& journal, int64_t buch_nr) {
  std::vector<AssetLine> out;
  const int order = journal.order_number();
  VX_RETURN_IF_ERROR(journal.SetOrder(0));
  VX_RETURN_IF_ERROR(journal.GoTop());
  const int av = journal.FieldIndex(bu::kAv);
  for (; !journal.Eof();) {
    Value v;
    VX_RETURN_IF_ERROR(journal.Get(av, v));
    if (v.number().Truncated() != buch_nr) {
      VX_RETURN_IF_ERROR(journal.Skip());
      continue;
    }
    AssetLine l;
    l.recno = journal.RecNo();
    Result<Value> d = journal.Get(bu::kDatum);
    Result<Value> n = journal.Get(bu::kBetragN);
    if (!d.ok()) return d.status();
    if (!n.ok()) return n.status();
    l.datum = d->date();
    l.betrag_n = n->number();
    l.kontonr = std::string(TrimRight(journal.Raw(bu::kKontonr)));
    l.text = std::string(TrimRight(journal.Raw(bu::kText)));
    out.push_back(std::move(l));
    VX_RETURN_IF_ERROR(journal.Skip());
  }
  VX_RETURN_IF_ERROR(journal.SetOrder(order));
  return out;
}

Result<bool> DeleteDepreciation(YearFiles& f, Asset& a) {
  if (!a.gebucht) return false;
  Result<std::vector<AssetLine>> lines = LinesOfAsset(f.journal, a.buch_nr);
  if (!lines.ok()) return lines.status();
  bool any = false;
  for (const AssetLine& l : *lines) any = any || IsDepreciationLine(l);
  if (!any) return false;
  Result<int> removed = RemoveDepreciationLines(f, *lines);
  if (!removed.ok()) return removed.status();
  a.restwert += a.summe_afa;
  a.summe_afa = Money();
  a.gebucht = false;
  a.sonder_ab[1] -= a.sonder_ab[2];
  a.sonder_ab[3] += a.sonder_ab[2];
  a.sonder_ab[2] = Money();
  VX_RETURN_IF_ERROR(WriteAsset(f.asset, a));
  return true;
}

Status SellAsset(YearFiles& f, const Asset& a, std::string_view anlage_kto,
                 std::string_view v_konto, Date datum, const SaleTexts& texts) {
  const Money book = a.restwert.Round(2);
  rules::PostingPlan plan;
  plan.month = datum.month();
  plan.accounts = {{a.kontonr, -book},
                   {std::string(v_konto), -book},
                   {std::string(anlage_kto), book},
                   {std::string(v_konto), book}};
  VX_RETURN_IF_ERROR(f.store.PostBooking(plan));
  Result<std::vector<AssetLine>> lines = LinesOfAsset(f.journal, a.buch_nr);
  if (!lines.ok()) return lines.status();
  VX_RETURN_IF_ERROR(AppendLine(f.journal, {datum, a.kontonr, a.beleg, std::string(Trim(texts.correction)),
                                            std::string(v_konto), -book, 0}));
  VX_RETURN_IF_ERROR(AppendLine(f.journal, {datum, std::string(anlage_kto), a.beleg,
                                            std::string(Trim(texts.expense)), std::string(v_konto),
                                            book, 0}));
  for (const AssetLine& l : *lines) {
    VX_RETURN_IF_ERROR(f.journal.Goto(l.recno));
    VX_RETURN_IF_ERROR(f.journal.Put(bu::kAv, Value::Int(0)));
  }
  VX_RETURN_IF_ERROR(f.journal.Flush());
  return DeleteRecord(f.asset);
}

Status DeleteAsset(YearFiles& f, const Asset& a) {
  const uint32_t recno = f.asset.RecNo();
  if (a.loeschen == 1 && !a.gebucht) return DeleteRecord(f.asset);
  Result<std::vector<AssetLine>> lines = LinesOfAsset(f.journal, a.buch_nr);
  if (!lines.ok()) return lines.status();
  if (a.gebucht) {
    Result<int> removed = RemoveDepreciationLines(f, *lines);
    if (!removed.ok()) return removed.status();
  }
  if (a.loeschen != 1) {
    VX_RETURN_IF_ERROR(booking::LoeschSt(f.store, f.chart, PurchaseOf(a)));
    VX_RETURN_IF_ERROR(DeleteOtherLines(f.journal, *lines));
  }
  VX_RETURN_IF_ERROR(f.asset.Goto(recno));
  return DeleteRecord(f.asset);
}

}  // namespace vx::assets
