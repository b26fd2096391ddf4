// The field encodings of a dBASE III record and their checked decoding.
//
//   C  text, left-aligned, blank-padded (code page 437)
//   N  ASCII digits right-aligned with leading blanks, '-' directly before
//      the digits, '.' and exactly `decimals` digits when decimals > 0;
//      all blanks = 0. A value that does not fit is refused, never written
//      as stars.
//   D  "YYYYMMDD", eight blanks for the empty date ("00000000" read as empty)
//   L  'T' / 'F' written; T t Y y read as true, anything else false
//   M  the .DBT block number as digits right-aligned in 10 bytes; blanks
//      (or NULs) for no memo
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/table.h"

namespace vx::data {

// The bytes of `field` in the record.
inline std::string_view FieldBytes(const char* record, const Field& field) {
  return std::string_view(record + field.offset, static_cast<size_t>(field.length));
}

// Fast decoders for loops over many records: false when the bytes are not a
// value of the type (the caller then names the place in its message).
bool ParseNumeric(std::string_view bytes, Money* out);
bool ParseDate(std::string_view bytes, Date* out);
// The month (1 to 12) of the date ParseDate reads, 0 for the empty date.
bool ParseMonth(std::string_view bytes, int* month);

// Decoders: corrupt, with `where` (file, record and field) in the message,
// when the bytes are not a value of the type.
Result<Money> DecodeNumeric(std::string_view bytes, const std::string& where);
Result<Date> DecodeDate(std::string_view bytes, const std::string& where);
bool DecodeLogical(std::string_view bytes);
// The block number of a memo pointer; 0 for none.
Result<uint32_t> DecodeMemoPointer(std::string_view bytes, const std::string& where);

// Encoders write exactly field.length bytes at `out`.
// Invalid (nothing written) when the number does not fit the field's width
// after rounding to its decimals.
Status EncodeNumeric(Money m, const Field& field, char* out);
void EncodeDate(Date d, char* out);
void EncodeLogical(bool b, char* out);
void EncodeMemoPointer(uint32_t block, char* out);
// Text cut or blank-padded to the field length.
void EncodeText(std::string_view text, const Field& field, char* out);

}  // namespace vx::data
