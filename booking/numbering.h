// Document numbering of the open year: the counters of NUMMER.DBF held in
// memory (app::YearNumbering), raised when a new booking starts and lowered
// again when it is abandoned, so that an abandoned booking leaves no gap;
// the number a booking gets from them; and the reading and writing of the
// numbering record.
//
// With separate numbering (TRENNUNG "J") expense and asset bookings count
// with ABELEG_NR, income bookings with EBELEG_NR and money transfers with
// GBELEG_NR, each behind its prefix; otherwise every booking counts with
// the common counter ZAEHLER, without prefix.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "data/work_area.h"
#include "globals/globals.h"
#include "rules/tax_rate.h"

namespace vx::booking {

// The width of the document-number field BELEG.
inline constexpr size_t kBelegWidth = 8;

bool Automatic(const app::YearNumbering& n);  // AUTOMATIK "J"
bool Separate(const app::YearNumbering& n);   // TRENNUNG "J"

// The counter a booking of account kind `kind` draws its number from.
int64_t& CounterFor(app::YearNumbering& n, rules::AccountKind kind);

// The document number of the counter for `kind` as it stands: the trimmed
// prefix (separate numbering only), zeros up to 6 (separate) or 8 (common)
// digits when NULLEN is "J", then the counter; cut to the field width.
// Examples: prefix "ER", counter 12, zero fill: "ER000012"; common counter
// 7 with zero fill: "00000007".
std::string DocumentNumber(const app::YearNumbering& n, rules::AccountKind kind);

// A new booking starts: with automatic numbering all three separate
// counters (the kind is not known yet) or the common counter go up by 1.
void RaiseCounters(app::YearNumbering& n);
// The booking was abandoned: the same counters go down by 1 again.
void LowerCounters(app::YearNumbering& n);
// A booking of kind `kind` was saved: with automatic separate numbering
// the two counters that do not belong to the kind go back down, so only
// the booking's own counter stays raised.
void KeepOwnCounter(app::YearNumbering& n, rules::AccountKind kind);

// Reads the numbering record (the first record of `nummer`) into `n`.
// Corrupt / invalid as WorkArea::Get reports; not_found for an empty file.
Status LoadNumbering(data::WorkArea& nummer, app::YearNumbering& n);
// Writes the counters and MERK_DAT of `n` into the numbering record and
// makes it durable. Invalid when a counter does not fit its field.
Status SaveNumbering(data::WorkArea& nummer, const app::YearNumbering& n);

}  // namespace vx::booking
