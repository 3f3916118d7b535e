/*
 * Splits a full knot vector into the 1-based arrays of distinct values and multiplicities that
 * OCCT's B-splines take, where only exactly equal neighbours count as one knot.
 */
#include "occt/bspline_arrays.h"

#include <algorithm>

namespace ormo::occt {

namespace {

int DistinctCount(const std::vector<double>& full) {
  int n = 0;
  for (size_t i = 0; i < full.size(); ++i)
    if (i == 0 || full[i] != full[i - 1]) ++n;
  return n;
}

}  // namespace

// The knots {0, 0, 0, 1, 1} give values {0, 1} and multiplicities {3, 2}. The lower limit of 1
// keeps the array bounds valid for an empty vector.
OccKnots::OccKnots(const std::vector<double>& full)
    : values(1, std::max(DistinctCount(full), 1)), mults(1, std::max(DistinctCount(full), 1)) {
  int k = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    if (i == 0 || full[i] != full[i - 1]) {
      ++k;
      values.SetValue(k, full[i]);
      mults.SetValue(k, 1);
    } else {
      mults.SetValue(k, mults.Value(k) + 1);
    }
  }
}

}  // namespace ormo::occt
