// A work area a dialogue opens for its own use, closed when the dialogue's
// scope ends, however it ends (a return, an error window, a key script
// that ran out). With `reselect`, the area selected before is selected
// again afterwards, so the caller's unqualified field names read its own
// table again.
#pragma once

#include <optional>

#include "base/status.h"
#include "data/session.h"

namespace vx::data {

// Invariant: once Close() ran or the guard was destroyed, the area is
// closed; the destructor never throws.
class AreaGuard {
 public:
  // Takes charge of `area` (0: none, the guard then only reselects).
  AreaGuard(Session& session, int area) : session_(session), area_(area) {}
  // The same, and SELECT `reselect` once the area is closed.
  AreaGuard(Session& session, int area, int reselect)
      : session_(session), area_(area), reselect_(reselect) {}
  ~AreaGuard();
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

  // Closes the area now (and reselects) and returns what closing said: the
  // way out of a dialogue that did its work, where a failed flush must be
  // reported. The area is closed whatever the status. Ok when already done.
  Status Close();

  int area() const { return area_; }

 private:
  Session& session_;
  int area_;
  std::optional<int> reselect_;
  bool done_ = false;
};

}  // namespace vx::data
