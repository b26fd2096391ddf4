/*
 * Does decimal arithmetic on 64-bit counts of millionths, from reading text to printing it. Ties
 * go away from zero throughout: Round uses RoundInWord, or DivRound near the ends of the range,
 * and products and quotients go through DivRound with 128-bit intermediates. ToString rounds
 * before it prints, and Format and German build on its text, so the displays share one rounding.
 */
#include "base/money.h"

#include <array>
#include <cassert>
#include <cmath>

namespace vx {
namespace {

// num / den rounded half away from zero. REQUIRES: den > 0.
__int128 DivRound(__int128 num, __int128 den) {
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) r = -r;
  // Division truncates toward zero, so a tie or more moves q one step outward: -125 / 10 gives
  // -12, remainder 5, then -13. The sign comes from num because q may be 0, as for -5 / 10.
  if (2 * r >= den) q += (num < 0) ? -1 : 1;
  return q;
}

}  // namespace

Money Money::FromDouble(double d) { return FromMicros(std::llround(d * kOne)); }

std::optional<Money> Money::Parse(std::string_view t, char decimal) {
  size_t i = 0, n = t.size();
  while (i < n && (t[i] == ' ' || t[i] == '\0')) ++i;
  while (n > i && (t[n - 1] == ' ' || t[n - 1] == '\0')) --n;
  if (i == n) return std::nullopt;
  bool neg = false;
  if (t[i] == '-' || t[i] == '+') {
    neg = t[i] == '-';
    ++i;
    while (i < n && t[i] == ' ') ++i;
  }
  // '\0' stands for no thousands separator; the loop tests for it first, so a NUL inside the text
  // is refused, not skipped.
  const char thousands = decimal == ',' ? '.' : '\0';
  // At most INT64_MAX / kOne whole units: ten times that still fits.
  constexpr int64_t kMaxUnits = INT64_MAX / kOne;
  int64_t units = 0;
  int64_t frac = 0;
  int frac_digits = 0;
  bool digits = false, in_frac = false, round_up = false;
  for (; i < n; ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (!in_frac) {
        units = units * 10 + (c - '0');
        if (units > kMaxUnits) return std::nullopt;
      } else if (frac_digits < kScale) {
        frac = frac * 10 + (c - '0');
        ++frac_digits;
      } else if (frac_digits == kScale) {
        // Only the seventh decimal decides; later ones are checked to be digits and dropped. The
        // sign is applied last, so rounding the magnitude up means away from zero.
        round_up = c >= '5';
        ++frac_digits;
      }
    } else if (c == decimal && !in_frac) {
      in_frac = true;
    } else if (thousands && c == thousands && !in_frac) {
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // ".5" arrives as frac 5 with one digit and becomes 500000.
  while (frac_digits < kScale) {
    frac *= 10;
    ++frac_digits;
  }
  // The largest unit count leaves less than one unit of room.
  const int64_t whole = units * kOne;
  // Compared by subtraction, since the sum itself could overflow. A carry into the units is fine:
  // "0.9999995" gives 999999 + 1 = 1000000 micros.
  if (frac + (round_up ? 1 : 0) > INT64_MAX - whole) return std::nullopt;
  int64_t micros = whole + frac + (round_up ? 1 : 0);
  return FromMicros(neg ? -micros : micros);
}

namespace {

// `micros` rounded half away from zero to a multiple of `unit`.
// REQUIRES: the result fits a word.
inline int64_t RoundInWord(int64_t micros, int64_t unit) {
  int64_t q = micros / unit;
  const int64_t r = micros % unit;
  if (2 * (r < 0 ? -r : r) >= unit) q += micros < 0 ? -1 : 1;
  return q * unit;
}

}  // namespace

Money Money::Round(int decimals) const {
  if (decimals >= kScale) return *this;
  int drop = kScale - decimals;
  // The table ends at 10^18, the largest power of ten an int64_t holds.
  if (drop > 18) return Money();
  static constexpr std::array<int64_t, 19> kPowers = [] {
    std::array<int64_t, 19> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
    return p;
  }();
  // For two decimals drop is 4 and unit 10000: 2675000 micros (2.675) are 267 units with remainder
  // 5000, a tie, so 2680000.
  const int64_t unit = kPowers[drop];
  // Away from the ends of the range the rounded value fits a word. Cents,
  // the common case, divide by a constant.
  if (micros_ > -(INT64_MAX - unit) && micros_ < INT64_MAX - unit) {
    return FromMicros(drop == 4 ? RoundInWord(micros_, 10000) : RoundInWord(micros_, unit));
  }
  return FromMicros(static_cast<int64_t>(DivRound(micros_, unit) * unit));
}

std::string Money::ToString(int decimals, char decimal) const {
  if (decimals < 0) decimals = 0;
  if (decimals > kScale) decimals = kScale;
  int64_t r = Round(decimals).micros_;
  bool neg = r < 0;
  // Negated as unsigned, because the smallest int64_t has no positive counterpart.
  uint64_t a = neg ? -(uint64_t)r : (uint64_t)r;
  uint64_t units = a / kOne, frac = a % kOne;
  std::string s = std::to_string(units);
  if (decimals > 0) {
    // Adding kOne keeps leading zeros: 50000 becomes "1050000", and two places from index 1 are
    // "05".
    std::string f = std::to_string(frac + kOne).substr(1, decimals);
    s += decimal;
    s += f;
  }
  if (neg && (units != 0 || frac != 0)) s.insert(s.begin(), '-');
  return s;
}

std::string Money::Format(int width, int decimals, char decimal) const {
  std::string s = ToString(decimals, decimal);
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

std::string Money::German(int decimals) const {
  std::string s = ToString(decimals, ',');
  size_t start = (s[0] == '-') ? 1 : 0;
  size_t end = s.find(',');
  if (end == std::string::npos) end = s.size();
  // Working from the right keeps the positions still to come valid: "1234567,89" gets a point at
  // 4, then at 1. Starting behind the sign prevents "-.999,50".
  for (size_t pos = end; pos > start + 3; pos -= 3) s.insert(pos - 3, 1, '.');
  return s;
}

Money Money::operator*(Money o) const {
  // The raw product is scaled by 10^12; one division by kOne brings it back to 10^6.
  return FromMicros(static_cast<int64_t>(DivRound((__int128)micros_ * o.micros_, kOne)));
}

Money Money::operator/(Money o) const {
  assert(o.micros_ != 0);
  // Scaled up before dividing, as the two scales cancel out: 1 / 3 is 10^12 / 3000000, rounded to
  // 333333.
  __int128 num = (__int128)micros_ * kOne;
  __int128 den = o.micros_;
  // DivRound needs a positive divisor, so the sign moves to the numerator.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return FromMicros(static_cast<int64_t>(DivRound(num, den)));
}

}  // namespace vx
