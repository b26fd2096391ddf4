/*
 * Turns a filled-in payment record into the item's new remainder, journal lines and posted
 * balances, and takes the same steps back. BookPayment finds the item, has the amount judged,
 * rewrites and flushes the OFFPOST records, and then has the journal lines written and posted;
 * DeletePayment reverses the journal booking first and gives the amount back in OFFPOST last. The
 * functions share the current record and order of the OFFPOST area, so a Goto comes before reads
 * and writes that depend on the record, and only OpenTotalsOf puts the position back. The payment
 * number lives in the caller's counter until SavePaymentNumber stores it.
 */
#include "booking/open_items.h"

#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/correction.h"
#include "booking/journal.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
namespace op = data::offpost;
using expr::Value;

// Reads a numeric field. Whole numbers such as SATZNUMMER and OFFEN come through here too, and the
// callers cut them with Truncated().
Result<Money> MoneyOf(data::WorkArea& a, std::string_view field) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  return v->number();
}

// Returns a copy of its own without trailing blanks, which stays valid when the area moves to
// another record.
std::string Field(data::WorkArea& a, std::string_view field) {
  return std::string(TrimRight(a.Raw(field)));
}

Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

Status PutChar(data::WorkArea& a, std::string_view field, std::string_view text) {
  return a.Put(field, Value::Char(text));
}

// Keeps the area's order and record however a function leaves.
class KeepPosition {
 public:
  explicit KeepPosition(data::WorkArea& a) : a_(a), order_(a.order_number()), recno_(a.RecNo()) {}
  // The order goes back first, so that the Goto has the last word on the current record. Record
  // number 0 is not gone to. The results are dropped because a destructor has no way to return
  // them.
  ~KeepPosition() {
    a_.SetOrder(order_);
    if (recno_ != 0) a_.Goto(recno_);
  }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  data::WorkArea& a_;
  int order_;
  uint32_t recno_;
};

// The record numbers of every record of item `satznummer`.
Result<std::vector<uint32_t>> RecordsOf(data::WorkArea& offpost, int64_t satznummer) {
  // In this order the records of one item lie next to each other, so the walk starts at the first
  // match and ends at the first other number. The area stays in this order afterwards.
  VX_RETURN_IF_ERROR(offpost.SetOrder(kOpenByNumber));
  VX_RETURN_IF_ERROR(offpost.Seek(Value::Int(satznummer)));
  std::vector<uint32_t> out;
  // No match is an empty list and not an error: FindItem makes not_found of it, DeleteItem has
  // nothing to delete.
  if (!offpost.Found()) return out;
  while (!offpost.Eof()) {
    Result<Money> n = MoneyOf(offpost, op::kSatznummer);
    if (!n.ok()) return n.status();
    if (n->Truncated() != satznummer) break;
    out.push_back(offpost.RecNo());
    VX_RETURN_IF_ERROR(offpost.Skip(1));
  }
  return out;
}

// The main line of the payment in the journal, then its tax line.
Status AppendPaymentLines(OpenItemBooks& books, data::WorkArea& j, const PaymentResult& p) {
  const OpenItem& item = p.item;
  VX_RETURN_IF_ERROR(j.AppendBlank());
  VX_RETURN_IF_ERROR(PutChar(j, bu::kKontonr, item.kontonr));
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(p.datum)));
  VX_RETURN_IF_ERROR(PutChar(j, bu::kBeleg, item.beleg));
  VX_RETURN_IF_ERROR(PutChar(j, bu::kText, item.text));
  VX_RETURN_IF_ERROR(PutChar(j, bu::kSteuersatz, item.steuersatz));
  VX_RETURN_IF_ERROR(PutChar(j, bu::kGegen, p.gegen));
  // This number ties the line to the part-payment record; DeletePayment seeks the journal by it.
  VX_RETURN_IF_ERROR(j.Put(bu::kOp, Value::Int(p.op_nr)));
  VX_RETURN_IF_ERROR(StoreAmounts(j, p.split, false));
  // An item with rate 0 gets no tax line, so its payment adds one journal line instead of two.
  if (item.a_satz.IsZero()) return Status::Ok();
  const bool income = item.ar == 'E';
  // The tax account stands in a fixed chart record, one for income (AR "E") and one for everything
  // else. The chart is moved there only to read the account number and then put back on the record
  // it had.
  const uint32_t chart_rec = books.chart.RecNo();
  VX_RETURN_IF_ERROR(books.chart.Goto(income ? ko::kOutputTaxRecord : ko::kInputTaxRecord));
  TaxLine line;
  line.tax_account = Field(books.chart, ko::kKontonr);
  VX_RETURN_IF_ERROR(books.chart.Goto(chart_rec));
  line.datum = p.datum;
  line.text = TaxLineText(item.a_satz, Trim(income ? books.ust_label : books.vst_label));
  line.tax = p.split.tax;
  line.gegen = p.gegen;
  VX_RETURN_IF_ERROR(AppendTaxLine(j, line));
  // TaxLine is given no payment number here, so OP is stored afterwards; this relies on the
  // appended tax line still being the current record.
  return j.Put(bu::kOp, Value::Int(p.op_nr));
}

// The journal lines of the payment written and made durable, then posted.
Status BookIntoJournal(OpenItemBooks& books, const PaymentResult& p) {
  Result<data::WorkArea*> opened = OpenJournal(books.session, books.dirs, books.shared);
  if (!opened.ok()) return opened.status();
  data::WorkArea& j = **opened;
  Status s = AppendPaymentLines(books, j, p);
  if (s.ok()) s = j.Flush();
  j.ClearRelations();
  // Closed even when writing failed. The write error is returned ahead of an error from closing,
  // and nothing is posted after either.
  Status closed = books.session.Close(j.number());
  VX_RETURN_IF_ERROR(s);
  VX_RETURN_IF_ERROR(closed);
  Result<ChartFacts> facts = FactsOf(books.chart, p.item.kontonr);
  if (!facts.ok()) return facts.status();
  rules::Booking b;
  b.month = p.datum.month();
  b.kind = facts->kind;
  b.account = p.item.kontonr;
  b.chart_record = facts->chart_record;
  b.money_account = p.gegen;
  b.input_tax_account = facts->input_tax_account;
  b.output_tax_account = facts->output_tax_account;
  // STEUERSATZ is text: " 1" is trimmed and parsed to code 1. Text that does not parse gives code
  // 0.
  b.tax_code =
      static_cast<int>(Money::Parse(Trim(p.item.steuersatz)).value_or(Money()).Truncated());
  b.rate = p.item.a_satz;
  // The same split that went into the journal lines, so balances and journal agree: 59.50 paid at
  // 19 % is posted as gross 59.50, net 50.00 and tax 9.50.
  b.gross = p.split.gross;
  b.net = p.split.net;
  b.tax = p.split.tax;
  PostingStore store(books.session, books.chart, books.statistics);
  return store.PostBooking(rules::PlanPosting(b));
}

// The new record becomes the part-payment record of the item.
Status MakePartPaymentRecord(data::WorkArea& offpost, const PaymentResult& p) {
  // DATUM and SATZNUMMER are not touched: the payment mask filled them, and the shared SATZNUMMER
  // keeps the record with its item.
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kVerbot, "*"));
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kKontonr, op::kPartPayment));
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kBeleg, p.item.beleg));
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kText, " "));
  // The mask left the paid amount in TEILSUMME. It moves to BETRAG, and TEILSUMME becomes 0
  // because a payment has nothing open itself.
  VX_RETURN_IF_ERROR(PutMoney(offpost, op::kBetrag, p.paid));
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kSteuersatz, p.item.steuersatz));
  VX_RETURN_IF_ERROR(PutMoney(offpost, op::kASatz, p.item.a_satz));
  VX_RETURN_IF_ERROR(PutMoney(offpost, op::kTeilsumme, Money()));
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kGegen, p.gegen));
  // OpenTotalsOf passes over records with a blank AR, so the payment is not counted as an item.
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kAr, " "));
  return offpost.Put(op::kOffen, Value::Int(p.op_nr));
}

// Writes the open amount and derives TEIL from it and the full amount. After a refused payment, an
// item of 100.00 with 70.00 open therefore keeps its "*".
Status SetRemainder(data::WorkArea& offpost, const OpenItem& item, Money open) {
  VX_RETURN_IF_ERROR(offpost.Goto(item.recno));
  VX_RETURN_IF_ERROR(PutMoney(offpost, op::kTeilsumme, open));
  return PutChar(offpost, op::kTeil, rules::PartMark(open, item.betrag));
}

}  // namespace

bool OpenItem::FromVxAuftrag() const { return !IsBlank(aufnr); }

bool IsPartPayment(data::WorkArea& offpost) { return Trim(offpost.Raw(op::kVerbot)) == "*"; }

Result<OpenItem> ReadItem(data::WorkArea& a) {
  OpenItem i;
  i.recno = a.RecNo();
  // Each money field is paired with the member it fills, so one error check serves all three.
  for (auto [field, out] : {std::pair{op::kBetrag, &i.betrag},
                            {op::kTeilsumme, &i.teilsumme},
                            {op::kASatz, &i.a_satz}}) {
    Result<Money> m = MoneyOf(a, field);
    if (!m.ok()) return m.status();
    *out = *m;
  }
  Result<Money> n = MoneyOf(a, op::kSatznummer);
  if (!n.ok()) return n.status();
  i.satznummer = n->Truncated();
  Result<Value> d = a.Get(op::kDatum);
  if (!d.ok()) return d.status();
  i.datum = d->date();
  i.kontonr = Field(a, op::kKontonr);
  i.beleg = Field(a, op::kBeleg);
  i.text = Field(a, op::kText);
  // Kept untrimmed, unlike the other texts, so that the code goes into the journal line and the
  // part-payment record as it was stored, for example " 1".
  i.steuersatz = std::string(a.Raw(op::kSteuersatz));
  i.gegen = Field(a, op::kGegen);
  const std::string_view ar = Trim(a.Raw(op::kAr));
  // A blank AR trims to an empty view, which has no first character to read.
  i.ar = ar.empty() ? ' ' : ar[0];
  i.teil = Trim(a.Raw(op::kTeil)) == "*";
  i.aufnr = Field(a, op::kAufnr);
  i.stat = std::string(Trim(a.Raw(op::kStat)));
  i.surec_nr = std::string(Trim(a.Raw(op::kSurecNr)));
  return i;
}

Result<PartPayment> ReadPartPayment(data::WorkArea& a) {
  if (!IsPartPayment(a)) return Status::NotFound("keine Teilzahlung");
  PartPayment p;
  p.recno = a.RecNo();
  Result<Money> n = MoneyOf(a, op::kSatznummer);
  Result<Money> o = MoneyOf(a, op::kOffen);
  Result<Money> b = MoneyOf(a, op::kBetrag);
  Result<Value> d = a.Get(op::kDatum);
  // All four reads are checked before any of their values is used.
  for (const Status& s : {n.status(), o.status(), b.status(), d.status()}) {
    if (!s.ok()) return s;
  }
  p.satznummer = n->Truncated();
  p.offen = o->Truncated();
  p.betrag = *b;
  p.datum = d->date();
  p.gegen = Field(a, op::kGegen);
  return p;
}

Result<OpenItem> FindItem(data::WorkArea& offpost, int64_t satznummer) {
  Result<std::vector<uint32_t>> recs = RecordsOf(offpost, satznummer);
  if (!recs.ok()) return recs.status();
  for (uint32_t r : *recs) {
    VX_RETURN_IF_ERROR(offpost.Goto(r));
    // A record fresh from the payment mask has the item's SATZNUMMER but no VERBOT mark yet. Its
    // blank text is what keeps it from being taken for the item.
    if (!IsPartPayment(offpost) && Trim(offpost.Raw(op::kKontonr)) != op::kPartPayment &&
        !IsBlank(offpost.Raw(op::kText))) {
      return ReadItem(offpost);
    }
  }
  return Status::NotFound(Dos("Offener Posten ") + std::to_string(satznummer) + " fehlt");
}

Result<PaymentResult> BookPayment(OpenItemBooks& books, uint32_t payment_recno, int64_t& jlop_nr) {
  data::WorkArea& a = books.offpost;
  PaymentResult p;
  VX_RETURN_IF_ERROR(a.Goto(payment_recno));
  // The payment's values are read now because FindItem moves the area to another record.
  Result<Money> paid = MoneyOf(a, op::kTeilsumme);
  Result<Money> number = MoneyOf(a, op::kSatznummer);
  Result<Value> datum = a.Get(op::kDatum);
  if (!paid.ok()) return paid.status();
  if (!number.ok()) return number.status();
  if (!datum.ok()) return datum.status();
  // Returns before a payment number is taken, so jlop_nr stays as it was; the same holds for a
  // missing item below.
  if (paid->Round(2).IsZero()) return Status::Invalid("Teilbetrag 0");
  p.paid = paid->Round(2);
  p.datum = datum->date();
  p.gegen = Field(a, op::kGegen);
  Result<OpenItem> item = FindItem(a, number->Truncated());
  if (!item.ok()) return item.status();
  p.item = *item;
  p.op_nr = jlop_nr = rules::NextPaymentNumber(jlop_nr);
  // Judged against what is still open, not against the item's full amount: with 70.00 open, 70.01
  // is too high and 70.00 settles the item.
  p.outcome = rules::JudgePayment(item->teilsumme, p.paid, item->stat == "BV");
  // FindItem left the area on the item. Without this step a refusal would delete the item, and an
  // accepted payment would overwrite it with the part-payment record.
  VX_RETURN_IF_ERROR(a.Goto(payment_recno));
  if (p.outcome.verdict == rules::PaymentVerdict::too_high ||
      p.outcome.verdict == rules::PaymentVerdict::cash_sale) {
    VX_RETURN_IF_ERROR(a.Delete());
    VX_RETURN_IF_ERROR(SetRemainder(a, p.item, p.item.teilsumme));
    VX_RETURN_IF_ERROR(a.Flush());
    // A refusal comes back as an ok result, so callers have to look at outcome.verdict. The split
    // stays unset.
    return p;
  }
  p.split = rules::PaymentSplit(p.paid, item->a_satz);
  VX_RETURN_IF_ERROR(MakePartPaymentRecord(a, p));
  VX_RETURN_IF_ERROR(a.Goto(item->recno));
  VX_RETURN_IF_ERROR(PutMoney(a, op::kTeilsumme, p.outcome.remainder));
  VX_RETURN_IF_ERROR(PutChar(a, op::kTeil, "*"));
  // The record just converted has the item's SATZNUMMER, so it goes together with the item and the
  // earlier payments.
  if (p.outcome.verdict == rules::PaymentVerdict::settled) {
    VX_RETURN_IF_ERROR(DeleteItem(a, item->satznummer));
  }
  VX_RETURN_IF_ERROR(a.Flush());
  VX_RETURN_IF_ERROR(BookIntoJournal(books, p));
  return p;
}

Result<PartPayment> DeletePayment(OpenItemBooks& books, uint32_t payment_recno) {
  data::WorkArea& a = books.offpost;
  VX_RETURN_IF_ERROR(a.Goto(payment_recno));
  Result<PartPayment> pay = ReadPartPayment(a);
  if (!pay.ok()) return pay.status();
  Result<data::WorkArea*> opened = OpenJournal(books.session, books.dirs, books.shared);
  if (!opened.ok()) return opened.status();
  data::WorkArea& j = **opened;
  Status s = j.SetOrder(kJournalByOp);
  if (s.ok()) s = j.Seek(Value::Int(pay->offen));
  // When no journal line has this number, nothing is reversed, but the amount is still given back
  // to the item below.
  if (s.ok() && j.Found()) {
    PostingStore store(books.session, books.chart, books.statistics);
    s = DeleteBooking(store, j, books.chart);
  }
  j.ClearRelations();
  Status closed = books.session.Close(j.number());
  VX_RETURN_IF_ERROR(s);
  VX_RETURN_IF_ERROR(closed);
  // Reached only after the reversal and the closing of the journal succeeded, so an error there
  // leaves the item's remainder alone. The record was read into pay beforehand, which is why the
  // caller still gets its values.
  VX_RETURN_IF_ERROR(GiveBackPartPayment(a, pay->offen));
  return pay;
}

Status DeleteItem(data::WorkArea& offpost, int64_t satznummer) {
  Result<std::vector<uint32_t>> recs = RecordsOf(offpost, satznummer);
  if (!recs.ok()) return recs.status();
  // The list was complete before the first deletion, so deleting cannot disturb the walk through
  // the index.
  for (uint32_t r : *recs) {
    VX_RETURN_IF_ERROR(offpost.Goto(r));
    VX_RETURN_IF_ERROR(offpost.Delete());
  }
  return offpost.Flush();
}

Status ChangeItem(data::WorkArea& offpost, uint32_t recno, std::string_view beleg,
                  std::string_view text) {
  if (IsBlank(beleg) || IsBlank(text)) return Status::Invalid("Beleg und Text sind nötig");
  VX_RETURN_IF_ERROR(offpost.Goto(recno));
  // Payments have copied the document number into their own record and into the journal; a later
  // change to the item would leave those copies behind.
  if (IsPartPayment(offpost) || Trim(offpost.Raw(op::kTeil)) == "*") {
    return Status::Invalid("Es wurde schon eine Teilzahlung eingegeben");
  }
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kBeleg, beleg));
  VX_RETURN_IF_ERROR(PutChar(offpost, op::kText, text));
  return offpost.Flush();
}

Status SavePaymentNumber(data::WorkArea& nummer, int64_t jlop_nr) {
  VX_RETURN_IF_ERROR(nummer.Goto(1));
  VX_RETURN_IF_ERROR(nummer.Put(data::nummer::kOpos, Value::Int(jlop_nr)));
  return nummer.Flush();
}

Result<rules::OpenTotals> OpenTotalsOf(data::WorkArea& offpost) {
  KeepPosition keep(offpost);
  std::vector<rules::OpenAmount> amounts;
  VX_RETURN_IF_ERROR(offpost.GoTop());
  while (!offpost.Eof()) {
    const std::string_view ar = Trim(offpost.Raw(op::kAr));
    // Part-payment records have no AR and drop out here. Items count with TEILSUMME, so 100.00
    // with 40.00 paid adds 60.00.
    if (!ar.empty()) {
      Result<Money> t = MoneyOf(offpost, op::kTeilsumme);
      if (!t.ok()) return t.status();
      amounts.push_back({ar[0], *t});
    }
    VX_RETURN_IF_ERROR(offpost.Skip(1));
  }
  return rules::TotalsOf(amounts);
}

}  // namespace vx::booking
