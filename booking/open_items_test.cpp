/*
 * Books, refuses and deletes payments on a test year's files and compares the figures before and
 * after. A test enters items with Item and a filled mask record with Payment, passes the payment
 * to BookPayment, and takes snapshots with Read around the steps it checks. A snapshot covers
 * chart, statistics, journal and open items, so an unwanted change in one of them shows as well.
 * The OFFPOST area stays open throughout and the helpers move its current record, which matters
 * wherever a check reads a field directly.
 */
#include "booking/open_items.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "booking/journal.h"
#include "booking/test_year.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace op = data::offpost;
using expr::Value;

// For literals only: the parsed result is dereferenced without a check.
Money M(const char* s) { return *Money::Parse(s); }

// A year's open items with the chart and statistics they post into.
class OpenItemsTest : public testing::YearTest {
 protected:
  OpenItemsTest() {
    offpost_ = *OpenBookingArea(session_, dirs_, data::TableId::offpost, "OFFPOST", 3, false);
  }

  // Refers to the areas that are already open and sets only the path of the statistics file;
  // shared and the two tax labels keep their defaults.
  OpenItemBooks Books() {
    StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    return OpenItemBooks{session_, dirs_, *offpost_, *chart_, f};
  }

  // An item as the entry leaves it.
  uint32_t Item(const char* konto, char ar, const char* betrag, const char* code, const char* rate,
                int64_t nr) {
    data::WorkArea& a = *offpost_;
    EXPECT_TRUE(a.AppendBlank().ok());
    a.Put(op::kKontonr, Value::Char(konto));
    a.Put(op::kDatum, Value::FromDate(Date::Ymd(2026, 2, 10)));
    a.Put(op::kBeleg, Value::Char("RE-17"));
    a.Put(op::kText, Value::Char("Rechnung 17"));
    a.Put(op::kBetrag, Value::Number(M(betrag), 2));
    // Nothing is paid yet, so the open amount equals the full amount.
    a.Put(op::kTeilsumme, Value::Number(M(betrag), 2));
    a.Put(op::kSteuersatz, Value::Char(code));
    a.Put(op::kASatz, Value::Number(M(rate), 2));
    a.Put(op::kAr, Value::Char(std::string(1, ar)));
    a.Put(op::kSatznummer, Value::Int(nr));
    EXPECT_TRUE(a.Flush().ok());
    return a.RecNo();
  }

  // The record the payment mask fills.
  uint32_t Payment(int64_t nr, const char* paid, Date d, const char* gegen = "1200") {
    data::WorkArea& a = *offpost_;
    EXPECT_TRUE(a.AppendBlank().ok());
    a.Put(op::kDatum, Value::FromDate(d));
    // In a mask record TEILSUMME is the amount paid, not a remainder. KONTONR, TEXT and AR stay
    // blank, and the blank text is how FindItem tells this record from the item with the same
    // number.
    a.Put(op::kTeilsumme, Value::Number(M(paid), 2));
    a.Put(op::kSatznummer, Value::Int(nr));
    a.Put(op::kGegen, Value::Char(gegen));
    return a.RecNo();
  }

  // Everything a payment may change: balances, statistics, journal lines,
  // the open items.
  struct Figures {
    std::map<std::string, rules::AccountBalances> accounts;
    std::map<int, rules::TaxStatistics> statistics;
    int journal_lines = 0;
    std::vector<std::string> items;
    bool operator==(const Figures&) const = default;
  };
  // Compares member by member, so that a failure names the part that differs.
  static void ExpectSame(const Figures& a, const Figures& b) {
    EXPECT_EQ(a.accounts, b.accounts);
    EXPECT_EQ(a.statistics, b.statistics);
    EXPECT_EQ(a.journal_lines, b.journal_lines);
    EXPECT_EQ(a.items, b.items);
  }
  // The amounts; the marks of use (GEBUCHT, the rate last used) stay
  // after a reversal and are left out.
  Figures Read() {
    Figures f;
    for (const char* k : {"8400", "4210", "1200", "1000", "1576", "1776"}) {
      if (*SeekAccount(*chart_, k)) ReadBalances(*chart_, f.accounts[k]);
      // This access also creates the entry for an account that was not found, so two snapshots
      // have the same keys.
      f.accounts[k].gebucht = false;
    }
    for (uint32_t tax_record : {1u, 2u}) {
      // These two are read by record number and filed under the account number that stands in the
      // record.
      chart_->Goto(tax_record);
      rules::AccountBalances& b = f.accounts[std::string(chart_->Raw("KONTONR"))];
      ReadBalances(*chart_, b);
      b.gebucht = false;
    }
    // The file is opened in a free area for the reading only and closed again, which leaves the
    // chart and the open items where they are.
    session_.Select(session_.FreeArea());
    data::WorkArea* st = *session_.Use(YearFile("MAND_ST.DBF"));
    for (int code : {0, 1, 2, 3}) {
      // Code n stands in record n + 1, so code 0 is read from record 1.
      st->Goto(static_cast<uint32_t>(code) + 1);
      ReadStatistics(*st, f.statistics[code]);
      f.statistics[code].satz = Money();
    }
    session_.Close(st->number());
    session_.Select(session_.FreeArea());
    data::WorkArea* j = *session_.Use(YearFile("BUCHEN.DBF"));
    for (j->GoTop(); !j->Eof(); j->Skip(1)) ++f.journal_lines;
    session_.Close(j->number());
    data::WorkArea& a = *offpost_;
    for (a.GoTop(); !a.Eof(); a.Skip(1)) {
      // Account, remainder, mark and amount of one record in a single string; a change to one of
      // them, or an added or missing record, makes the lists differ.
      f.items.push_back(std::string(a.Raw(op::kKontonr)) + "|" +
                        std::string(a.Raw(op::kTeilsumme)) + "|" + std::string(a.Raw(op::kTeil)) +
                        "|" + std::string(a.Raw(op::kBetrag)));
    }
    return f;
  }

  // Leaves the area on the record, which the checks of TEIL directly after a call depend on.
  Money Open(uint32_t recno) {
    offpost_->Goto(recno);
    return offpost_->Get(op::kTeilsumme)->number();
  }

  data::WorkArea* offpost_ = nullptr;
};

// A payment books its paid part with the item's tax: main and tax line with
// the payment number, net on the income account, tax on the output tax,
// gross on the money account, and the item's remainder lowered.
TEST_F(OpenItemsTest, PartPaymentBooksPaidPartWithTaxAndLowersRemainder) {
  const uint32_t item = Item("8400", 'E', "119.00", " 1", "19", 1);
  const Figures before = Read();
  OpenItemBooks books = Books();
  int64_t jlop = 41;
  // 59.50 at 19 % is 50.00 net plus 9.50 tax, the three amounts looked for below.
  Result<PaymentResult> r = BookPayment(books, Payment(1, "59.50", Date::Ymd(2026, 3, 4)), jlop);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->outcome.verdict, rules::PaymentVerdict::part);
  EXPECT_EQ(r->op_nr, 42);
  EXPECT_EQ(jlop, 42);
  EXPECT_EQ(Open(item), M("59.50"));
  EXPECT_EQ(offpost_->Raw(op::kTeil), "*");
  const Figures after = Read();
  EXPECT_EQ(after.journal_lines, before.journal_lines + 2);
  // Index 2 is March: the month of the payment counts, not February, the month of the item.
  EXPECT_EQ(after.accounts.at("8400").saldo[2] - before.accounts.at("8400").saldo[2], M("50.00"));
  EXPECT_EQ(after.accounts.at("1200").saldo[2] - before.accounts.at("1200").saldo[2], M("59.50"));
  EXPECT_EQ(after.statistics.at(1).ust[2] - before.statistics.at(1).ust[2], M("9.50"));

  session_.Select(session_.FreeArea());
  data::WorkArea* j = *session_.Use(YearFile("BUCHEN.DBF"));
  // The main line comes first and the tax line directly after it, in the order they were appended.
  j->GoTop();
  EXPECT_EQ(TrimRight(j->Raw("KONTONR")), "8400");
  EXPECT_EQ(j->Get("OP")->number(), Money::FromInt(42));
  EXPECT_EQ(j->Get("BETRAG_N")->number(), M("50.00"));
  EXPECT_EQ(TrimRight(j->Raw("GEGEN")), "1200");
  j->Skip(1);
  EXPECT_EQ(j->Get("OP")->number(), Money::FromInt(42));
  EXPECT_EQ(j->Get("BETRAG_N")->number(), M("9.50"));
  session_.Close(j->number());
}

// Two part payments of 30.00 on 100.00, then each deleted: 40.00 open with
// two payment records, 70.00 with the mark kept, 100.00 with it cleared;
// every balance, statistics field and line back as before.
TEST_F(OpenItemsTest, DeletingPaymentsReturnsEveryFigureExactly) {
  const uint32_t item = Item("4210", 'A', "100.00", " 1", "19", 1);
  const Figures start = Read();
  OpenItemBooks books = Books();
  int64_t jlop = 0;
  const uint32_t p1 = Payment(1, "30.00", Date::Ymd(2026, 3, 4));
  ASSERT_TRUE(BookPayment(books, p1, jlop).ok());
  // The state with only the first payment, which deleting the second one has to bring back.
  const Figures one = Read();
  // Another month than the first payment, so a reversal in the wrong month would show in the
  // balances.
  const uint32_t p2 = Payment(1, "30.00", Date::Ymd(2026, 5, 20));
  ASSERT_TRUE(BookPayment(books, p2, jlop).ok());
  EXPECT_EQ(Open(item), M("40.00"));
  // The item and its two part-payment records.
  EXPECT_EQ(Read().items.size(), 3u);

  Result<PartPayment> d2 = DeletePayment(books, p2);
  ASSERT_TRUE(d2.ok()) << d2.status().ToString();
  // The counter started at 0, so the second payment took number 2.
  EXPECT_EQ(d2->offen, 2);
  EXPECT_EQ(Open(item), M("70.00"));
  EXPECT_EQ(offpost_->Raw(op::kTeil), "*");
  ExpectSame(Read(), one);
  ASSERT_TRUE(DeletePayment(books, p1).ok());
  EXPECT_EQ(Open(item), M("100.00"));
  // With nothing paid any more the mark goes too, while after the first deletion it had to stay.
  EXPECT_EQ(offpost_->Raw(op::kTeil), " ");
  ExpectSame(Read(), start);
}

// Paying exactly what is open books the payment and removes the item with
// its payment records; a payment above it is refused and changes nothing
// but the payment number; so is a part payment of a cash sale.
TEST_F(OpenItemsTest, SettlementRemovesItemRefusalsChangeNothing) {
  const uint32_t item = Item("8400", 'E', "100.00", " 0", "0", 1);
  OpenItemBooks books = Books();
  int64_t jlop = 0;
  ASSERT_TRUE(BookPayment(books, Payment(1, "30.00", Date::Ymd(2026, 3, 4)), jlop).ok());
  const Figures part = Read();
  // One cent more than the 70.00 still open.
  Result<PaymentResult> high = BookPayment(books, Payment(1, "70.01", Date::Ymd(2026, 3, 5)), jlop);
  ASSERT_TRUE(high.ok());
  EXPECT_EQ(high->outcome.verdict, rules::PaymentVerdict::too_high);
  EXPECT_EQ(jlop, 2);
  // The mask record must be gone as well, or the list of items would be longer by one.
  EXPECT_EQ(Read(), part);
  EXPECT_EQ(Open(item), M("70.00"));

  Result<PaymentResult> rest = BookPayment(books, Payment(1, "70.00", Date::Ymd(2026, 4, 1)), jlop);
  ASSERT_TRUE(rest.ok());
  EXPECT_EQ(rest->outcome.verdict, rules::PaymentVerdict::settled);
  const Figures settled = Read();
  EXPECT_TRUE(settled.items.empty()) << ::testing::PrintToString(settled.items);
  // One line only, because rate 0 has no tax line.
  EXPECT_EQ(settled.journal_lines, part.journal_lines + 1);
  EXPECT_EQ(settled.accounts.at("8400").eb - part.accounts.at("8400").eb, M("70.00"));

  offpost_->Goto(Item("8400", 'E', "50.00", " 0", "0", 2));
  // This status makes the item a cash sale, for which 20.00 of 50.00 is refused although it is
  // less than what is open.
  offpost_->Put(op::kStat, Value::Char("BV"));
  offpost_->Put(op::kAufnr, Value::Char("A-1"));
  offpost_->Flush();
  const Figures cash = Read();
  Result<PaymentResult> bv = BookPayment(books, Payment(2, "20.00", Date::Ymd(2026, 4, 2)), jlop);
  ASSERT_TRUE(bv.ok());
  EXPECT_EQ(bv->outcome.verdict, rules::PaymentVerdict::cash_sale);
  EXPECT_EQ(Read(), cash);
}

TEST_F(OpenItemsTest, DeletedItemKeepsItsPaymentsBookingsChangeAndTotals) {
  const uint32_t a = Item("8400", 'E', "100.00", " 1", "19", 1);
  Item("4210", 'A', "30.00", " 1", "19", 2);
  OpenItemBooks books = Books();
  int64_t jlop = 0;
  ASSERT_TRUE(BookPayment(books, Payment(1, "40.00", Date::Ymd(2026, 3, 4)), jlop).ok());
  Result<rules::OpenTotals> t = OpenTotalsOf(*offpost_);
  ASSERT_TRUE(t.ok());
  // The 40.00 paid on 100.00 leaves 60.00 of income. That is more than the 30.00 of expenses, so
  // the text names a surplus of income.
  EXPECT_EQ(t->income, M("60.00"));
  EXPECT_EQ(t->expenses, M("30.00"));
  EXPECT_EQ(t->text, "Offener Einnahmeüberschuss");

  // The item already has a payment, so even a filled-in number and text are refused.
  EXPECT_EQ(ChangeItem(*offpost_, a, "X", "Y").code(), Code::invalid);
  const Figures before = Read();
  ASSERT_TRUE(DeleteItem(*offpost_, 1).ok());
  const Figures after = Read();
  // The first item went together with its payment record, and only the second item is left.
  EXPECT_EQ(after.items.size(), 1u);
  // The payment was really made, so its journal lines and balances outlive the item.
  EXPECT_EQ(after.journal_lines, before.journal_lines);
  EXPECT_EQ(after.accounts, before.accounts);

  // Only one record remains, so the top of the file is the second item.
  offpost_->GoTop();
  const uint32_t b = offpost_->RecNo();
  EXPECT_EQ(ChangeItem(*offpost_, b, "", "Text").code(), Code::invalid);
  ASSERT_TRUE(ChangeItem(*offpost_, b, "ER-9", "Neuer Text").ok());
  EXPECT_EQ(TrimRight(offpost_->Raw(op::kBeleg)), "ER-9");
  EXPECT_EQ(TrimRight(offpost_->Raw(op::kText)), "Neuer Text");
}

}  // namespace
}  // namespace vx::booking
