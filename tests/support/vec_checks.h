#pragma once

// Checkers for points and vectors. Each prints both values and the distance.
#include <gtest/gtest.h>

#include "ormo/kernel/vec.h"

namespace ormo::test {

// |actual - expected| <= tol (absolute, mm).
::testing::AssertionResult NearVec(const CVec3<double>& actual, const CVec3<double>& expected,
                                   double tol);
::testing::AssertionResult NearVec(const CVec2<double>& actual, const CVec2<double>& expected,
                                   double tol);

}  // namespace ormo::test

#define EXPECT_VEC_NEAR(actual, expected, tol) \
  EXPECT_TRUE(::ormo::test::NearVec((actual), (expected), (tol)))
