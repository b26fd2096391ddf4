/*
 * Checks the tax arithmetic and the postings built on it, from single rates and splits up to whole
 * ledgers. A booking is split, rounded by Stored, turned into a plan by PlanPosting and added to a
 * Ledger by Apply; the negated plan takes it out again. The rebuild tests keep journal lines
 * beside the postings and compare the running ledger with what Rebuild computes from the chart and
 * those lines. The posted side's satz and gebucht are reset where they would enter such a
 * comparison, because the rebuilt records are expected to leave them at their defaults.
 */
#include <gtest/gtest.h>

#include <random>

#include "rules/balance_rebuild.h"
#include "rules/posting.h"
#include "rules/tax_rate.h"
#include "rules/vat_split.h"

namespace vx::rules {
namespace {

// The parse result is dereferenced without a check, so the literal must be a valid amount.
Money M(const char* s) { return *Money::Parse(s); }

TEST(TaxRateTest, ChangeDateIsHonouredWithoutEditingTheRecord) {
  // One code, 16 percent before 1 July 2020 and 19 from then on; the rows put each date before and
  // after that day in turn.
  TaxCode code{M("16"), Date::Ymd(2020, 7, 1), M("19")};
  struct Row {
    Date working, booking;
    const char* rate;
  } rows[] = {
      {Date::Ymd(2020, 7, 15), Date::Ymd(2020, 6, 30), "16"},
      {Date::Ymd(2020, 7, 15), Date::Ymd(2020, 7, 1), "19"},
      {Date::Ymd(2020, 6, 30), Date::Ymd(2020, 7, 1), "16"},  // working date still before
      {Date::Ymd(2021, 1, 1), Date::Ymd(2020, 12, 31), "19"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ValidRate(code, r.working, r.booking), M(r.rate))
        << r.working.Dtoc(true) << " " << r.booking.Dtoc(true);
  // Without a change date the new rate of 5 is ignored, even for dates in 2030.
  EXPECT_EQ(ValidRate({M("7"), Date(), M("5")}, Date::Ymd(2030, 1, 1), Date::Ymd(2030, 1, 1)),
            M("7"));
}

TEST(TaxRateTest, BookingsThatCarryNoTax) {
  EXPECT_TRUE(CarriesNoTax(AccountKind::money, 40));
  EXPECT_TRUE(CarriesNoTax(AccountKind::expense, 1));
  EXPECT_TRUE(CarriesNoTax(AccountKind::income, 2));
  // Records 1 and 2 each exempt one kind only, so income on record 1 is not exempt.
  EXPECT_FALSE(CarriesNoTax(AccountKind::income, 1));
  EXPECT_FALSE(CarriesNoTax(AccountKind::asset, 7));
}

TEST(VatSplitTest, WorkedExamples) {
  struct Row {
    const char* amount;
    const char* rate;
    bool gross;
    const char *gross_out, *net_out, *tax_out;  // stored, in cents
  } rows[] = {
      {"116.00", "16", true, "116.00", "100.00", "16.00"},
      {"100.00", "7", false, "107.00", "100.00", "7.00"},
      {"100.00", "16", true, "100.00", "86.21", "13.79"},
      {"50.00", "0", true, "50.00", "50.00", "0.00"},
      {"10.00", "19", true, "10.00", "8.40", "1.60"},
      {"0.01", "19", false, "0.01", "0.01", "0.00"},
  };
  for (const Row& r : rows) {
    // 100.00 gross at 16 percent splits into net 86.206897 and tax 13.793103. The tax is stored as
    // 13.79 and the net as 100.00 - 13.79 = 86.21. For 0.01 net at 19 percent the tax of 0.0019
    // rounds to zero, so gross stays 0.01.
    VatSplit s = Stored(Split(M(r.amount), M(r.rate), r.gross), r.gross);
    EXPECT_EQ(s.gross.ToString(2), r.gross_out) << r.amount << " @" << r.rate;
    EXPECT_EQ(s.net.ToString(2), r.net_out) << r.amount << " @" << r.rate;
    EXPECT_EQ(s.tax.ToString(2), r.tax_out) << r.amount << " @" << r.rate;
  }
  // Without Stored the net amount keeps its decimals: 10000 / 116, shown to six places.
  VatSplit full = Split(M("100"), M("16"), true);
  EXPECT_EQ(full.net.ToString(6), "86.206897");
}

TEST(VatSplitTest, HandChangedTaxKeepsTheEnteredSide) {
  // Gross entry: 116 stays and the net amount becomes 116 - 20 = 96.
  VatSplit g = WithTax(Split(M("116"), M("16"), true), M("20"), true);
  EXPECT_EQ(g.gross, M("116"));
  EXPECT_EQ(g.net, M("96"));
  // Net entry: 100 stays and the gross amount becomes 100 + 8 = 108.
  VatSplit n = WithTax(Split(M("100"), M("7"), false), M("8"), false);
  EXPECT_EQ(n.net, M("100"));
  EXPECT_EQ(n.gross, M("108"));
  // A tax above the gross amount gives a negative net amount; nothing prevents it.
  EXPECT_EQ(WithTax(Split(M("10"), M("19"), true), M("12"), true).net, M("-2"));
}

// Builds a booking entered gross with its stored amounts, so gross equals net plus tax to the
// cent. Tests overwrite kind and chart_record where a case needs another sort of account.
Booking Expense(int month, const char* account, const char* gross, const char* rate, int code) {
  VatSplit s = Stored(Split(M(gross), M(rate), true), true);
  Booking b;
  b.month = month;
  b.kind = AccountKind::expense;
  b.account = account;
  b.chart_record = 10;
  b.money_account = "1000";
  b.input_tax_account = "161";
  b.output_tax_account = "171";
  b.tax_code = code;
  b.rate = M(rate);
  b.gross = s.gross;
  b.net = s.net;
  b.tax = s.tax;
  return b;
}

TEST(PostingTest, ExpenseInMarchPostsAccountsAndStatistics) {
  Ledger l;
  // 116.00 gross at 16 percent: the expense account takes 100 net, account 161 the 16 tax, and the
  // money account moves by -116.
  Apply(PlanPosting(Expense(3, "4000", "116.00", "16", 1)), l);
  // Month arrays count from 0, so March is saldo[2]. The month-start array ab first shows the
  // booking in ab[3], the start of April.
  EXPECT_EQ(l.accounts["4000"].saldo[2], M("100"));
  EXPECT_EQ(l.accounts["4000"].eb, M("100"));
  EXPECT_EQ(l.accounts["1000"].umsatz, M("-116"));
  EXPECT_EQ(l.accounts["161"].saldo[2], M("16"));
  EXPECT_EQ(l.statistics[1].vst[2], M("16"));
  EXPECT_EQ(l.statistics[1].eink[2], M("116"));
  EXPECT_EQ(l.statistics[1].satz, M("16"));
  // The month-start balances are carried through the end of the year.
  for (int k = 0; k < 13; ++k) EXPECT_EQ(l.accounts["4000"].ab[k], k < 3 ? Money() : M("100"));
}

TEST(PostingTest, DirectInputTaxAndTaxFreeCodes) {
  Booking direct = Expense(5, "161", "50.00", "0", 0);
  // Chart record 1 makes this a booking on the input-tax account itself. Its code is 0, yet the
  // whole 50.00 is expected in vst of code 2.
  direct.chart_record = 1;
  Ledger l;
  Apply(PlanPosting(direct), l);
  EXPECT_EQ(l.statistics[2].vst[4], M("50"));
  // At rate 0 the amount still counts in eink of its own code. The plan is kept in a variable so
  // that its account entries can be counted.
  Booking free = Expense(5, "4000", "30.00", "0", 20);
  PostingPlan p = PlanPosting(free);
  Apply(p, l);
  EXPECT_EQ(l.statistics[20].eink[4], M("30"));
  EXPECT_EQ(p.accounts.size(), 2u);  // no tax account at rate 0
}

TEST(PostingTest, ReversalIsTheExactMirror) {
  Ledger l;
  Booking direct = Expense(12, "161", "50.00", "0", 0);
  direct.chart_record = 1;
  for (const Booking& b :
       {Expense(12, "4000", "116.00", "16", 1), direct, Expense(11, "4000", "30.00", "0", 21)}) {
    // The same plan is applied and negated, so each amount added must be taken off again.
    PostingPlan p = PlanPosting(b);
    Apply(p, l);
    Apply(p.Negated(), l);
  }
  for (auto& [nr, a] : l.accounts) {
    AccountBalances zero;
    // A reversal leaves gebucht set, so the expected record carries it while all amounts are back
    // at zero.
    zero.gebucht = true;
    EXPECT_EQ(a, zero) << nr;
  }
  for (auto& [code, s] : l.statistics) {
    TaxStatistics zero;
    // The rate noted by a posting also outlives the reversal; copying it takes it out of the
    // comparison.
    zero.satz = s.satz;
    EXPECT_EQ(s, zero) << code;
  }
}

// Books for random testing. Each entry holds its posting plan beside the journal lines that
// describe the same booking, and the ledger follows every booking and deletion, so at any moment
// it should equal a rebuild from Journal().
struct RandomBooks {
  std::vector<RebuildAccount> chart = {
      {"161", AccountKind::expense}, {"171", AccountKind::income}, {"480", AccountKind::expense},
      {"1000", AccountKind::money},  {"1200", AccountKind::money}, {"4000", AccountKind::expense},
      {"8400", AccountKind::income}, {"0400", AccountKind::asset}};
  struct Entry {
    PostingPlan plan;
    std::vector<JournalLine> lines;
  };
  std::vector<Entry> entries;
  Ledger ledger;
  // Fixed seed, so a failing run can be repeated with the same standard library.
  std::mt19937 rng{12345};

  // Uniform in 0 to n - 1; n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  void Book() {
    static const char* const kAccounts[] = {"161", "1200", "4000", "8400", "0400"};
    // Read in parallel with kRates: index 1 is code 1 at 19 percent, index 2 is code 2 at 7
    // percent, the others have rate 0.
    static const int kCodes[] = {0, 1, 2, 20, 21};
    static const char* const kRates[] = {"0", "19", "7", "0", "0"};
    Booking b;
    b.account = kAccounts[Pick(5)];
    // The kind is looked up in the chart that Rebuild also receives, so both sides see the same
    // kind for an account.
    for (const RebuildAccount& c : chart)
      if (c.account == b.account) b.kind = c.kind;
    // Account 171 is not among those drawn, so record 2 does not occur here.
    b.chart_record = b.account == "161" ? 1 : 9;
    b.month = 1 + Pick(12);
    b.money_account = "1000";
    b.input_tax_account = "161";
    b.output_tax_account = "171";
    int c = Pick(5);
    // Falls back to code 0 at rate 0. Accounts 1200 and 161 always end here, the first as a money
    // account, the second as an expense on record 1.
    if (CarriesNoTax(b.kind, b.chart_record)) c = 0;
    b.tax_code = kCodes[c];
    b.rate = M(kRates[c]);
    bool gross = Pick(2) == 0;
    // Amounts run from 0.01 to 1000.00, entered gross or net with equal chance.
    VatSplit s = Stored(Split(Money::FromCents(1 + Pick(100000)), b.rate, gross), gross);
    b.gross = s.gross;
    b.net = s.net;
    b.tax = s.tax;
    Entry e{PlanPosting(b), {}};
    e.lines.push_back({b.month, b.account, b.money_account, true, false, false, b.tax_code, b.gross,
                       b.tax, b.net});
    // The tax gets a line of its own. The test is on the stored tax, not the rate: 0.01 at 19
    // percent yields no full cent of tax and so no second line.
    if (!b.tax.IsZero()) {
      std::string tax_acc = b.kind == AccountKind::income ? "171" : "161";
      e.lines.push_back(
          {b.month, tax_acc, b.money_account, false, false, false, 0, b.tax, Money(), b.tax});
    }
    // Must come before the move, which takes the plan out of e.
    Apply(e.plan, ledger);
    entries.push_back(std::move(e));
  }

  void Delete() {
    if (entries.empty()) return;
    size_t i = Pick(static_cast<int>(entries.size()));
    // Negates the plan that was posted instead of planning again; it has to run before the erase,
    // since the entry owns the plan.
    Apply(entries[i].plan.Negated(), ledger);
    entries.erase(entries.begin() + i);
  }

  // A deleted entry takes its lines with it, so the journal holds no trace of a booking and its
  // reversal.
  std::vector<JournalLine> Journal() const {
    std::vector<JournalLine> j;
    for (const Entry& e : entries) j.insert(j.end(), e.lines.begin(), e.lines.end());
    return j;
  }
};

// Posting and rebuild agree on every kind of line: each kind of booking
// account, on chart record 1 (the input-tax account itself), 2 or another
// record, with and without a code and a rate.
TEST(BalanceRebuildTest, PostingAndRebuildAgreeOnEveryKindOfLine) {
  // Account 161 is an income account here, unlike in RandomBooks, so that income booked on record
  // 1 is covered too.
  const std::vector<RebuildAccount> chart = {
      {"161", AccountKind::income}, {"171", AccountKind::income},   {"1000", AccountKind::money},
      {"1200", AccountKind::money}, {"4000", AccountKind::expense}, {"8400", AccountKind::income},
      {"0400", AccountKind::asset}};
  struct Row {
    AccountKind kind;
    const char* account;
    int record;
    int code;
    const char* rate;
  } rows[] = {
      {AccountKind::expense, "4000", 9, 1, "19"}, {AccountKind::expense, "4000", 9, 20, "0"},
      {AccountKind::expense, "4000", 9, 0, "0"},  {AccountKind::income, "8400", 9, 2, "7"},
      {AccountKind::income, "8400", 9, 21, "0"},  {AccountKind::asset, "0400", 9, 1, "19"},
      {AccountKind::money, "1200", 9, 0, "0"},    {AccountKind::money, "1200", 9, 20, "0"},
      {AccountKind::income, "161", 1, 1, "19"},   {AccountKind::income, "161", 1, 0, "0"},
      {AccountKind::income, "171", 2, 1, "19"},   {AccountKind::income, "171", 2, 0, "0"},
  };
  for (const Row& r : rows) {
    // Each row is 119.00 gross in April; at 19 percent that is 100.00 net and 19.00 tax.
    Booking b = Expense(4, r.account, "119.00", r.rate, r.code);
    b.kind = r.kind;
    b.chart_record = r.record;
    Ledger posted;
    Apply(PlanPosting(b), posted);
    std::vector<JournalLine> lines = {{b.month, b.account, b.money_account, true, false, false,
                                       b.tax_code, b.gross, b.tax, b.net}};
    // Testing the rate is enough here, because 119.00 yields tax at both nonzero rates, 19.00 at
    // 19 percent and 7.79 at 7.
    if (!b.rate.IsZero()) {
      const char* tax_acc = r.kind == AccountKind::income ? "171" : "161";
      lines.push_back(
          {b.month, tax_acc, b.money_account, false, false, false, 0, b.tax, Money(), b.tax});
    }
    Ledger rebuilt = Rebuild(chart, lines, "161");
    const std::string row = std::string(r.account) + " code " + std::to_string(r.code);
    // Compared in both directions, so a code that only one side has posted to is noticed as well.
    for (auto& [code, s] : posted.statistics) {
      TaxStatistics inc = s;
      inc.satz = Money();
      EXPECT_EQ(inc, rebuilt.statistics[code]) << row << ": statistics of code " << code;
    }
    for (auto& [code, s] : rebuilt.statistics) {
      TaxStatistics inc = posted.statistics[code];
      inc.satz = Money();
      EXPECT_EQ(inc, s) << row << ": statistics of code " << code;
    }
  }
}

TEST(BalanceRebuildTest, IncrementalPostingsEqualTheRebuild) {
  RandomBooks books;
  for (int step = 0; step < 3000; ++step) {
    // Six steps in ten book, two delete and two do both, so the books grow over the run.
    int op = books.Pick(10);
    if (op < 6) {
      books.Book();
    } else if (op < 8) {
      books.Delete();
    } else {  // a change: the old posting reversed, the new one made
      books.Delete();
      books.Book();
    }
  }
  // Rebuild sees only the lines of surviving entries, yet must reach the sums the ledger gathered
  // through all postings and reversals.
  Ledger rebuilt = Rebuild(books.chart, books.Journal(), "161");
  for (auto& [nr, a] : books.ledger.accounts) {
    AccountBalances inc = a;
    inc.gebucht = false;
    EXPECT_EQ(inc, rebuilt.accounts[nr]) << "account " << nr;
  }
  for (auto& [code, s] : books.ledger.statistics) {
    TaxStatistics inc = s;
    inc.satz = Money();
    EXPECT_EQ(inc, rebuilt.statistics[code]) << "code " << code;
  }
}

TEST(BalanceRebuildTest, OpeningBalanceAndMoneyAccount) {
  std::vector<RebuildAccount> chart = {{"161", AccountKind::expense},
                                       {"171", AccountKind::income},
                                       {"1000", AccountKind::money},
                                       {"8400", AccountKind::income}};
  // An opening balance of 500, 100 into cash in March, a sale of 116 in April with its separate
  // tax line of 16, and 30 on an unknown account.
  std::vector<JournalLine> j = {
      {1, "1000", "", true, true, true, 0, M("500"), Money(), M("500")},
      {3, "1000", "9000", true, false, false, 0, M("100"), Money(), M("100")},
      {4, "8400", "1000", true, false, false, 1, M("116"), M("16"), M("100")},
      {4, "171", "1000", false, false, false, 0, M("16"), Money(), M("16")},
      {5, "9999", "1000", true, false, false, 0, M("30"), Money(), M("30")},  // not in the chart
  };
  Ledger l = Rebuild(chart, j, "161");
  // Cash goes from 500 to 600 in March and to 716 in April, by 100 net plus 16 tax. Its umsatz of
  // 216 leaves out the opening balance, and the 30 booked on 9999 must not reach it.
  const AccountBalances& cash = l.accounts["1000"];
  EXPECT_EQ(cash.ab[0], M("500"));
  EXPECT_EQ(cash.ab[2], M("500"));
  EXPECT_EQ(cash.ab[3], M("600"));
  EXPECT_EQ(cash.saldo[3], M("116"));
  EXPECT_EQ(cash.ab[12], M("716"));
  EXPECT_EQ(cash.umsatz, M("216"));
  EXPECT_EQ(cash.eb, M("716"));
  EXPECT_EQ(l.statistics[1].verk[3], M("116"));
  EXPECT_EQ(l.statistics[1].ust[3], M("16"));
  // The opening-balance mark must be recognised with trailing blanks.
  EXPECT_TRUE(IsOpeningBalanceDocument("-- AB --  "));
}

}  // namespace
}  // namespace vx::rules
