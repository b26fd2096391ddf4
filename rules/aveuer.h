// The Anlage AVEÜR (the schedule of fixed assets beside the Anlage EÜR) as
// data and its figures from the asset register of a year. Values in,
// values out: the register is read by the layer that reads tables.
//
// One table per form year (templates/forms/AVEURyyyy.txt): the form's lines
// in the format of the EÜR tables (rules/euer_form.h; Kennzahlen of box 40,
// "40.401"), and further rows that say what the lines mean:
//   gruppe | 40.400 | Bewegliche Wirtschaftsgüter - Kfz
//       a group of assets; its Kennzahlen follow the pattern of its base b
//       (the Kennzahl named): b+0 AK/HK (memo), b+1 book value at the
//       start, b+2 additions, b+3 special depreciation, b+4 depreciation,
//       b+5 disposals (residual book value), b+6 book value at the end. A
//       Kennzahl the table lacks is a figure the form has no field for.
//   sammel | 1 | 40.440 | 40.441 | 40.444 | 40.446
//       the pool formed `1` year(s) before the form year: cost (for the
//       pool of the year itself its formation), start, release, end
//       ("-" where the form has no line).
//   euer | 25.130 | Z63
//       the Kennzahl of the Anlage EÜR that takes the sum of these lines.
//   gwg | 25.132
//       the Kennzahl of the Anlage EÜR for low-value assets written off at
//       once (they are not listed in the AVEÜR).
// Which asset account belongs to which group is a table of account ranges
// (templates/forms/AVEURKTO.txt) in the format of the EÜR's assignment, the
// group named by its Kennzahl b+0.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "base/status.h"
#include "rules/asset_register.h"
#include "rules/euer_accounts.h"
#include "rules/euer_form.h"

namespace vx::rules {

struct AveurGroup {
  std::string kz;    // the group's Kennzahl b+0, "40.400"
  std::string name;  // cp437
};
struct AveurPool {
  int years_back = 0;  // 0: the pool of the form year
  std::string cost, start, release, end;  // Kennzahlen, "" where the form has none
};
struct AveurFeed {
  std::string euer_kz;             // "25.130"
  std::vector<FormTerm> formula;   // over the lines of the AVEÜR table
};

struct AveurTable {
  FormTable form;
  std::vector<AveurGroup> groups;
  std::vector<AveurPool> pools;
  std::vector<AveurFeed> feeds;
  std::string low_value_kz;  // EÜR Kennzahl of low-value assets; "" none

  const AveurGroup* Group(std::string_view kz) const;
};

// Errors: those of ParseFormTable, and invalid naming the text line for a
// further row that does not parse, a group whose Kennzahl is no line, a
// pool Kennzahl that is no line, or a feed naming a missing line.
Result<AveurTable> ParseAveurTable(std::string_view text);

// The figures of a group in the order of its Kennzahlen b+0 .. b+6.
enum class Quantity { cost = 0, start, additions, special, depreciation, disposals, end };
// The Kennzahl of quantity `q` of the group `group_kz` (b+0): "40.400" and
// depreciation give "40.404".
std::string QuantityKz(std::string_view group_kz, Quantity q);

// The movement of one group: end = start + additions - special -
// depreciation - disposals.
struct AveurMovement {
  Money cost, start, additions, special, depreciation, disposals, end;
  bool operator==(const AveurMovement&) const = default;
};

struct AveurFigures {
  std::map<std::string, Money> by_kz;           // the register's amounts by Kennzahl
  FormValues values;                            // every line, sums computed
  std::map<std::string, AveurMovement> groups;  // by group Kennzahl (b+0)
  std::map<std::string, Money> euer;            // EÜR Kennzahl -> amount
  std::vector<std::string> problems;            // cp437, what the form cannot show
};

// The AVEÜR of `year` from the register. The assets of the pool and the
// low-value ones leave the groups: the pool goes to the pool of its year,
// a low-value asset's write-off straight to the EÜR. Problems: an asset
// account without a group (its figures are missing from the form), a
// figure of a group the form has no field for, a pool of a year the form
// does not list, and a group or pool whose end on the form differs from
// the register's (a table whose end line does not follow the movement).
AveurFigures ComputeAveur(const AveurTable& table, const std::vector<AccountRange>& groups_of,
                          const std::vector<AveurAsset>& assets,
                          const std::vector<AveurDisposal>& disposals, int year);

// What the register gives the Anlage EÜR: the amounts of the lines fed
// from the AVEÜR, and the accounts the register's postings went to, whose
// own amounts the form then leaves out (counted once, from the register).
RegisterFeed FeedOf(const AveurFigures& f, std::string_view depreciation_account,
                    std::string_view residual_account);

}  // namespace vx::rules
