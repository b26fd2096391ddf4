/*
 * Computes the depreciation of one asset for a year, or for a run of years, from its figures and
 * the law of its acquisition date. JahresAfa leads: it takes the months of this year and those
 * left of the useful life, then the room above the residual value, and fits first the special and
 * then the regular depreciation into that room. Schedule repeats this and carries the result
 * forward. The figures must show the state before the year's posting, and nd must be above 0
 * outside the pool and low-value cases, as it is a divisor.
 */
#include "rules/depreciation.h"

#include <algorithm>

#include "base/cp437.h"

namespace vx::rules {
namespace {

const Money kHundred = Money::FromInt(100);
const Money kTwelve = Money::FromInt(12);

Date AcquiredOf(const AssetFigures& a) { return a.acquired.empty() ? a.datum : a.acquired; }

bool CountsWholeYear(const AssetFigures& a) { return a.gwg || a.method == AfaMethod::pool; }

bool ByMonths(const AssetFigures& a, const DepreciationLaw& law) {
  return a.method == AfaMethod::by_months || law.ByMonths(AcquiredOf(a));
}

// The months depreciated in the year of acquisition.
int FirstYearMonths(const AssetFigures& a, const DepreciationLaw& law) {
  if (CountsWholeYear(a)) return 12;
  const int month = AcquiredOf(a).month();
  // The month of acquisition counts in full: October gives 13 - 10 = 3 months.
  if (ByMonths(a, law)) return 13 - month;
  // The half-year rule: bought by June 12 months, from July on 6, except that a life of one year
  // is never halved.
  return month < 7 || a.nd == 1 ? 12 : 6;
}

int LifeMonths(const AssetFigures& a) { return (a.method == AfaMethod::pool ? 5 : a.nd) * 12; }

Money PoolShare(const AssetFigures& a, const DepreciationLaw& law) {
  const LawPeriod* p = law.Find(LawTopic::pool, AcquiredOf(a));
  // Without a law row the share is 20 percent, which over the five years in LifeMonths adds up to
  // the whole cost.
  return p == nullptr ? Money::FromInt(20) : p->prozent;
}

// Whether the base of the year is the book value at a change (NEU_BETRAG)
// rather than the cost.
bool BaseChanged(const AssetFigures& a) {
  if (a.gwg) return false;
  // For a linear asset with sieben_g the base changes only once the special depreciation lies in
  // the past; while some is still taken this year, the cost remains the base.
  if (a.sieben_g && a.method == AfaMethod::linear && a.first_method == AfaMethod::linear)
    return (!a.new_base.IsZero() || !a.special_before.IsZero()) && a.special.IsZero();
  return a.method != a.first_method && a.first_method != AfaMethod::none;
}

// `room` spread evenly over the remaining months of the useful life.
Money OverRemainingLife(Money room, int months, int remaining) {
  if (remaining <= months) return room;
  return room * Money::FromInt(months) / Money::FromInt(remaining);
}

// The regular depreciation of the year before the caps.
Money Regular(const AssetFigures& a, const DepreciationLaw& law, Money room, int months,
              int remaining, bool* switched) {
  const Money part = Money::FromInt(months) / kTwelve;
  switch (a.method) {
    case AfaMethod::pool:
      return a.cost * PoolShare(a, law) / kHundred;
    case AfaMethod::declining: {
      const Money declining = a.book_value * a.rate / kHundred * part;
      // The larger amount wins and a tie already counts as switched. With rate 20 and a life of 10
      // years, a book value of 1000 gives 200 against 1000 x 12 / 120 = 100; at 327.68 with 60
      // months left both give 65.536.
      const Money linear = OverRemainingLife(room, months, remaining);
      *switched = linear >= declining;
      return std::max(declining, linear);
    }
    case AfaMethod::linear:
    case AfaMethod::by_months:
    case AfaMethod::none:
      break;
  }
  if (a.gwg) return room;
  if (BaseChanged(a)) return OverRemainingLife(room, months, remaining);
  // Cost 1000, residual 100, 5 years and 6 months give 900 / 5 x 0.5 = 90.
  return DepreciationBase(a) / Money::FromInt(a.nd) * part;
}

Money RateOf(const AssetFigures& a, const DepreciationLaw& law) {
  if (a.gwg) return kHundred;
  if (a.method == AfaMethod::declining) return a.rate;
  if (a.method == AfaMethod::pool) return PoolShare(a, law);
  // Rounded for the result only, 33.33 for three years; Regular divides by nd itself and so does
  // not inherit the rounding.
  return (kHundred / Money::FromInt(a.nd)).Round(2);
}

DataRefusal Refusal(std::string_view z1, std::string_view z2) { return {Dos(z1), Dos(z2)}; }

}  // namespace

Money DepreciationBase(const AssetFigures& a) {
  if (BaseChanged(a)) return (a.new_base.IsZero() ? a.book_value : a.new_base) - a.residual;
  return a.cost - a.residual;
}

int MonthsUsedBefore(const AssetFigures& a, const DepreciationLaw& law) {
  const int year = AcquiredOf(a).year();
  if (year >= a.fiscal_year) return 0;
  // Bought in October 2005 by months and posted for 2008: 3 + 12 x 2 = 27 months.
  return FirstYearMonths(a, law) + 12 * (a.fiscal_year - year - 1);
}

YearDepreciation JahresAfa(const AssetFigures& a, const DepreciationLaw& law) {
  YearDepreciation out;
  const bool first_year = AcquiredOf(a).year() >= a.fiscal_year;
  out.months = first_year ? FirstYearMonths(a, law) : 12;
  // Six months alone do not prove the half-year rule, since a July purchase by months also gives
  // 13 - 7 = 6; hence the test of ByMonths.
  out.full_year = !(first_year && !ByMonths(a, law) && out.months == 6);
  out.rate = RateOf(a, law);
  const int remaining = LifeMonths(a) - MonthsUsedBefore(a, law);
  // Never below 0, which also keeps the bounds of the clamp below in order.
  const Money room = std::max(Money(), a.book_value - a.residual);
  out.special = std::clamp(a.special, Money(), room).Round(2);
  Money regular = Regular(a, law, room, out.months, remaining, &out.switched).Round(2);
  regular = std::clamp(regular, Money(), room - out.special);
  // When the life ends within this year, the regular part takes all that is left, including cents
  // lost to rounding. A life of 36 months with 27 used leaves 9, so the fourth year is the last.
  if (remaining <= out.months) {
    out.remainder = true;
    regular = room - out.special;
  }
  out.amount = regular + out.special;
  out.book_value = a.book_value - out.amount;
  return out;
}

std::optional<DataRefusal> CheckDecliningRate(const DepreciationLaw& law, Date acquired, int nd,
                                              Money rate) {
  const DecliningLimit limit = law.Declining(acquired, nd);
  // Passing none skips the test for a change of method, leaving only the acquisition date as a
  // reason.
  if (!limit.allowed) return CheckDecliningAllowed(law, acquired, AfaMethod::none);
  if (rate <= limit.max_rate) return std::nullopt;
  return Refusal("Bei degressiver Abschreibung sind",
                 "steuerrechtlich maximal " + limit.max_rate.ToString(2) + " % zulässig.");
}

std::optional<DataRefusal> CheckDecliningAllowed(const DepreciationLaw& law, Date acquired,
                                                 AfaMethod stored) {
  if (stored == AfaMethod::linear || stored == AfaMethod::by_months)
    return Refusal("Der Übergang von der linearen zur degressiven",
                   "Abschreibung ist steuerrechtlich nicht zulässig !");
  // The useful life is not known here, so the limit is queried with 1 and only its allowed flag is
  // used.
  if (!law.Declining(acquired, 1).allowed)
    return Refusal("Degressive Abschreibung ist für dieses Anschaffungs-",
                   "datum steuerrechtlich nicht zulässig !");
  return std::nullopt;
}

std::optional<DataRefusal> CheckPool(const DepreciationLaw& law, Date acquired, Money net) {
  const LawPeriod* p = law.Find(LawTopic::pool, acquired);
  if (p == nullptr)
    return Refusal("Einen Sammelposten gibt es für dieses",
                   "Anschaffungsdatum steuerrechtlich nicht !");
  // The date has a pool at this point, so a null result is put down to the net amount, and p
  // supplies the range for the text.
  if (law.Pool(acquired, net) == nullptr)
    return Refusal("In den Sammelposten gehören nur Anlagen von netto",
                   p->betrag_von.German(2) + " bis " + p->betrag_bis.German(2) + " !");
  return std::nullopt;
}

Money SpecialMaximum(const DepreciationLaw& law, Date acquired, Money cost) {
  return (cost * law.SpecialPercent(acquired) / kHundred).Round(2);
}

bool IsLowValue(Money net, Money limit) { return net <= limit; }

std::string RuleApplied(const DepreciationLaw& law, const AssetFigures& a) {
  const Date acquired = AcquiredOf(a);
  std::vector<const LawPeriod*> rows;
  if (!CountsWholeYear(a) && a.method != AfaMethod::by_months)
    rows.push_back(law.Find(LawTopic::first_year, acquired));
  if (a.method == AfaMethod::declining) rows.push_back(law.Find(LawTopic::declining, acquired));
  if (a.method == AfaMethod::pool) rows.push_back(law.Find(LawTopic::pool, acquired));
  if (a.sieben_g) rows.push_back(law.Find(LawTopic::special, acquired));
  std::string out;
  for (const LawPeriod* p : rows) {
    // A topic without a row for this date adds nothing, not even a separator.
    if (p == nullptr) continue;
    if (!out.empty()) out += "; ";
    out += p->text;
  }
  return out;
}

std::vector<YearDepreciation> Schedule(AssetFigures a, const DepreciationLaw& law, int max_years) {
  std::vector<YearDepreciation> years;
  // max_years also ends the loop when a year's amount is 0 and the book value stops falling.
  while (static_cast<int>(years.size()) < max_years && a.book_value > a.residual) {
    YearDepreciation y = JahresAfa(a, law);
    years.push_back(y);
    a.book_value = y.book_value;
    // The amount actually taken is carried, not the one asked for. Cost 1000, 5 years, linear with
    // sieben_g, bought in January with 200 special: the first year takes 200 + 200, and the second
    // spreads 600 over 48 months, giving 150.
    a.special_before += y.special;
    a.special = Money();
    // Uses the old fiscal_year, so it must stay ahead of the increment.
    a.datum = Date::Ymd(a.fiscal_year + 1, 1, 1);
    ++a.fiscal_year;
  }
  return years;
}

std::string MethodName(int afa_art) {
  switch (afa_art) {
    case 1:
      return "Linear";
    case 2:
      return "Degressiv";
    case 3:
      return "zeitanteilig";
    case 4:
      return "Sammelposten";
    default:
      return "";
  }
}

}  // namespace vx::rules
