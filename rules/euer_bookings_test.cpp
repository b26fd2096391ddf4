/*
 * Tests which journal lines count for an account and in which column their amount appears, first
 * on single lines and then against a reference model. The model writes each booking twice, into
 * the month fields of a ledger and as journal lines. After a series of random bookings the counted
 * lines of each income, expense and tax account must add up to the ledger's twelve months, so
 * posting and counting cannot drift apart unnoticed.
 */
#include "rules/euer_bookings.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/posting.h"
#include "rules/vat_split.h"

namespace vx::rules {
namespace {

// Only for literals that parse, because the result is read without a check.
Money M(const char* s) { return *Money::Parse(s); }

// Leaves `main_line` at its default, which has to be true: the case booked directly on the tax
// account expects a gross amount, and only a main line shows its own.
LineView Line(std::string_view account, int month, Money net) {
  LineView l;
  l.month = month;
  l.account = account;
  l.money_account = "1200";
  l.net = net;
  l.gross = net;
  return l;
}

TEST(EuerBookingsTest, WhichLinesCountOnAnAccount) {
  struct Case {
    const char* what;
    LineView line;
    const char* account;
    bool counts;
  };
  // Both opening lines have a valid month and are booked on the account asked for, so nothing but
  // the `opening_balance` flag can exclude them.
  LineView opening = Line("1200", 1, M("48000"));
  opening.opening_balance = true;
  LineView opening_on_expense = Line("4930", 1, M("10"));
  opening_on_expense.opening_balance = true;
  LineView tax = Line("161", 4, M("19"));
  tax.main_line = false;
  const Case cases[] = {
      {"booked on the account", Line("8400", 3, M("100")), "8400", true},
      {"in December", Line("8400", 12, M("100")), "8400", true},
      {"another account", Line("8300", 3, M("100")), "8400", false},
      {"only its money account", Line("8400", 3, M("100")), "1200", false},
      {"a longer number beginning alike", Line("84001", 3, M("100")), "8400", false},
      {"no date", Line("8400", 0, M("100")), "8400", false},
      {"an opening balance", opening, "1200", false},
      {"an opening balance on an expense account", opening_on_expense, "4930", false},
      {"a tax line on the tax account", tax, "161", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CountsOnAccount(c.line, c.account), c.counts) << c.what;
}

TEST(EuerBookingsTest, TheColumnOfTheAccountsAmountHoldsWhatTheLineAdds) {
  LineView sale = Line("8400", 3, M("100.004"));
  sale.tax = M("19.001");
  // Each amount is rounded on its own: 100.004 gives 100.00, 19.001 gives 19.00 and 119.005 gives
  // 119.01. The rounded gross is therefore not the sum of the other two, and the cases below
  // expect exactly that.
  sale.gross = M("119.005");
  LineView tax_line = Line("171", 3, M("19.001"));
  tax_line.main_line = false;
  // With no gross amount on the tax line itself, the 119.01 expected below can only come from the
  // booking.
  tax_line.gross = Money();
  LineView direct = Line("161", 5, M("300"));  // import VAT paid, no tax code
  struct Case {
    const char* what;
    LineView line;
    const LineView* booking;
    bool tax_account;
    ShownAmounts shown;
  };
  const Case cases[] = {
      {"income account", sale, nullptr, false, {M("100"), M("19"), M("119.01")}},
      {"tax line with its booking", tax_line, &sale, true, {M("100"), M("19"), M("119.01")}},
      {"tax line without a booking", tax_line, nullptr, true, {Money(), M("19"), Money()}},
      {"booked directly on the tax account", direct, nullptr, true, {Money(), M("300"), M("300")}},
  };
  for (const Case& c : cases) {
    const ShownAmounts s = AmountsShown(c.line, c.booking, c.tax_account);
    EXPECT_EQ(s.net, c.shown.net) << c.what;
    EXPECT_EQ(s.tax, c.shown.tax) << c.what;
    EXPECT_EQ(s.gross, c.shown.gross) << c.what;
    EXPECT_EQ(c.tax_account ? s.tax : s.net, CountedAmount(c.line)) << c.what;
  }
}

// The reference model: bookings posted into the chart through their posting
// plans (what the booking entry writes), beside the journal lines the same
// bookings store. For every income, expense and tax account, the lines the
// rule counts add up, in the column the account's amount stands in, to the
// year amount the posting gave the account.
struct Year {
  std::map<std::string, AccountKind> kinds = {
      {"161", AccountKind::expense},  {"171", AccountKind::income},  {"480", AccountKind::expense},
      {"8400", AccountKind::income},  {"8300", AccountKind::income}, {"3400", AccountKind::expense},
      {"4210", AccountKind::expense}, {"1000", AccountKind::money},  {"1200", AccountKind::money},
      {"0410", AccountKind::asset}};
  Ledger posted;
  std::vector<JournalLine> journal;

  // `account` must be one of `kinds`, since at() throws for any other.
  void Book(int month, const std::string& account, const std::string& gegen, Money amount,
            Money rate) {
    Booking b;
    b.month = month;
    b.kind = kinds.at(account);
    b.account = account;
    // Records 1 and 2 mark the input-tax and output-tax account; 5 stands for an account that is
    // neither.
    b.chart_record = account == "161" ? 1 : account == "171" ? 2 : 5;
    b.money_account = gegen;
    b.input_tax_account = "161";
    b.output_tax_account = "171";
    b.tax_code = rate.IsZero() ? 0 : 1;
    b.rate = rate;
    // Ledger and journal both take their amounts from this one split, so a mismatch found later
    // comes from posting or counting and not from different rounding.
    const VatSplit s = Stored(Split(amount, rate, true), true);
    b.gross = s.gross;
    b.net = s.net;
    b.tax = s.tax;
    Apply(PlanPosting(b), posted);
    journal.push_back(
        {month, account, gegen, true, false, false, b.tax_code, s.gross, s.tax, s.net});
    // The tax line has to follow its main line directly, because the test takes the line before it
    // as its booking. The tax stands in the net field, which is what CountedAmount reads: a net of
    // 100 at 19 percent gives a tax line with a net of 19.
    if (!rate.IsZero()) {
      const std::string tax_account = b.kind == AccountKind::income ? "171" : "161";
      journal.push_back(
          {month, tax_account, gegen, false, false, false, 0, Money(), Money(), s.tax});
    }
  }
  // A depreciation: the depreciation account receives what the asset
  // account gives, two lines without money.
  void Depreciate(int month, Money amount) {
    PostingPlan p;
    p.month = month;
    p.accounts = {{"480", amount}, {"0410", -amount}};
    Apply(p, posted);
    journal.push_back({month, "480", "Anlage", true, false, false, 0, amount, Money(), amount});
    journal.push_back({month, "0410", "Anlage", true, false, false, 0, -amount, Money(), -amount});
  }
  // An opening balance: only the opening balance of the account, no month.
  void Opening(const std::string& account, Money amount) {
    // The ledger keeps the amount in `ab`, outside the months, while the journal line is dated in
    // month 1. Only its flag keeps it from counting: without that, the 12.50 opened on 3400 would
    // make the counted sum too high.
    posted.accounts[account].ab[0] = amount;
    journal.push_back({1, account, "", true, true, true, 0, amount, Money(), amount});
  }
};

// A field that the counting rule begins to read must be copied here too, or the random test would
// see only its default value.
LineView ViewOf(const JournalLine& l) {
  LineView v;
  v.month = l.month;
  v.account = l.account;
  v.money_account = l.money_account;
  v.main_line = l.main_line;
  v.opening_balance = l.opening_balance;
  v.opening_text = l.opening_text;
  v.tax_code = l.tax_code;
  v.gross = l.gross;
  v.tax = l.tax;
  v.net = l.net;
  return v;
}

TEST(EuerBookingsTest, TheCountedLinesOfEveryAccountAddUpToWhatThePostingGaveIt) {
  // The fixed seed gives the same bookings in every run, so a failure can be repeated from the
  // round and account in its message.
  std::mt19937 rng(7);
  const char* accounts[] = {"8400", "8300", "3400", "4210", "161", "1000"};
  const Money rates[] = {Money(), M("7"), M("19")};
  for (int round = 0; round < 20; ++round) {
    Year y;
    y.Opening("1200", M("48000"));
    y.Opening("3400", M("12.50"));
    for (int i = 0; i < 60; ++i) {
      const std::string account = accounts[rng() % 6];
      const int month = static_cast<int>(rng() % 12) + 1;
      Money amount = Money::FromCents(static_cast<int64_t>(rng() % 200000) + 1);
      if (rng() % 8 == 0) amount = -amount;  // a cancellation
      // Bookings on the input-tax account and on the money account carry no tax, so 161 receives
      // direct main lines here as well as the tax lines of expenses.
      const Money rate = account == "161" || account == "1000" ? Money() : rates[rng() % 3];
      y.Book(month, account, account == "1000" ? "1200" : "1000", amount, rate);
      if (rng() % 15 == 0) y.Depreciate(month, Money::FromCents(rng() % 90000));
    }
    for (const auto& [account, kind] : y.kinds) {
      if (kind != AccountKind::income && kind != AccountKind::expense) continue;
      const bool tax_account = account == "161" || account == "171";
      Money counted, column;
      const LineView* booking = nullptr;
      LineView before;
      for (const JournalLine& l : y.journal) {
        const LineView v = ViewOf(l);
        if (CountsOnAccount(v, account)) {
          counted += CountedAmount(v);
          const ShownAmounts s = AmountsShown(v, v.main_line ? nullptr : booking, tax_account);
          column += tax_account ? s.tax : s.net;
        }
        // Remembers every line, counted or not. The booking of a tax line on 171 stands on another
        // account, such as 8400, and would be lost if only counted lines were kept.
        before = v;
        booking = &before;
      }
      Money year;
      // Adds the month fields only; the opening balance in `ab` stays out, just as its journal
      // line does.
      for (const Money& m : y.posted.accounts[account].saldo) year += m;
      EXPECT_EQ(counted, year) << "round " << round << ", account " << account;
      // The same total read from the displayed column, which shows that the chosen column holds
      // the full amount of each line.
      EXPECT_EQ(column, year) << "round " << round << ", account " << account;
    }
  }
}

}  // namespace
}  // namespace vx::rules
