/*
 * Decides which journal lines make up an account's year amount and arranges the net, tax and gross
 * amount each of them shows, every amount rounded by itself.
 */
#include "rules/euer_bookings.h"

namespace vx::rules {

bool CountsOnAccount(const LineView& line, std::string_view account) {
  return line.account == account && line.month >= 1 && line.month <= 12 && !line.opening_balance;
}

Money CountedAmount(const LineView& line) { return line.net.Round(2); }

ShownAmounts AmountsShown(const LineView& line, const LineView* booking, bool tax_account) {
  if (!tax_account) return {CountedAmount(line), line.tax.Round(2), line.gross.Round(2)};
  // Tested before `booking`, so a main line shows its own gross amount even when a booking is
  // passed with it.
  if (line.main_line) return {Money(), CountedAmount(line), line.gross.Round(2)};
  if (booking == nullptr) return {Money(), CountedAmount(line), Money()};
  return {booking->net.Round(2), CountedAmount(line), booking->gross.Round(2)};
}

}  // namespace vx::rules
