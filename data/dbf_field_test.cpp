/*
 * Holds the short decoding paths of stored numbers and dates against slower references, so that a
 * shortcut cannot change what a record means. Each test feeds hand-picked byte strings and then a
 * long run of random ones through both readers, which must agree on acceptance and on the value.
 * The random engines have fixed seeds, so a failing string comes up again on the next run.
 */
#include "data/dbf_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace vx::data {
namespace {

// What the general reader makes of number bytes: blanks are 0, the rest
// goes through Money::Parse.
std::optional<Money> General(std::string_view b) {
  // The length 2 is given because a plain literal would end at the NUL. An empty string also has
  // no other byte and so counts as 0.
  if (b.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) return Money();
  return Money::Parse(b);
}

void ExpectNumericAsGeneral(const std::string& bytes) {
  Money fast;
  const bool ok = ParseNumeric(bytes, &fast);
  const std::optional<Money> general = General(bytes);
  // Leaves just this helper on a mismatch; the calling loop has to ask for the failure itself.
  ASSERT_EQ(ok, general.has_value()) << '"' << bytes << '"';
  if (ok) {
    EXPECT_EQ(fast, *general) << '"' << bytes << '"';
  }
}

// Stored numbers are read on a short path; every byte string gives what the
// general reader gives, the shapes other tools write included.
TEST(DbfFieldTest, NumbersReadAsTheGeneralReaderReadsThem) {
  for (const char* b : {"      123.45",
                        "     -123.45",
                        "  0.00",
                        "-0.00",
                        "12.",
                        ".5",
                        "   -.5",
                        "1234567890123",
                        "123456789012.123456",
                        "1.1234567",
                        "1.1234565",
                        "  12.5  ",
                        "+12.50",
                        "- 12.50",
                        "1,5",
                        "**********",
                        "",
                        "    ",
                        "12-",
                        "1.2.3",
                        "999999999999.999999",
                        "9223372036854775807",
                        "   -999999999999"}) {
    SCOPED_TRACE(b);
    ExpectNumericAsGeneral(b);
  }
  ExpectNumericAsGeneral(std::string(3, '\0'));
  // The explicit length keeps the NUL behind the digits, which a C string would drop.
  ExpectNumericAsGeneral(std::string("12\0", 3));
  std::mt19937 rng(7);
  const std::string alphabet = " -+.0123456789*x";
  for (int i = 0; i < 200000; ++i) {
    std::string b(rng() % 16, ' ');
    for (char& c : b) c = alphabet[rng() % alphabet.size()];
    ExpectNumericAsGeneral(b);
    // Without this check one defect could print up to 200000 failures.
    if (HasFatalFailure()) return;
  }
}

// ParseMonth reads the dates ParseDate reads, and refuses the same bytes.
TEST(DbfFieldTest, MonthOfADateAsTheDateReaderReadsIt) {
  std::mt19937 rng(11);
  std::vector<std::string> cases = {"20240229", "20230229", "20231301",  "20230100",
                                    "00000000", "        ", "2023 101",  "00010101",
                                    "99991231", "2023013",  "202301011", std::string(8, '\0')};
  for (int i = 0; i < 100000; ++i) {
    // Adding 10000 or 100 and cutting the first digit pads with zeros: 42 becomes 10042 and then
    // "0042". Months run from 00 to 14 and days from 00 to 32, so impossible dates come up too.
    std::string b = std::to_string(rng() % 10000 + 10000).substr(1) +
                    std::to_string(rng() % 15 + 100).substr(1) +
                    std::to_string(rng() % 33 + 100).substr(1);
    if (rng() % 10 == 0) b[rng() % 8] = " x-"[rng() % 3];
    cases.push_back(b);
  }
  for (const std::string& b : cases) {
    Date d;
    // No month has this value, so a reader that reports success without setting the month is
    // noticed.
    int month = -1;
    const bool ok = ParseDate(b, &d);
    ASSERT_EQ(ParseMonth(b, &month), ok) << '"' << b << '"';
    if (ok) {
      ASSERT_EQ(month, d.month()) << '"' << b << '"';
    }
  }
}

}  // namespace
}  // namespace vx::data
