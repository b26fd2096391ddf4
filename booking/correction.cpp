/*
 * Undoes or corrects bookings that are already saved, working on whatever record the caller has
 * made current in the journal, chart or open-item table. A reversal first turns the stored values
 * into a posting plan and then hands that plan to the store, so it has to run while the journal
 * line still holds its old values. The tax line is tied to its main line only by standing one
 * record number after it, which is why deletion and rewriting both go through HasTaxLine. Errors
 * come back as a status at the first step that fails, and the steps after it do not run.
 */
#include "booking/correction.h"

#include "base/text.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
namespace op = data::offpost;
using expr::Value;
using rules::AccountKind;

// The fraction is cut off, not rounded: 12.90 gives 12.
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

// Trims on the right only, so leading blanks stay part of an account or document number.
std::string Field(data::WorkArea& a, std::string_view field) {
  return std::string(TrimRight(a.Raw(field)));
}

// Both conditions are needed, since a main line's text may also start with "+". substr(0, 1) of an
// empty text is empty, so a wholly blank line is no tax line.
bool IsTaxLine(data::WorkArea& j) {
  return IsBlank(j.Raw(bu::kBeleg)) && Trim(j.Raw(bu::kText)).substr(0, 1) == "+";
}

bool IsOpeningLine(data::WorkArea& j) { return Trim(j.Raw(bu::kText)) == bu::kOpeningBalanceText; }

// Rounds to two places before storing, so 19.996 is written as 20.00.
Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

// The open item receives a part payment back into its remainder; when
// nothing is paid any more its part-payment mark goes.
Status GiveBack(data::WorkArea& item, Money amount) {
  // Both amounts are read before the first write, so an unreadable one leaves the item as it was.
  // Example: with a total of 100.00 and a remainder of 60.00, giving back 40.00 makes 100.00 and
  // clears the mark; giving back 20.00 makes 80.00 and the mark stays.
  Result<Money> teil = MoneyOf(item, op::kTeilsumme);
  Result<Money> total = MoneyOf(item, op::kBetrag);
  if (!teil.ok()) return teil.status();
  if (!total.ok()) return total.status();
  const Money rest = *teil + amount;
  VX_RETURN_IF_ERROR(PutMoney(item, op::kTeilsumme, rest));
  // Compared at two places because that is how the remainder is stored; a difference below a cent
  // does not keep the mark alive.
  if (rest.Round(2) == total->Round(2)) return item.Put(op::kTeil, Value::Char(" "));
  return Status::Ok();
}

// Goes to the nearest visible line after a deletion: the one before in the
// controlling order, else the one after.
Status StepToNeighbour(data::WorkArea& j) {
  // The forward step leaves the deleted record first. With lines A, B, C and B deleted, it goes to
  // C and then back to A, as B is no longer visible.
  VX_RETURN_IF_ERROR(j.Skip(1));
  return j.Skip(-1);
}

}  // namespace

// Gathers facts and judges nothing; the rules decide. Fields are read from the current record
// without moving the journal, and an unreadable number does not surface as an error.
rules::SavedLine SavedLineOf(data::WorkArea& j) {
  rules::SavedLine l;
  // A field that holds no number counts as 0.
  Result<int64_t> op_nr = IntOf(j, bu::kOp);
  Result<int64_t> av = IntOf(j, bu::kAv);
  l.op = op_nr.ok() ? *op_nr : 0;
  l.av = av.ok() ? *av : 0;
  l.asset_counter = Trim(j.Raw(bu::kGegen)) == bu::kAssetCounter;
  l.opening_text = IsOpeningLine(j);
  l.blank_document = IsBlank(j.Raw(bu::kBeleg));
  l.plus_text = Trim(j.Raw(bu::kText)).substr(0, 1) == "+";
  return l;
}

std::optional<Refusal> ChangeRefusal(data::WorkArea& j) {
  return rules::ChangeRefusal(SavedLineOf(j));
}

std::optional<Refusal> DeletionRefusal(data::WorkArea& j) {
  return rules::DeletionRefusal(SavedLineOf(j));
}

// Takes the tax rate and hand-change fields untrimmed, unlike the other text fields, so that
// RestoreLine can write them back at full width.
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

// Expects the journal to be on the same line ReadLine was called on, as the values carry no record
// number. Writing stops at the first field that fails, and the flush is then not reached.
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
  // The last record has no successor: with 10 records and the main line at 10 the answer is false
  // without moving.
  if (main >= j.RecCount()) return false;
  VX_RETURN_IF_ERROR(j.Goto(main + 1));
  // Goto addresses a record by number, so it can land on a deleted one; a deleted tax line counts
  // as none.
  const bool tax = !j.Deleted() && IsTaxLine(j);
  VX_RETURN_IF_ERROR(j.Goto(main));
  return tax;
}

// Only builds the plan and writes nothing, so a caller can stop on an error before any balance is
// touched.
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
  // A code that does not parse as a number becomes tax code 0.
  r.tax_code = static_cast<int>(Money::Parse(b.code).value_or(Money()).Truncated());
  // Without a known rate, 1 just says that tax was posted: a tax of 19.00 gives rate 1, a tax of
  // 0.00 gives rate 0.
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
  // The sign is turned here because the plan is posted, not reversed: an amount of 50.00 goes in
  // as -50.00, and a negative amount raises the balance.
  plan.accounts.push_back({std::string(TrimRight(account)), -amount});
  return store.PostBooking(plan);
}

Status DeleteBooking(PostingStore& store, data::WorkArea& j, data::WorkArea& chart) {
  const uint32_t main = j.RecNo();
  // The tax line is looked up and the plan built before anything is deleted, since the plan is
  // read from the stored lines.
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
  // Back to the main line even after the tax line was deleted, so that the neighbour is sought
  // from the main line's place in the order.
  VX_RETURN_IF_ERROR(j.Goto(main));
  VX_RETURN_IF_ERROR(j.Delete());
  VX_RETURN_IF_ERROR(j.Flush());
  return StepToNeighbour(j);
}

// The text is stored as given and must begin with "+", otherwise HasTaxLine will no longer
// recognise the line. The document number is not written and so stays blank.
Status RewriteTaxLine(data::WorkArea& j, Date datum, std::string_view text, Money tax,
                      std::string_view gegen, bool changed_by_hand) {
  Result<bool> has = HasTaxLine(j);
  if (!has.ok()) return has.status();
  if (!*has) return Status::NotFound("Steuerzeile fehlt");
  const uint32_t main = j.RecNo();
  VX_RETURN_IF_ERROR(j.Goto(main + 1));
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(datum)));
  VX_RETURN_IF_ERROR(j.Put(bu::kText, Value::Char(text)));
  // The tax line carries its tax amount in the field where a main line holds its net amount.
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragN, tax));
  VX_RETURN_IF_ERROR(j.Put(bu::kGegen, Value::Char(gegen)));
  VX_RETURN_IF_ERROR(j.Put(bu::kMwstAend, Value::Char(changed_by_hand ? "*" : " ")));
  VX_RETURN_IF_ERROR(j.Goto(main));
  return j.Flush();
}

Result<std::optional<Refusal>> NegativeAfterDeletion(data::WorkArea& j, data::WorkArea& chart) {
  // Saved because the seeks below move the chart. The work sits in the judge lambda so that each
  // of its early returns still passes through the restoring lines at the end.
  const int order = chart.order_number();
  const uint32_t recno = chart.RecNo();
  // The money account named `nr`, nullopt when the chart has no money
  // account of that number.
  auto money_account = [&](std::string_view nr) -> Result<std::optional<rules::MoneyAccountState>> {
    Result<bool> found = SeekAccount(chart, nr);
    if (!found.ok()) return found.status();
    if (!*found || Trim(chart.Raw(ko::kArt)) != ko::kMoney) {
      return std::optional<rules::MoneyAccountState>();
    }
    Result<Money> eb = MoneyOf(chart, ko::kEb);
    if (!eb.ok()) return eb.status();
    // Any mark other than "N", a blank one included, counts as true.
    return std::optional<rules::MoneyAccountState>(rules::MoneyAccountState{
        Trim(chart.Raw(ko::kNegativ)) != "N", *eb, Field(chart, ko::kKonto)});
  };
  auto judge = [&]() -> Result<std::optional<Refusal>> {
    Result<bool> found = SeekAccount(chart, Field(j, bu::kKontonr));
    if (!found.ok()) return found.status();
    const std::string_view art = Trim(chart.Raw(ko::kArt));
    AccountKind kind = AccountKind::expense;
    // An account that is missing or whose kind is not a single known letter gives no refusal.
    if (!*found || art.size() != 1 || !rules::ParseAccountKind(art[0], &kind)) {
      return std::optional<Refusal>();
    }
    Result<Money> betrag = MoneyOf(j, bu::kBetrag);
    if (!betrag.ok()) return betrag.status();
    Result<std::optional<rules::MoneyAccountState>> from =
        money_account(kind == AccountKind::money ? Field(j, bu::kKontonr) : Field(j, bu::kGegen));
    if (!from.ok()) return from.status();
    return rules::NegativeAfterDeletion(kind, *betrag, *from);
  };
  Result<std::optional<Refusal>> r = judge();
  chart.SetOrder(order);
  chart.Goto(recno);
  return r;
}

Status GiveBackPartPayment(data::WorkArea& offpost, int64_t op_nr, UndoLog* undo) {
  // Logs whichever record is current, so it has to be called after the seek and right before the
  // change. Without an undo log it does nothing.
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
  // Amount and item number are taken now, because the search for the item leaves this record. A
  // value that cannot be read ends the call before the deletion.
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
    // In this order equal numbers stand together, so the first different number ends the search.
    // Example: for item 12 the loop passes over further part payments numbered 12 until it meets
    // the item itself, and gives the amount back once.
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
