#pragma once

// Closed forms of the solids the tests build. Lengths in mm.
#include <cmath>

namespace ormo::test {

// The frustum of end radii r1 and r2, h apart (a cylinder for r1 = r2, a cone for a zero radius):
// its volume (mm^3), its area with both end discs (mm^2) and its centroid's distance from the
// r1 end (mm).
inline double FrustumVolume(double r1, double r2, double h) {
  return kPi * h / 3 * (r1 * r1 + r1 * r2 + r2 * r2);
}
inline double FrustumArea(double r1, double r2, double h) {
  return kPi * (r1 * r1 + r2 * r2) + kPi * (r1 + r2) * std::hypot(h, r2 - r1);
}
inline double FrustumCentroid(double r1, double r2, double h) {
  return h / 4 * (r1 * r1 + 2 * r1 * r2 + 3 * r2 * r2) / (r1 * r1 + r1 * r2 + r2 * r2);
}

}  // namespace ormo::test
