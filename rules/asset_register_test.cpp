#include "rules/asset_register.h"

#include <gtest/gtest.h>

namespace vx::rules {
namespace {

Money M(const char* s) { return *Money::Parse(s); }

TEST(AssetRegister, ListLines) {
  // A machine carried over and posted, one bought this year and posted
  // with special depreciation, and one not yet posted.
  const std::vector<RegisterRow> rows = {
      {"0210", M("10000"), M("6333.70"), M("1999.80"), Money(), true, false},
      {"0210", M("5000"), M("3000.00"), M("2000.00"), M("1000.00"), true, true},
      {"0420", M("900"), M("720.00"), M("180.00"), Money(), false, false},
  };
  const ListFigures posted = ListLine(rows[0]);
  EXPECT_EQ(posted.opening, M("8333.50"));
  EXPECT_EQ(posted.depreciation, M("1999.80"));
  EXPECT_EQ(posted.end, M("6333.70"));
  const ListFigures open = ListLine(rows[2]);  // not posted: no depreciation
  EXPECT_EQ(open.opening, M("720.00"));
  EXPECT_EQ(open.end, M("720.00"));
}

}  // namespace
}  // namespace vx::rules
