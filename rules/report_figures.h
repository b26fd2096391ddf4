// The figures of the evaluations, computed from the chart's monthly fields
// and the VAT statistics of the year: the period of an evaluation, the
// income-surplus statement, the VAT advance return with its Kennzahlen, the
// lines of the sums-and-balances list and the printed amount format.
//
// Values in, values out: the report dialogs gather the chart and the
// statistics and lay these figures out on the screen or on paper; the tax
// forms of the year build on the same functions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "rules/posting.h"
#include "rules/tax_rate.h"

namespace vx::rules {

// The period of an evaluation: one month, one quarter or the fiscal year.
struct Period {
  enum class Kind { month, quarter, year };
  Kind kind = Kind::year;
  int number = 0;  // month 1..12, quarter 1..4, 0 for the year

  static Period Month(int m) { return {Kind::month, m}; }
  static Period Quarter(int q) { return {Kind::quarter, q}; }
  static Period Year() { return {Kind::year, 0}; }
  // QUARTAL as the quarter choice sets it: 1..4 a quarter, 5 the year.
  // REQUIRES: 1 <= quartal <= 5.
  static Period OfQuartal(int quartal);

  int first_month() const;
  int last_month() const;
  bool Contains(int month) const { return month >= first_month() && month <= last_month(); }
  bool is_month() const { return kind == Kind::month; }
};

// The period text: "März 2026", "1.Quartal 2026", "Jahr 2026" (cp437).
std::string PeriodText(Period p, std::string_view kal_jahr);

// The amount of a period from twelve monthly fields.
Money PeriodSum(const std::array<Money, 12>& months, Period p);

// An amount as the printed reports show it: rounded to 2 decimals, right-
// aligned in 13 characters ("     1234.50"); a value with more than 10
// places before the point takes 23.
std::string Amount13(Money m);

// The numeric value of an account number as xBase VAL() reads it: leading
// blanks, a sign, digits and a decimal part; 0 when none of it is there
// ("1200" 1200, " 12a" 12, "abc" 0).
double NumericValue(std::string_view text);

// --- income-surplus statement ----------------------------------------------

// One account of the chart with its balances, as the evaluations read it.
struct ChartAccount {
  uint32_t recno = 0;  // record number in the chart (1 input tax, 2 output tax)
  std::string kontonr, konto;  // cp437, as stored
  char art = ' ';              // E, A, G, V (anything else is kept)
  std::string negativ;         // "N" = negative balance not allowed
  AccountBalances balances;
};

// The statement's figures, all unrounded.
struct Statement {
  Money sum_vst, sum_ust;  // input and output tax of the period
  Money aus, ein;          // net expenses and net income
  Money brut_1, brut_2;    // gross income and gross expenses
  Money diff_1, diff_3;    // result after VAT (net) and before VAT (gross)

  enum class Result { balanced, loss, profit };
  // Chosen by the sign of diff_1 alone.
  Result result() const;
  // The amounts as shown: for a loss both results with their sign inverted.
  Money shown_diff_1() const;
  Money shown_diff_3() const;
};

// The statement from the tax accounts' amounts and the raw sums of all
// expense and income accounts (the tax accounts included).
Statement StatementOf(Money sum_vst, Money sum_ust, Money aus_raw, Money ein_raw);
// The same from the chart: record 1 gives the input tax, record 2 the output
// tax, every "A" account adds to the raw expenses, every "E" account to the
// raw income.
Statement StatementOf(const std::vector<ChartAccount>& chart, Period p);

// The result texts (cp437). `paper` chooses the printed loss text before VAT.
std::string ResultBeforeVat(Statement::Result r, bool paper);  // ERGEB_2
std::string ResultAfterVat(Statement::Result r);               // ERGEB_1

// --- VAT advance return ----------------------------------------------------

// One tax code's statistics as MAND_ST holds them.
struct TaxCodeStatistics {
  std::string match;  // the code as stored (" 1", "20")
  TaxStatistics stats;
};

// The period sums of one tax code.
struct TaxCodePeriod {
  std::string match;
  Money satz;
  Money vst, ust, eink, verk;
  Money net_sales() const { return verk - ust; }
  Money net_purchases() const { return eink - vst; }
  bool all_zero() const { return vst.IsZero() && ust.IsZero() && eink.IsZero() && verk.IsZero(); }
};

TaxCodePeriod PeriodOf(const TaxCodeStatistics& t, Period p);

struct VatAccumulators {
  Money z20_verkau, z20_einkau;  // tax-free with input-tax deduction (code "20", rate 0)
  Money z21_verkau, z21_einkau;  // tax-free without it (code "21", rate 0)
  Money z7_verkauf, z7_einkauf, z7_ust, z7_vst;
  Money z14_verkau, z14_einkau, z14_ust, z14_vst;
  Money z_ver, z_ein, z_ust, z_vst;  // every other code
  Money zgesamt_ve;                  // all net sales
  Money ust_gesamt, vst_gesamt;      // output and input tax (codes 20 and 21 left out)
};

// The accumulators and totals of the printed return from every code's period
// sums (codes whose four sums are all 0 feed nothing).
VatAccumulators Accumulate(const std::vector<TaxCodePeriod>& codes);

// The payable amount: the difference of the two totals as printed (each
// rounded to 2 decimals first); negative for an input-tax surplus.
Money Payable(Money ust_gesamt, Money vst_gesamt);

// The result text of the screen window (49 characters, cp437) for the
// difference output tax - input tax.
std::string ScreenVatResult(Money difference);

// Which Kennzahl of the VAT return form a tax code's sales feed: a row of
// the table KENNZAHL.DBF of the program directory. A row matches a code
// when `match` is the code (or "**", any code with a rate other than 0) and
// `satz` is 0 or the code's rate in the period.
struct KennzahlRule {
  std::string match;  // "1", "20", "**" (compared without blanks)
  Money satz;
  std::string kz_umsatz;  // Kennzahl of the net sales ("81"); empty: none
  std::string kz_steuer;  // Kennzahl of the tax ("36"); empty: not entered
};

// One line of the Kennzahlen block.
struct KennzahlLine {
  std::string kz;      // "81"
  Money base;          // net sales in whole euros (cents dropped)
  std::string kz_tax;  // "36", or "" when the form computes the tax itself
  Money tax;           // the tax of these sales, with cents
};

struct Kennzahlen {
  std::vector<KennzahlLine> sales;  // in the order of the form (81, 86, 87, 35, 76, 41, 43, 48, ...)
  Money kz66;                       // input tax, with cents
  Money kz83;                       // payable (negative: surplus), with cents
};

// The Kennzahlen of a period: each code's net sales and output tax summed
// under the Kennzahl of the first rule that matches it; the input tax and
// the payable amount as on the printed return.
Kennzahlen KennzahlenOf(const std::vector<TaxCodePeriod>& codes,
                        const std::vector<KennzahlRule>& rules);

// The label of a Kennzahl on the form (cp437), "" for an unknown one.
std::string KennzahlLabel(std::string_view kz);

// --- sums-and-balances list ------------------------------------------------

// F1 opening balance, F2 turnover, F3 closing balance of an account for a
// period, as the screen list shows them.
struct BalanceColumns {
  Money opening, turnover, closing;
};
BalanceColumns BalancesOf(const AccountBalances& a, Period p);
// The printed balance: rounded opening + rounded turnover (the closing
// column is not used on paper).
Money PrintedBalance(const BalanceColumns& c);

}  // namespace vx::rules
