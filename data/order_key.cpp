/*
 * Turns a key expression and a table's field list into fixed-length index keys, one per record. An
 * expression is compiled and measured on a blank record, which fixes the key's type and length;
 * then a small tokenizer and parser try to reduce it to a list of steps that read the record's
 * bytes directly. Build runs those steps when there are any and otherwise hands the record to the
 * expression evaluator, so both paths have to give the same bytes. Seek values are converted by
 * the same type and length rules, so that they compare with stored keys.
 */
#include "data/order_key.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/dbf_field.h"

namespace vx::data {

namespace {

using expr::Value;

// The offset counts from the start of the whole record, deletion flag included. substr throws when
// the record ends before the offset and gives fewer bytes when it ends inside the field.
std::string_view Slice(std::string_view record, const Field& f) {
  return record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
}

// Keys read fields as the tables do (dbf_field.h); bytes that are no value
// give 0 or the empty date, so one damaged record cannot keep the index
// from being built.
const std::string kNowhere;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The usual form of a stored number ("   -123.45"), read without the
// general parser; false for anything else.
bool PlainNumber(std::string_view b, Money* out) {
  size_t i = 0;
  const size_t n = b.size();
  while (i < n && b[i] == ' ') ++i;
  // The sign is kept apart from the digits and applied to the finished amount, so "-0.50" stays
  // negative although its whole part is 0.
  const bool negative = i < n && b[i] == '-';
  if (negative) ++i;
  int64_t units = 0, frac = 0;
  int digits = 0, decimals = 0;
  for (; i < n && IsDigit(b[i]); ++i, ++digits) units = units * 10 + (b[i] - '0');
  if (i < n && b[i] == '.') {
    for (++i; i < n && IsDigit(b[i]); ++i, ++decimals) frac = frac * 10 + (b[i] - '0');
  }
  // Trailing blanks, a missing whole part as in ".5", an empty field or too many digits all end
  // here, and the caller turns to the general parser. *out is left untouched in that case.
  if (i != n || digits == 0 || digits > 12 || decimals > Money::kScale) return false;
  // Pads the fraction to the full scale: "-123.45" arrives with units 123, frac 45 and two
  // decimals, and frac gains a zero for each place still missing.
  for (int d = decimals; d < Money::kScale; ++d) frac *= 10;
  const int64_t micros = units * Money::kOne + frac;
  *out = Money::FromMicros(negative ? -micros : micros);
  return true;
}

Money NumberOf(std::string_view bytes) {
  Money m;
  // The quick reader comes first because it handles the common form without building a Result;
  // whatever it declines is still decoded in full.
  if (PlainNumber(bytes, &m)) return m;
  Result<Money> r = DecodeNumeric(bytes, kNowhere);
  return r.ok() ? *r : Money();
}

// True when the eight bytes are a valid date "YYYYMMDD" of digits.
bool PlainDate(std::string_view b) {
  // Reads eight bytes without looking at the length, so the caller must check the size first.
  for (int i = 0; i < 8; ++i) {
    if (!IsDigit(b[i])) return false;
  }
  const int y = (b[0] - '0') * 1000 + (b[1] - '0') * 100 + (b[2] - '0') * 10 + (b[3] - '0');
  const int m = (b[4] - '0') * 10 + (b[5] - '0');
  const int d = (b[6] - '0') * 10 + (b[7] - '0');
  // The month is tested before DaysInMonth is called, so that function sees only 1 to 12. Year 0
  // is refused.
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= Date::DaysInMonth(y, m);
}

Date DateOf(std::string_view bytes) {
  Result<Date> d = DecodeDate(bytes, kNowhere);
  return d.ok() ? *d : Date();
}

// Two-digit year, month and day; six blanks for the empty date.
void PutDatIndex(Date d, char* out) {
  // Writes exactly six bytes and no terminator. The blanks sort before digits, so empty dates come
  // first in the index. 7 March 1999 gives "990307".
  if (d.empty()) {
    std::memset(out, ' ', 6);
    return;
  }
  const int parts[3] = {d.year() % 100, d.month(), d.day()};
  for (int i = 0; i < 3; ++i) {
    out[2 * i] = static_cast<char>('0' + parts[i] / 10);
    out[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
}

// The record as the expression language sees it while a key is built.
class RecordEnvironment : public expr::Environment {
 public:
  // Keeps a reference to the fields and a view of the record, so both must outlive the evaluation.
  // Each use in this code is a local object around one Eval call.
  RecordEnvironment(const std::vector<Field>& fields, std::string_view record, uint32_t recno)
      : fields_(fields), record_(record), recno_(recno) {}

  expr::FieldLookup ReadField(std::string_view alias, std::string_view name, Value& out) override {
    // A key may read only its own table, so a field name qualified with an alias is not resolved.
    if (!alias.empty()) return expr::FieldLookup::no_alias;
    for (const Field& f : fields_) {
      // A memo field is passed over and therefore reported as no_field, which keeps it out of
      // keys.
      if (f.name == name && f.type != FieldType::memo) {
        DecodeField(f, record_, out);
        return expr::FieldLookup::found;
      }
    }
    return expr::FieldLookup::no_field;
  }
  int64_t RecNo() override { return recno_; }

 private:
  const std::vector<Field>& fields_;
  std::string_view record_;
  uint32_t recno_;
};

// --- recognising the direct forms ------------------------------------------

struct Token {
  enum Kind { name, number, open, close, comma, plus, end, other } kind;
  std::string text;
};

// Splits the expression into the few tokens the direct forms use, with names in upper case. Any
// other character, such as a quote, a minus or a decimal point, gives a list holding the single
// token "other", which no term accepts, so the key goes to the evaluator.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (std::isalpha(c) || c == '_') {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      out.push_back({Token::name, Upper(s.substr(i, j - i))});
      i = j;
    } else if (std::isdigit(c)) {
      size_t j = i;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      // Literals are limited to three digits, 999 at most, which also keeps the later std::stoi
      // within range.
      if (j - i > 3) return {{Token::other, ""}};
      out.push_back({Token::number, std::string(s.substr(i, j - i))});
      i = j;
    } else {
      const Token::Kind k = c == '('   ? Token::open
                            : c == ')' ? Token::close
                            : c == ',' ? Token::comma
                            : c == '+' ? Token::plus
                                       : Token::other;
      if (k == Token::other) return {{Token::other, ""}};
      out.push_back({k, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  // This closing token is the parser's stop mark: it is tested for but not consumed, so the cursor
  // stays inside the list without bounds checks.
  out.push_back({Token::end, ""});
  return out;
}

// A cursor over the tokens with the few reads the forms need.
class Tokens {
 public:
  explicit Tokens(std::vector<Token> t) : t_(std::move(t)) {}
  bool Is(Token::Kind k) const { return t_[i_].kind == k; }
  bool Take(Token::Kind k) {
    // A token that does not match is left in place, so the caller can try another form at the same
    // position.
    if (!Is(k)) return false;
    ++i_;
    return true;
  }
  std::optional<std::string> Name() {
    if (!Is(Token::name)) return std::nullopt;
    return t_[i_++].text;
  }
  std::optional<int> Number() {
    if (!Is(Token::number)) return std::nullopt;
    return std::stoi(t_[i_++].text);
  }

 private:
  std::vector<Token> t_;
  size_t i_ = 0;
};

int FindField(const std::vector<Field>& fields, const std::string& name) {
  for (size_t i = 0; i < fields.size(); ++i) {
    // The comparison is exact, and names from the tokenizer are in upper case; a field stored
    // under another spelling is not found here and leaves the key to the evaluator.
    if (fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The bytes [pos, pos + count) of a field of `length` bytes as SUBSTR and
// LEFT cut them; count 0 when nothing is left.
void Cut(int length, int pos, int count, KeyBuilder::Step* s) {
  // `pos` counts from 0. For a field of 10 bytes, SUBSTR(F,8,5) arrives as pos 7 and count 5: the
  // offset moves by 7 and the length becomes min(5, 3) = 3. When nothing is left the offset stays
  // as it was, still inside the record.
  if (pos >= length || count <= 0) {
    s->length = 0;
    return;
  }
  s->offset += pos;
  s->length = std::min(count, length - pos);
}

using Step = KeyBuilder::Step;

// A bare field: its bytes, its number or its date.
std::optional<Step> FieldTerm(const std::vector<Field>& fields, int i) {
  const Field& f = fields[i];
  switch (f.type) {
    case FieldType::character:
      return Step{Step::copy, f.offset, f.length, 0, 0, i};
    case FieldType::numeric:
      return Step{Step::number, f.offset, f.length, 0, 0, i};
    case FieldType::date:
      return Step{Step::date, f.offset, f.length, 0, 0, i};
    default:
      // Logical and memo fields have no direct form; the evaluator decides whether the expression
      // can be a key.
      return std::nullopt;
  }
}

// fn(field[, a[, b]]) with whole-number literals a and b.
std::optional<Step> CallTerm(const std::string& fn, const Field& f, int i, std::optional<int> a,
                             std::optional<int> b) {
  // Starts as a plain copy of the whole field; the branches change the kind or narrow the range. A
  // function, field type or argument count not listed here gives nullopt and so the evaluator.
  Step s{Step::copy, f.offset, f.length, 0, 0, i};
  const bool is_char = f.type == FieldType::character;
  if (fn == "UPPER" && is_char && !a) {
    s.kind = Step::upper;
  } else if (fn == "DAT_INDEX" && f.type == FieldType::date && !a) {
    s.kind = Step::dat_index;
  } else if (fn == "STR" && f.type == FieldType::numeric) {
    s.kind = Step::str;
    // Without arguments STR takes the field's own length and decimals. With a width but no
    // decimals it rounds to none, and a width of 0 becomes 10: STR(F,8) is 8 wide with 0 decimals.
    s.width = a ? (*a < 1 ? 10 : *a) : f.length;
    s.decimals = a ? b.value_or(0) : f.decimals;
    if (s.width > 255 || s.decimals > 255) return std::nullopt;
  } else if (fn == "SUBSTR" && is_char && a && *a >= 1) {
    // SUBSTR counts from 1 and Cut from 0. A missing count becomes the field length, which Cut
    // trims to what remains. A start of 0 is left to the evaluator.
    Cut(f.length, *a - 1, b.value_or(f.length), &s);
  } else if (fn == "LEFT" && is_char && a && !b) {
    Cut(f.length, 0, *a, &s);
  } else {
    return std::nullopt;
  }
  return s;
}

// One term: a field or one of the functions on a field. nullopt when the
// term is of another form.
std::optional<Step> Term(Tokens& t, const std::vector<Field>& fields) {
  const std::optional<std::string> name = t.Name();
  if (!name) return std::nullopt;
  // Only an opening bracket makes the name a function, so a field that shares its name with one
  // still works as a bare field.
  if (!t.Take(Token::open)) {
    const int i = FindField(fields, *name);
    return i < 0 ? std::nullopt : FieldTerm(fields, i);
  }
  const std::optional<std::string> arg = t.Name();
  const int i = arg ? FindField(fields, *arg) : -1;
  if (i < 0) return std::nullopt;
  std::optional<int> a, b;
  // A comma must be followed by a number, so "LEFT(F,)" is refused; a third argument fails at the
  // closing bracket below.
  if (t.Take(Token::comma)) {
    a = t.Number();
    if (a && t.Take(Token::comma)) {
      b = t.Number();
      if (!b) return std::nullopt;
    }
    if (!a) return std::nullopt;
  }
  if (!t.Take(Token::close)) return std::nullopt;
  return CallTerm(*name, fields[i], i, a, b);
}

// Must equal the number of bytes Build writes for the same step: Plan adds these widths up to
// check the key length, and Build moves its output pointer by them.
int StepWidth(const KeyBuilder::Step& s) {
  switch (s.kind) {
    case KeyBuilder::Step::dat_index:
      return 6;
    case KeyBuilder::Step::str:
      return s.width;
    case KeyBuilder::Step::number:
      return kNumericKeyLength;
    case KeyBuilder::Step::date:
      return kDateKeyLength;
    default:
      return s.length;
  }
}

}  // namespace

void DecodeField(const Field& f, std::string_view record, Value& out) {
  const std::string_view bytes = Slice(record, f);
  switch (f.type) {
    case FieldType::numeric:
      out.SetNumber(NumberOf(bytes), f.decimals, f.length);
      break;
    case FieldType::date:
      out.SetDate(DateOf(bytes));
      break;
    case FieldType::logical:
      out.SetLogical(DecodeLogical(bytes));
      break;
    // Types without a case of their own are handed over as their raw bytes.
    default:
      out.SetChar(bytes);
      break;
  }
}

Result<KeyBuilder> KeyBuilder::Make(std::string_view expression, std::vector<Field> fields) {
  KeyBuilder b;
  b.expression_ = std::string(expression);
  b.fields_ = std::move(fields);
  auto compiled = expr::TryCompile(expression);
  if (!compiled.ok()) {
    return Status::Invalid(Dos("Indexschlüssel \"") + b.expression_ +
                           "\": " + compiled.status().message());
  }
  b.compiled_ = *compiled;
  // Measure has to run before Plan, which compares its width with length_, and before Evaluate,
  // which needs type_ and length_.
  VX_RETURN_IF_ERROR(b.Measure());
  if (b.Plan(expression)) {
    // The plan must give exactly what the evaluator gives on a blank record.
    int record_length = 1;
    for (const Field& f : b.fields_) record_length = std::max(record_length, f.offset + f.length);
    const std::string blank(static_cast<size_t>(record_length), ' ');
    std::string planned(static_cast<size_t>(b.length_), '\0');
    b.Build(blank, 0, planned.data());
    std::string evaluated(static_cast<size_t>(b.length_), '\0');
    b.Evaluate(blank, 0, evaluated.data());
    // Without steps Build uses the evaluator, so a plan that disagrees costs speed but does not
    // change the keys.
    if (planned != evaluated) b.steps_.clear();
  }
  return b;
}

// The type and length of the keys: the expression evaluated on a blank
// record, as dBASE does when it creates an index.
Status KeyBuilder::Measure() {
  // Starts at 1 for the deletion flag, so that even a table without fields gives a record that is
  // not empty.
  int record_length = 1;
  for (const Field& f : fields_) record_length = std::max(record_length, f.offset + f.length);
  const std::string blank(static_cast<size_t>(record_length), ' ');
  RecordEnvironment env(fields_, blank, 0);
  Value v;
  try {
    compiled_->Eval(env, v);
  } catch (const FatalError& e) {
    return Status::Invalid(Dos("Indexschlüssel \"") + expression_ + "\": " + e.description() +
                           (e.name().empty() ? "" : " " + e.name()));
  }
  if (v.is_character()) {
    type_ = KeyType::character;
    // The length found on blanks holds for every later record; Evaluate pads or cuts to it. An
    // expression whose text is empty on a blank record is therefore refused here.
    length_ = static_cast<int>(v.str().size());
    if (length_ < 1 || length_ > kMaxKeyLength) {
      return Status::Invalid(Dos("Indexschlüssel \"") + expression_ + Dos("\": Schlüssellänge ") +
                             std::to_string(length_) + " (1 bis " + std::to_string(kMaxKeyLength) +
                             " erlaubt)");
    }
  } else if (v.is_numeric()) {
    type_ = KeyType::numeric;
    length_ = kNumericKeyLength;
  } else if (v.is_date()) {
    type_ = KeyType::date;
    length_ = kDateKeyLength;
  } else {
    return Status::Invalid(Dos("Indexschlüssel \"") + expression_ + "\": Typ " + v.TypeLetter() +
                           " kann nicht indiziert werden");
  }
  return Status::Ok();
}

bool KeyBuilder::Plan(std::string_view expression) {
  Tokens t(Tokenize(expression));
  std::vector<Step> steps;
  // Terms joined by "+" become consecutive steps. UPPER(NAME)+STR(NR,5) with a NAME of 20 bytes
  // gives two steps of width 20 and 5, and Measure must have found 25.
  do {
    std::optional<Step> s = Term(t, fields_);
    if (!s) return false;
    steps.push_back(*s);
  } while (t.Take(Token::plus));
  if (!t.Is(Token::end)) return false;
  int width = 0;
  for (const Step& s : steps) {
    const bool text = s.kind != Step::number && s.kind != Step::date;
    if (!text && steps.size() > 1) return false;  // a number or date is never concatenated
    width += StepWidth(s);
  }
  if (width != length_) return false;
  // Assigned only after every check has passed, so a refused expression leaves steps_ empty and
  // the evaluator in charge.
  steps_ = std::move(steps);
  return true;
}

void KeyBuilder::Build(std::string_view record, uint32_t recno, char* out) const {
  // Either path fills exactly length_ bytes at `out`, without a terminator; the caller provides
  // the room.
  if (steps_.empty()) return Evaluate(record, recno, out);
  for (const Step& s : steps_) {
    const std::string_view bytes =
        record.substr(static_cast<size_t>(s.offset), static_cast<size_t>(s.length));
    switch (s.kind) {
      case Step::copy:
        std::memcpy(out, bytes.data(), bytes.size());
        break;
      case Step::upper:
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = UpperChar(bytes[i]);
        break;
      case Step::dat_index:
        // A valid stored date already holds the wanted digits: "19990307" without its first two
        // bytes is "990307", the same as PutDatIndex would write. Other contents are decoded
        // first, and unreadable ones end as six blanks.
        if (bytes.size() == 8 && PlainDate(bytes)) {
          std::memcpy(out, bytes.data() + 2, 6);
        } else {
          PutDatIndex(DateOf(bytes), out);
        }
        break;
      case Step::str: {
        const std::string text = expr::NumberText(NumberOf(bytes), s.width, s.decimals);
        // Copies s.width bytes whatever the number, so the text must be at least that long; the
        // position of the next step depends on it.
        std::memcpy(out, text.data(), static_cast<size_t>(s.width));
        break;
      }
      case Step::number:
        PutNumericKey(NumberOf(bytes), out);
        break;
      case Step::date:
        PutDateKey(DateOf(bytes), out);
        break;
    }
    out += StepWidth(s);
  }
}

void KeyBuilder::Evaluate(std::string_view record, uint32_t recno, char* out) const {
  RecordEnvironment env(fields_, record, recno);
  Value v;
  compiled_->Eval(env, v);
  // The values of KeyType are the type letters themselves, which allows the direct comparison. An
  // expression can change its type from record to record, and a key of another type could not be
  // ordered among the rest.
  const char want = static_cast<char>(type_);
  if (v.TypeLetter() != want) {
    throw FatalError(ErrorKind::type, Dos("Indexschlüssel liefert einen anderen Typ"), expression_);
  }
  switch (type_) {
    case KeyType::character: {
      const std::string& s = v.str();
      // Fits the text to the measured length: with length_ 10, a result of 12 bytes loses its last
      // 2 and one of 7 gets 3 blanks.
      const size_t n = std::min(s.size(), static_cast<size_t>(length_));
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', static_cast<size_t>(length_) - n);
      break;
    }
    case KeyType::numeric:
      PutNumericKey(v.number(), out);
      break;
    case KeyType::date:
      PutDateKey(v.date(), out);
      break;
  }
}

std::string KeyBuilder::KeyOf(std::string_view record, uint32_t recno) const {
  // The buffer must have its full size before Build, which writes through the raw pointer and does
  // not grow the string.
  std::string key(static_cast<size_t>(length_), '\0');
  Build(record, recno, key.data());
  return key;
}

Result<std::string> KeyBuilder::SeekKey(const Value& v) const {
  // No conversion is tried: searching a numeric key with a text gives Invalid.
  if (v.TypeLetter() != static_cast<char>(type_)) {
    return Status::Invalid("Suchwert vom Typ " + std::string(1, v.TypeLetter()) +
                           Dos(" für den Indexschlüssel \"") + expression_ + "\"");
  }
  switch (type_) {
    case KeyType::numeric:
      return NumericKey(v.number());
    case KeyType::date:
      return DateKey(v.date());
    case KeyType::character:
      break;
  }
  // Cut to the key length but not padded, unlike a stored key. A short value thus stays a prefix:
  // "MEI" can match the key "MEIER", where added blanks would prevent it.
  return v.str().substr(0, static_cast<size_t>(length_));
}

}  // namespace vx::data
