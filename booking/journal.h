// The journal BUCHEN.DBF of the year: opening it for the booking list, the
// two lines of a booking (the main line and, when the rate is not 0, the
// tax line that follows it), and the posting plan of a stored booking, used
// to reverse it.
//
// The tax line is recognised by its blank document number and its text
// beginning with "+"; it is never entered, changed or deleted on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"
#include "rules/posting.h"
#include "rules/vat_split.h"

namespace vx::booking {

// Order numbers of the journal's indexes (opening order).
inline constexpr int kJournalByAccount = 1;  // BUCHEN.NTX
inline constexpr int kJournalByDate = 2;     // DATUM.NTX
inline constexpr int kJournalByOp = 3;       // BUCH_OP.NTX
inline constexpr int kJournalByBestand = 4;  // ABS.NTX

// Opens BUCHEN.DBF of the current (year) directory as alias BUCHEN in a
// free work area with its four indexes, the relation "kontonr" into the
// open chart RAHMEN, and the date order. Errors: not_found when the file
// or the chart is missing, locked when another workstation holds it, and
// the table's errors.
Result<data::WorkArea*> OpenJournal(data::Session& session, const data::Dirs& dirs, bool shared);

// The same for the file of any booking kind: table `id` of the current
// directory as `alias` with all its indexes, the relation "kontonr" into
// RAHMEN, and order `order`.
Result<data::WorkArea*> OpenBookingArea(data::Session& session, const data::Dirs& dirs,
                                        data::TableId id, std::string_view alias, int order,
                                        bool shared);

// The text of a tax line: "+ " + the rate in 5 characters with 2 decimals
// + " % " + the label ("+  7.00 % Vorsteuer").
std::string TaxLineText(Money rate, std::string_view label);
// The rate written in a tax line's text, or nullopt when the text is not
// one.
std::optional<Money> RateOfTaxLine(std::string_view text);

// Stores the amounts of a booking in the current journal line: BETRAG,
// BETRAG_S, BETRAG_N (`amounts` as rules::Stored gives them) and MWST_AEND
// ("*" when the tax was changed by hand).
Status StoreAmounts(data::WorkArea& journal, const rules::VatSplit& amounts, bool changed_by_hand);
// Only the three amounts (an asset record keeps its own MWST_AEND).
Status StoreSplit(data::WorkArea& area, const rules::VatSplit& amounts);

// The current line belongs to no open item, opening balance or asset:
// OP, BESTAND and AV 0 (a blank number field would sort apart from 0 in
// the indexes on them).
Status StoreNoLinks(data::WorkArea& journal);

// What the tax line of a booking holds.
struct TaxLine {
  std::string tax_account;  // KONTONR of chart record 1 or 2
  Date datum;
  std::string text;  // TaxLineText()
  Money tax;         // BETRAG_N
  std::string gegen;
  bool changed_by_hand = false;
  int64_t av = 0;  // the asset number of an asset purchase
};
// Appends the tax line after the main line; the journal stands on it.
Status AppendTaxLine(data::WorkArea& journal, const TaxLine& line);

// The chart accounts a posting plan needs besides the booking's own.
struct ChartFacts {
  rules::AccountKind kind = rules::AccountKind::expense;  // ART of the booking account
  int chart_record = 0;                                   // its record number
  std::string input_tax_account;                          // KONTONR of record 1
  std::string output_tax_account;                         // KONTONR of record 2
};
// Looks the booking account and the two tax accounts up in the chart
// (which keeps its position). not_found when an account is missing or its
// kind is not one of E, A, G, V.
Result<ChartFacts> FactsOf(data::WorkArea& chart, std::string_view kontonr);

// The posting of the booking whose main line is the current journal line,
// at `rate` percent: what ST_RECHNEN posted for it. Invalid when the line
// is a tax line or has no date.
Result<rules::Booking> BookingOfLine(data::WorkArea& journal, data::WorkArea& chart, Money rate);
// The same with the rate read from the tax line that follows the main
// line (0 when none follows). The journal is back on the main line.
Result<rules::PostingPlan> PlanOfLine(data::WorkArea& journal, data::WorkArea& chart);

}  // namespace vx::booking
