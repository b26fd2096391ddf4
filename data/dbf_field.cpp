/*
 * Translates between the fixed-width bytes of DBF fields and typed values. The Parse functions
 * answer with true or false and leave the output alone on failure; the Decode functions for
 * numbers and dates build on them and add an error that names the place. Blank fields are valid
 * and give zero or an empty date. The Encode functions fill the full width of a field and write no
 * terminator, so the caller must provide that much room.
 */
#include "data/dbf_field.h"

#include <bit>
#include <cstring>

#include "base/cp437.h"
#include "data/expr/value.h"

namespace vx::data {
namespace {

// True for empty input as well; passing the same character twice tests for a single one.
bool AllOf(std::string_view s, char a, char b) {
  for (char c : s) {
    if (c != a && c != b) return false;
  }
  return true;
}

// Control bytes are shown as '?'. The cast keeps bytes from 0x80 up, such as CP437 umlauts, from
// counting as negative and being replaced too.
Status Bad(const std::string& where, std::string_view what, std::string_view bytes) {
  std::string shown;
  for (char c : bytes) shown += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  return Status::Corrupt(where + ": " + std::string(what) + " \"" + shown + "\"");
}

constexpr uint64_t kEightBlanks = 0x2020202020202020ull;

// The first byte of [p, end) that is not a blank (end when there is none),
// eight bytes at a time.
const char* SkipBlanks(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // Blank bytes become zero, so the lowest nonzero byte in memory order is the answer. For "
    // -12.5" on a little-endian machine the first set bit is bit 24, and 24 / 8 = 3 is the
    // position of the minus.
    const uint64_t other = w ^ kEightBlanks;
    if (other != 0)
      return p + (std::endian::native == std::endian::little ? std::countr_zero(other) / 8
                                                             : std::countl_zero(other) / 8);
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

// The shape numbers are stored in: blanks, an optional minus, one to
// twelve digits, optionally a point and at most six digits, nothing after.
// Such bytes are read here without the general parser's cases; false
// leaves any other bytes to Money::Parse, which gives the same value for
// these.
bool ParseStoredShape(std::string_view b, Money* out) {
  static constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  const char* p = SkipBlanks(b.data(), b.data() + b.size());
  const char* end = b.data() + b.size();
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  const char* digits = p;
  int64_t units = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') <= 9) units = units * 10 + (*p++ - '0');
  // An all-blank field ends here without a digit and is left to the caller.
  if (p == digits || p - digits > 12) return false;
  int64_t frac = 0;
  int frac_digits = 0;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && frac_digits < 6 && static_cast<unsigned char>(*p - '0') <= 9) {
      frac = frac * 10 + (*p++ - '0');
      ++frac_digits;
    }
  }
  // A seventh decimal or a trailing blank also stops before the end and goes to the general
  // parser.
  if (p != end) return false;
  // "-12.50" has units 12, frac 50 and two decimals: 12 * 1000000 + 50 * 10000 = 12500000, negated
  // afterwards. Twelve digits keep the sum below 10^18, within int64_t.
  const int64_t micros = units * kPow10[6] + frac * kPow10[6 - frac_digits];
  *out = Money::FromMicros(neg ? -micros : micros);
  return true;
}

// Whether the eight bytes at `p` are all ASCII digits.
bool AllDigits8(const char* p) {
  // At the edges: '/' (0x2F) minus 0x30 borrows, ':' (0x3A) plus 0x46 gives 0x80, while '9' gives
  // 0x7F and stays below the top bit.
  uint64_t w;
  std::memcpy(&w, p, 8);
  // A byte below '0' borrows into its top bit, one above '9' carries into it.
  return (((w - 0x3030303030303030ull) | (w + 0x4646464646464646ull)) & 0x8080808080808080ull) == 0;
}

}  // namespace

// The common shape is tried first for speed; blanks and NUL bytes count as zero, and the rest goes
// to the general parser.
bool ParseNumeric(std::string_view bytes, Money* out) {
  if (ParseStoredShape(bytes, out)) return true;
  if (AllOf(bytes, ' ', '\0')) {
    *out = Money();
    return true;
  }
  auto m = Money::Parse(bytes);
  if (!m) return false;  // stars (an overflow other tools wrote) included
  *out = *m;
  return true;
}

bool ParseDate(std::string_view bytes, Date* out) {
  // Eight zeros mean no date, just as blanks do.
  if (AllOf(bytes, ' ', '\0') || AllOf(bytes, '0', '0')) {
    *out = Date();
    return true;
  }
  auto d = Date::FromDtos(bytes);
  if (!d) return false;
  *out = *d;
  return true;
}

bool ParseMonth(std::string_view bytes, int* month) {
  if (bytes.size() == 8 && AllDigits8(bytes.data())) {
    auto v = [&bytes](size_t i) { return bytes[i] - '0'; };
    const int y = v(0) * 1000 + v(1) * 100 + v(2) * 10 + v(3), m = v(4) * 10 + v(5),
              d = v(6) * 10 + v(7);
    // Accepts 20240229 with month 2 directly. 20250229 fails the day test and falls through to
    // ParseDate(), which also handles blank fields.
    if (y >= 1 && d >= 1 && d <= Date::DaysInMonth(y, m)) {
      *month = m;
      return true;
    }
  }
  Date date;
  if (!ParseDate(bytes, &date)) return false;
  *month = date.month();
  return true;
}

Result<Money> DecodeNumeric(std::string_view bytes, const std::string& where) {
  Money m;
  if (ParseNumeric(bytes, &m)) return m;
  // Stars are tested first to give overflow its own message; after that, bytes made up of number
  // characters alone are reported as out of range.
  if (bytes.find('*') != std::string_view::npos) return Bad(where, Dos("Zahl übergelaufen"), bytes);
  if (bytes.find_first_not_of(" -+.0123456789") == std::string_view::npos) {
    return Bad(where, Dos("Zahl außerhalb des Bereichs"), bytes);
  }
  return Bad(where, "keine Zahl", bytes);
}

Result<Date> DecodeDate(std::string_view bytes, const std::string& where) {
  Date d;
  if (ParseDate(bytes, &d)) return d;
  return Bad(where, "kein Datum", bytes);
}

// Blank or unknown characters count as false, without an error.
bool DecodeLogical(std::string_view bytes) {
  if (bytes.empty()) return false;
  char c = bytes[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

Result<uint32_t> DecodeMemoPointer(std::string_view bytes, const std::string& where) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\0')) ++i;
  if (i == bytes.size()) return uint32_t{0};
  uint64_t block = 0;
  for (; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c < '0' || c > '9') return Bad(where, "keine Memo-Blocknummer", bytes);
    block = block * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so `block` is at most UINT32_MAX before the next multiplication and
    // cannot overflow 64 bits. 4294967296 is the first number refused.
    if (block > UINT32_MAX) return Bad(where, Dos("Memo-Blocknummer zu groß"), bytes);
  }
  return static_cast<uint32_t>(block);
}

Status EncodeNumeric(Money m, const Field& field, char* out) {
  std::string text = expr::NumberText(m, field.length, field.decimals);
  // Stars or a wrong length mean the value does not fit. The check precedes the copy, so a refused
  // value leaves the record unchanged.
  if (text.size() != static_cast<size_t>(field.length) || text.find('*') != std::string::npos) {
    return Status::Invalid("Feld " + field.name + ": " + m.ToString(field.decimals) +
                           " passt nicht in das Feld (N " + std::to_string(field.length) + "," +
                           std::to_string(field.decimals) + ")");
  }
  std::memcpy(out, text.data(), text.size());
  return Status::Ok();
}

void EncodeDate(Date d, char* out) {
  std::string s = d.Dtos();
  std::memcpy(out, s.data(), 8);
}

void EncodeLogical(bool b, char* out) { *out = b ? 'T' : 'F'; }

// Right-aligned in ten bytes: 123 becomes seven blanks and "123", and the largest uint32_t has
// exactly ten digits. Block 0 stays blank, which DecodeMemoPointer() reads as 0 again.
void EncodeMemoPointer(uint32_t block, char* out) {
  std::memset(out, ' ', 10);
  if (block == 0) return;
  std::string s = std::to_string(block);
  std::memcpy(out + 10 - s.size(), s.data(), s.size());
}

// Longer text is cut at the field length without an error; shorter text is padded with blanks.
void EncodeText(std::string_view text, const Field& field, char* out) {
  size_t n = std::min(text.size(), static_cast<size_t>(field.length));
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', static_cast<size_t>(field.length) - n);
}

}  // namespace vx::data
