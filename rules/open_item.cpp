/*
 * Works out what payments do to open items and to the invoices behind a collective payment. The
 * functions keep no state; results come back as values, except that DistributePayment and
 * TakeBackPayment change the caller's invoice list in place. Those two are a pair walking the list
 * in opposite directions, so invoices must keep their order between them.
 */
#include "rules/open_item.h"

#include <algorithm>

namespace vx::rules {

PaymentOutcome JudgePayment(Money open, Money paid, bool cash_sale) {
  // Rounding comes before the sign test, so 100.001 paid on 100.00 counts as settled and not as
  // too high.
  const Money rest = (open - paid).Round(2);
  if (rest.Sign() < 0) return {PaymentVerdict::too_high, open};
  if (rest.IsZero()) return {PaymentVerdict::settled, Money()};
  // Tested after the settled case, so a cash sale can still be paid in full.
  if (cash_sale) return {PaymentVerdict::cash_sale, open};
  return {PaymentVerdict::part, rest};
}

std::string PartMark(Money open, Money betrag) {
  return open.Round(2) < betrag.Round(2) ? "*" : " ";
}

VatSplit PaymentSplit(Money paid, Money rate) { return Stored(Split(paid, rate, true), true); }

// A negative last number restarts at 1, just as 999999 does.
int64_t NextPaymentNumber(int64_t last) { return last >= 999999 || last < 0 ? 1 : last + 1; }

OpenTotals TotalsOf(const std::vector<OpenAmount>& records) {
  OpenTotals t;
  for (const OpenAmount& r : records) {
    if (r.ar == 'E') t.income += r.teilsumme;
    if (r.ar == 'A') t.expenses += r.teilsumme;
  }
  // Rounded after summing, so fractions of a cent are not rounded away record by record.
  t.income = t.income.Round(2);
  t.expenses = t.expenses.Round(2);
  const Money diff = t.income - t.expenses;
  t.difference = diff.Abs();
  t.text = diff.IsZero()     ? "Ausgeglichen"
           : diff.Sign() < 0 ? "Offener Ausgabensüberschuss"
                             : "Offener Einnahmeüberschuss";
  return t;
}

std::string TransferDocumentNumber(std::string_view status, int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  // The sign goes in after the zero fill: -7 gives -00007.
  if (number < 0) digits.insert(0, "-");
  return std::string(status) + "\\" + digits;
}

std::string TransferText(std::string_view status, std::string_view recnr) {
  return status == "ST" ? "STOR " + std::string(recnr) : std::string(recnr);
}

Money DistributePayment(std::vector<Invoice>& invoices, Money payment) {
  Money rest = payment;
  for (Invoice& inv : invoices) {
    if (rest.Sign() <= 0) break;
    const Money open = (inv.endpreis - inv.bezsumme).Round(2);
    // Invoices with nothing open are passed over and keep their settled flag.
    if (open.Sign() <= 0) continue;
    // 50.00 over invoices of 30.00 and 40.00 settles the first and leaves 20.00 for the second.
    if (rest >= open) {
      inv.bezsumme = inv.endpreis;
      inv.settled = true;
      rest -= open;
    } else {
      inv.bezsumme += rest;
      rest = Money();
    }
  }
  return rest;
}

void TakeBackPayment(std::vector<Invoice>& invoices, Money payment) {
  Money rest = payment;
  for (auto it = invoices.rbegin(); it != invoices.rend() && rest.Sign() > 0; ++it) {
    if (it->bezsumme.Sign() <= 0) continue;
    // Taking back that 50.00 gets 20.00 from the second invoice, then 30.00 from the first.
    const Money back = std::min(it->bezsumme, rest);
    it->bezsumme -= back;
    it->settled = false;
    rest -= back;
  }
}

}  // namespace vx::rules
