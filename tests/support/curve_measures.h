#pragma once

// Measures of planar curves by a composite rule far finer than the kernel's (64 pieces per knot
// span, or per eighth of the range of a curve without knots, five-point Gauss-Legendre on
// each): independent references for lengths and areas of free-form curves.
#include "ormo/kernel/curve2d.h"

namespace ormo::test {

// The curve's length (mm).
double CurveLength(const CCurve2d& curve);

// The area (mm^2, unsigned) between the curve and its chord from the end back to the start.
double ChordArea(const CCurve2d& curve);

}  // namespace ormo::test
