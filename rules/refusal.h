// The two lines of a warning box with which a rule refuses a step.
#pragma once

#include <string>

namespace vx::rules {

// The two lines of a warning box (cp437).
struct Refusal {
  std::string zeile_1;
  std::string zeile_2;
  bool operator==(const Refusal&) const = default;
};

}  // namespace vx::rules
