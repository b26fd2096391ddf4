// What the evaluations read: the chart of accounts with its balances, the
// VAT statistics of the year, the Kennzahl table of the program directory,
// and the journal walked in date order with one line of look-ahead (a main
// line sees the tax line that follows it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"
#include "rules/report_figures.h"

namespace vx::reports {

// Every account of the chart open in `chart` (RAHMEN), in the order of its
// first index (account number). The chart is left in that order at its end
// of file. Corrupt (naming the record) for an unreadable amount.
Result<std::vector<rules::ChartAccount>> ReadChart(data::WorkArea& chart);
// The same for one account: the record the chart stands on.
Result<rules::ChartAccount> ReadAccount(data::WorkArea& chart);

// Every tax code of MAND_ST.DBF of the current (year) directory in the order
// of its index MATCH_ST. The table is opened in a free work area and closed
// again; the area selected before stays selected.
Result<std::vector<rules::TaxCodeStatistics>> ReadTaxStatistics(data::Session& session,
                                                                const data::Dirs& dirs,
                                                                bool shared);

// The rows of KENNZAHL.DBF (found through the search path, normally in the
// program directory), in record order. not_found when the table is missing.
Result<std::vector<rules::KennzahlRule>> ReadKennzahlRules(data::Session& session,
                                                          const data::Dirs& dirs, bool shared);

// One line of the journal as the evaluations use it (texts cp437 as stored,
// trailing blanks kept).
struct JournalRecord {
  uint32_t recno = 0;
  Date datum;
  std::string beleg, kontonr, text, gegen;
  Money betrag, betrag_n, betrag_s;

  // A tax line: blank document number (its text begins with "+").
  bool is_tax_line() const;
  bool is_opening_balance() const;
  // Characters 3 to 15 of the text: the remark a main line takes from the
  // tax line that follows it.
  std::string remark() const;
  // "dd.mm" of the date.
  std::string day_month() const;
};

struct JournalFields;

// The journal walked in the controlling order (DATUM) of its work area.
// current() is the line at hand, next() the line after it (nullptr at the
// end of the file); the work area itself stands on next().
// Invariant: when !at_end(), current_ holds the record before the area's.
class JournalCursor {
 public:
  // REQUIRES: `journal` stays open and is moved by no one else meanwhile.
  explicit JournalCursor(data::WorkArea& journal) : j_(journal) {}

  // From the first line of the file.
  Status Top();
  // From the first line whose date key starts with `prefix` (yymm for a
  // month). Found() says whether there is one; at_end() when not.
  Status Seek(std::string_view prefix);
  bool found() const { return !at_end_; }

  bool at_end() const { return at_end_; }
  const JournalRecord& current() const { return current_; }
  const JournalRecord* next() const { return has_next_ ? &next_ : nullptr; }
  // Moves to the next line.
  Status Advance();

 private:
  Status Fill();
  Status ReadNext();

  data::WorkArea& j_;
  std::shared_ptr<const JournalFields> fields_;
  JournalRecord current_, next_;
  bool has_next_ = false;
  bool at_end_ = true;
};

// Reads the record the journal stands on. Corrupt for an unreadable field.
Status ReadJournalRecord(data::WorkArea& journal, JournalRecord& out);

// The month key "yymm" of the date index for month `month` of year `year`.
std::string MonthKey(int year, int month);

}  // namespace vx::reports
