// Decimal money and the numbers of the expression language: a fixed-point
// value with six fractional digits in a 64-bit integer (range about
// +-9.2e12), exact in parsing, sums and comparisons.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Invariant: the value is micros_ / 10^6 exactly. Products and quotients are
// rounded to six decimals half away from zero; Round() is the one rounding
// of the program (commercial rounding: 2.675 -> 2.68, -0.125 -> -0.13).
class Money {
 public:
  static constexpr int kScale = 6;
  static constexpr int64_t kOne = 1000000;

  constexpr Money() = default;
  static constexpr Money FromMicros(int64_t micros) { Money m; m.micros_ = micros; return m; }
  static constexpr Money FromInt(int64_t units) { return FromMicros(units * kOne); }
  static constexpr Money FromCents(int64_t cents) { return FromMicros(cents * 10000); }
  // Nearest value to d (for tests and ratios only; never for amounts).
  static Money FromDouble(double d);

  // Parses "  -1234.50", "1234", "-.5", "+3" with blanks around. decimal is
  // the decimal separator; with decimal == ',' a '.' is taken as a thousands
  // separator and skipped ("1.234,50"). More than six decimals are rounded.
  // Returns nullopt on anything else (an empty or blank text included).
  static std::optional<Money> Parse(std::string_view text, char decimal = '.');

  constexpr int64_t micros() const { return micros_; }
  double ToDouble() const { return static_cast<double>(micros_) / kOne; }
  // Whole units, truncated toward zero (xBase INT()).
  int64_t Truncated() const { return micros_ / kOne; }
  // The value in cents after Round(2).
  int64_t Cents() const { return Round(2).micros_ / 10000; }

  // Rounds half away from zero to `decimals` places (0..6); negative
  // decimals round to tens, hundreds, ...
  Money Round(int decimals) const;
  // Plain text with exactly `decimals` places after rounding: "-1234.50".
  std::string ToString(int decimals, char decimal = '.') const;
  // Right-aligned in `width`; when it does not fit, `width` stars (xBase).
  std::string Format(int width, int decimals, char decimal = '.') const;
  // German display with thousands points and decimal comma: "1.234,50".
  std::string German(int decimals = 2) const;

  constexpr bool IsZero() const { return micros_ == 0; }
  constexpr int Sign() const { return (micros_ > 0) - (micros_ < 0); }
  constexpr Money Abs() const { return FromMicros(micros_ < 0 ? -micros_ : micros_); }

  constexpr Money operator-() const { return FromMicros(-micros_); }
  constexpr Money operator+(Money o) const { return FromMicros(micros_ + o.micros_); }
  constexpr Money operator-(Money o) const { return FromMicros(micros_ - o.micros_); }
  Money operator*(Money o) const;
  // REQUIRES: o is not zero (callers check; the expression language reports it).
  Money operator/(Money o) const;
  Money& operator+=(Money o) { micros_ += o.micros_; return *this; }
  Money& operator-=(Money o) { micros_ -= o.micros_; return *this; }
  Money& operator*=(Money o) { return *this = *this * o; }

  constexpr auto operator<=>(const Money&) const = default;

 private:
  int64_t micros_ = 0;
};

}  // namespace vx
