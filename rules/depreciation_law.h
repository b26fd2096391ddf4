// The depreciation law by acquisition date: which first-year rule, which
// declining-balance limit, which share of special depreciation (§7g EStG)
// and which pool ("Sammelposten") an asset acquired on a given day falls
// under. The periods are data (the table AFARECHT of the program
// directory, templates/AFARECHT.txt); this module only checks and looks
// them up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"

namespace vx::rules {

// What a period rules on (the column REGEL of the table).
enum class LawTopic {
  first_year,  // "HALBJAHR" or "MONATE": the year of acquisition
  declining,   // "DEGRESSIV": the largest declining rate
  special,     // "SONDER7G": the share of special depreciation
  pool,        // "SAMMELPOST": the pool of assets and its cost range
};

// One row of the table. An empty `von` or `bis` leaves the period open on
// that side. Invariant (DepreciationLaw::Make): von <= bis.
struct LawPeriod {
  LawTopic topic = LawTopic::first_year;
  bool by_months = false;  // first_year: "MONATE" (else the half-year rule)
  Date von, bis;           // acquisition dates, both included
  Money faktor;            // declining: at most this multiple of the linear rate (0: no multiple)
  Money prozent;           // declining: at most this rate (0: not allowed);
                           // special: share of the cost; pool: yearly share
  Money betrag_von, betrag_bis;  // pool: the net cost range
  std::string quelle;            // the law the row comes from (cp437)
  Date quelle_datum;             // the date of that law
  std::string text;              // short text shown as "rule applied" (cp437)
};

// The largest declining rate for an asset, and why.
struct DecliningLimit {
  bool allowed = false;
  Money max_rate;  // percent, already the smaller of multiple and cap
  const LawPeriod* period = nullptr;
};

// The checked table. Invariant: for each topic the periods do not overlap,
// and every acquisition date has a first-year and a special row.
class DepreciationLaw {
 public:
  // invalid naming the row (1-based) when a row has von > bis, when two
  // periods of a topic overlap, or when the first-year or special rows
  // leave a gap.
  static Result<DepreciationLaw> Make(std::vector<LawPeriod> periods);

  // The row of `topic` whose period holds `acquired`; nullptr when none.
  const LawPeriod* Find(LawTopic topic, Date acquired) const;

  // Whether the year of acquisition counts by months (from 1.1.2004)
  // rather than by the half-year rule.
  bool ByMonths(Date acquired) const;
  // The declining limit for an asset with useful life `nd` years.
  DecliningLimit Declining(Date acquired, int nd) const;
  // The share (percent) of the cost available as special depreciation.
  Money SpecialPercent(Date acquired) const;
  // The pool row for an asset of net cost `net`; nullptr when the date has
  // no pool or the cost lies outside its range.
  const LawPeriod* Pool(Date acquired, Money net) const;

  const std::vector<LawPeriod>& periods() const { return periods_; }

 private:
  std::vector<LawPeriod> periods_;
};

// The topic named by REGEL ("HALBJAHR", "MONATE", "DEGRESSIV", "SONDER7G",
// "SAMMELPOST", any case); false for another word.
bool ParseLawTopic(std::string_view regel, LawTopic* topic, bool* by_months);

}  // namespace vx::rules
