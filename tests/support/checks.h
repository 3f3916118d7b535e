#pragma once

// Checkers shared by every suite. Each prints what is wrong.
#include <gtest/gtest.h>

namespace ormo::test {

// |actual - expected| <= relTol * max(|expected|, 1); for closed-form values written as
// expressions in the test (prism, frustum, cone, annulus sector volumes...).
::testing::AssertionResult NearRelative(double actual, double expected, double relTol = 1e-9);

}  // namespace ormo::test

#define EXPECT_NEAR_REL(actual, expected, relTol) \
  EXPECT_TRUE(::ormo::test::NearRelative((actual), (expected), (relTol)))
