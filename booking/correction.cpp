#include "booking/correction.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
namespace op = data::offpost;
using expr::Value;
using rules::AccountKind;

Refusal Warn(std::string_view a, std::string_view b) { return {Dos(a), Dos(b)}; }

Result<int64_t> IntOf(data::WorkArea& a, std::string_view field) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  return v->number().Truncated();
}

Result<Money> MoneyOf(data::WorkArea& a, std::string_view field) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  return v->number();
}

std::string Field(data::WorkArea& a, std::string_view field) {
  return std::string(TrimRight(a.Raw(field)));
}

bool IsTaxLine(data::WorkArea& j) {
  return IsBlank(j.Raw(bu::kBeleg)) && Trim(j.Raw(bu::kText)).substr(0, 1) == "+";
}

bool IsOpeningLine(data::WorkArea& j) { return Trim(j.Raw(bu::kText)) == bu::kOpeningBalanceText; }

Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

// The open item receives a part payment back into its remainder; when
// nothing is paid any more its part-payment mark goes.
Status GiveBack(data::WorkArea& item, Money amount) {
  Result<Money> teil = MoneyOf(item, op::kTeilsumme);
  Result<Money> total = MoneyOf(item, op::kBetrag);
  if (!teil.ok()) return teil.status();
  if (!total.ok()) return total.status();
  const Money rest = *teil + amount;
  VX_RETURN_IF_ERROR(PutMoney(item, op::kTeilsumme, rest));
  if (rest.Round(2) == total->Round(2)) return item.Put(op::kTeil, Value::Char(" "));
  return Status::Ok();
}

// Goes to the nearest visible line after a deletion: the one before in the
// controlling order, else the one after.
Status StepToNeighbour(data::WorkArea& j) {
  VX_RETURN_IF_ERROR(j.Skip(1));
  return j.Skip(-1);
}

}  // namespace

std::optional<Refusal> ChangeRefusal(data::WorkArea& j) {
  Result<int64_t> op_nr = IntOf(j, bu::kOp);
  Result<int64_t> av = IntOf(j, bu::kAv);
  if (op_nr.ok() && *op_nr != 0) {
    return Warn("Diese Buchung stammt aus der offenen Posten-Liste !",
                "Änderungen in der Geschäftsbuchhaltung nicht möglich.");
  }
  if (av.ok() && *av != 0) {
    return Warn("Diese Buchung stammt aus der Anlagen-Verwaltung !",
                "Änderungen in der Geschäftsbuchhaltung nicht möglich.");
  }
  if (Trim(j.Raw(bu::kGegen)) == bu::kAssetCounter) {
    return Warn("Diese Anlagebuchung kann nur in der", "Anlagen-Verwaltung geändert werden.");
  }
  if (IsOpeningLine(j)) {
    return Warn("Zum ändern der Bestände wählen Sie bitte im Hauptmenü",
                "den Punkt - Anfangsbestände eingeben/ändern - !");
  }
  if (IsBlank(j.Raw(bu::kBeleg))) {
    return Warn("Die Steuerbuchung kann nicht geändert werden.",
                "Ändern Sie bitte den entsprechenden Buchungssatz.");
  }
  return std::nullopt;
}

std::optional<Refusal> DeletionRefusal(data::WorkArea& j) {
  Result<int64_t> av = IntOf(j, bu::kAv);
  if (av.ok() && *av != 0) {
    return Warn("Diese Anlagebuchung kann nur in der", "Anlagen-Verwaltung gelöscht werden.");
  }
  if (IsOpeningLine(j)) {
    return Warn("Zum löschen der Bestände wählen Sie bitte im Hauptmenü",
                "den Punkt - Anfangsbestände eingeben/ändern - !");
  }
  if (IsTaxLine(j)) {
    return Warn("Die Steuerbuchung kann nicht gelöscht werden.",
                "Löschen Sie bitte den entsprechenden Buchungssatz.");
  }
  return std::nullopt;
}

std::string KindChangeMessage(AccountKind before, AccountKind after) {
  auto name = [](AccountKind k) -> const char* {
    switch (k) {
      case AccountKind::expense:
        return "Ausgaben";
      case AccountKind::income:
        return "Einnahmen";
      case AccountKind::money:
        return "Geldbuchungen";
      case AccountKind::asset:
        return nullptr;
    }
    return nullptr;
  };
  if (before == after) return {};
  const char* from = name(before);
  const char* to = name(after);
  if (from == nullptr || to == nullptr) return {};
  return Dos(std::string(from) + " können nicht in " + to + " geändert werden - beliebige Taste");
}

std::optional<Refusal> TaxPresenceRefusal(bool had_tax, Money new_rate) {
  if (!had_tax && !new_rate.IsZero()) {
    return Warn("Eine Buchung ohne Steuerbetrag können Sie nicht",
                "in eine Buchung mit Steuerbetrag umändern !");
  }
  if (had_tax && new_rate.IsZero()) {
    return Warn("Eine Buchung mit Steuerbetrag können Sie nicht",
                "in eine Buchung ohne Steuerbetrag umändern !");
  }
  return std::nullopt;
}

Result<LineValues> ReadLine(data::WorkArea& j) {
  LineValues v;
  v.kontonr = Field(j, bu::kKontonr);
  Result<Value> datum = j.Get(bu::kDatum);
  if (!datum.ok()) return datum.status();
  v.datum = datum->date();
  v.beleg = Field(j, bu::kBeleg);
  v.text = Field(j, bu::kText);
  Result<Money> b = MoneyOf(j, bu::kBetrag);
  Result<Money> s = MoneyOf(j, bu::kBetragS);
  Result<Money> n = MoneyOf(j, bu::kBetragN);
  if (!b.ok()) return b.status();
  if (!s.ok()) return s.status();
  if (!n.ok()) return n.status();
  v.betrag = *b;
  v.betrag_s = *s;
  v.betrag_n = *n;
  v.steuersatz = std::string(j.Raw(bu::kSteuersatz));
  v.gegen = Field(j, bu::kGegen);
  v.mwst_aend = std::string(j.Raw(bu::kMwstAend));
  return v;
}

Status RestoreLine(data::WorkArea& j, const LineValues& v) {
  VX_RETURN_IF_ERROR(j.Put(bu::kKontonr, Value::Char(v.kontonr)));
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(v.datum)));
  VX_RETURN_IF_ERROR(j.Put(bu::kBeleg, Value::Char(v.beleg)));
  VX_RETURN_IF_ERROR(j.Put(bu::kText, Value::Char(v.text)));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetrag, v.betrag));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragS, v.betrag_s));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragN, v.betrag_n));
  VX_RETURN_IF_ERROR(j.PutRaw(bu::kSteuersatz, v.steuersatz));
  VX_RETURN_IF_ERROR(j.Put(bu::kGegen, Value::Char(v.gegen)));
  VX_RETURN_IF_ERROR(j.Put(bu::kMwstAend, Value::Char(v.mwst_aend)));
  return j.Flush();
}

Result<bool> HasTaxLine(data::WorkArea& j) {
  const uint32_t main = j.RecNo();
  if (main >= j.RecCount()) return false;
  VX_RETURN_IF_ERROR(j.Goto(main + 1));
  const bool tax = !j.Deleted() && IsTaxLine(j);
  VX_RETURN_IF_ERROR(j.Goto(main));
  return tax;
}

Result<rules::PostingPlan> PlanOfStored(data::WorkArea& chart, const StoredBooking& b) {
  if (b.datum.empty()) return Status::Invalid("Buchung ohne Datum");
  Result<ChartFacts> facts = FactsOf(chart, b.account);
  if (!facts.ok()) return facts.status();
  rules::Booking r;
  r.month = b.datum.month();
  r.kind = facts->kind;
  r.account = std::string(TrimRight(b.account));
  r.chart_record = facts->chart_record;
  r.money_account = std::string(TrimRight(b.money_account));
  r.input_tax_account = facts->input_tax_account;
  r.output_tax_account = facts->output_tax_account;
  r.tax_code = static_cast<int>(Money::Parse(b.code).value_or(Money()).Truncated());
  r.rate = b.rate ? *b.rate : (b.tax.IsZero() ? Money() : Money::FromInt(1));
  r.gross = b.gross;
  r.net = b.net;
  r.tax = b.tax;
  return rules::PlanPosting(r);
}

Status LoeschSt(PostingStore& store, data::WorkArea& chart, const StoredBooking& b) {
  Result<rules::PostingPlan> plan = PlanOfStored(chart, b);
  if (!plan.ok()) return plan.status();
  return store.ReverseBooking(*plan);
}

Status ReverseLine(PostingStore& store, data::WorkArea& j, data::WorkArea& chart) {
  Result<rules::PostingPlan> plan = PlanOfLine(j, chart);
  if (!plan.ok()) return plan.status();
  return store.ReverseBooking(*plan);
}

Status LoeschAbs(PostingStore& store, Money amount, Date date, std::string_view account) {
  if (date.empty()) return Status::Invalid("Buchung ohne Datum");
  rules::PostingPlan plan;
  plan.month = date.month();
  plan.accounts.push_back({std::string(TrimRight(account)), -amount});
  return store.PostBooking(plan);
}

Status DeleteBooking(PostingStore& store, data::WorkArea& j, data::WorkArea& chart) {
  const uint32_t main = j.RecNo();
  Result<bool> tax = HasTaxLine(j);
  if (!tax.ok()) return tax.status();
  Result<rules::PostingPlan> plan = PlanOfLine(j, chart);
  if (!plan.ok()) return plan.status();
  // All or nothing: a reversal that cannot be made (a statistics record
  // missing) leaves the booking and its posting untouched.
  VX_RETURN_IF_ERROR(store.ReverseBooking(*plan));
  if (*tax) {
    VX_RETURN_IF_ERROR(j.Goto(main + 1));
    VX_RETURN_IF_ERROR(j.Delete());
  }
  VX_RETURN_IF_ERROR(j.Goto(main));
  VX_RETURN_IF_ERROR(j.Delete());
  VX_RETURN_IF_ERROR(j.Flush());
  return StepToNeighbour(j);
}

Status RewriteTaxLine(data::WorkArea& j, Date datum, std::string_view text, Money tax,
                      std::string_view gegen, bool changed_by_hand) {
  Result<bool> has = HasTaxLine(j);
  if (!has.ok()) return has.status();
  if (!*has) return Status::NotFound("Steuerzeile fehlt");
  const uint32_t main = j.RecNo();
  VX_RETURN_IF_ERROR(j.Goto(main + 1));
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(datum)));
  VX_RETURN_IF_ERROR(j.Put(bu::kText, Value::Char(text)));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragN, tax));
  VX_RETURN_IF_ERROR(j.Put(bu::kGegen, Value::Char(gegen)));
  VX_RETURN_IF_ERROR(j.Put(bu::kMwstAend, Value::Char(changed_by_hand ? "*" : " ")));
  VX_RETURN_IF_ERROR(j.Goto(main));
  return j.Flush();
}

Result<std::optional<Refusal>> NegativeAfterDeletion(data::WorkArea& j, data::WorkArea& chart) {
  const int order = chart.order_number();
  const uint32_t recno = chart.RecNo();
  Result<bool> found = SeekAccount(chart, Field(j, bu::kKontonr));
  std::optional<Refusal> refusal;
  Status s = found.status();
  if (found.ok() && *found && Trim(chart.Raw(ko::kArt)) == ko::kMoney &&
      Trim(chart.Raw(ko::kNegativ)) == "N") {
    Result<Money> eb = MoneyOf(chart, ko::kEb);
    Result<Money> betrag = MoneyOf(j, bu::kBetrag);
    if (!eb.ok()) s = eb.status();
    if (!betrag.ok()) s = betrag.status();
    if (s.ok() && (*eb - *betrag).Sign() < 0) {
      refusal = Refusal{Dos("Diese Buchung würde zu einem negativen Bestand"),
                        Dos("auf dem Konto -") + Field(chart, ko::kKonto) + Dos("- führen !")};
    }
  }
  chart.SetOrder(order);
  chart.Goto(recno);
  if (!s.ok()) return s;
  return refusal;
}

Status GiveBackPartPayment(data::WorkArea& offpost, int64_t op_nr, UndoLog* undo) {
  auto remember = [&]() -> Status {
    if (undo == nullptr) return Status::Ok();
    VX_RETURN_IF_ERROR(offpost.Commit());
    undo->Remember(offpost, offpost.RecNo());
    return undo->Sync();
  };
  constexpr int kBySatznummer = 3, kByOffen = 4;
  const int order = offpost.order_number();
  VX_RETURN_IF_ERROR(offpost.SetOrder(kByOffen));
  VX_RETURN_IF_ERROR(offpost.Seek(Value::Int(op_nr)));
  if (!offpost.Found()) {
    offpost.SetOrder(order);
    return Status::NotFound("Teilzahlung " + std::to_string(op_nr) + " fehlt");
  }
  Result<Money> betrag = MoneyOf(offpost, op::kBetrag);
  Result<int64_t> item = IntOf(offpost, op::kSatznummer);
  if (!betrag.ok()) return betrag.status();
  if (!item.ok()) return item.status();
  VX_RETURN_IF_ERROR(remember());
  VX_RETURN_IF_ERROR(offpost.Delete());
  VX_RETURN_IF_ERROR(offpost.SetOrder(kBySatznummer));
  VX_RETURN_IF_ERROR(offpost.Seek(Value::Int(*item)));
  // Part payments share the number of their item; the item is the record
  // of that number that is not a part payment.
  while (!offpost.Eof()) {
    Result<int64_t> n = IntOf(offpost, op::kSatznummer);
    if (!n.ok()) return n.status();
    if (*n != *item) break;
    if (Trim(offpost.Raw(op::kKontonr)) != op::kPartPayment) {
      VX_RETURN_IF_ERROR(remember());
      VX_RETURN_IF_ERROR(GiveBack(offpost, *betrag));
      break;
    }
    VX_RETURN_IF_ERROR(offpost.Skip(1));
  }
  VX_RETURN_IF_ERROR(offpost.SetOrder(order));
  return offpost.Flush();
}

}  // namespace vx::booking
