// Field access of the work areas the client and year stores use: reading
// and writing one field of the current record by name. A field that is
// missing or whose bytes are not a value of its type is a damaged table,
// and a value the field cannot hold a program error; both end the program
// through its error window (FatalError naming the file and the procedure).
#pragma once

#include <string>
#include <string_view>

#include "base/date.h"
#include "base/error.h"
#include "base/money.h"
#include "base/status.h"
#include "data/expr/value.h"
#include "data/work_area.h"

namespace vx::master {

// The fatal error of a failed table operation in `procedure`.
FatalError TableError(const Status& s, std::string_view name, std::string_view procedure);
// Throws TableError when `s` failed.
void Check(const Status& s, std::string_view name, std::string_view procedure);

// The value of a field of the current record.
expr::Value Field(data::WorkArea& area, std::string_view field);
// A character field as stored (padded) and trimmed.
std::string Text(data::WorkArea& area, std::string_view field);
std::string Trimmed(data::WorkArea& area, std::string_view field);
Money Number(data::WorkArea& area, std::string_view field);
Date DateField(data::WorkArea& area, std::string_view field);

// REPLACE of one field of the current record.
void Put(data::WorkArea& area, std::string_view field, const expr::Value& v);
void PutText(data::WorkArea& area, std::string_view field, std::string_view text);
void PutNumber(data::WorkArea& area, std::string_view field, Money m);
void PutDate(data::WorkArea& area, std::string_view field, Date d);
// Copies a field of the same name from the current record of `from`.
void CopyField(data::WorkArea& from, data::WorkArea& to, std::string_view field);

}  // namespace vx::master
