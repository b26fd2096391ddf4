/*
 * Draws a booking's document number from a year's counters and moves those counters as the booking
 * starts, is saved or is given up. CounterOf chooses the counter for an account kind, and the
 * number, the limit check and the single step go through it, so they agree on one counter. The
 * order matters: raise first, then read the number, then keep or lower. The caller owns the
 * DocumentCounters, which are changed in place.
 */
#include "rules/numbering.h"

#include "base/text.h"

namespace vx::rules {
namespace {

// The counter `c` of the year's counters, to read or to move.
template <class Counters>
auto& Slot(Counters& n, Counter c) {
  switch (c) {
    case Counter::expense:
      return n.expense;
    case Counter::income:
      return n.income;
    case Counter::money:
      return n.money;
    case Counter::common:
      break;
  }
  return n.common;
}

const std::string& PrefixOf(const DocumentCounters& n, Counter c) {
  switch (c) {
    case Counter::income:
      return n.income_prefix;
    case Counter::money:
      return n.money_prefix;
    // The common counter would land here too, but DocumentNumber asks for a prefix just with
    // separate numbering.
    default:
      return n.expense_prefix;
  }
}

// The counters a new booking moves: all three separate ones, or the common.
void Step(DocumentCounters& n, int64_t by) {
  if (!n.automatic) return;
  if (n.separate) {
    n.expense += by;
    n.income += by;
    n.money += by;
  } else {
    n.common += by;
  }
}

}  // namespace

Counter CounterOf(const DocumentCounters& n, AccountKind kind) {
  if (!n.separate) return Counter::common;
  switch (kind) {
    case AccountKind::income:
      return Counter::income;
    case AccountKind::money:
      return Counter::money;
    case AccountKind::expense:
    case AccountKind::asset:
      break;
  }
  return Counter::expense;
}

int64_t CounterValue(const DocumentCounters& n, Counter c) {
  return Slot(n, c);
}

int64_t CounterLimit(Counter c) {
  return c == Counter::common ? kCommonCounterLimit : kSeparateCounterLimit;
}

std::string DocumentNumber(const DocumentCounters& n, AccountKind kind) {
  const Counter c = CounterOf(n, kind);
  const std::string digits = std::to_string(CounterValue(n, c));
  const size_t width = n.separate ? 6 : 8;
  std::string number = n.separate ? std::string(Trim(PrefixOf(n, c))) : std::string();
  if (n.zero_fill && digits.size() < width) number.append(width - digits.size(), '0');
  number += digits;
  // The cut drops digits from the right: AR with counter 1234568 becomes AR123456.
  if (number.size() > kDocumentNumberWidth) number.resize(kDocumentNumberWidth);
  return number;
}

void RaiseCounters(DocumentCounters& n) { Step(n, 1); }
void LowerCounters(DocumentCounters& n) { Step(n, -1); }

void KeepOwnCounter(DocumentCounters& n, AccountKind kind) {
  if (!n.automatic || !n.separate) return;
  const Counter own = CounterOf(n, kind);
  for (Counter c : {Counter::expense, Counter::income, Counter::money}) {
    // Takes back the raise of the counters this booking did not use: expense 13, income 8, money 4
    // become 12, 8, 3 for an income booking.
    if (c != own) --Slot(n, c);
  }
}

bool CounterFits(const DocumentCounters& n, AccountKind kind) {
  if (!n.automatic) return true;
  const Counter c = CounterOf(n, kind);
  return CounterValue(n, c) <= CounterLimit(c);
}

bool StepCounter(DocumentCounters& n, AccountKind kind, int by) {
  const Counter c = CounterOf(n, kind);
  const int64_t next = CounterValue(n, c) + by;
  // Checked before the write, so a refusal leaves n as it was. Manual numbering is not exempt
  // here, unlike in CounterFits.
  if (next < 0 || next > CounterLimit(c)) return false;
  Slot(n, c) = next;
  return true;
}

bool IsCounterStart(Money last_used) { return last_used.Sign() >= 0; }

}  // namespace vx::rules
