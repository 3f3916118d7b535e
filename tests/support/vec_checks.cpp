/*
 * Compares two points or vectors by the length of their difference, not component by component, in
 * one overload for space and one for the plane.
 */
#include "support/vec_checks.h"

namespace ormo::test {

::testing::AssertionResult NearVec(const CVec3<double>& actual, const CVec3<double>& expected,
                                   double tol) {
  double d = (actual - expected).Length();
  // The bound is inclusive, so a tol of 0 accepts equal values; a NaN distance fails.
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
         << expected.x << ", " << expected.y << ", " << expected.z << "), distance " << d << " > "
         << tol;
}

::testing::AssertionResult NearVec(const CVec2<double>& actual, const CVec2<double>& expected,
                                   double tol) {
  double d = (actual - expected).Length();
  // As in space: offsets of 3 and 4 give a distance of 5, which fails a tol of 4.5.
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.x << ", " << actual.y << "), expected (" << expected.x << ", "
         << expected.y << "), distance " << d << " > " << tol;
}

}  // namespace ormo::test
