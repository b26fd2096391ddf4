// The bookings behind an amount of the Anlage EÜR: the journal lines of the
// year that make up the year amounts of some accounts (the accounts of a
// form line, or one of them), as rules/euer_bookings.h decides, read from
// BUCHEN.DBF of the year in one pass (a large journal in slices on a few
// threads) and put in date order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"
#include "data/table.h"
#include "reports/euer.h"
#include "rules/euer_bookings.h"

namespace vx::reports {

// An account whose bookings are asked for.
struct FormAccount {
  std::string kontonr;       // trimmed
  bool tax_account = false;  // chart record 1 or 2: its amount is tax
};

// The accounts that make up Kennzahl `kz` of the form `f` (those the
// account window of the line lists), the tax accounts of `chart` marked.
std::vector<FormAccount> AccountsOfLine(const EuerFigures& f,
                                        const std::vector<rules::ChartAccount>& chart,
                                        const std::string& kz);

// One counted line. The texts are read only for what is shown (TextsOf).
struct FormBooking {
  uint32_t recno = 0;       // the journal line counted
  uint32_t text_recno = 0;  // the line whose document number and text it shows
                            // (the main line of a tax line)
  Date datum;
  int account = 0;  // index into the accounts asked for
  rules::ShownAmounts amounts;
};

struct FormBookings {
  std::vector<FormBooking> lines;  // by date, then in journal order
  std::vector<Money> per_account;  // what the lines add to each account asked for
  rules::ShownAmounts sums;        // the columns summed
  Money counted;                   // the sum of per_account
};

// The journal of the current (year) directory, opened for reading (shared
// with other workstations when `shared`). not_found when the year has none.
Result<std::unique_ptr<data::Table>> OpenYearJournal(data::FileSystem& fs, const data::Dirs& dirs,
                                                     bool shared);

// The counted lines of `accounts` in `journal`, deleted records left out.
// Errors of the file; corrupt naming the record when a line's date or
// amounts cannot be read, and the table's field when one is missing.
Result<FormBookings> BookingsOf(data::Table& journal, const std::vector<FormAccount>& accounts);

// What a booking shows beside its amounts (cp437, trailing blanks removed).
struct BookingTexts {
  std::string beleg, text, gegen;
};
Result<BookingTexts> TextsOf(data::Table& journal, const FormBooking& b);

}  // namespace vx::reports
