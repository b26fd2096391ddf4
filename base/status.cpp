/*
 * Collects context frames on failures and prints code, message and frames as one line.
 */
#include "base/status.h"

namespace vx {

std::string Status::ToString() const {
  // Indexed by the value of Code, so the names must keep the enum's order.
  static const char* const kNames[] = {"ok",  "not found", "locked",  "corrupt",
                                       "I/O", "invalid",   "exists", "cancelled"};
  if (ok()) return "ok";
  std::string out = std::string(kNames[static_cast<int>(code_)]) + ": " + message_;
  for (const std::string& c : context_) out += ", " + c;
  return out;
}

Status& Status::AddContext(std::string what) {
  if (!ok()) context_.push_back(std::move(what));
  return *this;
}

}  // namespace vx
