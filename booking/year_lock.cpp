/*
 * Claims a year by opening its numbering table in a free work area and loading the counters from
 * it. Acquire passes the open area to a YearLock, whose destructor unlocks and closes it. A failed
 * lock or load closes the area again before returning, so no claim stays behind without an owner.
 */
#include "booking/year_lock.h"

#include "base/cp437.h"
#include "booking/numbering.h"
#include "data/files.h"

namespace vx::booking {

std::string YearLock::BusyMessage() {
  return Dos("Dieses Jahr wird an einem anderen Arbeitsplatz bebucht - beliebige Taste");
}

Result<std::unique_ptr<YearLock>> YearLock::Acquire(data::Session& session, const data::Dirs& dirs,
                                                    bool shared, app::YearNumbering& numbering) {
  Result<std::string> path = dirs.Find(data::nummer::kFile);
  if (!path.ok()) return path.status();
  const int area = session.FreeArea();
  if (area == 0) return Status::Invalid("kein freier Arbeitsbereich");
  data::UseOptions use;
  use.alias = "NUMMER_JL";
  use.exclusive = !shared;
  Result<data::WorkArea*> opened = session.UseIn(area, *path, use);
  if (!opened.ok()) {
    if (opened.status().code() == Code::locked) return Status::Locked(BusyMessage());
    return opened.status();
  }
  data::WorkArea& a = **opened;
  // An exclusive open is already the claim; a shared one lets other workstations open the table
  // too, so there the file lock has to make it.
  Status s = shared ? a.LockFile() : Status::Ok();
  if (s.code() == Code::locked) s = Status::Locked(BusyMessage());
  // A year without a remembered booking date keeps the date offered so
  // far (the working date on entering the year).
  const Date offered = numbering.mmerk_dat;
  if (s.ok()) s = LoadNumbering(a, numbering);
  if (s.ok() && numbering.mmerk_dat.empty()) numbering.mmerk_dat = offered;
  if (!s.ok()) {
    a.Unlock();
    session.Close(area);
    return s;
  }
  return std::unique_ptr<YearLock>(new YearLock(session, &a));
}

YearLock::~YearLock() {
  area_->Unlock();
  session_.Close(area_->number());
}

}  // namespace vx::booking
