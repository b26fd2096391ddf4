// The yearly depreciation of one asset ("AfA"): the methods linear,
// declining balance and time-proportional, the pool of assets, low-value
// assets written off at once, the first-year rule of the acquisition date
// (half year or months), the residual value that is never depreciated, the
// special depreciation (§7g EStG) and the checks of the entered data.
//
// Every amount is rounded to cents before it is returned, so what the
// asset, the chart and the journal store is one and the same figure, and
// a deletion gives back exactly what the posting took.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "rules/depreciation_law.h"

namespace vx::rules {

// AFA_ART.
enum class AfaMethod : int { none = 0, linear = 1, declining = 2, by_months = 3, pool = 4 };

// The figures of one asset at the start of a year's posting.
struct AssetFigures {
  AfaMethod method = AfaMethod::none;        // AFA_ART
  AfaMethod first_method = AfaMethod::none;  // UR_AFA
  bool gwg = false;                          // GWG "*"
  bool sieben_g = false;                     // SIEBEN_G "J"
  int nd = 0;                                // ND, years
  Money cost;                                // BETRAG_N
  Money residual;                            // REST_AFA, never depreciated
  Money book_value;                          // RESTWERT before the posting
  Money new_base;                            // NEU_BETRAG (0: none)
  Money rate;                                // AFA_SATZ, percent (declining)
  Money special;                             // special depreciation of this year (SONDER_AB4)
  Money special_before;                      // special depreciation of earlier years (SONDER_AB2)
  Date datum;                                // DATUM, the asset's date in this year
  Date acquired;                             // AN_DATUM (empty: DATUM)
  int fiscal_year = 0;                       // the year being posted
};

// The depreciation of the year (ABS_BETRAG, REST_WERT, PROZENT_AF, VOLL).
struct YearDepreciation {
  Money amount;            // ABS_BETRAG = regular + special, cents
  Money special;           // the special depreciation actually taken, cents
  Money book_value;        // REST_WERT = book value before - amount
  Money rate;              // PROZENT_AF, percent
  bool full_year = true;   // VOLL; false: the half-year rule halved it
  int months = 12;         // months of the year depreciated
  bool switched = false;   // declining balance gave way to linear
  bool remainder = false;  // the last amount of the useful life (the rest)
};

// JAHRES_AFA: the depreciation of the year.
// * Base: cost - residual; after a change of method the book value at the
//   change (NEU_BETRAG), as also after a special depreciation of an earlier
//   year with the linear method. A base that changed is the book value
//   spread over the remaining useful life.
// * Year of acquisition: by months (law from 1.1.2004, and always for
//   method 3) from the month of acquisition; before, the half-year rule
//   halves an asset bought after June (not a low-value asset, not a life
//   of one year). The pool and low-value assets count the whole year.
// * Declining balance: book value x rate, or the linear amount over the
//   remaining life when that is larger (the switch to linear).
// * Pool: the pool share of the cost a year.
// * The amount never takes the book value below the residual value, and
//   in the last year of the useful life it is the rest down to it.
// REQUIRES: a.method is not none, a.nd > 0.
YearDepreciation JahresAfa(const AssetFigures& a, const DepreciationLaw& law);

// The months of the useful life used before the year being posted (0 in
// the year of acquisition).
int MonthsUsedBefore(const AssetFigures& a, const DepreciationLaw& law);

// DEPRECIATION BASE (E_BETRAG) of the year.
Money DepreciationBase(const AssetFigures& a);

// The checks of the entered depreciation data; nullopt when acceptable,
// otherwise the two lines of the warning (UTF-8 source text, converted by
// the caller).
struct DataRefusal {
  std::string zeile_1, zeile_2;
};
// A declining rate: > 0 and within the limit of the acquisition date.
std::optional<DataRefusal> CheckDecliningRate(const DepreciationLaw& law, Date acquired, int nd,
                                              Money rate);
// Declining balance chosen: not after linear or time-proportional (first
// method 1 or 3), and only for an acquisition date that allows it.
std::optional<DataRefusal> CheckDecliningAllowed(const DepreciationLaw& law, Date acquired,
                                                 AfaMethod stored);
// The pool: only for a date with a pool and a net cost within its range.
std::optional<DataRefusal> CheckPool(const DepreciationLaw& law, Date acquired, Money net);

// The largest special depreciation of an asset (SONDER_AB1): the share of
// its cost the law of its acquisition date allows, in cents.
Money SpecialMaximum(const DepreciationLaw& law, Date acquired, Money cost);

// The low-value test: net cost not above the limit.
bool IsLowValue(Money net, Money limit);

// The text "rule applied" of an asset: the rows of the law its figures
// follow, joined by "; " (cp437).
std::string RuleApplied(const DepreciationLaw& law, const AssetFigures& a);

// The depreciation of every year from the year of `start` on, each year
// carried into the next as the year's carry-over does, until the book
// value reaches the residual value (at most `max_years`).
std::vector<YearDepreciation> Schedule(AssetFigures start, const DepreciationLaw& law,
                                       int max_years);

// The name of a depreciation method (AFA_ART 1 linear, 2 declining, 3 by
// months, 4 the pool); "" for any other.
std::string MethodName(int afa_art);

}  // namespace vx::rules
