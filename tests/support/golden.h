// Golden files: a whole printed page or screen kept as readable text in
// tests/golden/, compared in full. A changed golden file is a reviewed
// change: with VXKBR_UPDATE_GOLDEN=1 in the environment the test writes the
// text it got into the file (and fails, so nobody updates by accident).
//
//   EXPECT_TRUE(MatchesGolden("kontenplan.prn.txt", print::EscapeBytes(sink.bytes())));
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vx::testing {

// Compares `text` with the golden file tests/golden/`name`; on a mismatch
// the message shows the first differing line of both.
::testing::AssertionResult MatchesGolden(const std::string& name, std::string_view text);

}  // namespace vx::testing
