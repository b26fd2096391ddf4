/*
 * Implements dates as a single Julian day number, so that comparing and adding days is plain
 * integer arithmetic. ToJdn and FromJdn convert between that number and year, month and day, and
 * the accessors and formatters go through FromJdn on each call. Text from tables and from the
 * keyboard is split into numbers and then checked by FromYmd, which rejects days the calendar does
 * not have.
 */
#include "base/date.h"

#include <cassert>
#include <cstdlib>
#include <ctime>

#include "base/cp437.h"

namespace vx {
namespace {

// Counts years from March, so that the leap day falls at the end: a is 1 for January and February
// and moves them to the year before. For 2000-01-01, yy is 6799 and mm is 10, which gives 2451545.
int32_t ToJdn(int y, int m, int d) {
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

struct Ymd3 {
  int y, m, d;
};

// Inverse of ToJdn: takes off centuries (b), years (d) and months (m) in turn. For 2451545 these
// are 67, 99 and 10; month 10 counted from March is January, and m / 10 carries the year from 1999
// to 2000.
Ymd3 FromJdn(int32_t jdn) {
  int a = jdn + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool Date::IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Date::DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

std::optional<Date> Date::FromYmd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  return FromJulian(ToJdn(y, m, d));
}

Date Date::Ymd(int y, int m, int d) {
  auto r = FromYmd(y, m, d);
  assert(r);
  return *r;
}

Date Date::FromJulian(int32_t jdn) {
  Date x;
  x.jdn_ = jdn;
  return x;
}

std::optional<Date> Date::FromDtos(std::string_view t) {
  // The explicit length makes the NUL in the literal count as a character to skip, so a field
  // filled with NULs is an empty date like a blank one.
  size_t n = t.find_last_not_of(" \0", std::string_view::npos, 2);
  if (n == std::string_view::npos) return Date();
  if (t.find_first_not_of("0 \0", 0, 3) == std::string_view::npos) return Date();
  if (t.size() != 8 || !AllDigits(t)) return std::nullopt;
  auto number = [t](size_t from, size_t count) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) v = v * 10 + (t[i] - '0');
    return v;
  };
  return FromYmd(number(0, 4), number(4, 2), number(6, 2));
}

std::optional<Date> Date::ParseGerman(std::string_view t, Date pivot) {
  int parts[3] = {0, 0, 0};
  int lens[3] = {0, 0, 0};
  int k = 0;
  bool any = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      // Four digits at most per part keep the number from overflowing, and the test of k comes
      // first because it guards the array index.
      if (k > 2 || lens[k] >= 4) return std::nullopt;
      parts[k] = parts[k] * 10 + (c - '0');
      ++lens[k];
      any = true;
    } else if (c == ' ') {
      continue;
    } else {
      ++k;
    }
  }
  // Text without a single digit is the empty date, not an error.
  if (!any) return Date();
  if (lens[0] == 0 || lens[1] == 0 || lens[2] == 0) return std::nullopt;
  int y = parts[2];
  if (lens[2] <= 2) {
    int base = pivot.empty() ? Today().year() : pivot.year();
    // Pivot 2026 adds 2000, so 99 becomes 2099. Years of three or four digits are taken as typed.
    y += base - base % 100;
  }
  return FromYmd(y, parts[1], parts[0]);
}

std::optional<Date> Date::ParseGerman(std::string_view t) { return ParseGerman(t, Date()); }

Date Date::Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int Date::year() const { return empty() ? 0 : FromJdn(jdn_).y; }
int Date::month() const { return empty() ? 0 : FromJdn(jdn_).m; }
int Date::day() const { return empty() ? 0 : FromJdn(jdn_).d; }

int Date::DayOfWeek() const {
  if (empty()) return 0;
  return (jdn_ + 1) % 7 + 1;
}

std::string Date::Dtos() const {
  if (empty()) return std::string(8, ' ');
  Ymd3 v = FromJdn(jdn_);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", v.y, v.m, v.d);
  return buf;
}

std::string Date::Dtoc(bool century) const {
  if (empty()) return century ? "  .  .    " : "  .  .  ";
  Ymd3 v = FromJdn(jdn_);
  char buf[16];
  if (century)
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", v.d, v.m, v.y);
  else
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", v.d, v.m, v.y % 100);
  return buf;
}

Date Date::AddMonths(int months) const {
  Ymd3 v = FromJdn(jdn_);
  // Months are counted from year 0, so a carry over the year end needs no special case. 2024-01-31
  // plus 1 gives 24289, that is February 2024, and day 31 is cut to 29. The date must not be empty
  // and the result must lie in years 1 to 9999, as Ymd asserts.
  int total = v.y * 12 + (v.m - 1) + months;
  int y = total / 12, m = total % 12 + 1;
  int d = v.d > DaysInMonth(y, m) ? DaysInMonth(y, m) : v.d;
  return Ymd(y, m, d);
}

std::string GermanMonth(int month) {
  static const char* const kNames[] = {"Januar", "Februar", "März",      "April",
                                       "Mai",    "Juni",    "Juli",      "August",
                                       "September", "Oktober", "November", "Dezember"};
  if (month < 1 || month > 12) return "";
  return Dos(kNames[month - 1]);
}

}  // namespace vx
