// The values of the expression language and of memory variables: character
// (cp437 bytes), numeric (decimal, with the xBase display width and
// decimals), date, logical, array and nil.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/date.h"
#include "base/money.h"

namespace vx::expr {

enum class Type : uint8_t { nil, character, numeric, date, logical, array };

class Value;
using Array = std::vector<Value>;

// One value. Copying a character value copies its bytes; copying an array
// value shares the array (xBase arrays are references).
//
// A numeric value carries the width and decimals STR() shows it with when no
// width is given: a field value those of its field (N 5,2 -> 5, 2); a
// computed value width 0, which means "the default": ten digits before the
// point (twenty for values of ten or more digits), plus the point and the
// decimals when there are any.
// Invariant: width() and decimals() are meaningful only for numerics;
// decimals is 0..6 (Money's precision).
class Value {
 public:
  Value() = default;  // nil
  static Value Char(std::string s);
  static Value Char(std::string_view s) { return Char(std::string(s)); }
  static Value Char(const char* s) { return Char(std::string(s)); }
  // decimals beyond 0..6 and widths beyond 0..255 (a field of a foreign
  // table, say N 20,8) are taken as the nearest of these.
  static Value Number(Money m, int decimals = 0, int width = 0);
  static Value Int(int64_t n, int width = 0) { return Number(Money::FromInt(n), 0, width); }
  static Value FromDate(Date d);
  static Value Logical(bool b);
  // A fresh array of n nil elements.
  static Value NewArray(size_t n = 0);
  static Value FromArray(Array elements);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_nil() const { return type() == Type::nil; }
  bool is_character() const { return type() == Type::character; }
  bool is_numeric() const { return type() == Type::numeric; }
  bool is_date() const { return type() == Type::date; }
  bool is_logical() const { return type() == Type::logical; }
  bool is_array() const { return type() == Type::array; }
  // The xBase type letter: C, N, D, L, A, U (nil).
  char TypeLetter() const;

  // REQUIRES: the value has the type asked for (asserted).
  const std::string& str() const;
  Money number() const;
  Date date() const;
  bool logical() const;
  Array& array() const;
  int width() const { return width_; }
  int decimals() const { return decimals_; }
  // The width STR() uses: width(), or the default described above.
  int DisplayWidth() const;

  // Setters that keep the string's buffer, so a Value reused as the output
  // of a field read or an evaluation allocates only when it grows.
  void SetChar(std::string_view s);
  std::string& MutableStr();  // turns the value into an empty character value first if needed
  void SetNumber(Money m, int decimals = 0, int width = 0);
  void SetDate(Date d);
  void SetLogical(bool b);
  void SetNil();

 private:
  std::variant<std::monostate, std::string, Money, Date, bool, std::shared_ptr<Array>> v_;
  uint8_t width_ = 0;
  uint8_t decimals_ = 0;
};

// The German name of a type for messages ("Zeichen", "Zahl", "Datum",
// "Logisch", "Feld", "NIL").
std::string TypeName(Type t);

// xBase comparison of two values of the same type: <0, 0, >0.
// Character values under `exact` false (SET EXACT OFF) compare only as many
// bytes as the right side has when the left side is longer, so "ABC" = "AB"
// and anything = ""; with `exact` trailing blanks are ignored. Numbers,
// dates (the empty date first) and logicals (.F. < .T.) compare by value.
// Throws FatalError(type) for different types, arrays and nil.
int Compare(const Value& a, const Value& b, bool exact = false);
// Byte-for-byte equality (the == operator): also for nil (== nil only) and
// arrays (the same array). Throws FatalError(type) for different types.
bool ExactlyEqual(const Value& a, const Value& b);

// True when the value is "empty" in the xBase sense: blank text, zero,
// the empty date, .F., nil, an array without elements.
bool IsEmpty(const Value& v);

// The STR() text of a number: right-aligned in `width` with `decimals`
// places, rounded half away from zero; `width` stars when it does not fit.
std::string NumberText(Money m, int width, int decimals);
// STR(n) with no width: DisplayWidth() and decimals() of the value.
// REQUIRES: v.is_numeric().
std::string NumberText(const Value& v);

// The text a value is shown as on the screen: characters unchanged, numbers
// as NumberText, dates dd.mm.yy (dd.mm.yyyy with century), logicals ".T." /
// ".F.", nil "NIL", arrays "{...}".
std::string DisplayText(const Value& v, bool century = false);

}  // namespace vx::expr
