// The fields of a BUCHEN.DBF record as the passes over the journal read
// them (rules/journal_line.h): the rebuild of the balances, the balance
// correction's walk in date order and the bookings behind the amounts of
// the evaluations.
#pragma once

#include "base/status.h"
#include "data/record_scanner.h"
#include "data/table.h"
#include "rules/journal_line.h"

namespace vx::rules {
class RebuildAccumulator;
}  // namespace vx::rules

namespace vx::booking {

// The fields of a journal record that the passes read.
struct JournalFields {
  data::TextView kontonr, beleg, text, steuersatz, gegen;
  data::DateView datum;
  data::NumericView betrag, betrag_n, betrag_s;
};
// Corrupt naming the field when the journal lacks one.
Result<JournalFields> JournalFieldsOf(const data::Table& journal);

// The line of record `rec` (texts pointing into it). False when a number
// or the date is not readable (the caller names the record).
bool ReadLine(const JournalFields& f, const char* rec, rules::LineView* out);
// ReadLine with the line's account and money account looked up in `acc`
// (`*own`, `*money` as acc.Find gives them), the fields read as words.
bool ReadLine(const JournalFields& f, const char* rec, const rules::RebuildAccumulator& acc,
              rules::LineView* out, int* own, int* money);

}  // namespace vx::booking
