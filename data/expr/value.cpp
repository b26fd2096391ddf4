/*
 * Stores a value as a variant whose index doubles as its Type, so type tests, type letters and
 * comparisons all rest on one tag. The variant's alternatives must therefore stay in the order of
 * the Type enum. Factories start from nil and fill in one alternative; numbers pass through
 * SetNumber, which limits width and decimals to what a byte field may hold. Comparisons settle the
 * types before they read the contents, since the typed getters assert. Number output takes its
 * width from DisplayWidth and ends in NumberText.
 */
#include "data/expr/value.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/error.h"

namespace vx::expr {
namespace {

constexpr int kMaxWidth = 255;

// Limits before narrowing: a width of 300 becomes 255, where a bare cast would wrap it to 44.
uint8_t ClampedByte(int n, int max) { return static_cast<uint8_t>(std::clamp(n, 0, max)); }

[[noreturn]] void TypeMismatch(const Value& a, const Value& b) {
  throw FatalError(ErrorKind::type, "Typfehler beim Vergleich",
                   TypeName(a.type()) + " / " + TypeName(b.type()));
}

// The xBase string comparison (see Compare in value.h).
int CompareText(std::string_view a, std::string_view b, bool exact) {
  // Only the longer side loses blanks, and only down to the other's length: "AB  " against "AB"
  // becomes equal, while "ABC" against "AB" stays longer and gives 1.
  if (exact) {
    while (a.size() > b.size() && a.back() == ' ') a.remove_suffix(1);
    while (b.size() > a.size() && b.back() == ' ') b.remove_suffix(1);
  }
  size_t n = std::min(a.size(), b.size());
  // memcmp compares unsigned bytes, so 0x81 sorts after "z". It is skipped for length 0, where a
  // view's data pointer may be null.
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  // Without `exact` the sides are not interchangeable: "AB" against "ABC" gives -1, but "ABC"
  // against "AB" gives 0. Such a result cannot serve as a sort order.
  if (a.size() < b.size()) return -1;
  return exact ? 1 : 0;  // the left side is longer: equal over the right's length
}

}  // namespace

Value Value::Char(std::string s) {
  Value v;
  v.v_ = std::move(s);
  return v;
}

Value Value::Number(Money m, int decimals, int width) {
  Value v;
  v.SetNumber(m, decimals, width);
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

Value Value::NewArray(size_t n) { return FromArray(Array(n)); }

Value Value::FromArray(Array elements) {
  Value v;
  v.v_ = std::make_shared<Array>(std::move(elements));
  return v;
}

char Value::TypeLetter() const {
  // Indexed by the variant's alternative, from nil at 0 to array at 5; a new alternative needs its
  // letter at the same position.
  static constexpr char kLetters[] = {'U', 'C', 'N', 'D', 'L', 'A'};
  return kLetters[v_.index()];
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

Array& Value::array() const {
  assert(is_array());
  // The value is const but the elements are not: a change made through this reference shows in
  // every Value that shares the array.
  return *std::get<std::shared_ptr<Array>>(v_);
}

int Value::DisplayWidth() const {
  if (width_ != 0) return width_;
  Money m = number();
  // The limits differ because the minus sign takes a column: 9999999999 and -999999999 both fill
  // ten characters, while -1000000000 needs eleven and so gets the wide form.
  bool wide = m >= Money::FromInt(10000000000) || m <= Money::FromInt(-1000000000);
  int w = wide ? 20 : 10;
  // One more column for the point, then the decimals: 1.50 with two decimals is 10 + 1 + 2 = 13
  // wide.
  return decimals_ > 0 ? w + 1 + decimals_ : w;
}

void Value::SetChar(std::string_view s) { MutableStr().assign(s.data(), s.size()); }

std::string& Value::MutableStr() {
  // Assigned only when the type changes, so an existing string keeps both its text and its buffer.
  if (!is_character()) v_ = std::string();
  return std::get<std::string>(v_);
}

void Value::SetNumber(Money m, int decimals, int width) {
  v_ = m;
  decimals_ = ClampedByte(decimals, Money::kScale);
  width_ = ClampedByte(width, kMaxWidth);
}

void Value::SetDate(Date d) { v_ = d; }
void Value::SetLogical(bool b) { v_ = b; }
void Value::SetNil() { v_ = std::monostate(); }

std::string TypeName(Type t) {
  switch (t) {
    case Type::nil:
      return "NIL";
    case Type::character:
      return "Zeichen";
    case Type::numeric:
      return "Zahl";
    case Type::date:
      return "Datum";
    case Type::logical:
      return "Logisch";
    case Type::array:
      return "Feld";
  }
  return "?";
}

int Compare(const Value& a, const Value& b, bool exact) {
  if (a.type() != b.type()) TypeMismatch(a, b);
  switch (a.type()) {
    case Type::character:
      return CompareText(a.str(), b.str(), exact);
    case Type::numeric:
      // Subtracting the two truth values gives -1, 0 or 1 without subtracting the amounts, which
      // could overflow.
      return (a.number() > b.number()) - (a.number() < b.number());
    case Type::date:
      return (a.date() > b.date()) - (a.date() < b.date());
    case Type::logical:
      return int{a.logical()} - int{b.logical()};
    // Two nils or two arrays get this far because their types agree, but they have no order.
    default:
      TypeMismatch(a, b);
  }
}

bool ExactlyEqual(const Value& a, const Value& b) {
  // Nil is settled before the type check, so nil against a number is false and not an error.
  if (a.is_nil() || b.is_nil()) return a.is_nil() && b.is_nil();
  if (a.type() != b.type()) TypeMismatch(a, b);
  switch (a.type()) {
    case Type::character:
      return a.str() == b.str();
    case Type::array:
      // Compares addresses: two arrays with equal elements are still different unless they share
      // storage.
      return &a.array() == &b.array();
    default:
      return Compare(a, b, true) == 0;
  }
}

bool IsEmpty(const Value& v) {
  switch (v.type()) {
    case Type::nil:
      return true;
    case Type::character:
      return v.str().find_first_not_of(" \t\r\n") == std::string::npos;
    case Type::numeric:
      return v.number().IsZero();
    case Type::date:
      return v.date().empty();
    case Type::logical:
      return !v.logical();
    case Type::array:
      return v.array().empty();
  }
  return true;
}

std::string NumberText(Money m, int width, int decimals) {
  width = std::clamp(width, 1, kMaxWidth);
  decimals = std::clamp(decimals, 0, kMaxWidth);
  if (decimals <= Money::kScale) return m.Format(width, decimals);
  // Money has no places beyond kScale, so the rest are zeros: 0.01 with 8 decimals is "0.010000"
  // followed by "00".
  std::string s = m.ToString(Money::kScale) + std::string(decimals - Money::kScale, '0');
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  // The check above ensures the text is no longer than `width`, so this unsigned subtraction
  // cannot wrap.
  return std::string(width - s.size(), ' ') + s;
}

std::string NumberText(const Value& v) {
  return NumberText(v.number(), v.DisplayWidth(), v.decimals());
}

std::string DisplayText(const Value& v, bool century) {
  switch (v.type()) {
    case Type::nil:
      return "NIL";
    case Type::character:
      return v.str();
    case Type::numeric:
      return NumberText(v);
    case Type::date:
      return v.date().Dtoc(century);
    case Type::logical:
      return v.logical() ? ".T." : ".F.";
    case Type::array:
      return "{...}";
  }
  return {};
}

}  // namespace vx::expr
