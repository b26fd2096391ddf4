// The value an entry field shows and edits: a text (cp437 bytes), a number
// (with the width and decimals it is shown with), a date, a logical, or
// nothing (a variable without a value, shown as "NIL"). Pictures, the field
// editor and the masks work on it; where the values come from (table fields,
// memory variables, expressions) is the business of the layers above.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/date.h"
#include "base/money.h"

namespace vx::screen {

enum class ValueType : uint8_t { nil, character, numeric, date, logical };

// A number carries the width and decimals it is shown with: a table field
// those of its field (N 5,2 -> 5, 2); a computed number width 0, which means
// "the default": ten digits before the point (twenty for values of ten or
// more digits), plus the point and the decimals when there are any.
// Invariant: decimals is 0..6 (Money's precision), width 0..255.
class Value {
 public:
  Value() = default;  // nil
  static Value Char(std::string s);
  static Value Char(std::string_view s) { return Char(std::string(s)); }
  static Value Char(const char* s) { return Char(std::string(s)); }
  // Decimals beyond 0..6 and widths beyond 0..255 are taken as the nearest
  // of these.
  static Value Number(Money m, int decimals = 0, int width = 0);
  static Value Int(int64_t n, int width = 0) { return Number(Money::FromInt(n), 0, width); }
  static Value FromDate(Date d);
  static Value Logical(bool b);

  ValueType type() const { return static_cast<ValueType>(v_.index()); }
  bool is_nil() const { return type() == ValueType::nil; }
  bool is_character() const { return type() == ValueType::character; }
  bool is_numeric() const { return type() == ValueType::numeric; }
  bool is_date() const { return type() == ValueType::date; }
  bool is_logical() const { return type() == ValueType::logical; }

  // REQUIRES: the value has the type asked for (asserted).
  const std::string& str() const;
  Money number() const;
  Date date() const;
  bool logical() const;
  int width() const { return width_; }
  int decimals() const { return decimals_; }
  // The width a number is shown with: width(), or the default above.
  int DisplayWidth() const;

  // The same value, width and decimals included.
  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, std::string, Money, Date, bool> v_;
  uint8_t width_ = 0;
  uint8_t decimals_ = 0;
};

// Whether an edit changed a value: texts byte for byte, numbers, dates and
// logicals by value (a number read back with its field's width is the same
// number). Values of different types differ.
bool SameValue(const Value& a, const Value& b);

}  // namespace vx::screen
