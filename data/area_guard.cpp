#include "data/area_guard.h"

namespace vx::data {

AreaGuard::~AreaGuard() {
  // An error is on its way out already, or the dialogue returned early: a
  // second failure to close is not what the user needs to read about.
  (void)Close();
}

Status AreaGuard::Close() {
  if (done_) return Status::Ok();
  done_ = true;
  Status closed = area_ != 0 ? session_.Close(area_) : Status::Ok();
  if (reselect_) (void)session_.Select(*reselect_);
  return closed;
}

}  // namespace vx::data
