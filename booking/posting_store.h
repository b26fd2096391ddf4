// The store of postings: applies a posting plan (rules/posting.h) to the
// year's chart of accounts (RAHMEN: SALDOm, ABm, EB, UMSATZ, GEBUCHT) and
// to the VAT statistics MAND_ST.DBF (VSTm, USTm, EINKm, VERKm and SATZ of
// the record of code c, physical record c + 1). Every touched record is
// read into rules::AccountBalances / rules::TaxStatistics, changed by
// rules::Apply and written back with two decimals; both tables are synced
// before a call returns.
//
// A reversal applies the same plan negated, so it can never drift from the
// posting it undoes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/status.h"
#include "booking/undo_log.h"
#include "data/files.h"
#include "data/session.h"
#include "data/work_area.h"
#include "rules/posting.h"

namespace vx::booking {

// Where the statistics table lives and how it is opened.
struct StatisticsFile {
  std::string path;                     // MAND_ST.DBF of the year
  std::vector<data::IndexRef> indexes;  // MATCH_ST.NTX, resolved
  bool shared = false;                  // network installation
};

// REQUIRES: `chart` is the chart of the year with "upper(kontonr)" as its
// first order; session and chart outlive the store.
class PostingStore {
 public:
  PostingStore(data::Session& session, data::WorkArea& chart, StatisticsFile statistics)
      : session_(session), chart_(chart), statistics_(std::move(statistics)) {}

  // Applies `plan`: the accounts first, then the statistics. not_found
  // naming the account when an account of the plan is not in the chart,
  // or naming the code when its statistics record is missing: nothing is
  // written then. Errors of the tables otherwise. The chart's record
  // pointer and order are as they were afterwards.
  Status PostBooking(const rules::PostingPlan& plan);
  // Applies plan.Negated().
  Status ReverseBooking(const rules::PostingPlan& plan) { return PostBooking(plan.Negated()); }

  // From now on every record is noted in `undo` (and the log synced)
  // before it is written. nullptr: no log.
  void SetUndo(UndoLog* undo) { undo_ = undo; }

 private:
  struct StatisticsArea {
    data::WorkArea* area;
    std::map<int, uint32_t> records;
    rules::Ledger ledger;
  };
  Status PostAccounts(const rules::PostingPlan& plan);
  Result<StatisticsArea> OpenStatistics(const rules::PostingPlan& plan);
  Status WriteStatistics(StatisticsArea& st, const rules::PostingPlan& plan);

  data::Session& session_;
  data::WorkArea& chart_;
  StatisticsFile statistics_;
  UndoLog* undo_ = nullptr;
};

// The balance fields of the current chart record / written into it.
Status ReadBalances(data::WorkArea& chart, rules::AccountBalances& out);
Status WriteBalances(data::WorkArea& chart, const rules::AccountBalances& b);
// The statistics fields of the current MAND_ST record / written into it.
Status ReadStatistics(data::WorkArea& mand_st, rules::TaxStatistics& out);
Status WriteStatistics(data::WorkArea& mand_st, const rules::TaxStatistics& s);

// Positions the chart on account `kontonr` through its first order (the
// number compared in capitals over the whole field). Returns whether it was
// found; the chart stands at end of file otherwise.
Result<bool> SeekAccount(data::WorkArea& chart, std::string_view kontonr);

}  // namespace vx::booking
