/*
 * Checks that changing or deleting a booking leaves the stored balances as if they had been
 * rebuilt from the journal. Tests post through Book, correct the line the journal stands on, and
 * compare the chart and MAND_ST.DBF with a ledger computed from the visible journal lines. Further
 * tests cover the order of the refusals, the guard against a negative cash account, part payments
 * going back to their open item, and a deletion that fails. The journal position is shared state:
 * the calls under test work on the current line, so a Goto to the main line comes first.
 */
#include "booking/correction.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "booking/correction_test_support.h"
#include "booking/test_year.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace op = data::offpost;
using expr::Value;
using rules::AccountKind;
using testing::Entry;

Money M(int64_t cents) { return Money::FromCents(cents); }
Date D(int month, int day) { return Date::Ymd(2026, month, day); }

// Fixture with an open journal and a store that posts into the chart and the statistics file. The
// bookings of one test add up, because nothing resets the balances between steps.
class CorrectionTest : public testing::YearTest {
 protected:
  CorrectionTest() {
    journal_ = *OpenJournal(session_, dirs_, false);
    StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    store_ = std::make_unique<PostingStore>(session_, *chart_, f);
  }

  // Returns the record number of the main line. When the entry has a rate, its tax line is the
  // next record, main + 1, which several tests rely on.
  uint32_t Book(const Entry& e) { return testing::Book(*store_, *journal_, *chart_, e); }

  // The change as the correction dialogue makes it: the old posting
  // reversed, the new values stored, the tax line rewritten, the new
  // posting made.
  void Change(uint32_t main, const Entry& e) {
    ASSERT_TRUE(journal_->Goto(main).ok());
    // Must come before FillLine: the reversal needs the old amounts, accounts and date, and
    // FillLine overwrites them in the same record.
    ASSERT_TRUE(ReverseLine(*store_, *journal_, *chart_).ok());
    testing::FillLine(*journal_, e);
    if (!e.rate.IsZero()) {
      // The tax is read back from the line, where FillLine has just stored the split. 53.50 gross
      // at 7 % gives 50.00 net and 3.50 tax, so 3.50 goes into the tax line.
      Money tax = (*journal_->Get(bu::kBetragS)).number();
      ASSERT_TRUE(
          RewriteTaxLine(*journal_, e.datum, TaxLineText(e.rate, "Vorsteuer"), tax, e.gegen, false)
              .ok());
    }
    // The plan is made from the stored line and not from the entry, so it has to follow the
    // storing of the new values.
    Result<rules::PostingPlan> plan = PlanOfLine(*journal_, *chart_);
    ASSERT_TRUE(plan.ok()) << plan.status().ToString();
    ASSERT_TRUE(store_->PostBooking(*plan).ok());
  }

  // Compares what postings accumulated step by step with what the journal alone yields. A reversal
  // that misses a month, an account or a code shows up here, and the text in where names the step.
  void ExpectConsistent(const std::string& where) {
    testing::ExpectSameLedger(testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF")),
                              testing::RebuiltLedger(*chart_, *journal_), where);
  }

  // Points to the work area opened in session_; the fixture does not free it.
  data::WorkArea* journal_ = nullptr;
  std::unique_ptr<PostingStore> store_;
};

// 116.00 gross at 16 % splits into 100.00 net and 16.00 tax. The code is stored as two characters
// with a leading blank.
const Entry kExpense16{"4210", D(3, 10),           "ER1", "Miete", M(11600),
                       " 3",   Money::FromInt(16), "1200"};
const Entry kExpense7{"4210", D(3, 12), "ER1", "Miete", M(5350), " 2", Money::FromInt(7), "1200"};
const Entry kIncome{"8400", D(5, 2), "AR1", "Verkauf", M(11900), " 1", Money::FromInt(19), "1000"};
// Posts straight to the input tax account 161. The rate is zero, so the booking has no tax line of
// its own.
const Entry kInputTaxDirect{"161",   D(6, 30), "VS1",   "Vorsteuer bar",
                            M(5000), " 0",     Money(), "1000"};
const Entry kTaxFree{"8100", D(7, 1), "AR2", "steuerfrei", M(2500), "20", Money(), "1000"};
const Entry kTransfer{"1200", D(12, 5), "GB1", "Einzahlung", M(30000), " 0", Money(), "1000"};

// The five bookings lie in different months, and both ledgers are compared after each change and
// deletion, so a failure points to the step that caused it.
TEST_F(CorrectionTest, BalancesEqualTheRebuiltJournalAfterChangesAndDeletions) {
  uint32_t expense = Book(kExpense16);
  ExpectConsistent("after the expense");
  uint32_t income = Book(kIncome);
  uint32_t direct = Book(kInputTaxDirect);
  uint32_t free = Book(kTaxFree);
  uint32_t transfer = Book(kTransfer);
  ExpectConsistent("after five bookings");
  // The date stays in March while amount, rate and code change, so the old sums must leave code 3
  // and the new ones arrive under code 2.
  Change(expense, kExpense7);
  ExpectConsistent("after changing 16 % to 7 %");
  Entry later = kIncome;
  // Moving from May to November means the carried balances of the months between must lose the old
  // amount. The new gross of 238.00 splits into 200.00 and 38.00.
  later.datum = D(11, 30);
  later.gross = M(23800);
  Change(income, later);
  ExpectConsistent("after moving the income to November");
  struct Step {
    const char* what;
    uint32_t main;
  } deletions[] = {{"direct input tax", direct},
                   {"tax-free code 20", free},
                   {"transfer in December", transfer},
                   {"income with tax", income},
                   {"expense with tax", expense}};
  // Deletion only marks records and does not renumber them, so the record numbers from Book stay
  // valid through the whole loop.
  for (const Step& d : deletions) {
    ASSERT_TRUE(journal_->Goto(d.main).ok()) << d.what;
    ASSERT_TRUE(DeleteBooking(*store_, *journal_, *chart_).ok()) << d.what;
    ExpectConsistent(std::string("after deleting the ") + d.what);
  }
  // GoTop passes over deleted lines, so reaching the end at once means no visible line is left.
  ASSERT_TRUE(journal_->GoTop().ok());
  EXPECT_TRUE(journal_->Eof()) << "every line, tax lines included, is gone";
  rules::Ledger all = testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  for (const auto& [account, b] : all.accounts) EXPECT_TRUE(b.eb.IsZero()) << account;
}

TEST_F(CorrectionTest, DeletionRemovesTheTaxLineAndStandsOnANeighbour) {
  uint32_t first = Book(kExpense16);
  uint32_t second = Book(kIncome);
  ASSERT_TRUE(journal_->Goto(second).ok());
  ASSERT_TRUE(DeleteBooking(*store_, *journal_, *chart_).ok());
  // The deleted booking filled the records second and second + 1. The nearest visible line before
  // it is first + 1, the tax line of the expense.
  EXPECT_EQ(journal_->RecNo(), first + 1) << "on the tax line of the booking before";
  // Goto by number still reaches a deleted record, which makes its mark testable.
  ASSERT_TRUE(journal_->Goto(second + 1).ok());
  EXPECT_TRUE(journal_->Deleted()) << "tax line of the deleted booking";
  ASSERT_TRUE(journal_->Goto(first + 1).ok());
  EXPECT_FALSE(journal_->Deleted()) << "tax line of the other booking";
}

TEST_F(CorrectionTest, LoeschStWithTheSevenValuesMirrorsThePosting) {
  // Taken once before the first booking. Each row must return to this state, so a remainder left
  // by one row would also fail the rows after it.
  rules::Ledger before = testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  const struct {
    const char* what;
    Entry e;
  } rows[] = {{"expense 16 %", kExpense16},
              {"direct input tax (code 2 statistics)", kInputTaxDirect},
              {"tax-free code 20 (gross into sales)", kTaxFree}};
  for (const auto& r : rows) {
    uint32_t main = Book(r.e);
    ASSERT_TRUE(journal_->Goto(main).ok());
    // The values come from the stored line, after rounding and splitting, so that exactly the
    // posted amounts are taken off. The journal line itself stays.
    StoredBooking b;
    b.datum = r.e.datum;
    b.gross = (*journal_->Get(bu::kBetrag)).number();
    b.tax = (*journal_->Get(bu::kBetragS)).number();
    b.net = (*journal_->Get(bu::kBetragN)).number();
    b.account = r.e.konto;
    b.money_account = r.e.gegen;
    b.code = r.e.code;
    ASSERT_TRUE(LoeschSt(*store_, *chart_, b).ok()) << r.what;
    testing::ExpectSameLedger(testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF")),
                              before, r.what);
  }
}

TEST_F(CorrectionTest, LoeschAbsTakesTheAmountOffAndCarriesForward) {
  ASSERT_TRUE(LoeschAbs(*store_, M(-50000), D(4, 1), "0210").ok());
  ASSERT_TRUE(LoeschAbs(*store_, M(20000), D(9, 1), "0210").ok());
  // ReadBalances reads the record the chart stands on, so the account has to be found first.
  ASSERT_TRUE(*SeekAccount(*chart_, "0210"));
  rules::AccountBalances b;
  ASSERT_TRUE(ReadBalances(*chart_, b).ok());
  EXPECT_EQ(b.saldo[3], M(50000));
  EXPECT_EQ(b.saldo[8], M(-20000));
  EXPECT_EQ(b.ab[4], M(50000));
  EXPECT_EQ(b.ab[12], M(30000)) << "AB13";
  EXPECT_EQ(b.eb, M(30000));
}

// A line with the given markers, for the refusal tables.
struct Marked {
  const char* what;
  // In the table, op 4 leads to the open item refusal and av 3 to the asset refusal; 0 leaves a
  // marker unset.
  int64_t op, av;
  const char* gegen;
  const char* text;
  const char* beleg;
};

// Leaves the journal on the new line, which is the one the refusal checks then read.
void Mark(data::WorkArea& j, const Marked& m) {
  ASSERT_TRUE(j.AppendBlank().ok());
  ASSERT_TRUE(j.Put(bu::kOp, Value::Int(m.op)).ok());
  ASSERT_TRUE(j.Put(bu::kAv, Value::Int(m.av)).ok());
  ASSERT_TRUE(j.Put(bu::kGegen, Value::Char(m.gegen)).ok());
  ASSERT_TRUE(j.Put(bu::kText, Value::Char(m.text)).ok());
  ASSERT_TRUE(j.Put(bu::kBeleg, Value::Char(m.beleg)).ok());
}

// The row with both markers fixes the order: a change reports the open item first, while a
// deletion ignores op and reports the asset. A part payment and a depreciation may be deleted but
// not changed.
TEST_F(CorrectionTest, RefusalsComeInTheirOrder) {
  const struct {
    Marked m;
    const char* change;    // first line of the change warning, "" = allowed
    const char* deletion;  // first line of the deletion warning, "" = allowed
  } rows[] = {
      {{"part payment", 4, 0, "1000", "Zahlung", "ER7"},
       "Diese Buchung stammt aus der offenen Posten-Liste !",
       ""},
      {{"asset purchase", 0, 3, "1000", "Pkw", "ER8"},
       "Diese Buchung stammt aus der Anlagen-Verwaltung !",
       "Diese Anlagebuchung kann nur in der"},
      {{"part payment of an asset", 4, 3, "1000", "Pkw", "ER8"},
       "Diese Buchung stammt aus der offenen Posten-Liste !",
       "Diese Anlagebuchung kann nur in der"},
      {{"depreciation", 0, 0, "Anlage", "Abschreibung-Pkw", "AfA"},
       "Diese Anlagebuchung kann nur in der",
       ""},
      {{"opening balance", 0, 0, "------", "Anfangsbestands-Buchung", "-- AB --"},
       "Zum ändern der Bestände wählen Sie bitte im Hauptmenü",
       "Zum löschen der Bestände wählen Sie bitte im Hauptmenü"},
      {{"tax line", 0, 0, "1000", "+ 19.00 % Vorsteuer", ""},
       "Die Steuerbuchung kann nicht geändert werden.",
       "Die Steuerbuchung kann nicht gelöscht werden."},
      {{"plain booking", 0, 0, "1000", "Miete", "ER9"}, "", ""},
  };
  for (const auto& r : rows) {
    Mark(*journal_, r.m);
    std::optional<Refusal> c = ChangeRefusal(*journal_);
    std::optional<Refusal> d = DeletionRefusal(*journal_);
    // No refusal compares as an empty string. Dos converts the UTF-8 literals, umlauts included,
    // to the code page of the warnings.
    EXPECT_EQ(c ? c->zeile_1 : "", Dos(r.change)) << r.m.what;
    EXPECT_EQ(d ? d->zeile_1 : "", Dos(r.deletion)) << r.m.what;
  }
}

TEST_F(CorrectionTest, ReadAndRestoreGiveTheOldValuesBack) {
  uint32_t main = Book(kExpense16);
  ASSERT_TRUE(journal_->Goto(main).ok());
  Result<LineValues> before = ReadLine(*journal_);
  ASSERT_TRUE(before.ok());
  // Overwrites the main line with a different booking, so the comparison below can only hold if
  // RestoreLine puts the old values back.
  testing::FillLine(*journal_, kIncome);
  ASSERT_TRUE(RestoreLine(*journal_, *before).ok());
  EXPECT_EQ(*ReadLine(*journal_), *before);
}

TEST_F(CorrectionTest, NegativeMoneyAccountRefusesTheDeletionOfATransfer) {
  Entry into_kasse = kTransfer;
  into_kasse.konto = "1000";  // Kasse may not become negative
  into_kasse.gegen = "1200";
  uint32_t main = Book(into_kasse);
  ASSERT_TRUE(journal_->Goto(main).ok());
  Result<std::optional<Refusal>> r = NegativeAfterDeletion(*journal_, *chart_);
  ASSERT_TRUE(r.ok());
  // Deleting takes 300.00 out of the 300.00 held, which leaves 0 and is still allowed.
  EXPECT_FALSE(r->has_value()) << "Kasse holds 300.00 from the transfer itself";
  // After 200.00 is paid out, Kasse holds 100.00; without the transfer it would stand at -200.00.
  Book({"4210", D(12, 6), "ER2", "bar", M(20000), " 0", Money(), "1000"});
  ASSERT_TRUE(journal_->Goto(main).ok());
  r = NegativeAfterDeletion(*journal_, *chart_);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ((*r)->zeile_2, Dos("auf dem Konto -Kasse- führen !"));
}

// An income booking paid into the cash took money in: deleting it takes
// the money out again, which the cash may not go below 0 for.
TEST_F(CorrectionTest, NegativeMoneyAccountRefusesTheDeletionOfAnIncome) {
  uint32_t income = Book(kIncome);  // 119.00 into Kasse
  ASSERT_TRUE(journal_->Goto(income).ok());
  Result<std::optional<Refusal>> r = NegativeAfterDeletion(*journal_, *chart_);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value()) << "Kasse holds the 119.00 of the income itself";
  Book({"4210", D(5, 6), "ER2", "bar", M(10000), " 0", Money(), "1000"});  // 100.00 paid out
  // Book moved the journal to the new expense, so the income has to be selected again before
  // asking.
  ASSERT_TRUE(journal_->Goto(income).ok());
  r = NegativeAfterDeletion(*journal_, *chart_);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ((*r)->zeile_2, Dos("auf dem Konto -Kasse- führen !"));
  // Paid into the bank, which may go negative, the same income can go.
  Entry into_bank = kIncome;
  into_bank.gegen = "1200";
  uint32_t bank = Book(into_bank);
  // The bank already stands at 119.00 - 500.00 = -381.00 and would fall to -500.00, yet no refusal
  // is expected.
  Book({"4210", D(5, 7), "ER3", "Miete", M(50000), " 0", Money(), "1200"});
  ASSERT_TRUE(journal_->Goto(bank).ok());
  r = NegativeAfterDeletion(*journal_, *chart_);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());
}

// Works on the open item table alone and therefore needs neither journal nor store.
class PartPaymentTest : public testing::YearTest {
 protected:
  data::WorkArea* OpenOffpost() {
    data::UseOptions use;
    use.alias = "OFFPOST";
    for (const data::IndexRef& i : data::IndexesOf(data::TableId::offpost)) {
      use.indexes.push_back({*dirs_.NewFile(i.file), i.key});
    }
    return *session_.UseIn(session_.FreeArea(), YearFile("OFFPOST.DBF"), use);
  }
  // The tests use satz to tie part payments to their item, offen as the number of a part payment,
  // and teil for the amount still open on the item.
  void Add(data::WorkArea& o, const char* konto, int64_t offen, int64_t satz, Money betrag,
           Money teil, const char* mark) {
    ASSERT_TRUE(o.AppendBlank().ok());
    ASSERT_TRUE(o.Put(op::kKontonr, Value::Char(konto)).ok());
    ASSERT_TRUE(o.Put(op::kOffen, Value::Int(offen)).ok());
    ASSERT_TRUE(o.Put(op::kSatznummer, Value::Int(satz)).ok());
    ASSERT_TRUE(o.Put(op::kBetrag, Value::Number(betrag, 2)).ok());
    ASSERT_TRUE(o.Put(op::kTeilsumme, Value::Number(teil, 2)).ok());
    ASSERT_TRUE(o.Put(op::kTeil, Value::Char(mark)).ok());
  }
};

TEST_F(PartPaymentTest, DeletedPartPaymentsGoBackToTheirItem) {
  data::WorkArea& o = *OpenOffpost();
  // Item 7 of 1000.00 with two part payments of 300.00 and 200.00 left 500.00.
  Add(o, "Teilz.", 11, 7, M(30000), M(0), " ");
  Add(o, "8400", 0, 7, M(100000), M(50000), "*");
  Add(o, "Teilz.", 12, 7, M(20000), M(0), " ");
  const struct {
    int64_t op;
    int64_t teilsumme_cents;
    const char* teil;
  } rows[] = {{12, 70000, "*"}, {11, 100000, " "}};
  // Giving back 200.00 raises the open 500.00 to 700.00, and the mark stays because 300.00 is
  // still paid. Giving back 300.00 reaches the full 1000.00 and clears the mark.
  for (const auto& r : rows) {
    ASSERT_TRUE(GiveBackPartPayment(o, r.op).ok()) << r.op;
    // The item was appended second, between its two part payments.
    ASSERT_TRUE(o.Goto(2).ok());
    EXPECT_EQ((*o.Get(op::kTeilsumme)).number(), M(r.teilsumme_cents)) << r.op;
    EXPECT_EQ(std::string(o.Raw(op::kTeil)), r.teil) << r.op;
  }
  EXPECT_EQ(GiveBackPartPayment(o, 11).code(), Code::not_found) << "already given back";
}

// A deletion is all or nothing: when the statistics record of the
// booking's code is missing, the accounts keep their balances and the
// booking stays in the journal (a retry would otherwise take the amount
// off again).
TEST_F(CorrectionTest, DeletionWithoutItsStatisticsRecordChangesNothing) {
  const uint32_t main = Book(kExpense16);
  rules::Ledger before = testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  {
    session_.Select(session_.FreeArea());
    data::WorkArea* st = *session_.Use(YearFile("MAND_ST.DBF"));
    // Empties the table so that the record for code 3 cannot be found. The work area is closed
    // again before the deletion is tried.
    ASSERT_TRUE(st->Zap().ok());
    ASSERT_TRUE(session_.Close(st->number()).ok());
  }
  // The statistics are compared with this emptied state and the accounts with the state before it,
  // since only the former were altered by the test itself.
  rules::Ledger emptied = testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  // The second attempt shows that the first one left nothing half done: an amount taken off before
  // the failure would be missing from the accounts.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(journal_->Goto(main).ok());
    Status s = DeleteBooking(*store_, *journal_, *chart_);
    EXPECT_EQ(s.code(), Code::not_found) << attempt;
    ASSERT_TRUE(journal_->Goto(main).ok());
    EXPECT_FALSE(journal_->Deleted()) << "main line, attempt " << attempt;
    ASSERT_TRUE(journal_->Goto(main + 1).ok());
    EXPECT_FALSE(journal_->Deleted()) << "tax line, attempt " << attempt;
    rules::Ledger after = testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
    EXPECT_EQ(after.accounts, before.accounts) << "attempt " << attempt;
    EXPECT_EQ(after.statistics, emptied.statistics) << "attempt " << attempt;
  }
}

// The rate a code was last used with (SATZ) is noted by postings only; the
// deletion of a booking leaves it as it was.
TEST_F(CorrectionTest, DeletionLeavesTheNotedRate) {
  // StoredLedger blanks the noted rate, so the ledger comparisons cannot see it and it is read
  // here directly. The table is opened anew for each reading.
  auto rate = [&] {
    session_.Select(session_.FreeArea());
    data::WorkArea* st = *session_.Use(YearFile("MAND_ST.DBF"));
    st->Goto(4);  // code 3
    Money m = (*st->Get("SATZ")).number();
    session_.Close(st->number());
    return m;
  };
  const uint32_t main = Book(kExpense16);
  EXPECT_EQ(rate(), Money::FromInt(16));
  ASSERT_TRUE(journal_->Goto(main).ok());
  ASSERT_TRUE(DeleteBooking(*store_, *journal_, *chart_).ok());
  EXPECT_EQ(rate(), Money::FromInt(16));
}

}  // namespace
}  // namespace vx::booking
