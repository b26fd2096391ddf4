/*
 * Implements the functions an expression can call by name and the table that finds them.
 * FindBuiltin gives the caller an entry with the argument limits and a function, which reads its
 * arguments from a span and writes its result to `out`. Type checks go through a few shared
 * helpers that throw a FatalError naming the function. Several text functions edit their first
 * argument in place and move it into the result, so arguments are used up by a call. Today's date,
 * the record number and the century setting come from the Environment.
 */
#include "data/expr/builtins.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"

namespace vx::expr {
namespace {

// Longest text SPACE() and REPLICATE() build (the xBase string limit).
constexpr int64_t kMaxText = 65535;

// Never returns, which is why the helpers below can read the argument right after the check and
// FnLen can end on this call.
[[noreturn]] void BadArgument(const char* function, const std::string& why) {
  throw FatalError(ErrorKind::argument, Dos("Falsches Argument: ") + why, function);
}

// The index is tested before the type, so a missing argument gives the same error as one of the
// wrong type. The reference points into the argument and lasts only as long as that is left alone.
const std::string& Text(std::span<Value> a, size_t i, const char* fn) {
  if (i >= a.size() || !a[i].is_character()) BadArgument(fn, "Zeichen erwartet");
  return a[i].str();
}

// Lets a function change the argument's own string instead of a copy. Text runs first for its
// check alone.
std::string& MutableText(std::span<Value> a, size_t i, const char* fn) {
  Text(a, i, fn);
  return a[i].MutableStr();
}

Money Number(std::span<Value> a, size_t i, const char* fn) {
  if (i >= a.size() || !a[i].is_numeric()) BadArgument(fn, "Zahl erwartet");
  return a[i].number();
}

// A count argument (a length, a position): the whole part of the number.
int64_t Count(std::span<Value> a, size_t i, const char* fn) { return Number(a, i, fn).Truncated(); }

// The empty date passes this check, so callers that take a date apart have to test for it.
Date DateArg(std::span<Value> a, size_t i, const char* fn) {
  if (i >= a.size() || !a[i].is_date()) BadArgument(fn, "Datum erwartet");
  return a[i].date();
}

// An optional argument passed as nil counts as left out.
bool Given(std::span<Value> a, size_t i) { return i < a.size() && !a[i].is_nil(); }

// Has to be the last step of a function, because the first argument is moved away and references
// into its string are no longer usable.
void SetTextResult(std::span<Value> a, Value& out) { out = std::move(a[0]); }

// --- character functions -------------------------------------------------

void FnUpper(std::span<Value> a, Environment&, Value& out) {
  for (char& c : MutableText(a, 0, "UPPER")) c = UpperChar(c);
  SetTextResult(a, out);
}

void FnLower(std::span<Value> a, Environment&, Value& out) {
  for (char& c : MutableText(a, 0, "LOWER")) c = LowerChar(c);
  SetTextResult(a, out);
}

void FnLeft(std::span<Value> a, Environment&, Value& out) {
  std::string& s = MutableText(a, 0, "LEFT");
  // A negative count reads as 0 and gives "". A count beyond the length leaves the text whole,
  // since the resize below would otherwise pad it with NULs.
  int64_t n = std::max<int64_t>(Count(a, 1, "LEFT"), 0);
  if (static_cast<uint64_t>(n) < s.size()) s.resize(n);
  SetTextResult(a, out);
}

void FnRight(std::span<Value> a, Environment&, Value& out) {
  std::string& s = MutableText(a, 0, "RIGHT");
  int64_t n = std::max<int64_t>(Count(a, 1, "RIGHT"), 0);
  // RIGHT("abcde", 2) drops the first 3 characters and leaves "de".
  if (static_cast<uint64_t>(n) < s.size()) s.erase(0, s.size() - n);
  SetTextResult(a, out);
}

// SUBSTR(text, start [, count]): start counts from 1; 0 reads as 1; a
// negative start counts from the end; a start past the end or a count
// below 1 gives "".
void FnSubstr(std::span<Value> a, Environment&, Value& out) {
  std::string& s = MutableText(a, 0, "SUBSTR");
  const int64_t len = s.size();
  int64_t pos = Count(a, 1, "SUBSTR");
  // Turns the start into an offset from 0. With 6 characters, -2 becomes 4 and 3 becomes 2; a
  // start of -9 reaches before the text and is raised to 0.
  pos = pos < 0 ? std::max<int64_t>(pos + len, 0) : std::max<int64_t>(pos - 1, 0);
  int64_t count = Given(a, 2) ? Count(a, 2, "SUBSTR") : len - pos;
  // Bounds the count by what is left, so the resize below can only shorten. A start past the end
  // makes this negative, and the next test clears the text.
  count = std::min(count, len - pos);
  if (pos >= len || count <= 0) {
    s.clear();
  } else {
    // The front goes first, because `count` is measured from the start position.
    s.erase(0, pos);
    s.resize(count);
  }
  SetTextResult(a, out);
}

// Serves both TRIM and RTRIM, so an error under either name says TRIM.
void FnTrim(std::span<Value> a, Environment&, Value& out) {
  std::string& s = MutableText(a, 0, "TRIM");
  s.resize(TrimRight(s).size());
  SetTextResult(a, out);
}

void FnLtrim(std::span<Value> a, Environment&, Value& out) {
  std::string& s = MutableText(a, 0, "LTRIM");
  // The difference of the two lengths is the number of leading characters to drop.
  s.erase(0, s.size() - TrimLeft(s).size());
  SetTextResult(a, out);
}

void FnAlltrim(std::span<Value> a, Environment&, Value& out) {
  std::string& s = MutableText(a, 0, "ALLTRIM");
  // The right side goes first; a text of nothing but blanks is then empty, and the second step has
  // nothing to remove.
  s.resize(TrimRight(s).size());
  s.erase(0, s.size() - TrimLeft(s).size());
  SetTextResult(a, out);
}

// A length below 0 counts as 0, while one above the limit is an error rather than a cut text.
int64_t TextLength(int64_t n, const char* fn) {
  if (n > kMaxText) BadArgument(fn, Dos("Text zu lang"));
  return std::max<int64_t>(n, 0);
}

void FnSpace(std::span<Value> a, Environment&, Value& out) {
  out.MutableStr().assign(TextLength(Count(a, 0, "SPACE"), "SPACE"), ' ');
}

void FnReplicate(std::span<Value> a, Environment&, Value& out) {
  const std::string& s = Text(a, 0, "REPLICATE");
  int64_t n = std::max<int64_t>(Count(a, 1, "REPLICATE"), 0);
  // Repeating an empty text gives "" for any count, so the loop need not run at all.
  if (s.empty()) n = 0;
  // Called for its check alone, before memory is reserved. REPLICATE("ab", 3) asks for 6
  // characters.
  TextLength(s.empty() ? 0 : n * static_cast<int64_t>(s.size()), "REPLICATE");
  std::string r;
  r.reserve(n * s.size());
  for (int64_t i = 0; i < n; ++i) r += s;
  out.MutableStr() = std::move(r);
}

// Reads the first argument without testing that it exists, so the caller must have enforced the
// minimum of 1 from the table.
void FnLen(std::span<Value> a, Environment&, Value& out) {
  if (a[0].is_character()) return out.SetNumber(Money::FromInt(a[0].str().size()));
  if (a[0].is_array()) return out.SetNumber(Money::FromInt(a[0].array().size()));
  BadArgument("LEN", "Zeichen oder Feld erwartet");
}

void FnAt(std::span<Value> a, Environment&, Value& out) {
  const std::string& needle = Text(a, 0, "AT");
  const std::string& hay = Text(a, 1, "AT");
  // An empty search text gives 0; find would report a match at the start. AT("cd", "abcdef") finds
  // offset 2 and returns 3.
  size_t p = needle.empty() ? std::string::npos : hay.find(needle);
  out.SetNumber(Money::FromInt(p == std::string::npos ? 0 : p + 1));
}

void FnChr(std::span<Value> a, Environment&, Value& out) {
  int64_t code = Count(a, 0, "CHR");
  // Tested before the cast, which would otherwise wrap 256 round to 0.
  if (code < 0 || code > 255) BadArgument("CHR", Dos("Code außerhalb von 0 bis 255"));
  out.MutableStr().assign(1, static_cast<char>(code));
}

void FnAsc(std::span<Value> a, Environment&, Value& out) {
  const std::string& s = Text(a, 0, "ASC");
  // Through unsigned char, bytes from 0x80 up give 128 to 255 and not negative numbers.
  out.SetNumber(Money::FromInt(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
}

void FnStrIndex(std::span<Value> a, Environment&, Value& out) {
  const std::string& s = Text(a, 0, "STR_INDEX");
  // The key length is optional; without it StrIndexKey uses its own default.
  std::string key = Given(a, 1) ? StrIndexKey(s, Count(a, 1, "STR_INDEX")) : StrIndexKey(s);
  out.MutableStr() = std::move(key);
}

// --- numeric functions ---------------------------------------------------

// The text of STR()/STRZERO(): without a width the value's own width and
// decimals, with a width and no decimals none.
std::string StrText(std::span<Value> a, const char* fn) {
  // Called for its type check alone, because the next line needs the whole Value with its width
  // and decimals.
  Number(a, 0, fn);
  if (!Given(a, 1)) return NumberText(a[0]);
  int64_t width = Count(a, 1, fn);
  // A width of 0 or less reads as 10.
  if (width < 1) width = 10;
  int64_t decimals = Given(a, 2) ? std::max<int64_t>(Count(a, 2, fn), 0) : 0;
  // Both are capped at 255, so a huge argument cannot ask for a huge text.
  return NumberText(a[0].number(), std::min<int64_t>(width, 255), std::min<int64_t>(decimals, 255));
}

void FnStr(std::span<Value> a, Environment&, Value& out) { out.MutableStr() = StrText(a, "STR"); }

// STRZERO: STR with the leading blanks as zeros and a minus sign in front.
void FnStrzero(std::span<Value> a, Environment&, Value& out) {
  std::string s = StrText(a, "STRZERO");
  size_t blanks = s.find_first_not_of(' ');
  // Without leading blanks there is nothing to fill, and a minus sign is already in front.
  if (blanks != std::string::npos && blanks > 0) {
    bool negative = s[blanks] == '-';
    // The fill also covers the old sign: "  -5" becomes "0005" and then "-005", so the width stays
    // the same.
    std::fill(s.begin(), s.begin() + blanks + (negative ? 1 : 0), '0');
    if (negative) s[0] = '-';
  }
  out.MutableStr() = std::move(s);
}

void FnRound(std::span<Value> a, Environment&, Value& out) {
  Money m = Number(a, 0, "ROUND");
  // Limited before the cast to int, which could cut a large number to an unrelated one. Negative
  // places round left of the point, and the result then carries 0 decimals.
  int64_t d = std::clamp<int64_t>(Count(a, 1, "ROUND"), -18, Money::kScale);
  out.SetNumber(m.Round(static_cast<int>(d)), static_cast<int>(std::max<int64_t>(d, 0)));
}

void FnInt(std::span<Value> a, Environment&, Value& out) {
  out.SetNumber(Money::FromInt(Number(a, 0, "INT").Truncated()));
}

void FnAbs(std::span<Value> a, Environment&, Value& out) {
  Number(a, 0, "ABS");
  // Keeps the width and decimals of the argument, so STR without a width still formats by them.
  out.SetNumber(a[0].number().Abs(), a[0].decimals(), a[0].width());
}

// VAL: the number at the start of the text (blanks, sign, digits, point,
// digits); what follows is ignored, a text without one gives 0.
void FnVal(std::span<Value> a, Environment&, Value& out) {
  std::string_view s = TrimLeft(Text(a, 0, "VAL"));
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // Marks the end of the whole digits. Without a point it stays equal to `i`, which gives 0
  // decimals below.
  size_t point = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  // For "-12.50x" the scan stops at 6 and the point is at 3, so there are 6 - 3 - 1 = 2 decimals.
  // More digits than Money keeps are not counted.
  int decimals = point < i ? static_cast<int>(std::min<size_t>(i - point - 1, Money::kScale)) : 0;
  std::string_view number = s.substr(0, i);
  std::optional<Money> m = Money::Parse(number);
  // Digits that Money refuses are reported as too large. A text without digits, such as "" or "-",
  // falls through to 0.
  if (!m && number.find_first_of("0123456789") != std::string_view::npos)
    BadArgument("VAL", Dos("Zahl zu groß"));
  out.SetNumber(m.value_or(Money()), decimals);
}

// --- date functions ------------------------------------------------------

void FnDtoc(std::span<Value> a, Environment& env, Value& out) {
  // The century setting takes part here, so the same date can give different texts; DTOS takes
  // nothing from the environment.
  out.MutableStr() = DateArg(a, 0, "DTOC").Dtoc(env.century());
}

// A German date text has runs of at most four digits; longer runs are
// invalid and never reach the date parser.
bool ShortDigitRuns(std::string_view s) {
  int run = 0;
  for (char c : s) {
    // Any other character starts a new run: "01.01.1994" passes with runs of 2, 2 and 4, while
    // "01011994" is one run of 8 and is refused.
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 4) return false;
  }
  return true;
}

// CTOD: an invalid text gives the empty date, as in xBase.
void FnCtod(std::span<Value> a, Environment& env, Value& out) {
  const std::string& s = Text(a, 0, "CTOD");
  std::optional<Date> d = ShortDigitRuns(s) ? Date::ParseGerman(s, env.Today()) : std::nullopt;
  out.SetDate(d.value_or(Date()));
}

void FnDtos(std::span<Value> a, Environment&, Value& out) {
  out.MutableStr() = DateArg(a, 0, "DTOS").Dtos();
}

void FnDay(std::span<Value> a, Environment&, Value& out) {
  Date d = DateArg(a, 0, "DAY");
  // The empty date gives 0, as it does in MONTH and YEAR. The last argument sets the width that
  // STR uses when it is given none.
  out.SetNumber(Money::FromInt(d.empty() ? 0 : d.day()), 0, 3);
}

void FnMonth(std::span<Value> a, Environment&, Value& out) {
  Date d = DateArg(a, 0, "MONTH");
  out.SetNumber(Money::FromInt(d.empty() ? 0 : d.month()), 0, 3);
}

void FnYear(std::span<Value> a, Environment&, Value& out) {
  Date d = DateArg(a, 0, "YEAR");
  out.SetNumber(Money::FromInt(d.empty() ? 0 : d.year()), 0, 5);
}

void FnCmonth(std::span<Value> a, Environment&, Value& out) {
  Date d = DateArg(a, 0, "CMONTH");
  out.MutableStr() = d.empty() ? std::string() : GermanMonth(d.month());
}

// Keeps the last two digits of a number that is not negative: 7 gives "07".
void AppendTwoDigits(std::string& s, int n) {
  s += static_cast<char>('0' + n / 10 % 10);
  s += static_cast<char>('0' + n % 10);
}

// DAT_INDEX: two-digit year, month and day of the German short form
// (dd.mm.yy); six blanks for the empty date. Index builds call it per
// record, so the digits are written directly.
void FnDatIndex(std::span<Value> a, Environment&, Value& out) {
  Date d = DateArg(a, 0, "DAT_INDEX");
  std::string& s = out.MutableStr();
  // The digits are appended, so whatever the string holds has to go first.
  s.clear();
  // Six blanks keep the key as long as that of a real date. The void() turns the append into a
  // return without a value.
  if (d.empty()) return s.append(6, ' '), void();
  // 31.12.1994 gives "941231". The century is lost, so 01.01.2005 gives "050101" and sorts before
  // it.
  AppendTwoDigits(s, d.year() % 100);
  AppendTwoDigits(s, d.month());
  AppendTwoDigits(s, d.day());
}

// Today comes from the environment and not from the system clock directly.
void FnDate(std::span<Value>, Environment& env, Value& out) { out.SetDate(env.Today()); }

// --- others --------------------------------------------------------------

void FnEmpty(std::span<Value> a, Environment&, Value& out) { out.SetLogical(IsEmpty(a[0])); }

void FnRecno(std::span<Value>, Environment& env, Value& out) {
  out.SetNumber(Money::FromInt(env.RecNo()), 0, 7);
}

// Sorted by name for the binary search.
constexpr Builtin kBuiltins[] = {
    {"ABS", 1, 1, FnAbs},
    {"ALLTRIM", 1, 1, FnAlltrim},
    {"ASC", 1, 1, FnAsc},
    {"AT", 2, 2, FnAt},
    {"CHR", 1, 1, FnChr},
    {"CMONTH", 1, 1, FnCmonth},
    {"CTOD", 1, 1, FnCtod},
    {"DATE", 0, 0, FnDate},
    {"DAT_INDEX", 1, 1, FnDatIndex},
    {"DAY", 1, 1, FnDay},
    {"DTOC", 1, 1, FnDtoc},
    {"DTOS", 1, 1, FnDtos},
    {"EMPTY", 1, 1, FnEmpty},
    {"INT", 1, 1, FnInt},
    {"LEFT", 2, 2, FnLeft},
    {"LEN", 1, 1, FnLen},
    {"LOWER", 1, 1, FnLower},
    {"LTRIM", 1, 1, FnLtrim},
    {"MONTH", 1, 1, FnMonth},
    {"RECNO", 0, 0, FnRecno},
    {"REPLICATE", 2, 2, FnReplicate},
    {"RIGHT", 2, 2, FnRight},
    {"ROUND", 2, 2, FnRound},
    {"RTRIM", 1, 1, FnTrim},
    {"SPACE", 1, 1, FnSpace},
    {"STR", 1, 3, FnStr},
    {"STRZERO", 1, 3, FnStrzero},
    {"STR_INDEX", 1, 2, FnStrIndex},
    {"SUBSTR", 2, 3, FnSubstr},
    {"TRIM", 1, 1, FnTrim},
    {"UPPER", 1, 1, FnUpper},
    {"VAL", 1, 1, FnVal},
    {"YEAR", 1, 1, FnYear},
};

}  // namespace

// The comparison is by bytes and case, so the name must come in upper case. Table rows have to
// keep that order: DATE stands before DAT_INDEX because 'E' is below '_'. A misplaced row could
// make the search miss names.
const Builtin* FindBuiltin(std::string_view name) {
  auto less = [](const Builtin& b, std::string_view n) { return std::string_view(b.name) < n; };
  auto it = std::lower_bound(std::begin(kBuiltins), std::end(kBuiltins), name, less);
  // The search yields the first name not below the one asked for, so "DAX" lands on DAY and has to
  // be turned down here.
  if (it == std::end(kBuiltins) || it->name != name) return nullptr;
  return it;
}

// IIF and IF have no table row, so FindBuiltin gives nullptr for them although this returns true;
// a caller has to handle the two itself.
bool IsBuiltinName(std::string_view name) {
  return name == "IIF" || name == "IF" || FindBuiltin(name) != nullptr;
}

}  // namespace vx::expr
