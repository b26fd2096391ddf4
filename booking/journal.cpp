/*
 * Writes the lines of a booking to the journal and turns a stored line back into the booking and
 * posting plan it stands for. PlanOfLine takes the rate from the following tax line, BookingOfLine
 * adds the stored amounts and the chart facts from FactsOf, and rules::PlanPosting makes the plan.
 * The functions work on the current record of the journal and the chart, so a move has to be
 * undone before the next step reads. TaxLineText and RateOfTaxLine must keep the same column
 * layout, because the rate is read back from that text.
 */
#include "booking/journal.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/posting_store.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
using expr::Value;

Status PutText(data::WorkArea& a, std::string_view field, std::string_view text) {
  return a.Put(field, Value::Char(text));
}

Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

// Writes `s` only on failure, so a caller can read several fields and test once at the end; a
// later success does not hide an earlier error.
Money MoneyOf(data::WorkArea& a, std::string_view field, Status& s) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) {
    s = v.status();
    return Money();
  }
  return v->number();
}

// Leaves the chart on `recno`; FactsOf, its caller, restores the position. A record past the end
// becomes not_found instead of an empty account number.
Result<std::string> AccountOfRecord(data::WorkArea& chart, uint32_t recno) {
  VX_RETURN_IF_ERROR(chart.Goto(recno));
  if (chart.Eof())
    return Status::NotFound("Steuerkonto (Satz " + std::to_string(recno) + ") fehlt");
  return std::string(TrimRight(chart.Raw(ko::kKontonr)));
}

}  // namespace

Result<data::WorkArea*> OpenJournal(data::Session& session, const data::Dirs& dirs, bool shared) {
  return OpenBookingArea(session, dirs, data::TableId::buchen, "BUCHEN", kJournalByDate, shared);
}

Result<data::WorkArea*> OpenBookingArea(data::Session& session, const data::Dirs& dirs,
                                        data::TableId id, std::string_view alias, int order,
                                        bool shared) {
  // Checked before the table is opened, so a missing chart leaves no work area to close.
  data::WorkArea* chart = session.Find(ko::kYearAlias);
  if (chart == nullptr) return Status::NotFound(Dos("Kontenrahmen (RAHMEN) nicht geöffnet"));
  Result<data::WorkArea*> opened = data::UseTable(session, dirs, id, std::string(alias), shared);
  if (!opened.ok()) return opened;
  const int area = (*opened)->number();
  data::WorkArea& j = **opened;
  Status s = j.SetRelation(*chart, "kontonr");
  if (s.ok()) s = j.SetOrder(order);
  if (!s.ok()) {
    // A failed relation or order must not leave a half-prepared area open in the session.
    session.Close(area);
    return s;
  }
  return opened;
}

std::string TaxLineText(Money rate, std::string_view label) {
  // Five characters keep the columns fixed: 7 gives " 7.00" and 19 gives "19.00", so " % " begins
  // at position 7 either way.
  return "+ " + rate.Format(5, 2) + " % " + std::string(label);
}

std::optional<Money> RateOfTaxLine(std::string_view text) {
  // The length is tested first because substr throws when its start lies past the end. In "+ 19.00
  // % Vorsteuer" the rate takes positions 2 to 6 and " % " positions 7 to 9.
  if (text.size() < 10 || text.substr(0, 2) != "+ " || text.substr(7, 3) != " % ") {
    return std::nullopt;
  }
  return Money::Parse(text.substr(2, 5));
}

Status StoreAmounts(data::WorkArea& j, const rules::VatSplit& amounts, bool changed_by_hand) {
  VX_RETURN_IF_ERROR(StoreSplit(j, amounts));
  return PutText(j, bu::kMwstAend, changed_by_hand ? "*" : " ");
}

Status StoreSplit(data::WorkArea& j, const rules::VatSplit& amounts) {
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetrag, amounts.gross));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragS, amounts.tax));
  return PutMoney(j, bu::kBetragN, amounts.net);
}

Status AppendTaxLine(data::WorkArea& j, const TaxLine& line) {
  // The main line must be the last record at this point: PlanOfLine looks for the tax line in the
  // record directly after it.
  VX_RETURN_IF_ERROR(j.AppendBlank());
  VX_RETURN_IF_ERROR(PutText(j, bu::kKontonr, line.tax_account));
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(line.datum)));
  // The blank document number marks the line as a tax line for PlanOfLine and, together with the
  // "+" text, for BookingOfLine.
  VX_RETURN_IF_ERROR(PutText(j, bu::kBeleg, ""));
  VX_RETURN_IF_ERROR(PutText(j, bu::kText, line.text));
  // The tax stands in the net field and the other two amounts are 0. For 119.00 gross at 19 % the
  // main line holds 119.00, 19.00 and 100.00, the tax line just 19.00 in BETRAG_N.
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragN, line.tax));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetrag, Money()));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragS, Money()));
  VX_RETURN_IF_ERROR(PutText(j, bu::kSteuersatz, ""));
  VX_RETURN_IF_ERROR(PutText(j, bu::kGegen, line.gegen));
  VX_RETURN_IF_ERROR(PutText(j, bu::kMwstAend, line.changed_by_hand ? "*" : " "));
  VX_RETURN_IF_ERROR(StoreNoLinks(j));
  // Has to follow StoreNoLinks, which sets AV to 0 as well.
  return j.Put(bu::kAv, Value::Int(line.av));
}

Status StoreNoLinks(data::WorkArea& j) {
  for (std::string_view f : {bu::kOp, bu::kBestand, bu::kAv}) {
    VX_RETURN_IF_ERROR(j.Put(f, Value::Int(0)));
  }
  return Status::Ok();
}

Result<ChartFacts> FactsOf(data::WorkArea& chart, std::string_view kontonr) {
  const int order = chart.order_number();
  const uint32_t recno = chart.RecNo();
  ChartFacts f;
  // Errors are collected here instead of returned at once, so that the order and position of the
  // chart are restored on failure too.
  Status s;
  Result<bool> found = SeekAccount(chart, kontonr);
  if (!found.ok()) {
    s = found.status();
  } else if (!*found) {
    s = Status::NotFound("Konto " + std::string(Trim(kontonr)) + " fehlt");
  } else {
    // Taken before the tax accounts are looked up, since AccountOfRecord moves the chart to
    // another record.
    f.chart_record = static_cast<int>(chart.RecNo());
    std::string_view art = chart.Raw(ko::kArt);
    if (art.empty() || !rules::ParseAccountKind(art[0], &f.kind)) {
      s = Status::NotFound("Konto " + std::string(Trim(kontonr)) + ": Kontoart ungültig");
    }
  }
  if (s.ok()) {
    Result<std::string> in = AccountOfRecord(chart, ko::kInputTaxRecord);
    Result<std::string> out = AccountOfRecord(chart, ko::kOutputTaxRecord);
    if (!in.ok()) s = in.status();
    if (!out.ok()) s = out.status();
    if (s.ok()) {
      f.input_tax_account = *in;
      f.output_tax_account = *out;
    }
  }
  chart.SetOrder(order);
  chart.Goto(recno);
  if (!s.ok()) return s;
  return f;
}

Result<rules::Booking> BookingOfLine(data::WorkArea& j, data::WorkArea& chart, Money rate) {
  Result<Value> datum = j.Get(bu::kDatum);
  if (!datum.ok()) return datum.status();
  if (datum->date().empty()) return Status::Invalid("Buchung ohne Datum");
  // Both signs are required: a booking with a blank document number but an ordinary text is still
  // accepted.
  if (IsBlank(j.Raw(bu::kBeleg)) && Trim(j.Raw(bu::kText)).substr(0, 1) == "+") {
    return Status::Invalid("Steuerzeile ist keine Buchung");
  }
  std::string kontonr(TrimRight(j.Raw(bu::kKontonr)));
  Result<ChartFacts> facts = FactsOf(chart, kontonr);
  if (!facts.ok()) return facts.status();
  rules::Booking b;
  b.month = datum->date().month();
  b.kind = facts->kind;
  b.account = kontonr;
  b.chart_record = facts->chart_record;
  b.money_account = std::string(TrimRight(j.Raw(bu::kGegen)));
  b.input_tax_account = facts->input_tax_account;
  b.output_tax_account = facts->output_tax_account;
  // A blank or unreadable tax code counts as code 0 and is no error.
  Money code = Money::Parse(j.Raw(bu::kSteuersatz)).value_or(Money());
  b.tax_code = static_cast<int>(code.Truncated());
  b.rate = rate;
  Status s;
  b.gross = MoneyOf(j, bu::kBetrag, s);
  b.net = MoneyOf(j, bu::kBetragN, s);
  b.tax = MoneyOf(j, bu::kBetragS, s);
  if (!s.ok()) return s;
  return b;
}

Result<rules::PostingPlan> PlanOfLine(data::WorkArea& j, data::WorkArea& chart) {
  const uint32_t main = j.RecNo();
  Money rate;
  // The last record has no follower, so its rate stays 0; the same holds when the next line has a
  // document number or its text is not that of a tax line.
  if (main < j.RecCount()) {
    VX_RETURN_IF_ERROR(j.Goto(main + 1));
    if (IsBlank(j.Raw(bu::kBeleg))) {
      rate = RateOfTaxLine(TrimRight(j.Raw(bu::kText))).value_or(Money());
    }
    // BookingOfLine reads the current record, so the journal must be back on the main line first.
    VX_RETURN_IF_ERROR(j.Goto(main));
  }
  Result<rules::Booking> b = BookingOfLine(j, chart, rate);
  if (!b.ok()) return b.status();
  return rules::PlanPosting(*b);
}

}  // namespace vx::booking
