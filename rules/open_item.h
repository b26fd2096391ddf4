// The rules of open items: what a payment does to an item's remainder, how
// the paid part splits into net amount and tax, the payment numbers, the
// overview of the open totals, and the write-back of payments into the
// invoices of the order-processing program VX-Auftrag (document totals
// ENDPREIS and amounts paid BEZSUMME). Values in, values out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "rules/vat_split.h"

namespace vx::rules {

// What a payment entered against an item does.
enum class PaymentVerdict {
  settled,    // the remainder is 0: the item and its payments go
  part,       // something is still open
  too_high,   // more than the open amount: refused, nothing booked
  cash_sale,  // a part payment of a cash sale ("BV"): refused
};

struct PaymentOutcome {
  PaymentVerdict verdict = PaymentVerdict::part;
  Money remainder;  // open amount after the payment (the old one when refused)
  bool operator==(const PaymentOutcome&) const = default;
};

// The verdict on paying `paid` of an item with `open` still open. Amounts
// are compared in cents. REQUIRES: paid is not 0.
PaymentOutcome JudgePayment(Money open, Money paid, bool cash_sale);

// TEIL of an item whose remainder is `open` of the invoice amount
// `betrag`: "*" while partly paid, else " ".
std::string PartMark(Money open, Money betrag);

// The paid part as booked: the payment is a part of the gross invoice
// amount, so it is split as a gross amount at the item's rate (58.00 at
// 16 % gives 50.00 net and 8.00 tax), whatever the entry mode of the
// business bookings.
VatSplit PaymentSplit(Money paid, Money rate);

// The payment number after `last` (OPOS): last + 1, after 999999 again 1.
int64_t NextPaymentNumber(int64_t last);

// The overview of the open totals.
struct OpenTotals {
  Money income;      // open receivables (AR "E")
  Money expenses;    // open payables (AR "A")
  Money difference;  // income - expenses, shown without its sign
  // "Ausgeglichen", "Offener Ausgabensüberschuss" or "Offener
  // Einnahmeüberschuss" (UTF-8).
  std::string text;
  bool operator==(const OpenTotals&) const = default;
};
struct OpenAmount {
  char ar = ' ';  // AR of the record
  Money teilsumme;
};
OpenTotals TotalsOf(const std::vector<OpenAmount>& records);

// --- VX-Auftrag ----------------------------------------------------------

// The document number of a transferred item: the prefix of its status
// ("RE", "BV", "ST", "SR"; any other status is taken as it is) + "\" + the
// number with leading zeros to five digits: RE\00042.
std::string TransferDocumentNumber(std::string_view status, int64_t number);
// The text of a transferred item: its invoice number, "STOR " before it
// for a cancellation (status "ST").
std::string TransferText(std::string_view status, std::string_view recnr);

// One invoice of VX-Auftrag as the write-back sees it.
struct Invoice {
  Money endpreis;        // document total
  Money bezsumme;        // amount paid so far
  bool settled = false;  // AUFSTAT "OK", OK "1"
  bool operator==(const Invoice&) const = default;
};

// A part payment of a collective invoice ("SR") spread over its invoices
// in their order: each invoice not yet fully paid takes what is still open
// on it (and is then settled) until the payment is used up; the last gets
// the rest. What is left over when all are paid is returned.
Money DistributePayment(std::vector<Invoice>& invoices, Money payment);

// A deleted payment taken back from the invoices of a collective invoice:
// the mirror of DistributePayment, from the last invoice backwards, each
// giving back at most what was paid on it; an invoice that gives back
// anything is no longer settled. Deleting the payments in the reverse order
// of their entry restores every invoice exactly.
void TakeBackPayment(std::vector<Invoice>& invoices, Money payment);

}  // namespace vx::rules
