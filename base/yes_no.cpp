/*
 * Trims the text and compares it whole, so "JA" is not a yes but gives `otherwise`.
 */
#include "base/yes_no.h"

#include "base/text.h"

namespace vx {

bool ReadJaNein(std::string_view text, bool otherwise) {
  std::string_view t = Trim(text);
  if (t == "J" || t == "j") return true;
  if (t == "N" || t == "n") return false;
  return otherwise;
}

std::string_view JaNein(bool yes) { return yes ? "J" : "N"; }

}  // namespace vx
