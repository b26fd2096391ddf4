/*
 * Checks the open-item rules with tables of amounts and results worked out by hand, plus one round
 * trip that distributes payments and takes them back. Amounts are written as decimal strings and
 * parsed by M, so no floating-point value enters a comparison. Invoices builds the starting lists
 * for the two write-back tests.
 */
#include "rules/open_item.h"

#include <gtest/gtest.h>

namespace vx::rules {
namespace {

// Dereferences the parse result unchecked, so the literals must be valid amounts.
Money M(const char* s) { return *Money::Parse(s); }

// The rows sit around the cent boundary: 100.001 on 100.00 still settles, while 100.01 is too high
// and leaves the old 100.00 open. The cash sale rows show that only its part payment gets the
// special verdict.
TEST(OpenItemRules, PaymentVerdictAndRemainder) {
  struct Row {
    const char* open;
    const char* paid;
    bool cash_sale;
    PaymentVerdict verdict;
    const char* remainder;
  } rows[] = {
      {"100.00", "30.00", false, PaymentVerdict::part, "70.00"},
      {"100.00", "100.00", false, PaymentVerdict::settled, "0"},
      {"100.00", "100.001", false, PaymentVerdict::settled, "0"},
      {"100.00", "100.01", false, PaymentVerdict::too_high, "100.00"},
      {"100.00", "30.00", true, PaymentVerdict::cash_sale, "100.00"},
      {"100.00", "100.00", true, PaymentVerdict::settled, "0"},
      {"100.00", "120.00", true, PaymentVerdict::too_high, "100.00"},
      // A credit note: a negative item paid back in full or in part.
      {"-50.00", "-50.00", false, PaymentVerdict::settled, "0"},
      {"40.00", "40.00", false, PaymentVerdict::settled, "0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.open) + " paid " + r.paid);
    const PaymentOutcome o = JudgePayment(M(r.open), M(r.paid), r.cash_sale);
    EXPECT_EQ(o.verdict, r.verdict);
    EXPECT_EQ(o.remainder, M(r.remainder));
  }
}

TEST(OpenItemRules, PartMarkWhilePartlyPaid) {
  EXPECT_EQ(PartMark(M("40.00"), M("100.00")), "*");
  EXPECT_EQ(PartMark(M("100.00"), M("100.00")), " ");
  // Open rounds to 100.00, which equals the invoice amount, so a fraction of a cent alone sets no
  // mark.
  EXPECT_EQ(PartMark(M("100.004"), M("100.00")), " ");
}

// The paid part is split as gross at the item's rate, also when business
// bookings are entered net.
TEST(OpenItemRules, PaymentSplitsGrossAtTheItemsRate) {
  struct Row {
    const char *paid, *rate, *net, *tax;
  } rows[] = {
      {"58.00", "16", "50.00", "8.00"}, {"119.00", "19", "100.00", "19.00"},
      {"30.00", "19", "25.21", "4.79"}, {"30.00", "7", "28.04", "1.96"},
      {"30.00", "0", "30.00", "0"},     {"-11.90", "19", "-10.00", "-1.90"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.paid) + " at " + r.rate);
    const VatSplit s = PaymentSplit(M(r.paid), M(r.rate));
    EXPECT_EQ(s.gross, M(r.paid));
    EXPECT_EQ(s.net, M(r.net));
    EXPECT_EQ(s.tax, M(r.tax));
    // Net and tax must add up to the amount paid to the cent: 25.21 and 4.79 give 30.00 again.
    EXPECT_EQ(s.net + s.tax, s.gross);
  }
}

TEST(OpenItemRules, PaymentNumbersWrapAfter999999) {
  EXPECT_EQ(NextPaymentNumber(0), 1);
  EXPECT_EQ(NextPaymentNumber(41), 42);
  EXPECT_EQ(NextPaymentNumber(999998), 999999);
  EXPECT_EQ(NextPaymentNumber(999999), 1);
}

// The first row pins the empty list to zero totals and the balanced text. In the third, expenses
// exceed income by 20.00, so the difference comes back positive and the text alone tells the
// direction.
TEST(OpenItemRules, TotalsCountOnlyItems) {
  struct Row {
    std::vector<OpenAmount> records;
    const char *income, *expenses, *difference, *text;
  } rows[] = {
      {{}, "0", "0", "0", "Ausgeglichen"},
      {{{'E', M("70.00")}, {' ', M("0")}, {'A', M("20.00")}},
       "70.00",
       "20.00",
       "50.00",
       "Offener Einnahmeüberschuss"},
      {{{'E', M("10.00")}, {'A', M("25.50")}, {'A', M("4.50")}},
       "10.00",
       "30.00",
       "20.00",
       "Offener Ausgabensüberschuss"},
      {{{'E', M("30.00")}, {'A', M("30.00")}}, "30.00", "30.00", "0", "Ausgeglichen"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const OpenTotals t = TotalsOf(r.records);
    EXPECT_EQ(t.income, M(r.income));
    EXPECT_EQ(t.expenses, M(r.expenses));
    EXPECT_EQ(t.difference, M(r.difference));
    EXPECT_EQ(t.text, r.text);
  }
}

TEST(OpenItemRules, TransferDocumentNumberAndText) {
  EXPECT_EQ(TransferDocumentNumber("RE", 42), "RE\\00042");
  EXPECT_EQ(TransferDocumentNumber("ST", 7), "ST\\00007");
  // Five digits is a minimum: a six-digit number is kept whole.
  EXPECT_EQ(TransferDocumentNumber("SR", 123456), "SR\\123456");
  EXPECT_EQ(TransferText("RE", "R-1001"), "R-1001");
  EXPECT_EQ(TransferText("ST", "R-1001"), "STOR R-1001");
}

// Each pair is document total and amount paid. The settled flag follows from their equality, so a
// list starts out consistent.
std::vector<Invoice> Invoices(std::initializer_list<std::pair<const char*, const char*>> l) {
  std::vector<Invoice> v;
  for (auto [end, paid] : l) v.push_back({M(end), M(paid), M(end) == M(paid)});
  return v;
}

TEST(OpenItemRules, CollectivePaymentFillsInvoicesInOrder) {
  struct Row {
    const char* payment;
    std::vector<Invoice> before;
    // Amount paid and settled flag expected for each invoice, in list order.
    std::vector<std::pair<const char*, bool>> after;
    const char* left;
  } rows[] = {
      {"50.00",
       Invoices({{"30.00", "0"}, {"40.00", "0"}}),
       {{"30.00", true}, {"20.00", false}},
       "0"},
      {"10.00",
       Invoices({{"30.00", "25.00"}, {"40.00", "0"}}),
       {{"30.00", true}, {"5.00", false}},
       "0"},
      {"5.00",
       Invoices({{"30.00", "30.00"}, {"40.00", "0"}}),
       {{"30.00", true}, {"5.00", false}},
       "0"},
      {"80.00",
       Invoices({{"30.00", "0"}, {"40.00", "0"}}),
       {{"30.00", true}, {"40.00", true}},
       "10.00"},
  };
  // The rows cover a split across two invoices, a partly paid first one (5.00 completes it, 5.00
  // goes on), a settled first one that is passed over, and an overpayment that returns 10.00.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.payment);
    // Works on a copy because the rows are const and the call changes its list.
    std::vector<Invoice> inv = r.before;
    EXPECT_EQ(DistributePayment(inv, M(r.payment)), M(r.left));
    ASSERT_EQ(inv.size(), r.after.size());
    for (size_t i = 0; i < inv.size(); ++i) {
      EXPECT_EQ(inv[i].bezsumme, M(r.after[i].first)) << i;
      EXPECT_EQ(inv[i].settled, r.after[i].second) << i;
    }
  }
}

// Payments taken back in the reverse order of their entry give every
// invoice back exactly what it was before.
TEST(OpenItemRules, TakingPaymentsBackMirrorsTheirDistribution) {
  const std::vector<Invoice> start = Invoices({{"30.00", "0"}, {"40.00", "0"}, {"25.00", "0"}});
  // The steps leave 10/0/0, then 30/15/0, then 30/15.01/0, and finally 30/40/25. They add up to
  // 95.00, the total of the three invoices, so all end up settled.
  const std::vector<const char*> payments = {"10.00", "35.00", "0.01", "49.99"};
  // Holds one state more than there are payments: states[k] is the list just before payment k.
  std::vector<std::vector<Invoice>> states = {start};
  std::vector<Invoice> inv = start;
  for (const char* p : payments) {
    DistributePayment(inv, M(p));
    states.push_back(inv);
  }
  EXPECT_TRUE(inv[0].settled && inv[1].settled && inv[2].settled);
  // Counts down with the decrement inside the condition, since k is unsigned and could not drop
  // below 0 to end the loop.
  for (size_t k = payments.size(); k-- > 0;) {
    TakeBackPayment(inv, M(payments[k]));
    // Compares the settled flags too: taking back 49.99 empties the third invoice, puts the second
    // back to 15.01 and must reopen both.
    EXPECT_EQ(inv, states[k]) << "after taking back payment " << k;
  }
}

}  // namespace
}  // namespace vx::rules
