#include "data/index_key.h"

#include <gtest/gtest.h>

namespace vx::data {
namespace {

// Index keys compare byte for byte: numeric keys must sort as their
// numbers, negative ones before positive ones, and give their number back.
TEST(IndexKeyTest, NumericKeysSortAsTheirNumbers) {
  const char* const ascending[] = {"-99999999999.99", "-1000000", "-100.5", "-1",   "-0.01", "0",
                                   "0.01",            "1",        "100.5",  "1000000", "99999999999.99"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const Money a = *Money::Parse(ascending[i]);
    const Money b = *Money::Parse(ascending[i + 1]);
    EXPECT_LT(NumericKey(a), NumericKey(b)) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(NumericKeyValue(NumericKey(a)), a) << ascending[i];
  }
}

}  // namespace
}  // namespace vx::data
