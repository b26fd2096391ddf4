// Document numbering of the open year: the counters of NUMMER.DBF held in
// memory (app::YearNumbering) under the numbering rules of
// rules/numbering.h, and the reading and writing of the numbering record.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "data/work_area.h"
#include "globals/globals.h"
#include "rules/numbering.h"
#include "rules/tax_rate.h"

namespace vx::booking {

bool Automatic(const app::YearNumbering& n);  // AUTOMATIK "J"
bool Separate(const app::YearNumbering& n);   // TRENNUNG "J"

// The counters of the year's numbering as the numbering rules take them,
// and their values written back after a rule moved them.
rules::DocumentCounters CountersOf(const app::YearNumbering& n);
void TakeCounters(app::YearNumbering& n, const rules::DocumentCounters& c);

// The numbering rules (rules/numbering.h) applied to the year's numbering
// held in memory.
std::string DocumentNumber(const app::YearNumbering& n, rules::AccountKind kind);
void RaiseCounters(app::YearNumbering& n);
void LowerCounters(app::YearNumbering& n);
void KeepOwnCounter(app::YearNumbering& n, rules::AccountKind kind);
bool CounterFits(const app::YearNumbering& n, rules::AccountKind kind);
bool StepCounter(app::YearNumbering& n, rules::AccountKind kind, int by);

// Reads the numbering record (the first record of `nummer`) into `n`.
// Corrupt / invalid as WorkArea::Get reports; not_found for an empty file.
Status LoadNumbering(data::WorkArea& nummer, app::YearNumbering& n);
// Writes the counters and MERK_DAT of `n` into the numbering record and
// makes it durable. Invalid when a counter does not fit its field.
Status SaveNumbering(data::WorkArea& nummer, const app::YearNumbering& n);

}  // namespace vx::booking
