#include "base/status.h"

namespace vx {

std::string Status::ToString() const {
  static const char* const kNames[] = {"ok",  "not found", "locked",  "corrupt",
                                       "I/O", "invalid",   "exists", "cancelled"};
  if (ok()) return "ok";
  return std::string(kNames[static_cast<int>(code_)]) + ": " + message_;
}

}  // namespace vx
