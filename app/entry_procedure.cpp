/*
 * Runs procedures by name and tells three cases apart: registered, listed as not yet built, and
 * unknown. The registry is asked first, so a procedure that has been registered runs even while
 * its name is still in the list.
 */
#include "app/entry_procedure.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/error.h"
#include "screen/message.h"

namespace vx::app {

const std::vector<std::string_view>& NotYetBuilt() {
  // Entries must be in the form Registry::Normalize returns, because only the name looked up is
  // normalised, not the list.
  static const std::vector<std::string_view> names = {
      "SEQUENZ",                  // printer control sequences
      "MONITOR",    "AUSDRUCK",   // destination and output of a report
      "SPOOLDRUCK", "SPOOLLOESC", // the spool file
      "MONAT_WAHL", "QUARTAL_WA", // the period of an evaluation
  };
  return names;
}

bool IsNotYetBuilt(std::string_view name) {
  const std::string key = expr::Registry::Normalize(name);
  const auto& names = NotYetBuilt();
  return std::find(names.begin(), names.end(), key) != names.end();
}

bool CallEntry(Program& p, std::string_view caller, std::string_view name,
               std::span<const expr::Value> args, expr::Value* result) {
  if (!p.registry.Contains(name)) {
    if (!IsNotYetBuilt(name)) {
      throw FatalError(ErrorKind::undefined, "Prozedur nicht definiert",
                       expr::Registry::Normalize(name), std::string(caller));
    }
    // Nachricht returns the old content of row 1, which is put back after the key wait. *result is
    // left untouched on this path.
    screen::SavedRegion row = screen::Nachricht(p.s, 1, Dos(kNotAvailable));
    p.s.Brumm();
    screen::Warte(p.s);
    screen::Nachricht(p.s, row);
    return false;
  }
  expr::Value r = p.registry.Call(name, args, p.session.scope());
  if (result) *result = std::move(r);
  return true;
}

}  // namespace vx::app
