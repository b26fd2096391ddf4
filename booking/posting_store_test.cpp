/*
 * Posts plans to a test year and compares what the tables then hold with what the rules calculate.
 * Read loads the accounts of a plan and the statistics of codes 0 to 3 into a ledger, before and
 * after a posting. The expected ledger is the earlier one with rules::Apply run on it, so a
 * difference points to looking up, reading or writing records and not to the arithmetic.
 */
#include "booking/posting_store.h"

#include <gtest/gtest.h>

#include "booking/test_year.h"

namespace vx::booking {
namespace {

using rules::AccountKind;

class PostingStoreTest : public testing::YearTest {
 protected:
  // Makes a new store per call, without an undo log. It refers to the fixture's session and chart,
  // which outlive it.
  PostingStore Store() {
    StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    return PostingStore(session_, *chart_, f);
  }
  rules::Ledger Read(const rules::PostingPlan& plan) {
    rules::Ledger l;
    for (const auto& d : plan.accounts) {
      EXPECT_TRUE(*SeekAccount(*chart_, d.account)) << d.account;
      EXPECT_TRUE(ReadBalances(*chart_, l.accounts[d.account]).ok());
    }
    // A free area is selected first, so that the statistics table doesn't take the place of the
    // chart.
    session_.Select(session_.FreeArea());
    data::WorkArea* st = *session_.Use(YearFile("MAND_ST.DBF"));
    // Reads these codes whatever the plan names, so a change to the record of a wrong code shows
    // as well.
    for (int code : {0, 1, 2, 3}) {
      st->Goto(static_cast<uint32_t>(code) + 1);
      EXPECT_TRUE(ReadStatistics(*st, l.statistics[code]).ok());
    }
    // The store opens this file exclusively, as `shared` is false by default, so it has to be
    // closed before the next posting.
    session_.Close(st->number());
    return l;
  }
};

// The amounts are taken as given: the caller sees to it that net and tax add up to gross, as in
// 100.00 + 19.00 = 119.00.
rules::Booking Expense(int month, Money gross, Money net, Money tax, int code, Money rate) {
  rules::Booking b;
  b.month = month;
  b.kind = AccountKind::expense;
  b.account = "4210";
  b.chart_record = 50;
  b.money_account = "1200";
  b.input_tax_account = "161";
  b.output_tax_account = "171";
  b.tax_code = code;
  b.rate = rate;
  b.gross = gross;
  b.net = net;
  b.tax = tax;
  return b;
}

TEST_F(PostingStoreTest, WrittenBalancesAndStatisticsAreThePlanApplied) {
  struct Row {
    const char* what;
    rules::Booking b;
  } rows[] = {
      {"expense in March at 19 %", Expense(3, Money::FromCents(11900), Money::FromCents(10000),
                                           Money::FromCents(1900), 1, Money::FromInt(19))},
      {"expense in December (AB13)", Expense(12, Money::FromCents(10700), Money::FromCents(10000),
                                             Money::FromCents(700), 2, Money::FromInt(7))},
      {"income without tax",
       [] {
         // Expense fills the common fields and only kind and account are replaced. With no tax,
         // net equals gross.
         rules::Booking b =
             Expense(5, Money::FromCents(5000), Money::FromCents(5000), Money(), 0, Money());
         b.kind = AccountKind::income;
         b.account = "8100";
         return b;
       }()},
  };
  for (const Row& r : rows) {
    rules::PostingPlan plan = rules::PlanPosting(r.b);
    // Read anew for each row, because the rows post to the same year and start from what the row
    // before left.
    rules::Ledger want = Read(plan);
    rules::Apply(plan, want);
    ASSERT_TRUE(Store().PostBooking(plan).ok()) << r.what;
    rules::Ledger got = Read(plan);
    EXPECT_EQ(got.accounts, want.accounts) << r.what;
    EXPECT_EQ(got.statistics, want.statistics) << r.what;
  }
}

TEST_F(PostingStoreTest, ReversalRestoresEveryBalance) {
  rules::PostingPlan plan =
      rules::PlanPosting(Expense(6, Money::FromCents(10000), Money::FromCents(8621),
                                 Money::FromCents(1379), 3, Money::FromInt(16)));
  rules::Ledger before = Read(plan);
  ASSERT_TRUE(Store().PostBooking(plan).ok());
  ASSERT_TRUE(Store().ReverseBooking(plan).ok());
  rules::Ledger after = Read(plan);
  // Compared field by field and not as whole structs: WriteBalances doesn't clear GEBUCHT, so a
  // reversed account can keep a mark it didn't have before.
  for (auto& [account, b] : after.accounts) {
    EXPECT_EQ(b.saldo, before.accounts[account].saldo) << account;
    EXPECT_EQ(b.ab, before.accounts[account].ab) << account;
    EXPECT_EQ(b.eb, before.accounts[account].eb) << account;
  }
  for (auto& [code, s] : after.statistics) {
    EXPECT_EQ(s.vst, before.statistics[code].vst) << code;
    EXPECT_EQ(s.eink, before.statistics[code].eink) << code;
  }
}

TEST_F(PostingStoreTest, UnknownAccountChangesNothing) {
  rules::Booking b = Expense(3, Money::FromCents(11900), Money::FromCents(10000),
                             Money::FromCents(1900), 1, Money::FromInt(19));
  b.money_account = "9999";
  rules::PostingPlan plan = rules::PlanPosting(b);
  // Read expects its accounts to exist, so the delta of 9999 is taken out of this plan. The
  // posting below gets a complete plan, built again from the booking.
  plan.accounts.erase(plan.accounts.begin() + 1);  // what can be read of the others
  rules::Ledger before = Read(plan);
  Status s = Store().PostBooking(rules::PlanPosting(b));
  EXPECT_EQ(s.code(), Code::not_found);
  EXPECT_NE(s.message().find("9999"), std::string::npos);
  rules::Ledger after = Read(plan);
  EXPECT_EQ(after.accounts, before.accounts);
  EXPECT_EQ(after.statistics, before.statistics);
}

}  // namespace
}  // namespace vx::booking
