/*
 * Checks the report figures against worked numbers, mostly in tables of rows that hold inputs and
 * expected results. Small helpers build money values, chart accounts and tax code sums from
 * literals, so that each case reads as one line. The statement and VAT cases call the calculations
 * directly, while the balance columns case first fills an account through Post(). Many rows sit on
 * an edge: a width limit, half a cent, a rate that differs from the rule, or a result whose net
 * and gross signs disagree.
 */
#include "rules/report_figures.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vx::rules {
namespace {

// The parse result is dereferenced unchecked, so the literals passed here must be well-formed
// numbers.
Money M(const char* s) { return *Money::Parse(s); }

TEST(PeriodTest, MonthsTextsAndSums) {
  std::array<Money, 12> months{};
  // Each month holds its own number, so a sum reveals which months went in: the fourth quarter is
  // 10 + 11 + 12 = 33 and the year 78.
  for (int m = 1; m <= 12; ++m) months[m - 1] = Money::FromInt(m);
  struct Row {
    Period p;
    const char* text;
    int first, last;
    int64_t sum;
  } rows[] = {
      {Period::Month(3), "März 1994", 3, 3, 3},
      {Period::Quarter(1), "1.Quartal 1994", 1, 3, 6},
      {Period::OfQuartal(4), "4.Quartal 1994", 10, 12, 33},
      {Period::OfQuartal(5), "Jahr 1994", 1, 12, 78},
  };
  for (const Row& r : rows) {
    // PeriodText() returns cp437, so the expected text is converted too; otherwise the umlaut of
    // the March row would not compare equal.
    EXPECT_EQ(PeriodText(r.p, "1994"), Dos(r.text));
    EXPECT_EQ(r.p.first_month(), r.first) << r.text;
    EXPECT_EQ(r.p.last_month(), r.last) << r.text;
    EXPECT_EQ(PeriodSum(months, r.p), Money::FromInt(r.sum)) << r.text;
  }
}

// The long rows straddle the width limit. 9999999999.99 and -999999999.99 fill exactly 13
// characters; one more digit before the point moves the text to 23. The half-cent rows show
// rounding away from zero on both sides.
TEST(AmountTest, ThirteenWideTwentyThreeWhenTooLarge) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"0", "         0.00"},
      {"100.004", "       100.00"},
      {"0.005", "         0.01"},
      {"-0.005", "        -0.01"},
      {"-1234.5", "     -1234.50"},
      {"9999999999.99", "9999999999.99"},
      {"-999999999.99", "-999999999.99"},
      {"10000000000", "         10000000000.00"},
      {"-1000000000", "         -1000000000.00"},
  };
  for (const Row& r : rows) EXPECT_EQ(Amount13(M(r.in)), r.out) << r.in;
}

TEST(NumericValueTest, AccountNumbersReadAsXbaseVal) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"1200", 1200}, {"  420 ", 420}, {" 12a", 12}, {"abc", 0}, {"", 0},
               {"-5", -5},     {"0999", 999}, {"12.5", 12.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
  // The range end compares by value: "999" lies below "1000".
  EXPECT_LT(NumericValue("999   "), NumericValue("1000  "));
}

// Every row goes through all derived figures, so a wrong sign shows at the step where it arises.
// In the row with the positive gross result, ein is 1500 - 500 = 1000 against expenses of 1100:
// diff_1 is -100, a loss, and this alone turns the gross 400 into a shown -400.
TEST(StatementTest, WorkedExamplesAndResultTexts) {
  struct Row {
    const char* what;
    const char *vst, *ust, *aus_raw, *ein_raw;
    const char *ein, *aus, *brut_1, *brut_2, *diff_1, *diff_3;
    Statement::Result result;
    const char *shown_1, *shown_3;
  } rows[] = {
      {"profit", "800", "1600", "5800", "11600", "10000", "5000", "11600", "5800", "5000", "5800",
       Statement::Result::profit, "5000", "5800"},
      {"balanced after VAT, gross result shown as computed", "5000", "100", "15000", "10100",
       "10000", "10000", "10100", "15000", "0", "-4900", Statement::Result::balanced, "0",
       "-4900"},
      {"loss with a large input tax", "3000", "0", "6000", "2900", "2900", "3000", "2900", "6000",
       "-100", "-3100", Statement::Result::loss, "100", "3100"},
      {"loss after VAT while the gross result is positive: both shown inverted", "0", "500",
       "1100", "1500", "1000", "1100", "1500", "1100", "-100", "400", Statement::Result::loss,
       "100", "-400"},
      {"nothing booked", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
       Statement::Result::balanced, "0", "0"},
  };
  for (const Row& r : rows) {
    Statement s = StatementOf(M(r.vst), M(r.ust), M(r.aus_raw), M(r.ein_raw));
    EXPECT_EQ(s.ein, M(r.ein)) << r.what;
    EXPECT_EQ(s.aus, M(r.aus)) << r.what;
    EXPECT_EQ(s.brut_1, M(r.brut_1)) << r.what;
    EXPECT_EQ(s.brut_2, M(r.brut_2)) << r.what;
    EXPECT_EQ(s.diff_1, M(r.diff_1)) << r.what;
    EXPECT_EQ(s.diff_3, M(r.diff_3)) << r.what;
    EXPECT_EQ(s.result(), r.result) << r.what;
    EXPECT_EQ(s.shown_diff_1(), M(r.shown_1)) << r.what;
    EXPECT_EQ(s.shown_diff_3(), M(r.shown_3)) << r.what;
  }
  EXPECT_EQ(ResultAfterVat(Statement::Result::profit), "Gewinn nach Umsatzsteuer ...................");
  EXPECT_EQ(ResultBeforeVat(Statement::Result::profit, true),
            "Gewinn vor Umsatzsteuer ....................");
  EXPECT_EQ(ResultBeforeVat(Statement::Result::loss, false),
            "Verlust vor Umsatzsteuer....................");
  EXPECT_EQ(ResultBeforeVat(Statement::Result::loss, true),
            "Verlust vor Umsatzsteuer ...................");
  // The empty braces give the enumerator with value 0, which is balanced. The test therefore
  // depends on balanced staying first in Result.
  EXPECT_EQ(ResultBeforeVat(Statement::Result::balanced, true), ResultAfterVat({}));
}

// Builds an account with one amount in one month, 1 to 12. Only saldo is filled, which is enough
// because StatementOf() reads no other balance field.
ChartAccount Account(uint32_t recno, char art, int month, const char* amount) {
  ChartAccount a;
  a.recno = recno;
  a.art = art;
  a.balances.saldo[month - 1] = M(amount);
  return a;
}

TEST(StatementTest, FromTheChartByPeriod) {
  // The worked example booked in February; the year and the first quarter
  // see it, March and the second quarter do not. Money and asset accounts
  // are left out.
  std::vector<ChartAccount> chart = {
      Account(1, 'A', 2, "800"),    Account(2, 'E', 2, "1600"), Account(3, 'A', 2, "0"),
      Account(4, 'E', 2, "10000"),  Account(5, 'A', 2, "5000"), Account(6, 'G', 2, "99999"),
      Account(7, 'V', 2, "12345"),
  };
  // Each of these periods contains February, so raw income is 1600 + 10000 = 11600 and raw
  // expenses are 800 + 5000 = 5800. Subtracting the taxes leaves 10000 - 5000 = 5000.
  for (Period p : {Period::Month(2), Period::Quarter(1), Period::Year()}) {
    Statement s = StatementOf(chart, p);
    EXPECT_EQ(s.diff_1, M("5000")) << PeriodText(p, "2026");
    EXPECT_EQ(s.diff_3, M("5800")) << PeriodText(p, "2026");
  }
  // Without February all sums are 0, and an empty period counts as balanced rather than as a
  // profit or loss.
  for (Period p : {Period::Month(3), Period::Quarter(2)}) {
    Statement s = StatementOf(chart, p);
    EXPECT_EQ(s.result(), Statement::Result::balanced) << PeriodText(p, "2026");
    EXPECT_TRUE(s.diff_3.IsZero());
  }
}

// The arguments follow the member order of TaxCodePeriod, which the braces fill by position;
// reordering the members would silently swap amounts here.
TaxCodePeriod Code(const char* match, const char* satz, const char* vst, const char* ust,
                   const char* eink, const char* verk) {
  return {match, M(satz), M(vst), M(ust), M(eink), M(verk)};
}

TEST(VatReturnTest, AccumulatorsByRateAndTaxFreeCodes) {
  std::vector<TaxCodePeriod> codes = {
      Code(" 0", "0", "0", "0", "0", "0"),
      Code(" 1", "19", "19", "190", "119", "1190"),
      Code(" 2", "7", "7", "70", "107", "1070"),
      Code(" 3", "14", "14", "28", "114", "228"),
      Code(" 4", "15", "15", "30", "115", "230"),
      Code(" 5", "16", "0", "0", "0", "0"),  // all zero: feeds nothing
      Code("20", "0", "0", "0", "0", "500"),
      Code("21", "0", "0", "0", "50", "300"),
  };
  VatAccumulators z = Accumulate(codes);
  EXPECT_EQ(z.z20_verkau, M("500"));
  EXPECT_EQ(z.z21_verkau, M("300"));
  EXPECT_EQ(z.z21_einkau, M("50"));
  EXPECT_EQ(z.z7_verkauf, M("1000"));
  EXPECT_EQ(z.z7_vst, M("7"));
  EXPECT_EQ(z.z14_verkau, M("200"));
  // Rates 19 and 15 have no sums of their own and share these: 1190 - 190 = 1000 and 230 - 30 =
  // 200 net, with 190 + 30 = 220 tax.
  EXPECT_EQ(z.z_ver, M("1000") + M("200"));
  EXPECT_EQ(z.z_ust, M("220"));
  // 500 + 300 + 1000 + 200 + 1200 = 3200: the tax-free sales count towards the net sales.
  EXPECT_EQ(z.zgesamt_ve, M("3200"));
  EXPECT_EQ(z.ust_gesamt, M("318"));
  // The input tax adds up as 7 + 14 + 19 + 15 = 55.
  EXPECT_EQ(z.vst_gesamt, M("55"));
}

// In the first row the unrounded difference is 99.999, which would round to 100.00; the expected
// 99.99 proves that the totals are rounded first. The Amount13() checks below show the same three
// figures as they would stand under each other in print.
TEST(VatReturnTest, PayableFromTheRoundedTotals) {
  struct Row {
    const char *ust, *vst, *payable;
  } rows[] = {
      {"100.004", "0.005", "99.99"},
      {"0.005", "0.005", "0"},
      {"10", "25.5", "-15.5"},
      {"0.004", "0.004", "0"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Payable(M(r.ust), M(r.vst)), M(r.payable)) << r.ust << " " << r.vst;
  }
  EXPECT_EQ(Amount13(M("100.004")), "       100.00");
  EXPECT_EQ(Amount13(M("0.005")), "         0.01");
  EXPECT_EQ(Amount13(Payable(M("100.004"), M("0.005"))), "        99.99");
  EXPECT_EQ(Amount13(Payable(M("0.005"), M("0.005"))), "         0.00");
}

TEST(VatReturnTest, ScreenResultTexts) {
  EXPECT_EQ(ScreenVatResult(M("0")), " Keine Zahlung ................................. ");
  EXPECT_EQ(ScreenVatResult(M("-3")), " Vom Finanzamt zu erstattender Steuerbetrag .... ");
  EXPECT_EQ(ScreenVatResult(M("3")), " An das Finanzamt zu zahlender Steuerbetrag .... ");
  // The window text must keep its width for a zero, positive and negative difference alike.
  for (Money m : {M("0"), M("1"), M("-1")}) EXPECT_EQ(ScreenVatResult(m).size(), 49u);
}

// The "**" row has to stay last. The first match wins, so placed at the top it would draw codes 1
// and 2 into Kennzahl 35.
std::vector<KennzahlRule> Rules() {
  return {
      {" 1", M("19"), "81", ""}, {" 2", M("7"), "86", ""}, {"20", M("0"), "43", ""},
      {"21", M("0"), "48", ""},  {"**", M("0"), "35", "36"},
  };
}

TEST(KennzahlenTest, SalesByCodeBasesInWholeEurosTaxWithCents) {
  std::vector<TaxCodePeriod> codes = {
      Code(" 1", "19", "38", "190.19", "238", "1191.18"),
      Code(" 2", "7", "0", "7.07", "0", "108.07"),
      Code(" 3", "16", "0", "16.16", "0", "117.16"),  // another rate: 35/36
      Code(" 4", "5", "0", "5.05", "0", "106.05"),    // summed with code 3
      Code(" 1", "16", "0", "1.60", "0", "11.60"),    // code 1 at 16 %: not 19 %, so 35/36
      Code("20", "0", "0", "0", "0", "250.99"),
      Code("21", "0", "0", "0", "0", "99.50"),
      Code(" 0", "0", "0", "0", "0", "0"),
  };
  Kennzahlen k = KennzahlenOf(codes, Rules());
  // A hard stop is needed here, because the loop below indexes the five expected rows by the
  // position of the result.
  ASSERT_EQ(k.sales.size(), 5u);
  struct Want {
    const char* kz;
    int64_t base;
    const char* kz_tax;
    const char* tax;
  } want[] = {
      {"81", 1000, "", "190.19"}, {"86", 101, "", "7.07"}, {"35", 212, "36", "22.81"},
      {"43", 250, "", "0"},       {"48", 99, "", "0"},
  };
  for (size_t i = 0; i < k.sales.size(); ++i) {
    EXPECT_EQ(k.sales[i].kz, want[i].kz) << i;
    EXPECT_EQ(k.sales[i].base, Money::FromInt(want[i].base)) << want[i].kz;
    EXPECT_EQ(k.sales[i].kz_tax, want[i].kz_tax) << want[i].kz;
    EXPECT_EQ(k.sales[i].tax, M(want[i].tax)) << want[i].kz;
  }
  EXPECT_EQ(k.kz66, M("38"));
  EXPECT_EQ(k.kz83, M("190.19") + M("7.07") + M("22.81") - M("38"));
  EXPECT_FALSE(KennzahlLabel("81").empty());
  EXPECT_TRUE(KennzahlLabel("99").empty());
}

TEST(KennzahlenTest, NegativeBaseDropsCentsTowardZeroAndSurplusIsNegative) {
  Kennzahlen k = KennzahlenOf({Code(" 1", "19", "100", "-19.19", "619", "-119.99")}, Rules());
  ASSERT_EQ(k.sales.size(), 1u);
  // The net sales are -119.99 + 19.19 = -100.80. Dropping the cents gives -100, where rounding
  // down would give -101.
  EXPECT_EQ(k.sales[0].base, Money::FromInt(-100));
  // -19.19 - 100 = -119.19; unlike the base, this amount keeps its cents.
  EXPECT_EQ(k.kz83, M("-119.19"));
}

TEST(BalanceColumnsTest, PeriodsAndDecemberClosesWithEb) {
  AccountBalances a;
  // Posting m in month m makes ab[k] the sum of 1 to k, which gives the expected 6, 21, 45 and 66.
  for (int m = 1; m <= 12; ++m) Post(a, m, Money::FromInt(m));
  // Setting ab[0] directly carries nothing forward, so January still closes with 1 and not 101.
  // This shows that the closing balance is read from the stored field and not computed from the
  // opening.
  a.ab[0] = Money::FromInt(100);  // an opening balance set after the postings
  a.eb = Money::FromInt(999);     // differs from AB13 on purpose
  struct Row {
    Period p;
    int64_t opening, turnover, closing;
  } rows[] = {
      {Period::Month(1), 100, 1, 1},       {Period::Month(12), 66, 12, 999},
      {Period::Quarter(2), 6, 15, 21},     {Period::Quarter(4), 45, 33, 999},
      {Period::Year(), 100, 78, 999},
  };
  for (const Row& r : rows) {
    BalanceColumns c = BalancesOf(a, r.p);
    EXPECT_EQ(c.opening, Money::FromInt(r.opening)) << PeriodText(r.p, "");
    EXPECT_EQ(c.turnover, Money::FromInt(r.turnover)) << PeriodText(r.p, "");
    EXPECT_EQ(c.closing, Money::FromInt(r.closing)) << PeriodText(r.p, "");
  }
  // 1.005 rounds to 1.01 and 2.004 to 2.00, together 3.01; the closing column of 0 has no
  // influence.
  EXPECT_EQ(PrintedBalance({M("1.005"), M("2.004"), M("0")}), M("3.01"));
}

}  // namespace
}  // namespace vx::rules
