// The figures of the asset register for the printed lists and the asset
// schedule of the income-surplus statement (Anlage AVEÜR): per asset the
// book value at the start of the year, the depreciation posted in it and
// the book value at its end.
#pragma once

#include <string>
#include <vector>

#include "base/money.h"

namespace vx::rules {

// One asset of the register as the lists read it.
struct RegisterRow {
  std::string group;              // the asset account
  Money cost;                     // BETRAG_N
  Money restwert;                 // RESTWERT, after this year's posting when posted
  Money summe_afa;                // SUMME_AFA
  Money special;                  // SONDER_AB3, special depreciation posted this year
  bool posted = false;            // GEBUCHT
  bool bought_this_year = false;  // a purchase of the year (not carried over)
};

// One line of the overall list: not yet posted, the book value opens and
// ends the year with no depreciation; posted, it opens at RESTWERT +
// SUMME_AFA. The end value is the rounded opening minus the rounded
// depreciation.
struct ListFigures {
  Money opening, depreciation, end;
};
ListFigures ListLine(const RegisterRow& r);

// One asset of the register as the AVEÜR reads it (cents).
struct AveurAsset {
  std::string kontonr;    // the asset account
  std::string text;       // cp437, for messages
  Money cost;             // AK/HK, BETRAG_N
  Money opening;          // book value at 1 January, or at purchase for one bought in the year
  Money special;          // special depreciation posted in the year
  Money depreciation;     // regular depreciation posted in the year
  Money end;              // book value at the end of the year
  bool addition = false;  // bought in the year
  bool low_value = false; // written off at once (GWG)
  bool pool = false;      // in a pool (Sammelposten)
  int acquired_year = 0;  // the pool's year of formation
};

// An asset that left the register in the year: its account and the book
// value written off (a sale first takes back the year's depreciation, so
// it is the value at the start of the year, or at purchase when the asset
// was bought in the same year).
struct AveurDisposal {
  std::string kontonr;
  Money book_value;
  bool addition = false;  // bought in the same year
};

}  // namespace vx::rules
