// Index keys as the index files store them: every key of one index has the
// same length and compares byte by byte (memcmp), whatever its type.
//
//   C  the key text itself, padded with blanks or cut to the key length
//   N  8 bytes: the number in millionths as a 64-bit integer with the sign
//      bit flipped, big-endian, so that byte order is numeric order
//   D  4 bytes: the Julian day number big-endian (the empty date is 0 and
//      sorts first)
//
// An entry of an index is the key followed by the record number (4 bytes
// big-endian): equal keys then stay in record-number order and every entry
// is unique.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"

namespace vx::data {

enum class KeyType : char { character = 'C', numeric = 'N', date = 'D' };

inline constexpr int kNumericKeyLength = 8;
inline constexpr int kDateKeyLength = 4;
inline constexpr int kRecnoLength = 4;
// The longest character key (dBASE keys are at most 250 bytes).
inline constexpr int kMaxKeyLength = 250;

// True for 'C', 'N', 'D'.
bool IsKeyType(char c);

// The stored key length of a type: `char_length` for C, 8 for N, 4 for D.
int KeyLengthOf(KeyType type, int char_length);

// `text` padded with blanks or cut to `length` bytes.
std::string CharKey(std::string_view text, int length);
std::string NumericKey(Money m);
std::string DateKey(Date d);

// Writes the same encodings into `out` (the key builders use these to fill a
// buffer without allocating). REQUIRES: out has room for the key.
void PutNumericKey(Money m, char* out);
void PutDateKey(Date d, char* out);

// The number or date a stored key holds. REQUIRES: the key has that type's length.
Money NumericKeyValue(std::string_view key);
Date DateKeyValue(std::string_view key);

// Entry = key + record number.
void PutRecno(uint32_t recno, char* out);
uint32_t GetRecno(const char* in);
std::string MakeEntry(std::string_view key, uint32_t recno);

}  // namespace vx::data
