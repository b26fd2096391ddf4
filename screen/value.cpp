/*
 * Builds values of the five kinds and reads them back. Each factory fills one alternative of the
 * variant, whose index is the type, and Number alone also sets width and decimals.
 */
#include "screen/value.h"

#include <algorithm>
#include <cassert>

namespace vx::screen {
namespace {

// Clamping comes before the narrowing: a width of 300 becomes 255, where the cast alone would give
// 44.
uint8_t ClampedByte(int n, int max) { return static_cast<uint8_t>(std::clamp(n, 0, max)); }

}  // namespace

Value Value::Char(std::string s) {
  Value v;
  v.v_ = std::move(s);
  return v;
}

Value Value::Number(Money m, int decimals, int width) {
  Value v;
  v.v_ = m;
  v.decimals_ = ClampedByte(decimals, Money::kScale);
  v.width_ = ClampedByte(width, 255);
  return v;
}

Value Value::FromDate(Date d) {
  Value v;
  v.v_ = d;
  return v;
}

Value Value::Logical(bool b) {
  Value v;
  v.v_ = b;
  return v;
}

const std::string& Value::str() const {
  assert(is_character());
  return std::get<std::string>(v_);
}

Money Value::number() const {
  assert(is_numeric());
  return std::get<Money>(v_);
}

Date Value::date() const {
  assert(is_date());
  return std::get<Date>(v_);
}

bool Value::logical() const {
  assert(is_logical());
  return std::get<bool>(v_);
}

int Value::DisplayWidth() const {
  if (width_ != 0) return width_;
  Money m = number();
  // The limits differ because the minus sign takes a place: -999999999 still fits ten characters,
  // -1000000000 needs eleven. With two decimals, 12.50 gets 10 + 1 + 2 = 13.
  bool wide = m >= Money::FromInt(10000000000) || m <= Money::FromInt(-1000000000);
  int w = wide ? 20 : 10;
  return decimals_ > 0 ? w + 1 + decimals_ : w;
}

bool SameValue(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case ValueType::nil:
      return true;
    case ValueType::character:
      return a.str() == b.str();
    case ValueType::numeric:
      // Width and decimals are left out here, unlike in operator==.
      return a.number() == b.number();
    case ValueType::date:
      return a.date() == b.date();
    case ValueType::logical:
      return a.logical() == b.logical();
  }
  return false;
}

}  // namespace vx::screen
