#include "base/text.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vx {
namespace {

constexpr long kOneArgument = -1000;

struct KeyRow {
  const char* in;  // UTF-8, converted to cp437
  long maxlen;     // kOneArgument: the one-argument form
  const char* key;
};

TEST(StrIndexKeyTest, CutsAtInputLengthOrMaxlen) {
  const KeyRow rows[] = {
      {"Müller", kOneArgument, "MUELLE"},
      {"Müller", 10, "MUELLE"},
      {"Mü", kOneArgument, "MU"},
      {"Mü", 10, "MUE"},
      {"straße", kOneArgument, "STRASS"},
      {"straße", 10, "STRASS"},
      {"ÄB", kOneArgument, "AE"},
      {"ÄB", 10, "AE"},
      {"Ä", kOneArgument, "A"},
      {"Ä", 10, "AE"},
      {"Öl", 1, "O"},
      {"meier", 3, "MEI"},
      {"meier", 0, ""},
      {"meier", -5, ""},
      {"", kOneArgument, ""},
      {"", 10, ""},
      {"abc xyz", kOneArgument, "ABC XYZ"},
      // Only a-z and ä ö ü change case; é and other bytes stay as they are.
      {"café", kOneArgument, "CAFé"},
      {"ÜBER", kOneArgument, "UEBE"},
  };
  for (const auto& r : rows) {
    std::string in = Dos(r.in);
    std::string got = r.maxlen == kOneArgument ? StrIndexKey(in) : StrIndexKey(in, r.maxlen);
    EXPECT_EQ(got, Dos(r.key)) << "input " << r.in << " maxlen " << r.maxlen;
  }
}

TEST(StrIndexKeyTest, LongInputIsNotLimited) {
  std::string in(5000, 'a');
  EXPECT_EQ(StrIndexKey(in), std::string(5000, 'A'));
  std::string umlauts(3000, '\x84');
  EXPECT_EQ(StrIndexKey(umlauts, 10000).size(), 3000u);
}

TEST(StrIndexKeyTest, PrefixOfBothSidesMatches) {
  // The list search compares the key prefix of a record and the typed
  // prefix after STR_INDEX of each, so umlauts and case do not matter.
  std::string typed = Dos("MÜ");
  EXPECT_EQ(StrIndexKey(typed), StrIndexKey("MU"));
  EXPECT_EQ(StrIndexKey(Dos("mül")), StrIndexKey("MUE"));
}

TEST(StrIndexTest, FoldsWholeText) {
  EXPECT_EQ(StrIndex(Dos("Müßig Öl Äpfel")), "MUESSIG OEL AEPFEL");
  EXPECT_EQ(StrIndexUpper('\x84'), '\x8E');
  EXPECT_EQ(StrIndexUpper('\x82'), '\x82');
  EXPECT_EQ(StrIndexUpper('z'), 'Z');
}

}  // namespace
}  // namespace vx
