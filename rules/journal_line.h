// A line of the journal BUCHEN.DBF as the passes over the journal read it:
// the rebuild of the balances, the balance correction and the bookings
// behind the amounts of the evaluations.
#pragma once

#include <string>
#include <string_view>

#include "base/money.h"

namespace vx::rules {

// One journal line (a main line, or the tax line that follows it).
struct JournalLine {
  int month = 0;                 // of DATUM, 1..12
  std::string account;           // KONTONR
  std::string money_account;     // GEGEN
  bool main_line = true;         // BELEG not blank
  bool opening_balance = false;  // BELEG "-- AB --" / "── AB ──"
  bool opening_text = false;     // TEXT "Anfangsbestands-Buchung"
  int tax_code = 0;              // VAL(STEUERSATZ)
  Money gross, tax, net;         // BETRAG, BETRAG_S, BETRAG_N
};

// One journal line as a pass reads it; the texts are the trimmed field
// bytes of the record read and live as long as it.
struct LineView {
  int month = 0;
  std::string_view account;
  std::string_view money_account;
  bool main_line = true;
  bool opening_balance = false;
  bool opening_text = false;
  int tax_code = 0;
  Money gross, tax, net;
};

}  // namespace vx::rules
