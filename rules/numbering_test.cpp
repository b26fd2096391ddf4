/*
 * Checks the numbering rules in two ways: against a second, independent implementation driven
 * through the same bookings, and against tables of hand-written numbers and limits. A set-up from
 * kYears becomes a Model, and CountersOf turns that into the DocumentCounters under test, so both
 * sides start equal. After each step the scripts compare the whole state, which also catches a
 * counter that moved when it should have stood still.
 */
#include "rules/numbering.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace vx::rules {
namespace {

// A reference model of the numbering, written from the user's view: one
// last-used number per counter name ('C' common, 'A' incoming invoices,
// 'E' outgoing invoices, 'G' money transfers), the booking's number
// printed with zeros to its width and cut to eight characters.
struct Model {
  // The letters are the model's own keys, except that A, E and G also serve as booking kinds in
  // the scripts. The common counter C has no prefix entry, so prefix must not be looked up for it.
  bool automatic = true, separate = false, zero_fill = true;
  std::map<char, int64_t> last = {{'C', 0}, {'A', 0}, {'E', 0}, {'G', 0}};
  std::map<char, std::string> prefix = {{'A', ""}, {'E', ""}, {'G', ""}};

  // Assets fall through to A and so share the expense counter.
  char Own(AccountKind k) const {
    if (!separate) return 'C';
    if (k == AccountKind::income) return 'E';
    if (k == AccountKind::money) return 'G';
    return 'A';
  }
  std::string Number(AccountKind k) const {
    const char own = Own(k);
    char digits[32];
    // The width is a minimum for printf, so a longer counter keeps its digits here and is cut at
    // the end of the function. Counter 12 with separate numbering prints as 000012, or as 12
    // behind four spaces without zero fill.
    std::snprintf(digits, sizeof digits, zero_fill ? "%0*lld" : "%*lld", separate ? 6 : 8,
                  static_cast<long long>(last.at(own)));
    std::string padded = digits;
    // Without zero fill the padding is spaces, which must not get between prefix and digits.
    if (!zero_fill) padded.erase(0, padded.find_first_not_of(' '));
    std::string p = separate ? prefix.at(own) : "";
    while (!p.empty() && p.back() == ' ') p.pop_back();
    while (!p.empty() && p.front() == ' ') p.erase(0, 1);
    return (p + padded).substr(0, 8);
  }
  // Covers both the start of a booking (+1) and its abandonment (-1), matching RaiseCounters and
  // LowerCounters.
  void Move(int by) {
    if (!automatic) return;
    for (char c : separate ? std::string("AEG") : std::string("C")) last[c] += by;
  }
  void Saved(AccountKind k) {
    if (!automatic || !separate) return;
    for (char c : std::string("AEG")) {
      if (c != Own(k)) --last[c];
    }
  }
  // The limits are written out as literals instead of taken from the header, so a changed constant
  // there makes the comparison fail.
  bool Fits(AccountKind k) const {
    return !automatic || last.at(Own(k)) <= (separate ? 999999 : 99999999);
  }
  // Like StepCounter it tests the new value first and leaves the counter alone when it refuses.
  bool Step(AccountKind k, int by) {
    const int64_t next = last[Own(k)] + by;
    if (next < 0 || next > (separate ? 999999 : 99999999)) return false;
    last[Own(k)] = next;
    return true;
  }
};

// Maps the model's letters to the fields of the rule's record: A to expense, E to income, G to
// money. A wrong pairing here would make correct rules fail.
DocumentCounters CountersOf(const Model& m) {
  DocumentCounters n;
  n.automatic = m.automatic;
  n.separate = m.separate;
  n.zero_fill = m.zero_fill;
  n.common = m.last.at('C');
  n.expense = m.last.at('A');
  n.income = m.last.at('E');
  n.money = m.last.at('G');
  n.expense_prefix = m.prefix.at('A');
  n.income_prefix = m.prefix.at('E');
  n.money_prefix = m.prefix.at('G');
  return n;
}

// Compares flags and prefixes as well as counters, through the defaulted equality of
// DocumentCounters.
void ExpectSame(const DocumentCounters& n, const Model& m) { EXPECT_EQ(n, CountersOf(m)); }

// An unknown letter fails the test but still yields the expense kind, so the run can go on.
AccountKind KindOf(char c) {
  AccountKind k = AccountKind::expense;
  EXPECT_TRUE(ParseAccountKind(c, &k)) << c;
  return k;
}

// One year's numbering set-up.
struct Year {
  const char* name;
  bool automatic, separate, zero_fill;
  int64_t common, expense, income, money;
  const char *expense_prefix, *income_prefix, *money_prefix;
};

Model ModelOf(const Year& y) {
  Model m;
  m.automatic = y.automatic;
  m.separate = y.separate;
  m.zero_fill = y.zero_fill;
  m.last = {{'C', y.common}, {'A', y.expense}, {'E', y.income}, {'G', y.money}};
  m.prefix = {{'A', y.expense_prefix}, {'E', y.income_prefix}, {'G', y.money_prefix}};
  return m;
}

// Other tests pick these entries by index, so a new one belongs at the end. Starting values are
// last numbers used: a 7 here means the first booking gets 8.
const Year kYears[] = {
    {"common, zeros", true, false, true, 7, 0, 0, 0, "ER", "AR", "GV"},
    {"common, no zeros", true, false, false, 41, 0, 0, 0, "ER", "AR", "GV"},
    {"separate, zeros", true, true, true, 0, 12, 1234567, 3, "ER", "AR", "GV"},
    {"separate, no zeros, blank prefix", true, true, false, 0, 5, 6, 7, "  ", " A", "G "},
    {"manual numbering", false, true, true, 3, 3, 3, 3, "ER", "AR", "GV"},
    // The last numbers the record's fields hold.
    {"common at its last number", true, false, true, 99999998, 0, 0, 0, "", "", ""},
    {"separate at their last numbers", true, true, true, 0, 999998, 999999, 999998, "ER", "AR",
     "GV"},
    {"after a reset to 0", true, true, true, 0, 0, 0, 0, "ER", "AR", "GV"},
};

// Every kind of booking in turn: started and saved, started and abandoned,
// F8 and F9 in between. Rule and model go the same way at every step.
TEST(Numbering, FollowsTheReferenceModelThroughBookings) {
  // Each s starts and saves a booking, each x starts and abandons one, and + or - steps the
  // counter by hand. The capital letter after them names the account kind: sA+sE-sG saves an
  // expense, steps income up and saves income, then steps money down and saves money.
  const char* scripts[] = {"sA",   "sE",   "sG",       "sV",    "xA", "sA+sE-sG",
                           "++sA", "--xE", "sAsAsAxG", "+++xA", "-sG"};
  for (const Year& y : kYears) {
    for (const char* script : scripts) {
      SCOPED_TRACE(std::string(y.name) + " / " + script);
      Model m = ModelOf(y);
      DocumentCounters n = CountersOf(m);
      // The kind a step refers to: the next letter of the script.
      for (const char* p = script; *p != '\0'; ++p) {
        // Looks ahead past the action signs, so several actions can share one letter: in ++sA all
        // three refer to A.
        const char* k = p;
        while (*k != '\0' && (*k == '+' || *k == '-' || *k == 's' || *k == 'x')) ++k;
        // Every script ends with a letter, so the fallback to A is just a guard at the end of the
        // string.
        const AccountKind kind = KindOf(*k != '\0' ? *k : 'A');
        switch (*p) {
          case 's':  // a booking started; its number drawn; saved
          case 'x':  // a booking started and abandoned
            RaiseCounters(n);
            m.Move(1);
            // Compared while all counters are still raised, before saving or abandoning puts some
            // of them back and could hide a difference.
            ExpectSame(n, m);
            EXPECT_EQ(DocumentNumber(n, kind), m.Number(kind));
            EXPECT_EQ(CounterFits(n, kind), m.Fits(kind));
            if (*p == 's') {
              KeepOwnCounter(n, kind);
              m.Saved(kind);
            } else {
              LowerCounters(n);
              m.Move(-1);
            }
            break;
          case '+':
          case '-':
            // Both sides move inside this comparison, so it must run once per sign. The refusals
            // have to agree as well: from 0, a minus returns false on both sides.
            EXPECT_EQ(StepCounter(n, kind, *p == '+' ? 1 : -1), m.Step(kind, *p == '+' ? 1 : -1));
            EXPECT_EQ(DocumentNumber(n, kind), m.Number(kind));
            break;
          default:
            break;
        }
        // Runs for the kind letters too, where nothing has moved.
        ExpectSame(n, m);
      }
    }
  }
}

// Expected numbers are literals worked out by hand, so an error shared by rule and model would
// still show. Each row raises the counters once from a set-up: expense 12 gives ER000013, while
// income 1234567 gives AR123456 after the cut and no longer fits.
TEST(Numbering, NumbersAtTheirEdges) {
  struct Row {
    const char* name;
    Year year;
    char kind;
    const char* number;  // after the booking started
    bool fits;
  } rows[] = {
      {"prefix and zeros", kYears[2], 'A', "ER000013", true},
      {"asset counts as incoming invoice", kYears[2], 'V', "ER000013", true},
      {"longer than the fill: cut to the field", kYears[2], 'E', "AR123456", false},
      {"money transfer", kYears[2], 'G', "GV000004", true},
      {"common counter", kYears[0], 'E', "00000008", true},
      {"without zeros", kYears[1], 'G', "42", true},
      {"blank prefix", kYears[3], 'A', "6", true},
      {"prefix trimmed", kYears[3], 'E', "A7", true},
      {"manual numbering does not move", kYears[4], 'A', "ER000003", true},
      {"last common number", kYears[5], 'A', "99999999", true},
      {"last separate number", kYears[6], 'A', "ER999999", true},
      {"past the last separate number", kYears[6], 'E', "AR100000", false},
      {"first number of a new year", kYears[7], 'E', "AR000001", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DocumentCounters n = CountersOf(ModelOf(r.year));
    RaiseCounters(n);
    EXPECT_EQ(DocumentNumber(n, KindOf(r.kind)), r.number);
    EXPECT_EQ(CounterFits(n, KindOf(r.kind)), r.fits);
  }
}

// The same value can be the end for one counter and not for another: 999999 is refused upwards
// with separate numbering but goes on to 1000000 with the common counter.
TEST(Numbering, F8AndF9StopAtZeroAndAtTheLastNumber) {
  struct Row {
    const char* name;
    bool separate;
    int64_t counter;
    int by;
    bool moved;
  } rows[] = {
      {"down to 0", true, 1, -1, true},
      {"not below 0", true, 0, -1, false},
      {"up to the last", true, 999998, 1, true},
      {"not past the last", true, 999999, 1, false},
      {"common up to the last", false, 99999998, 1, true},
      {"common not past the last", false, 99999999, 1, false},
      {"common 6 digits are not its limit", false, 999999, 1, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DocumentCounters n;
    n.automatic = true;
    n.separate = r.separate;
    // Both candidates start at the same value, so a row works whichever counter the separate flag
    // selects.
    n.expense = n.common = r.counter;
    const DocumentCounters before = n;
    EXPECT_EQ(StepCounter(n, AccountKind::expense, r.by), r.moved);
    EXPECT_EQ(CounterValue(n, CounterOf(n, AccountKind::expense)),
              r.moved ? r.counter + r.by : r.counter);
    // A step by hand must not touch a neighbouring counter, unlike the start of a booking.
    EXPECT_EQ(n.income, before.income);
  }
}

// Two years keep their own numbering: the same bookings numbered in a year
// with separate counters and in one with the common counter.
TEST(Numbering, EachYearCountsOnItsOwn) {
  DocumentCounters first = CountersOf(ModelOf(kYears[2]));
  DocumentCounters second = CountersOf(ModelOf(kYears[7]));
  // With the common counter the prefixes of this set-up drop out and the fill grows to 8 digits.
  second.separate = false;
  std::vector<std::string> a, b;
  for (char k : std::string("AEAG")) {
    // The two years take turns within each booking, so state shared between them would disturb the
    // sequences.
    for (DocumentCounters* n : {&first, &second}) {
      RaiseCounters(*n);
      (n == &first ? a : b).push_back(DocumentNumber(*n, KindOf(k)));
      KeepOwnCounter(*n, KindOf(k));
    }
  }
  // The second A gets 14 because saving the E in between put the expense counter back to 13.
  EXPECT_EQ(a, (std::vector<std::string>{"ER000013", "AR123456", "ER000014", "GV000004"}));
  EXPECT_EQ(b, (std::vector<std::string>{"00000001", "00000002", "00000003", "00000004"}));
}

// 99999999 passes although a separate counter could not hold it: this rule checks the lower bound
// alone.
TEST(Numbering, CounterStartsTheSettingsAccept) {
  struct Row {
    const char* last_used;
    bool accepted;
  } rows[] = {{"0", true}, {"1", true}, {"999999", true}, {"99999999", true}, {"-1", false}};
  for (const Row& r : rows)
    EXPECT_EQ(IsCounterStart(*Money::Parse(r.last_used)), r.accepted) << r.last_used;
}

}  // namespace
}  // namespace vx::rules
