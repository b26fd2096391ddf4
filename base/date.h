// Calendar dates as a value type with an empty date, as the tables and the
// expression language use them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Invariant: jdn_ is 0 for the empty date, otherwise a Julian day number
// (2000-01-01 = 2451545) of a valid Gregorian date. The empty date sorts
// before every other date.
class Date {
 public:
  constexpr Date() = default;
  // nullopt unless y/m/d is a valid date in years 1..9999.
  static std::optional<Date> FromYmd(int year, int month, int day);
  // REQUIRES: a valid date (asserted).
  static Date Ymd(int year, int month, int day);
  static Date FromJulian(int32_t jdn);
  // "YYYYMMDD" as stored in D fields; blanks, zeros or empty give the empty
  // date; anything else invalid gives nullopt.
  static std::optional<Date> FromDtos(std::string_view text);
  // German input "dd.mm.yy" or "dd.mm.yyyy" (any non-digit separates). A
  // two-digit year takes the century of `pivot` (the working date; books
  // kept in 20xx never read "80" as 1980); with an empty pivot, today's.
  // A blank mask ("  .  .  ") gives the empty date; invalid gives nullopt.
  static std::optional<Date> ParseGerman(std::string_view text, Date pivot);
  static std::optional<Date> ParseGerman(std::string_view text);
  static Date Today();

  constexpr bool empty() const { return jdn_ == 0; }
  constexpr int32_t julian() const { return jdn_; }
  int year() const;
  int month() const;
  int day() const;
  // 1 = Sunday ... 7 = Saturday, as xBase DOW(); 0 for the empty date.
  int DayOfWeek() const;

  // "YYYYMMDD", or eight blanks for the empty date.
  std::string Dtos() const;
  // "dd.mm.yy" or with century "dd.mm.yyyy"; empty: "  .  .  " / "  .  .    ".
  std::string Dtoc(bool century = false) const;

  // REQUIRES: not empty.
  Date AddDays(int days) const { return FromJulian(jdn_ + days); }
  // The same day `months` later, clamped to the month's last day.
  Date AddMonths(int months) const;
  int operator-(Date o) const { return jdn_ - o.jdn_; }
  constexpr auto operator<=>(const Date&) const = default;

  static bool IsLeap(int year);
  static int DaysInMonth(int year, int month);

 private:
  int32_t jdn_ = 0;
};

// German month name in code page 437 ("Januar" ... "Dezember"); "" outside 1..12.
std::string GermanMonth(int month);

}  // namespace vx
