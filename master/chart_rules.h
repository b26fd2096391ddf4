// The rules of the chart editors, kept apart from the dialogs: which names a
// new chart may have, which fields of an account can be edited, when an
// account counts as booked, and the values an account's kind and negative
// flag may take.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "base/status.h"

namespace vx::master {

// The width of a chart name (RAHMNAME).
inline constexpr size_t kChartNameWidth = 8;

// RAHMENVALI: the name a new chart gets from the typed text: every "." turns
// into "_" and the blanks around are dropped. Invalid when the result is
// empty, is not usable as a file name stem (characters that could leave the
// program directory or that file names cannot hold: / \ : * ? " < > |,
// control characters, a leading dot, a reserved table name), or when an
// existing chart shares its first six characters in capitals (their index
// files would be the same). `existing` holds the names of the charts there
// are (any case, blanks around allowed).
Result<std::string> NewChartName(std::string_view typed, const std::vector<std::string>& existing);

// Which editor changes an account.
enum class ChartEditor {
  master,  // a chart of the program directory
  year,    // the chart copy of a year
};

// What the change of an account may touch, and the message shown while it
// is edited ("" for none).
struct AccountEditable {
  bool number = false;
  bool name = false;
  bool kind = false;
  bool negativ = false;
  std::string_view message;  // UTF-8
  bool operator==(const AccountEditable&) const = default;
};

// The editable fields of the account in record `recno` of a chart: the
// built-in accounts (records 1 to 3) keep their kind and negative flag;
// in the year chart a booked account keeps everything but its name.
AccountEditable EditableFields(ChartEditor editor, uint32_t recno, bool booked);

// True for the records of the built-in accounts (input tax, output tax,
// depreciation), which are never deleted.
bool IsBuiltInAccount(uint32_t recno);

// The balance fields that decide whether an account has been booked.
struct AccountBalances {
  std::array<Money, 13> ab{};  // AB1 .. AB13
  Money umsatz;
  Money eb;
};

// Whether the account counts as booked: GEBUCHT is set and one of AB1 ..
// AB12 (AB1 .. AB13 when `with_ab13`, as the deletion checks), UMSATZ or
// EB is not 0. An account with GEBUCHT set whose balances are all 0 has had
// its bookings reversed: *clear_gebucht is then set (GEBUCHT is to be
// cleared) and it counts as not booked.
bool IsBooked(std::string_view gebucht, const AccountBalances& b, bool with_ab13,
              bool* clear_gebucht);

// The account kinds "E", "A", "G", "V".
bool IsAccountKind(std::string_view art);
// "J" or "N".
bool IsJaNein(std::string_view flag);

}  // namespace vx::master
