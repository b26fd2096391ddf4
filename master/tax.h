// The tax-rate table STEUER.DBF: which records are fixed, a record as a
// tax code with its valid rate, and the writing back of an edited record.
#pragma once

#include <cstdint>
#include <string>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/work_area.h"
#include "rules/tax_rate.h"

namespace vx::master {

// The editing copies of one tax-rate record.
struct TaxRecord {
  std::string match;      // ST_MATCH
  Money a_satz;           // ST_ASATZ
  std::string bemerkung;  // ST_BEMERK
  Date datum;             // ST_DATUM
  Money n_satz;           // ST_NSATZ
};

// The current record of an open STEUER.DBF area. Errors: corrupt for a
// field whose bytes are no value of its type; invalid on the end of file.
Result<TaxRecord> ReadTaxRecord(data::WorkArea& steuer);

// The record as the rule of the valid rate reads it.
rules::TaxCode TaxCodeOf(const TaxRecord& r);

// Writes the current rate and remark (`aktuell`) or the change date and the
// new rate into the current record and flushes it. Errors: invalid for a
// fixed record or a rate that does not fit its field; io.
Status WriteTaxRecord(data::WorkArea& steuer, const TaxRecord& r, bool aktuell);

}  // namespace vx::master
