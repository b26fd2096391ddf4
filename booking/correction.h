// The change and deletion of saved journal bookings, without screen: the
// lines read for the rules of rules/correction.h, the values of
// a booking before a change and their return, the reversal of a posting
// (LOESCH_ST: the plan of the stored booking applied negated, so it is the
// exact mirror of what the posting did), the amount taken off one account
// (LOESCH_ABS), the deletion of a booking with its tax line, the rewrite of
// the tax line after a change and the return of a deleted part payment to
// its open item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "data/work_area.h"
#include "rules/correction.h"
#include "rules/tax_rate.h"

namespace vx::booking {

// The two lines of a warning box (cp437).
using Refusal = rules::Refusal;

// The current journal line as the change and deletion rules judge it.
rules::SavedLine SavedLineOf(data::WorkArea& journal);

// rules::ChangeRefusal / rules::DeletionRefusal of the current journal line.
std::optional<Refusal> ChangeRefusal(data::WorkArea& journal);
std::optional<Refusal> DeletionRefusal(data::WorkArea& journal);

// The fields of a journal line that a change may touch (the I_* values).
struct LineValues {
  std::string kontonr;
  Date datum;
  std::string beleg;
  std::string text;
  Money betrag, betrag_s, betrag_n;
  std::string steuersatz;
  std::string gegen;
  std::string mwst_aend;
  bool operator==(const LineValues&) const = default;
};
Result<LineValues> ReadLine(data::WorkArea& journal);
// Writes the values back into the current line (a rejected change).
Status RestoreLine(data::WorkArea& journal, const LineValues& v);

// Whether the record physically following the current main line is its tax
// line (blank document number, text beginning with "+"). The journal is
// back on the main line.
Result<bool> HasTaxLine(data::WorkArea& journal);

// The seven values LOESCH_ST is called with: the stored booking of a
// journal line, an asset or a part payment.
struct StoredBooking {
  Date datum;
  Money gross, tax, net;      // BETRAG, BETRAG_S, BETRAG_N
  std::string account;        // KONTONR
  std::string money_account;  // GEGEN
  std::string code;           // STEUERSATZ
  // The rate the booking was posted at; only whether it is 0 matters (the
  // tax account was posted only then). Unknown: taken as 0 when the tax is.
  std::optional<Money> rate;
};
// The plan the posting of `b` made (its month, accounts and statistics).
// not_found when an account is missing from the chart; invalid without a
// date.
Result<rules::PostingPlan> PlanOfStored(data::WorkArea& chart, const StoredBooking& b);

// LOESCH_ST: undoes the posting of `b` by applying its plan negated. The
// chart keeps its position and order.
Status LoeschSt(PostingStore& store, data::WorkArea& chart, const StoredBooking& b);
// LOESCH_ST of the booking whose main line is the current journal line
// (its rate read from its tax line). The journal stays on the line.
Status ReverseLine(PostingStore& store, data::WorkArea& journal, data::WorkArea& chart);

// LOESCH_ABS: takes `amount` off the balances of `account` in the month of
// `date` (SALDOm, EB, UMSATZ) and carries the month-start balances forward.
Status LoeschAbs(PostingStore& store, Money amount, Date date, std::string_view account);

// Deletes the booking whose main line is the current journal line: its
// posting reversed, the main line and the tax line following it marked
// deleted, all made durable. The journal then stands on the nearest
// remaining line in its controlling order (the one before, or the one
// after it when it was the first; end of file when none is left). All or
// nothing: not_found naming the account or the tax code when the chart or
// the statistics lack a record the reversal needs, and nothing is changed
// then; the tables' errors.
Status DeleteBooking(PostingStore& store, data::WorkArea& journal, data::WorkArea& chart);

// After an accepted change: the tax line following the current main line
// receives the new date, text, tax amount, money account and hand-change
// mark. The journal is back on the main line. not_found when no tax line
// follows.
Status RewriteTaxLine(data::WorkArea& journal, Date datum, std::string_view text, Money tax,
                      std::string_view gegen, bool changed_by_hand);

// rules::NegativeAfterDeletion of the current line: the money account the
// deletion takes money from (for a transfer the booking account, for an
// income booking its money account) looked up in the chart, which keeps
// its position and order.
Result<std::optional<Refusal>> NegativeAfterDeletion(data::WorkArea& journal,
                                                     data::WorkArea& chart);

// A deleted part payment: its record in the open items (OP number `op`
// through the OFFEN order, order 4) is marked deleted, its amount is given
// back to the remainder of its open item (found by SATZNUMMER, order 3),
// and the item's part-payment mark is cleared when nothing is paid any
// more. not_found when the part payment is not there (nothing changes).
// With `undo`, each record goes into the log (synced) before it changes.
Status GiveBackPartPayment(data::WorkArea& offpost, int64_t op, UndoLog* undo = nullptr);

}  // namespace vx::booking
