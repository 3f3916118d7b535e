/*
 * Compares two numbers within a tolerance that scales with the expected value, and reports the
 * difference and the allowance on failure.
 */
#include "support/checks.h"

#include <algorithm>
#include <cmath>

namespace ormo::test {

::testing::AssertionResult NearRelative(double actual, double expected, double relTol) {
  double scale = std::max(std::fabs(expected), 1.0);
  double diff = std::fabs(actual - expected);
  // A NaN fails this comparison and is reported as a mismatch.
  if (diff <= relTol * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << actual << ", expected " << expected << " (difference " << diff << ", allowed "
         << relTol * scale << ")";
}

}  // namespace ormo::test
