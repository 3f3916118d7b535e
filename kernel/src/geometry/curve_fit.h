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
// The same with the deviation measured by error(t, exact, fitted) (the sampled point and the
// spline's point at t, dim coordinates each) instead of their distance: a parameter curve is
// judged by the distance of its surface points, which a singular point of the surface (a cone's
// apex) makes much smaller than the distance in (u, v).
using FitError = std::function<double(double t, const double* exact, const double* fitted)>;
// The plain deviation of a fit: the distance of the two points of dim coordinates.
FitError DistanceError(int dim);
bool FitCubic(int dim, const CurveSampler& curve, double t0, double t1, double tol, int minSpans,
              const FitError& error, bspline::Spline& out);
// The same over the increasing parameters `breaks` (the first and the last are the ends): each
// interval between two breaks gets the same number of equal pieces, and the pieces are doubled
// together (at most 8192 in all). For a curve that is smooth only between known parameters (a
// spline's knots, where its higher derivatives jump), a joint on each of them keeps the fit's
// error falling as h^4: equal pieces across such a joint converge far more slowly, and
// unevenly.
bool FitCubicBetween(int dim, const CurveSampler& curve, const std::vector<double>& breaks,
                     double tol, int minSpans, const FitError& error, bspline::Spline& out);

// Point, first derivatives and twist (d2/du dv) of a surface of 3 coordinates at (u, v).
using SurfaceSampler =
    std::function<void(double u, double v, double* p, double* du, double* dv, double* duv)>;

// The C1 bicubic Hermite interpolant of a surface over [u0, u1] x [v0, v1] with its exact
// derivatives at a grid of equally spaced parameters: minSpans x minSpans patches at first,
// the spans of each direction doubled on their own until the deviation at the patch centres
// and edge middles is within tol (at most 8192 spans one way and 256 x 256 patches in all). The
// spline surface has the surface's parameters: out.ctrl holds countU x countV points of 3
// coordinates, index (i * countV + j), i along u. False when no fit within tol was reached.
struct SurfaceSpline {
  int countU = 0, countV = 0;
  std::vector<double> knotsU, knotsV;
  std::vector<double> ctrl;
};
// The point of a bicubic SurfaceSpline at (u, v), into p[3].
void EvaluateSurface(const SurfaceSpline& s, double u, double v, double* p);
bool FitBicubic(const SurfaceSampler& surface, double u0, double u1, double v0, double v1,
                double tol, int minSpans, SurfaceSpline& out);

}  // namespace ormo::geom
