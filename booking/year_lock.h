// The claim of one workstation on the bookings of a year. While a booking
// list is open its workstation holds the numbering record NUMMER.DBF of
// the year open and locked, so a second workstation cannot book into the
// same year at the same time: the counters and balances it would write
// from its own memory would otherwise overwrite the first one's.
//
// The holder also writes the numbering record through the lock's work
// area, and reloads the counters when it takes the lock, so a workstation
// that entered the year before the other one booked starts from the
// counters as they are now.
#pragma once

#include <memory>
#include <string>

#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"
#include "globals/globals.h"

namespace vx::booking {

class YearLock {
 public:
  // Opens and locks NUMMER.DBF of the current (year) directory in a free
  // work area and reloads `numbering` from it. locked when another
  // workstation holds the year (the message is the one to show); other
  // errors of the table.
  static Result<std::unique_ptr<YearLock>> Acquire(data::Session& session, const data::Dirs& dirs,
                                                   bool shared, app::YearNumbering& numbering);
  ~YearLock();  // releases the lock and closes the table
  YearLock(const YearLock&) = delete;
  YearLock& operator=(const YearLock&) = delete;

  // The numbering record's work area.
  data::WorkArea& nummer() { return *area_; }

  // The message shown to the second workstation (cp437).
  static std::string BusyMessage();

 private:
  YearLock(data::Session& session, data::WorkArea* area) : session_(session), area_(area) {}

  data::Session& session_;
  data::WorkArea* area_;
};

}  // namespace vx::booking
