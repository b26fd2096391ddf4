/*
 * Checks the sort against a reference that is easy to trust by reading: entries built one at a
 * time with MakeEntry and ordered by std::sort as whole strings. The first test runs a table of
 * key shapes through SortedEntries, and the second takes SortedEntries as its own reference for an
 * EntrySorter reused across slices. Both feed the sort one flat buffer of keys and seed their
 * generators with constants, so a failing run can be repeated.
 */
#include "data/index_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace vx::data {
namespace {

// Every way the sort can go (already ascending, packed into eight bytes,
// by the first eight bytes, by longer keys) against std::sort of the
// entries.
TEST(SortedEntries, MatchesASortOfTheEntries) {
  // `key` is a plain function pointer, so the lambdas in the table cannot capture; whatever varies
  // must come from `rng` or from the index `i`.
  struct Case {
    const char* name;
    KeyType type;
    int length;
    uint32_t n;
    std::string (*key)(std::mt19937& rng, uint32_t i);
    uint32_t first = 1;  // the record of the first key
  };
  // Dividing `i` by 3 gives runs of three equal keys, which must stay in record order. A null
  // `key` is allowed only with n = 0, where the loop never calls it. Starting at UINT32_MAX - 499
  // with 500 keys puts the last record exactly on UINT32_MAX, the highest number SortedEntries
  // accepts.
  const Case cases[] = {
      {"empty", KeyType::character, 6, 0, nullptr},
      {"one", KeyType::character, 6, 1,
       [](std::mt19937&, uint32_t) { return std::string("4400  "); }},
      {"ascending", KeyType::character, 6, 3000,
       [](std::mt19937&, uint32_t i) { return CharKey(std::to_string(100000 + i / 3), 6); }},
      {"accounts", KeyType::character, 6, 5000,
       [](std::mt19937& r, uint32_t) { return CharKey(std::to_string(1000 + r() % 300 * 10), 6); }},
      {"every byte differs", KeyType::character, 6, 5000,
       [](std::mt19937& r, uint32_t) {
         // Bytes from 0 to 255 include values above 127, so an order that compared signed chars
         // would fail here.
         std::string s(6, ' ');
         for (char& c : s) c = static_cast<char>(r() % 256);
         return s;
       }},
      {"one byte", KeyType::character, 1, 4000,
       [](std::mt19937& r, uint32_t) { return std::string(1, static_cast<char>('A' + r() % 3)); }},
      {"long keys with a common start", KeyType::character, 20, 4000,
       [](std::mt19937& r, uint32_t) {
         // "MUELLER " fills exactly eight bytes, so the first eight bytes tie in every key and the
         // number behind them decides.
         return CharKey("MUELLER " + std::to_string(r() % 50), 20);
       }},
      {"whole numbers", KeyType::numeric, 8, 5000,
       [](std::mt19937& r, uint32_t) {
         return NumericKey(Money::FromInt(r() % 7 == 0 ? r() % 5000 : 0));
       }},
      {"negative and fractions", KeyType::numeric, 8, 5000,
       [](std::mt19937& r, uint32_t) {
         return NumericKey(Money::FromCents(static_cast<int64_t>(r() % 20000) - 10000));
       }},
      {"wide range", KeyType::numeric, 8, 3000,
       [](std::mt19937& r, uint32_t) {
         // Widening to int64_t first lets the result go negative; the values span about 4.3 *
         // 10^12, far beyond a range of 2^32.
         return NumericKey(Money::FromInt(static_cast<int64_t>(r()) * 1000 - (int64_t{1} << 40)));
       }},
      {"dates", KeyType::date, 4, 3000,
       [](std::mt19937& r, uint32_t) {
         return r() % 5 == 0 ? DateKey(Date())
                             : DateKey(Date::Ymd(1990 + r() % 20, 1 + r() % 12, 1 + r() % 28));
       }},
      {"a slice further on, ascending", KeyType::character, 6, 500,
       [](std::mt19937&, uint32_t i) { return CharKey(std::to_string(100000 + i / 3), 6); }, 70001},
      {"a slice further on, accounts", KeyType::character, 6, 500,
       [](std::mt19937& r, uint32_t) { return CharKey(std::to_string(1000 + r() % 30 * 10), 6); },
       UINT32_MAX - 499},
      {"a slice further on, long keys", KeyType::character, 20, 500,
       [](std::mt19937& r, uint32_t) { return CharKey("MUELLER " + std::to_string(r() % 50), 20); },
       65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded anew for each case, so adding or reordering cases leaves the keys of the others
    // unchanged.
    std::mt19937 rng(11);
    std::string keys;
    std::vector<std::string> want;
    for (uint32_t i = 0; i < c.n; ++i) {
      const std::string k = c.key(rng, i);
      // The buffer has no separators: one key of the wrong length would shift all keys after it.
      ASSERT_EQ(k.size(), static_cast<size_t>(c.length));
      keys += k;
      want.push_back(MakeEntry(k, c.first + i));
    }
    // The record number is part of each entry, so comparing whole entries also settles ties
    // between equal keys.
    std::sort(want.begin(), want.end());
    const BigArray<char> got = SortedEntries(keys.data(), c.n, c.length, c.type, c.first);
    const size_t e = static_cast<size_t>(c.length + kRecnoLength);
    ASSERT_EQ(got.size(), c.n * e);
    for (uint32_t i = 0; i < c.n; ++i) {
      ASSERT_EQ(std::string(got.data() + i * e, e), want[i]) << "entry " << i;
    }
  }
}

// One sorter used for slice after slice, larger and smaller, of keys that
// take different ways of the sort gives what a sort of each slice alone
// gives.
TEST(EntrySorter, SlicesInTurnGiveWhatEachAloneGives) {
  struct Slice {
    uint32_t n;
    uint32_t first;
    bool ascending;
  };
  // Each slice starts where the one before ended (1 + 3000 = 3001, 3001 + 10 = 3011), while the
  // sizes shrink and grow to exercise the kept buffers.
  const Slice slices[] = {{3000, 1, false},
                          {10, 3001, false},
                          {4000, 3011, true},
                          {1, 7011, false},
                          {2500, 7012, false}};
  EntrySorter sorter;
  std::mt19937 rng(5);
  for (const Slice& s : slices) {
    SCOPED_TRACE("slice from " + std::to_string(s.first));
    std::string keys;
    for (uint32_t i = 0; i < s.n; ++i) {
      keys += CharKey(std::to_string(s.ascending ? 100000 + i : 1000 + rng() % 300 * 10), 6);
    }
    const BigArray<char> alone = SortedEntries(keys.data(), s.n, 6, KeyType::character, s.first);
    // Sort returns a bare pointer that the next call invalidates, so the comparison happens within
    // this turn and takes its length from `alone`.
    const char* got = sorter.Sort(keys.data(), s.n, 6, KeyType::character, s.first);
    EXPECT_EQ(std::string(got, alone.size()), std::string(alone.data(), alone.size()));
  }
}

}  // namespace
}  // namespace vx::data
