#pragma once

// B-spline mathematics shared by the planar and space NURBS curves and the NURBS surfaces.
//
// A Spline is a clamped B-spline of any dimension: degree p, control points of `dim` doubles
// each, and a full knot vector of Count() + p + 1 values whose first and last p + 1 are equal
// (the range [Start, End] = [knots[p], knots[Count()]]). Rational curves are handled in
// homogeneous form: a control point (x, y[, z]) with weight w is stored as (w·x, w·y[, w·z], w),
// so every operation here (evaluation, knot insertion, splitting, degree elevation, extension)
// is the polynomial one and keeps the rational curve exactly. ToCartesian turns homogeneous
// derivatives into those of the rational curve.
//
// Evaluation outside [Start, End] continues the first or last polynomial piece: that is the
// extrapolation used to extend curves. Every function checks its input and returns false (or
// an empty result) on an invalid spline; none throws or loops without bound.
//
// Algorithms follow Piegl and Tiller, The NURBS Book (2nd ed.): span search A2.1, basis
// derivatives A2.3, knot insertion A5.1, and rational derivatives (4.8). Changes of the knot
// vector that keep the curve (degree elevation, extension, trimming, knot refinement) are done
// by collocation at the Greville abscissae of the new knot vector; the collocation matrix is
// banded and totally positive, so elimination without pivoting is stable (de Boor, A Practical
// Guide to Splines, ch. XIII), and the result is exact up to rounding whenever the old curve
// lies in the new spline space.
#include <cstddef>
#include <vector>

namespace ormo::bspline {

// The highest degree the module handles (stack buffers of evaluation are sized by it).
constexpr int kMaxDegree = 24;

struct Spline {
  int degree = 0;
  int dim = 0;
  std::vector<double> knots;
  std::vector<double> ctrl;  // Count() * dim values

  int Count() const { return dim > 0 ? static_cast<int>(ctrl.size()) / dim : 0; }
  double* Pt(int i) { return &ctrl[static_cast<std::size_t>(i) * dim]; }
  const double* Pt(int i) const { return &ctrl[static_cast<std::size_t>(i) * dim]; }
  double Start() const { return knots[degree]; }
  double End() const { return knots[Count()]; }
};

// Degree >= 1, count >= degree + 1, knot count, non-decreasing finite knots, Start < End,
// no interior knot of multiplicity above the degree, finite control values.
bool IsValid(const Spline& s);

// The span index i (degree <= i < Count()) with knots[i] <= u < knots[i + 1]; u at or beyond
// End gives the last span, u before Start the first.
int FindSpan(const Spline& s, double u);
// The same for a bare knot vector of count + degree + 1 values.
int FindSpanIn(const std::vector<double>& knots, int degree, int count, double u);
int Multiplicity(const std::vector<double>& knots, double u);

// Basis functions and their derivatives up to nders at u in span: ders[k * (p + 1) + j] is the
// k-th derivative of basis span - p + j. Derivatives above the degree are 0.
void BasisDerivs(const std::vector<double>& knots, int degree, int span, double u, int nders,
                 double* ders);

// The point and its derivatives up to nders at u: out[k * dim + c]. u outside [Start, End]
// extrapolates the end pieces.
void Evaluate(const Spline& s, double u, int nders, double* out);

// Derivatives of the rational curve from those of its homogeneous form (hdim = space dim + 1):
// out[k * (hdim - 1) + c] for k = 0..nders. False when the weight is not positive.
bool ToCartesian(const double* hders, int hdim, int nders, double* out);

// Greville abscissae of a knot vector for the given degree (one per control point).
std::vector<double> Greville(const std::vector<double>& knots, int degree);

// The spline of the given degree and knot vector that takes the values at the parameters (one
// value of s.dim doubles per parameter, as many as the new count); false when the system is
// singular (parameters not interlaced with the knots).
bool SolveCollocation(int degree, const std::vector<double>& knots,
                      const std::vector<double>& params, const std::vector<double>& values, int dim,
                      Spline& out);

// s expressed with a new degree and knot vector (new knots clamped at their own ends); exact
// when s lies in that space, a collocation fit otherwise.
bool Respan(const Spline& s, int degree, const std::vector<double>& knots, Spline& out);

// Inserts u `times` times (Boehm); u must lie strictly inside (Start, End).
bool InsertKnot(Spline& s, double u, int times);
// Inserts every knot of `add` (sorted) that lies strictly inside the range.
bool RefineKnots(Spline& s, const std::vector<double>& add);

// The part over [a, b]; a and b may lie outside [Start, End], which extends the curve by
// extrapolation. a < b required. The parameters of surviving points are unchanged.
bool Trim(Spline& s, double a, double b);
// Splits at u strictly inside the range into [Start, u] and [u, End].
bool Split(const Spline& s, double u, Spline& low, Spline& high);

// Raises the degree by `times`; the curve and its parameters are unchanged.
bool ElevateDegree(Spline& s, int times);
// Linear reparameterisation onto [a, b] (a < b).
bool Reparameterise(Spline& s, double a, double b);
// The same point set run backwards: knot u becomes -u, control points reversed.
void Reverse(Spline& s);

// The knot vector holding every knot of a and b with the larger multiplicity (knots closer
// than 1e-12 of the range count as one). Both must be clamped on the same range.
std::vector<double> UnionKnots(const std::vector<double>& a, const std::vector<double>& b,
                               int degree);
// Makes a and b share degree, range [0, 1], knots and count; shapes unchanged.
bool MakeCompatible(Spline& a, Spline& b);

// Appends b to a: b is raised to a common degree, reparameterised to start at a's end with its
// speed matched to a's end speed, and its homogeneous points scaled so that the joint is
// exact; b's first point is moved onto a's last. The joint knot gets multiplicity degree.
// False when the joint points are farther apart than tol (Cartesian, for rational splines).
bool Join(Spline& a, const Spline& bIn, double tol, bool rational);

// Global interpolation through the points at the parameters (strictly increasing), knots by
// averaging (The NURBS Book (9.8)); degree lowered to count - 1 when there are few points.
bool Interpolate(int degree, int dim, const std::vector<double>& params,
                 const std::vector<double>& points, Spline& out);
// The C1 piecewise cubic through the points with the given derivatives at the parameters
// (strictly increasing): one Bezier span per interval, interior knots doubled. With before
// (n * dim values, the derivatives just before each parameter; the first point's are not read),
// an interior point whose two derivatives differ is a C0 joint: its knot is tripled and each
// span meets it with its own derivative.
bool HermiteCubic(int dim, const std::vector<double>& params, const std::vector<double>& points,
                  const std::vector<double>& derivs, Spline& out,
                  const std::vector<double>& before = {});

}  // namespace ormo::bspline
