// Picture strings of entry fields and formatted values: an optional function
// part ("@" + letters, ended by a blank) and a template. Template characters:
// 9 and # a digit (in numbers also the sign), . the decimal point, ! a
// character turned into upper case, X any character, A a letter, N a letter
// or digit, L and Y a logical; every other character is a literal that is
// shown and skipped. Function letters: B numbers left-aligned, E European
// numbers (decimal comma, point as thousands separator), K the field is
// emptied when the first key typed is not a cursor key, S<n> the field is
// edited in a window of n columns scrolling sideways, ! everything in upper
// case, Z zero shown as blanks.
//
// The edit buffer of a field is its display text: one cell per template
// position. Format() builds it from a value, Unformat() reads it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "screen/value.h"

namespace vx::screen {

struct Picture {
  bool left_aligned = false;  // @B
  bool european = false;      // @E
  bool clear_first = false;   // @K
  bool upper = false;         // @!
  bool blank_zero = false;    // @Z
  int scroll_width = 0;       // @S<n>, 0 = no scrolling window
  std::string tmpl;           // the template, "" = none

  // Reads a picture string; unknown function letters are ignored.
  static Picture Parse(std::string_view text);
  // The picture string again ("@E 999.99").
  std::string ToString() const;
  bool operator==(const Picture&) const = default;
};

// Whether a template character is an edit position (not a literal).
bool IsEditChar(char t);

// The kind of value a field edits and how wide it is. Numbers carry their
// width and decimals (a field N 10,2 -> 10, 2).
struct FieldShape {
  ValueType type = ValueType::character;
  int width = 0;         // characters of a text; digits, sign and point of a number
  int decimals = 0;      // numbers only
  bool century = false;  // dates: four-digit years
  // The shape of a value: its type, its length (texts), width and decimals
  // (numbers; computed numbers get the STR() default).
  static FieldShape Of(const Value& v, bool century = false);
};

// The template a field is edited with: the picture's own, else one derived
// from the shape ("99999999999.99" for N 14,2, "99.99.99" for a date,
// "L" for a logical, width x "X" for a text; "!" in place of "X" under @!).
std::string EffectiveTemplate(const Picture& pic, const FieldShape& shape);

// The display text of a value under a picture (xBase TRANSFORM): the edit
// buffer of a field. Numbers are rounded to the template's decimals, right
// aligned (left with @B), with a decimal comma under @E; a number that does
// not fit shows stars. Dates are dd.mm.yy (dd.mm.yyyy with century), logicals
// T/F (Y/N with a Y template). A text longer than its template is cut.
std::string Format(const Value& v, const Picture& pic, const FieldShape& shape);

// The result of reading an edit buffer back.
struct Unformatted {
  std::optional<Value> value;        // nullopt: the text is not a valid value
  std::string message;               // why not, in the program's words
};

// Reads the edit buffer back into a value of the shape. Texts: the edit
// positions of the buffer (literals included, as typed), the rest of
// `original` beyond the template kept. Numbers: digits, sign and decimal
// point of the buffer, with the shape's width and decimals. Dates: German
// day.month.year; a two-digit year is read near `pivot`; a blank buffer is
// the empty date. Logicals: T, Y, J true, anything else false.
Unformatted Unformat(std::string_view buffer, const Picture& pic, const FieldShape& shape,
                     const Value& original, Date pivot);

}  // namespace vx::screen
