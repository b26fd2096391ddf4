/*
 * Derives report figures from monthly account balances and tax code statistics, without changing
 * either. A Period is resolved to a first and last month, and PeriodSum() adds the fields between
 * them, which feeds both the statement and the VAT figures. VAT codes pass through PeriodOf()
 * first; their sums then go to Accumulate() for the rate totals and to KennzahlenOf() for the form
 * lines, which reuses those totals for its last two amounts. Sums stay unrounded until a figure is
 * printed or entered on the form.
 */
#include "rules/report_figures.h"

#include <cassert>
#include <map>

#include "base/cp437.h"
#include "base/date.h"
#include "base/text.h"

namespace vx::rules {

Period Period::OfQuartal(int quartal) {
  assert(quartal >= 1 && quartal <= 5);
  return quartal == 5 ? Year() : Quarter(quartal);
}

int Period::first_month() const {
  switch (kind) {
    case Kind::month:
      return number;
    case Kind::quarter:
      // Quarter 2 starts at 3 * 2 - 2 = 4, April, and last_month() ends it at 3 * 2 = 6, June.
      return 3 * number - 2;
    case Kind::year:
      break;
  }
  return 1;
}

int Period::last_month() const {
  switch (kind) {
    case Kind::month:
      return number;
    case Kind::quarter:
      return 3 * number;
    case Kind::year:
      break;
  }
  return 12;
}

std::string PeriodText(Period p, std::string_view kal_jahr) {
  std::string year(Trim(kal_jahr));
  switch (p.kind) {
    case Period::Kind::month:
      return GermanMonth(p.number) + " " + year;
    case Period::Kind::quarter:
      return std::to_string(p.number) + ".Quartal " + year;
    case Period::Kind::year:
      break;
  }
  return "Jahr " + year;
}

Money PeriodSum(const std::array<Money, 12>& months, Period p) {
  Money sum;
  for (int m = p.first_month(); m <= p.last_month(); ++m) sum += months[m - 1];
  return sum;
}

std::string Amount13(Money m) {
  // Rounding comes before the width test, so the test sees the digits that are really printed.
  Money r = m.Round(2);
  std::string s = r.Format(13, 2);
  // A '*' in the text signals that the number did not fit. 10000000000.00 needs 14 characters, so
  // it is formatted again at width 23.
  if (s.find('*') == std::string::npos) return s;
  return r.Format(23, 2);
}

// --- statement ---------------------------------------------------------------

Statement::Result Statement::result() const {
  // diff_1 is tested as computed, without rounding it to cents first.
  if (diff_1.IsZero()) return Result::balanced;
  return diff_1.Sign() < 0 ? Result::loss : Result::profit;
}

Money Statement::shown_diff_1() const { return result() == Result::loss ? -diff_1 : diff_1; }
Money Statement::shown_diff_3() const { return result() == Result::loss ? -diff_3 : diff_3; }

Statement StatementOf(Money sum_vst, Money sum_ust, Money aus_raw, Money ein_raw) {
  Statement s;
  s.sum_vst = sum_vst;
  s.sum_ust = sum_ust;
  // The raw sums still contain the tax accounts, so the tax is taken out for the net figures and
  // added back for the gross ones. With taxes 800 and 1600 and raw sums 5800 and 11600, aus is
  // 5000, ein is 10000, diff_1 is 5000 and diff_3 is 5800.
  s.aus = aus_raw - sum_vst;
  s.ein = ein_raw - sum_ust;
  s.brut_1 = s.ein + sum_ust;
  s.brut_2 = s.aus + sum_vst;
  s.diff_1 = s.ein - s.aus;
  s.diff_3 = s.brut_1 - s.brut_2;
  return s;
}

Statement StatementOf(const std::vector<ChartAccount>& chart, Period p) {
  Money vst, ust, aus, ein;
  for (const ChartAccount& a : chart) {
    Money amount = PeriodSum(a.balances.saldo, p);
    // The tax records are picked by record number and also run through the art tests below. Marked
    // 'A' and 'E', they are part of the raw sums, which the subtraction in the other StatementOf()
    // relies on.
    if (a.recno == 1) vst = amount;
    if (a.recno == 2) ust = amount;
    if (a.art == 'A') aus += amount;
    if (a.art == 'E') ein += amount;
  }
  return StatementOf(vst, ust, aus, ein);
}

std::string ResultBeforeVat(Statement::Result r, bool paper) {
  switch (r) {
    case Statement::Result::balanced:
      return "Ausgeglichen ...............................";
    case Statement::Result::loss:
      // The two loss texts differ right after the word Umsatzsteuer: a blank on paper, a dot on
      // the screen.
      return paper ? "Verlust vor Umsatzsteuer ..................."
                   : "Verlust vor Umsatzsteuer....................";
    case Statement::Result::profit:
      break;
  }
  return "Gewinn vor Umsatzsteuer ....................";
}

std::string ResultAfterVat(Statement::Result r) {
  switch (r) {
    case Statement::Result::balanced:
      return "Ausgeglichen ...............................";
    case Statement::Result::loss:
      return "Verlust nach Umsatzsteuer ..................";
    case Statement::Result::profit:
      break;
  }
  return "Gewinn nach Umsatzsteuer ...................";
}

// --- VAT return --------------------------------------------------------------

TaxCodePeriod PeriodOf(const TaxCodeStatistics& t, Period p) {
  TaxCodePeriod out;
  out.match = t.match;
  out.satz = t.stats.satz;
  out.vst = PeriodSum(t.stats.vst, p);
  out.ust = PeriodSum(t.stats.ust, p);
  out.eink = PeriodSum(t.stats.eink, p);
  out.verk = PeriodSum(t.stats.verk, p);
  return out;
}

VatAccumulators Accumulate(const std::vector<TaxCodePeriod>& codes) {
  VatAccumulators z;
  const Money seven = Money::FromInt(7), fourteen = Money::FromInt(14);
  for (const TaxCodePeriod& c : codes) {
    if (c.all_zero()) continue;
    std::string_view match = c.match;
    // Codes 20 and 21 get their own sums only at rate 0. With a rate of 7, code 20 would be
    // counted in the 7 branch. The code is compared as stored, without trimming.
    if (c.satz.IsZero() && match == "20") {
      z.z20_verkau += c.net_sales();
      z.z20_einkau += c.net_purchases();
    } else if (c.satz.IsZero() && match == "21") {
      z.z21_verkau += c.net_sales();
      z.z21_einkau += c.net_purchases();
    } else if (c.satz == seven) {
      z.z7_verkauf += c.net_sales();
      z.z7_einkauf += c.net_purchases();
      z.z7_ust += c.ust;
      z.z7_vst += c.vst;
    } else if (c.satz == fourteen) {
      z.z14_verkau += c.net_sales();
      z.z14_einkau += c.net_purchases();
      z.z14_ust += c.ust;
      z.z14_vst += c.vst;
    } else {
      // This branch takes whatever is left: other rates such as 19, and also rate 0 under a code
      // other than 20 and 21.
      z.z_ver += c.net_sales();
      z.z_ein += c.net_purchases();
      z.z_ust += c.ust;
      z.z_vst += c.vst;
    }
  }
  z.zgesamt_ve = z.z20_verkau + z.z21_verkau + z.z7_verkauf + z.z14_verkau + z.z_ver;
  z.ust_gesamt = z.z7_ust + z.z14_ust + z.z_ust;
  z.vst_gesamt = z.z7_vst + z.z14_vst + z.z_vst;
  return z;
}

Money Payable(Money ust_gesamt, Money vst_gesamt) {
  // Rounding each total first makes the result agree with the printed totals: 100.004 and 0.005
  // print as 100.00 and 0.01 and give 99.99, while rounding only the difference would give 100.00.
  return (ust_gesamt.Round(2) - vst_gesamt.Round(2)).Round(2);
}

std::string ScreenVatResult(Money difference) {
  if (difference.IsZero()) return " Keine Zahlung ................................. ";
  if (difference.Sign() < 0) return " Vom Finanzamt zu erstattender Steuerbetrag .... ";
  return " An das Finanzamt zu zahlender Steuerbetrag .... ";
}

namespace {

// The order of the sales Kennzahlen on the form.
const char* const kSalesOrder[] = {"81", "86", "87", "35", "76", "41", "44", "49", "43", "48"};

// Position of a Kennzahl in kSalesOrder. One that is not listed gets 10, the length of the table,
// and so sorts behind the listed ones.
int FormRank(std::string_view kz) {
  int i = 0;
  for (const char* k : kSalesOrder) {
    if (kz == k) return i;
    ++i;
  }
  return i;
}

bool Matches(const KennzahlRule& r, const TaxCodePeriod& c) {
  std::string_view want = Trim(r.match), code = Trim(c.match);
  // "**" refuses a code whose rate is 0, whatever the rule's own satz says; a plain code must be
  // equal after trimming.
  if (want == "**") {
    if (c.satz.IsZero()) return false;
  } else if (want != code) {
    return false;
  }
  // A rule rate of 0 places no condition on the rate, so it also accepts a code with a rate of 19.
  return r.satz.IsZero() || r.satz == c.satz;
}

}  // namespace

Kennzahlen KennzahlenOf(const std::vector<TaxCodePeriod>& codes,
                        const std::vector<KennzahlRule>& rules) {
  struct Sum {
    std::string kz_tax;
    Money base, tax;
  };
  // The rank leads the key, so walking the map yields the form's order; the Kennzahl itself
  // separates unlisted ones that share a rank. Codes with the same Kennzahl meet in one entry.
  std::map<std::pair<int, std::string>, Sum> by_kz;
  for (const TaxCodePeriod& c : codes) {
    if (c.all_zero()) continue;
    for (const KennzahlRule& r : rules) {
      if (!Matches(r, c)) continue;
      std::string kz(Trim(r.kz_umsatz));
      // A matching rule without a Kennzahl still ends the search, so a later "**" row cannot pick
      // the code up.
      if (kz.empty()) break;
      Sum& s = by_kz[{FormRank(kz), kz}];
      s.kz_tax = std::string(Trim(r.kz_steuer));
      s.base += c.net_sales();
      s.tax += c.ust;
      break;
    }
  }
  Kennzahlen k;
  for (const auto& [key, s] : by_kz) {
    // Cents are dropped from the finished sum, not per code: two codes with 100.60 each give 201,
    // not 200.
    k.sales.push_back({key.second, Money::FromInt(s.base.Truncated()), s.kz_tax, s.tax.Round(2)});
  }
  VatAccumulators z = Accumulate(codes);
  // The input tax and payable amount come from all codes passed in, including those that no rule
  // matched.
  k.kz66 = z.vst_gesamt.Round(2);
  k.kz83 = Payable(z.ust_gesamt, z.vst_gesamt);
  return k;
}

std::string KennzahlLabel(std::string_view kz) {
  static const std::map<std::string_view, const char*> kLabels = {
      {"81", "Steuerpflichtige Umsätze zum Steuersatz von 19 %"},
      {"86", "Steuerpflichtige Umsätze zum Steuersatz von 7 %"},
      {"87", "Steuerpflichtige Umsätze zum Steuersatz von 0 %"},
      {"35", "Umsätze zu anderen Steuersätzen"},
      {"76", "Umsätze mit Steuer nach § 24 UStG"},
      {"41", "Innergemeinschaftliche Lieferungen mit USt-IdNr."},
      {"43", "Weitere steuerfreie Umsätze mit Vorsteuerabzug"},
      {"48", "Steuerfreie Umsätze ohne Vorsteuerabzug"},
      {"66", "Vorsteuerbeträge aus Rechnungen anderer Unternehmer"},
      {"83", "Verbleibende Umsatzsteuer-Vorauszahlung / Überschuss (-)"},
  };
  auto it = kLabels.find(kz);
  return it == kLabels.end() ? std::string() : Dos(it->second);
}

// --- sums-and-balances list ------------------------------------------------

BalanceColumns BalancesOf(const AccountBalances& a, Period p) {
  BalanceColumns c;
  switch (p.kind) {
    case Period::Kind::month:
      c.opening = a.ab[p.number - 1];
      c.turnover = a.saldo[p.number - 1];
      // ab[number] is the start of the following month and therefore this month's close. December
      // takes the running balance eb instead of ab[12].
      c.closing = p.number == 12 ? a.eb : a.ab[p.number];
      break;
    case Period::Kind::quarter:
      c.opening = a.ab[p.first_month() - 1];
      c.turnover = PeriodSum(a.saldo, p);
      c.closing = p.number == 4 ? a.eb : a.ab[p.last_month()];
      break;
    case Period::Kind::year:
      c.opening = a.ab[0];
      // The year reads the running totals umsatz and eb rather than summing the twelve months.
      c.turnover = a.umsatz;
      c.closing = a.eb;
      break;
  }
  return c;
}

// Both parts are rounded before adding, so the result matches the two printed columns: 0.004 and
// 0.004 give 0.00, not 0.01.
Money PrintedBalance(const BalanceColumns& c) { return c.opening.Round(2) + c.turnover.Round(2); }

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign is consumed here but applied only at the end, so the decimals of "-12.5" extend 12 to
  // 12.5 before the value is negated.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    // Each further decimal digit weighs a tenth of the one before; the first character that is not
    // a digit ends the number.
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
    }
  }
  return negative ? -value : value;
}

}  // namespace vx::rules
