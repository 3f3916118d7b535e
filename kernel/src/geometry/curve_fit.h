#pragma once

// Construction of B-splines for the space curves and surfaces: uniform knot vectors and the
// fitting of exact curves by cubics with the same parameters. Private to the kernel.
#include <functional>
#include <vector>

#include "geometry/bspline.h"

namespace ormo::geom {

// Uniform clamped knots of n control points and degree p on [a, b] (n > p).
std::vector<double> UniformKnots(int p, int n, double a, double b);

// Point and first derivative of a curve of `dim` coordinates at t, into p[dim] and d[dim].
using CurveSampler = std::function<void(double t, double* p, double* d)>;

// The C1 piecewise cubic Hermite interpolant of the curve over [t0, t1] with its exact
// derivatives at equally spaced parameters: minSpans pieces, doubled until the deviation at
// the quarter points of every piece is within tol (at most 8192 pieces). The spline has the
// curve's parameters. False when no fit within tol was reached.
bool FitCubic(int dim, const CurveSampler& curve, double t0, double t1, double tol, int minSpans,
              bspline::Spline& out);

}  // namespace ormo::geom
