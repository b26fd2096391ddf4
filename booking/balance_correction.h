// The balance correction of a year: the journal BUCHEN.DBF is cleaned of
// inconsistent booking lines, safety copies are taken, every account's
// monthly sums are recomputed from the journal and compared with the stored
// ones, and the monthly sums, the month-start balances, EB, UMSATZ and the
// VAT statistics are rewritten from the journal; the tables are then packed
// and indexed again. These are the file steps; the screens are in
// booking/ui/balance_correction.h.
//
// Files of the year directory: the journal, the chart copy and MAND_ST.DBF;
// BUCHTEST.DBF (the journal before the clean-up), BUCHEN.KOR, RAHMEN.KOR and
// MAND_ST.KOR (the journal after the clean-up, the chart and the statistics,
// as tables of the same structure) and the work file KORREKT.TMP; copies are
// written under the extension ".CPY" and renamed into place, and
// BUCHKOR.CPY holds the journal copied during the clean-up for BUCHEN.KOR.
//
// Memory does not grow with the journal: the journal is read once, in date
// order, and only sums per account and month and per tax code are kept.
//
// Fault safety: the journal is changed only by the clean-up, after its
// original content is durable in BUCHTEST.DBF, and then by one atomic
// rename (the pack). The chart and the statistics are rewritten only after
// their safety copies are durable. The abort puts every safety copy back
// by an atomic rename over the table, so the year never lacks a file.
// Tables are opened exclusively: a year another workstation works in gives
// `locked` before anything is changed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/money.h"
#include "base/status.h"
#include "booking/journal_scan.h"
#include "data/dirs.h"
#include "data/table.h"
#include "rules/balance_rebuild.h"
#include "rules/posting.h"

namespace vx::booking {

// Work and safety files of the correction.
inline constexpr std::string_view kBuchtestFile = "BUCHTEST.DBF";
inline constexpr std::string_view kJournalBackup = "BUCHEN.KOR";
inline constexpr std::string_view kChartBackup = "RAHMEN.KOR";
inline constexpr std::string_view kStatisticsBackup = "MAND_ST.KOR";

// One account of the account phase: number and name, the stored SALDOm and
// the recomputed monthly sums.
struct AccountCheck {
  std::string kontonr;  // trimmed
  std::string konto;    // the name as stored
  std::array<Money, 12> stored{};
  std::array<Money, 12> computed{};
  // Whether month m (1..12) agrees, both rounded to cents.
  bool Matches(int month) const {
    return stored[month - 1].Round(2) == computed[month - 1].Round(2);
  }
};

// The phases of the rewrite, in this order.
enum class RewritePhase { sums, opening, balances, rates, turnover, tax, indexes };
struct PhaseReport {
  RewritePhase phase;
  int64_t count = 0;     // records handled so far
  bool done = false;     // the phase is complete
  bool no_data = false;  // turnover / tax: the journal has no main lines
};
using RewriteProgress = std::function<void(const PhaseReport&)>;

// One run. REQUIRES: the current directory of `dirs` is the year directory,
// `chart_name` names the year's chart ("DATEV-03"), and this program has
// none of the year's tables open. The steps are called in this order:
// CleanUp, MakeBackups, CheckAccounts, then Rewrite or Abort, then
// (after Rewrite) DeleteBackups when the user wants it.
class BalanceCorrection {
 public:
  BalanceCorrection(data::Dirs& dirs, std::string chart_name);
  ~BalanceCorrection();
  BalanceCorrection(const BalanceCorrection&) = delete;
  BalanceCorrection& operator=(const BalanceCorrection&) = delete;

  // BUCH_MAKE: copies the journal to BUCHTEST.DBF, walks it in date order
  // and removes (packs away) a main line with tax not followed by a tax
  // line, a tax line following another tax line and the tax line of an
  // opening-balance line; the kept lines are summed on the way. Errors:
  // locked when another workstation has a table of the year open; not_found
  // for a missing table; corrupt; io.
  Status CleanUp();
  // Journal lines the clean-up removed (deleted records before it aside).
  int64_t removed_lines() const { return removed_; }

  // Creates KORREKT.TMP and the safety copies BUCHEN.KOR, RAHMEN.KOR and
  // MAND_ST.KOR, each written under a temporary name and renamed.
  Status MakeBackups();

  // The account phase: for every account of the chart in account-number
  // order, appends its KORREKT.TMP record and calls `visit`; `visit`
  // returning false stops the phase (the caller then aborts). Sets
  // *stopped accordingly.
  Status CheckAccounts(const std::function<bool(const AccountCheck&)>& visit, bool* stopped);

  // The rewrite phases: SALDOm of every account from the journal, AB1 the
  // opening balance, AB(m+1) = ABm + SALDOm through AB13, UMSATZ and EB;
  // the statistics of every tax code; then the chart and the journal packed
  // and every index of chart, journal and MAND_ST.DBF rebuilt, the work
  // file and temporary indexes removed.
  Status Rewrite(const RewriteProgress& progress);

  // ABBRUCH: KORREKT.TMP removed; the safety copies renamed back over the
  // journal, the chart and MAND_ST.DBF; their indexes rebuilt. BUCHTEST.DBF
  // is kept: it holds the lines the clean-up removed.
  Status Abort();

  // Deletes BUCHEN.KOR, RAHMEN.KOR, MAND_ST.KOR and BUCHTEST.DBF.
  Status DeleteBackups();

  // The rebuilt balances and statistics (after CleanUp).
  const rules::Ledger& ledger() const { return ledger_; }

 private:
  struct ChartEntry;
  Status OpenJournal();
  Status ReadChart();
  Status Walk(rules::RebuildAccumulator& acc, std::vector<uint32_t>* remove, int64_t* hidden);
  Status RemoveLines(const std::vector<uint32_t>& remove);
  Status RewriteChart(const RewriteProgress& progress);
  Status RewriteStatistics(const RewriteProgress& progress);
  Status Reindex();
  std::string Path(std::string_view name) const;

  data::Dirs& dirs_;
  std::string chart_name_;
  std::string chart_file_;
  std::unique_ptr<data::Table> journal_;
  std::vector<ChartEntry> chart_;
  std::string input_tax_account_;
  rules::Ledger ledger_;
  int64_t removed_ = 0;
  bool journal_backup_ready_ = false;  // BUCHKOR.CPY holds the journal as it stays
  bool journal_has_deleted_ = true;    // false once the clean-up packed it
  int64_t main_lines_ = 0, coded_main_lines_ = 0, tax_main_lines_ = 0, opening_lines_ = 0;
};

}  // namespace vx::booking
