/*
 * Turns values into the text of an entry field and reads the edited text back. EffectiveTemplate
 * settles the template first, from the picture or the field's shape; Format and Unformat then
 * dispatch by type. For numbers and texts, position i of the buffer belongs to position i of the
 * template, and both directions rely on this. Numbers are rounded, filled in digit by digit and
 * only then given their European or left-aligned look. The functions share no state.
 */
#include "screen/picture.h"

#include <cctype>

#include "base/cp437.h"
#include "base/money.h"
#include "base/text.h"

namespace vx::screen {
namespace {

bool IsDigitPos(char t) { return t == '9' || t == '#'; }

// The position of the decimal point in a numeric template, npos for none.
size_t DecimalPos(std::string_view tmpl) { return tmpl.find('.'); }

// Counts over the half-open range from..to, cut off at the template's end.
int CountDigits(std::string_view tmpl, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to && i < tmpl.size(); ++i) n += IsDigitPos(tmpl[i]);
  return n;
}

// Writes the integer digits (and the sign) right-aligned into the digit
// positions before `int_end`; literals in between stay. False when they do
// not fit.
bool FillInteger(std::string& out, std::string_view tmpl, size_t int_end, std::string_view digits,
                 bool negative) {
  size_t k = digits.size();
  bool sign = negative;
  // Works from right to left: -12 in "9,999" places 2, 1 and the minus, skips the comma and blanks
  // the first position. BlankLeadingLiterals later removes the comma, which gives "  -12".
  for (size_t i = int_end; i-- > 0;) {
    if (!IsDigitPos(tmpl[i])) continue;
    if (k > 0) {
      out[i] = digits[--k];
    } else if (sign) {
      out[i] = '-';
      sign = false;
    } else {
      out[i] = ' ';
    }
  }
  // Digits or a minus still waiting for a place mean the number is too wide: -12 does not fit
  // "99".
  return k == 0 && !sign;
}

// Literals of the integer part (thousands separators) without a digit to
// their left are shown as blanks.
void BlankLeadingLiterals(std::string& out, std::string_view tmpl, size_t int_end) {
  bool digit_left = false;
  for (size_t i = 0; i < int_end; ++i) {
    if (IsDigitPos(tmpl[i])) {
      // A minus does not count as a digit, so a separator with only the sign before it is blanked
      // as well.
      digit_left = digit_left || (out[i] != ' ' && out[i] != '-');
    } else if (!digit_left) {
      out[i] = ' ';
    }
  }
}

// Fills the digit positions of `out` (a copy of the template) from a number
// already rounded to the template's decimals. False when it does not fit.
bool FillDigits(std::string& out, std::string_view tmpl, Money value) {
  const size_t dec = DecimalPos(tmpl);
  const size_t int_end = dec == std::string_view::npos ? tmpl.size() : dec;
  const int frac_count = CountDigits(tmpl, int_end, tmpl.size());
  // The sign goes to FillInteger separately, since it needs a digit position of its own.
  const std::string plain = value.Abs().ToString(frac_count);
  const size_t point = plain.find('.');
  std::string int_digits = plain.substr(0, point);
  const std::string frac_digits = point == std::string::npos ? "" : plain.substr(point + 1);
  // A zero integer part needs no room of its own (".99" shows ".50").
  if (int_digits == "0" && CountDigits(tmpl, 0, int_end) == 0) int_digits.clear();
  if (!FillInteger(out, tmpl, int_end, int_digits, value.Sign() < 0)) return false;
  BlankLeadingLiterals(out, tmpl, int_end);
  size_t f = 0;
  for (size_t i = int_end; i < tmpl.size(); ++i) {
    if (IsDigitPos(tmpl[i])) out[i] = f < frac_digits.size() ? frac_digits[f++] : '0';
  }
  return true;
}

std::string FormatNumber(Money value, const Picture& pic, const std::string& tmpl) {
  std::string out = tmpl;
  size_t dec = DecimalPos(tmpl);
  int frac_count = dec == std::string::npos ? 0 : CountDigits(tmpl, dec, tmpl.size());
  // Rounding comes before the zero test, so 0.004 under "9.99" counts as zero and is blanked with
  // @Z.
  Money rounded = value.Round(frac_count);
  if (pic.blank_zero && rounded.IsZero()) return std::string(tmpl.size(), ' ');
  // FillInteger may have written some digits before it failed, so every digit position is
  // overwritten, decimals included: 123 in "99.99" shows "**.**".
  if (!FillDigits(out, tmpl, rounded)) {
    for (size_t i = 0; i < tmpl.size(); ++i) {
      if (IsDigitPos(tmpl[i])) out[i] = '*';
    }
  }
  // Point and comma are swapped in a single pass, as two replacements in turn would merge them. It
  // has to follow the filling, which takes '.' as the decimal point: "1,234.50" becomes
  // "1.234,50".
  if (pic.european) {
    for (char& c : out) c = c == '.' ? ',' : c == ',' ? '.' : c;
  }
  // Padding restores the template's length, which the one cell per position rule needs.
  if (pic.left_aligned) out = PadRight(TrimLeft(out), tmpl.size());
  return out;
}

std::string FormatText(const std::string& s, const Picture& pic, const std::string& tmpl) {
  std::string out = tmpl;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    char t = tmpl[i];
    // A literal hides the character of the text at its position instead of pushing it along:
    // "12345" under "99-99" shows "12-45".
    if (!IsEditChar(t)) continue;
    char c = i < s.size() ? s[i] : ' ';
    out[i] = (t == '!' || pic.upper) ? UpperChar(c) : c;
  }
  return out;
}

bool YesNoTemplate(const Picture& pic) {
  return !pic.tmpl.empty() && (pic.tmpl[0] == 'Y' || pic.tmpl[0] == 'y');
}

Unformatted UnformatNumber(std::string_view buffer, const Picture& pic, const FieldShape& shape,
                           const std::string& tmpl) {
  size_t dec = DecimalPos(tmpl);
  std::string text;
  bool negative = false;
  // The template position decides what a cell means. The point is added where the template has it,
  // whatever the buffer shows there, so a European "1.234,50" under "9,999.99" reads as 1234.50
  // without swapping anything back. Blanks and plus signs are passed over, and a minus counts in
  // any digit position.
  for (size_t i = 0; i < tmpl.size() && i < buffer.size(); ++i) {
    char c = buffer[i];
    if (i == dec) {
      text += '.';
    } else if (IsDigitPos(tmpl[i])) {
      if (c == '-') {
        negative = true;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        text += c;
      } else if (c != ' ' && c != '+') {
        return {std::nullopt, Dos("Ungültige Zahl")};
      }
    }
  }
  // Gives Money::Parse digits on both sides of a point: ".50" becomes "0.50" and "12." becomes
  // "12.0". A field without digits thus reads as zero.
  if (text.empty() || text.front() == '.') text.insert(0, "0");
  if (text.back() == '.') text += '0';
  std::optional<Money> m = Money::Parse(text);
  if (!m) return {std::nullopt, Dos("Ungültige Zahl")};
  Money v = negative ? -*m : *m;
  return {Value::Number(v, shape.decimals, shape.width), ""};
}

// Starts from the original so that text beyond the template survives: "abcdef" edited as "xyz"
// under "XXX" gives "xyzdef". A shorter original is padded with blanks to the template's length;
// one that is no text counts as empty.
Unformatted UnformatText(std::string_view buffer, const std::string& tmpl, const Value& original) {
  std::string orig = original.is_character() ? original.str() : std::string();
  std::string out = orig;
  if (out.size() < tmpl.size()) out.resize(tmpl.size(), ' ');
  for (size_t i = 0; i < tmpl.size() && i < buffer.size(); ++i) out[i] = buffer[i];
  return {Value::Char(out), ""};
}

Unformatted UnformatDate(std::string_view buffer, Date pivot) {
  bool blank = true;
  // Only digits count as content, so a field holding nothing but its separators, "  .  .  ", is a
  // blank date and not an invalid one.
  for (char c : buffer) blank = blank && !std::isdigit(static_cast<unsigned char>(c));
  if (blank) return {Value::FromDate(Date()), ""};
  std::optional<Date> d = Date::ParseGerman(buffer, pivot);
  if (!d) return {std::nullopt, Dos("Ungültiges Datum")};
  return {Value::FromDate(*d), ""};
}

}  // namespace

bool IsEditChar(char t) {
  switch (t) {
    case '9':
    case '#':
    case '!':
    case 'X':
    case 'x':
    case 'A':
    case 'a':
    case 'N':
    case 'n':
    case 'L':
    case 'l':
    case 'Y':
    case 'y':
      return true;
    default:
      return false;
  }
}

Picture Picture::Parse(std::string_view text) {
  Picture p;
  // Without a leading '@' the whole string is the template, blanks included.
  if (text.empty() || text[0] != '@') {
    p.tmpl = std::string(text);
    return p;
  }
  size_t blank = text.find(' ');
  // The blank's index also counts the '@', hence the minus one: in "@E 999.99" the blank is at 2,
  // so one letter is taken and the template starts at 3.
  std::string_view funcs = text.substr(1, blank == std::string_view::npos ? text.npos : blank - 1);
  if (blank != std::string_view::npos) p.tmpl = std::string(text.substr(blank + 1));
  for (size_t i = 0; i < funcs.size(); ++i) {
    switch (UpperChar(funcs[i])) {
      case 'B':
        p.left_aligned = true;
        break;
      case 'E':
        p.european = true;
        break;
      case 'K':
        p.clear_first = true;
        break;
      case '!':
        p.upper = true;
        break;
      case 'Z':
        p.blank_zero = true;
        break;
      case 'S': {
        int n = 0;
        // Looks one character ahead so that the letter after the number is left for the outer
        // loop, as in "@S20K". The cap is applied after each digit, which keeps n from overflowing
        // however many follow.
        while (i + 1 < funcs.size() && std::isdigit(static_cast<unsigned char>(funcs[i + 1]))) {
          n = n * 10 + (funcs[++i] - '0');
          if (n > 999) n = 999;
        }
        p.scroll_width = n;
        break;
      }
      default:
        break;
    }
  }
  return p;
}

// Letters come out in a fixed order, not as they were written: "@KE 99" returns as "@EK 99".
std::string Picture::ToString() const {
  std::string f;
  if (left_aligned) f += 'B';
  if (european) f += 'E';
  if (clear_first) f += 'K';
  if (upper) f += '!';
  if (blank_zero) f += 'Z';
  if (scroll_width > 0) f += "S" + std::to_string(scroll_width);
  if (f.empty()) return tmpl;
  return tmpl.empty() ? "@" + f : "@" + f + " " + tmpl;
}

FieldShape FieldShape::Of(const Value& v, bool century) {
  FieldShape s;
  s.type = v.type();
  s.century = century;
  switch (v.type()) {
    case ValueType::character:
      s.width = static_cast<int>(v.str().size());
      break;
    case ValueType::numeric:
      s.width = v.DisplayWidth();
      s.decimals = v.decimals();
      break;
    case ValueType::date:
      s.width = century ? 10 : 8;
      break;
    case ValueType::logical:
      s.width = 1;
      break;
    default:
      break;
  }
  return s;
}

// Dates and logicals have fixed templates; of the picture's own, only a leading Y matters, and
// only for logicals.
std::string EffectiveTemplate(const Picture& pic, const FieldShape& shape) {
  switch (shape.type) {
    case ValueType::date:
      return shape.century ? "99.99.9999" : "99.99.99";
    case ValueType::logical:
      return YesNoTemplate(pic) ? "Y" : "L";
    default:
      break;
  }
  if (!pic.tmpl.empty()) return pic.tmpl;
  if (shape.type == ValueType::numeric) {
    int w = shape.width > 0 ? shape.width : 10;
    int d = shape.decimals;
    // One position goes to the point: width 14 with 2 decimals leaves 11 integer digits. A width
    // without room for an integer digit, such as 3 with 2 decimals, gets plain digits instead.
    if (d > 0 && w > d + 1) return std::string(w - d - 1, '9') + "." + std::string(d, '9');
    return std::string(w, '9');
  }
  return std::string(shape.width, pic.upper ? '!' : 'X');
}

// The value's own type picks the formatter, while the template comes from the shape.
std::string Format(const Value& v, const Picture& pic, const FieldShape& shape) {
  std::string tmpl = EffectiveTemplate(pic, shape);
  switch (v.type()) {
    case ValueType::numeric:
      return FormatNumber(v.number(), pic, tmpl);
    case ValueType::date:
      return v.date().Dtoc(shape.century);
    case ValueType::logical:
      return YesNoTemplate(pic) ? (v.logical() ? "Y" : "N") : (v.logical() ? "T" : "F");
    case ValueType::character:
      return FormatText(v.str(), pic, tmpl);
    case ValueType::nil:
      break;
  }
  return "NIL";
}

Unformatted Unformat(std::string_view buffer, const Picture& pic, const FieldShape& shape,
                     const Value& original, Date pivot) {
  std::string tmpl = EffectiveTemplate(pic, shape);
  // A buffer carries no type, so here the shape decides.
  switch (shape.type) {
    case ValueType::numeric:
      return UnformatNumber(buffer, pic, shape, tmpl);
    case ValueType::date:
      return UnformatDate(buffer, pivot);
    case ValueType::logical: {
      char c = buffer.empty() ? 'F' : UpperChar(buffer[0]);
      return {Value::Logical(c == 'T' || c == 'Y' || c == 'J'), ""};
    }
    default:
      return UnformatText(buffer, tmpl, original);
  }
}

}  // namespace vx::screen
