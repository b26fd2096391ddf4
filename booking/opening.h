// The opening balances of a year: the balance an account starts January
// with (AB1), entered account by account, and the one opening-balance
// booking per account in the journal that makes it part of every later
// balance: BELEG "-- AB --", TEXT "Anfangsbestands-Buchung", the amount in
// BETRAG and BETRAG_N, GEGEN "------", BESTAND the account's BEST_NR.
#pragma once

#include <functional>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/work_area.h"

namespace vx::booking {

// The opening balance AB1 of the current chart record.
Result<Money> OpeningBalance(data::WorkArea& chart);

// AB_NEU: the current chart record starts the year with `amount`: AB1 :=
// amount, every later month-start balance AB2..AB13 follows from it and the
// months' sums, and EB := amount + UMSATZ. Written and made durable.
Status SetOpeningBalance(data::WorkArea& chart, Money amount);

// What leaving the list of opening balances did.
struct OpeningRun {
  int created = 0;
  int rewritten = 0;
  int removed = 0;
  bool operator==(const OpeningRun&) const = default;
};

// The opening-balance bookings for every account of the chart, from the
// first in account order: an account with a balance and no booking gets
// AB "*", GEBUCHT "*", BEST_NR the highest in the chart + 1 and a new
// journal line dated `kbr_dat`; one with a booking has its line rewritten
// (its date stays; a line that has gone is written anew); one whose balance
// is 0 loses its line, AB and BEST_NR. `counted` is told the running count
// of accounts. `journal` is the year's journal with its order of BESTAND
// (ABS.NTX) as fourth order. Chart and journal are made durable.
Result<OpeningRun> WriteOpeningBookings(data::WorkArea& chart, data::WorkArea& journal,
                                        Date kbr_dat, const std::function<void(int)>& counted = {});

}  // namespace vx::booking
