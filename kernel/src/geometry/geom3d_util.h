#pragma once

// Small numeric helpers shared by the space curves and the surfaces: unit vectors that
// degrade to zero, affine and similarity tests of row-vector matrices, adaptive quadrature,
// a bounded Newton search for the nearest parameter, and the eigen-decomposition of a
// symmetric 3x3 matrix. Private to the kernel.
#include <cmath>
#include <functional>
#include <limits>

#include "ormo/kernel/value_types.h"

namespace ormo::geom {

// Ranges at or beyond this stand for an unbounded carrier.
constexpr double kHuge = 1e50;

// A range with a NaN end: nothing can be evaluated over it.
inline bool HasNaN(const CInterval<double>& r) { return std::isnan(r.low) || std::isnan(r.high); }

// v / |v|, or the zero vector when v is too short to have a direction (or not finite).
inline CVec3<double> UnitOrZero(const CVec3<double>& v) {
  double len = v.Length();
  if (!(len > 1e-300) || !std::isfinite(len)) return {0, 0, 0};
  return v / len;
}
inline CVec2<double> UnitOrZero(const CVec2<double>& v) {
  double len = v.Length();
  if (!(len > 1e-300) || !std::isfinite(len)) return {0, 0};
  return v / len;
}

// Angle between two vectors in [0, pi], accurate near 0 and pi; 0 when either is zero.
inline double AngleBetween(const CVec3<double>& a, const CVec3<double>& b) {
  return std::atan2((a ^ b).Length(), a * b);
}

// True when the matrix maps points without a projective part: last column (0, 0, 0, 1).
inline bool IsAffine(const CMatrix4<double>& m) {
  return m.m[3] == 0 && m.m[7] == 0 && m.m[11] == 0 && m.m[15] == 1;
}

// The images of the unit axes under the linear part: rows 0, 1, 2 of the matrix.
inline CVec3<double> MatrixRow(const CMatrix4<double>& m, int i) {
  return {m(i, 0), m(i, 1), m(i, 2)};
}

// The scale s of an affine map whose linear part is s times a rotation or reflection, or -1
// when the map is not such a similarity (relative tolerance 1e-9).
inline double SimilarityScale(const CMatrix4<double>& m) {
  if (!IsAffine(m)) return -1;
  CVec3<double> r[3] = {MatrixRow(m, 0), MatrixRow(m, 1), MatrixRow(m, 2)};
  double s2 = (r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) / 3;
  if (!(s2 > 0) || !std::isfinite(s2)) return -1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double want = i == j ? s2 : 0;
      if (std::fabs(r[i] * r[j] - want) > 1e-9 * s2) return -1;
    }
  return std::sqrt(s2);
}

// Integral of f over [a, b] by adaptive 5-point Gauss-Legendre: each piece is halved until
// the halves agree with the whole within relTol of the running estimate, or within absTol;
// at most 2^depth pieces, so the work is bounded.
double Integrate(const std::function<double(double)>& f, double a, double b, double relTol = 1e-12,
                 int depth = 16, double absTol = 0);

// A floor under the error of a length integral over the curve through points of magnitude up
// to `scale` (mm): speeds read from coordinates that large carry rounding noise that no
// subdivision removes, so a curve of (nearly) zero length would otherwise divide to the limit.
inline double LengthNoiseFloor(double scale) { return 1e-14 * (1 + scale); }

// The parameter step d >= 0 such that a curve measured from t to t + dir·d (dir = +1 forwards,
// -1 backwards, beyond its range where needed) is `target` long: length(a, b) is the arc length
// between two parameters, speed(s) the length of the derivative at s. The step is bracketed by
// doubling from the first-order guess target / speed(t), capped at scale (the curve's own
// parameter span, so that the search starts where the curve's evaluation is sound) and at
// maxStep (the largest step the caller can use), then found by Newton steps kept inside the
// bracket (bisection when a step leaves it); at most 800 length evaluations. 0 when target is
// not positive and finite or the curve does not move at t; maxStep, or the longest step over
// which the length still grew, when the curve never gets that long (its evaluation far beyond
// the range breaks down, or the parameters overflow).
double StepForArcLength(const std::function<double(double, double)>& length,
                        const std::function<double(double)>& speed, double t, double target,
                        int dir, double scale,
                        double maxStep = std::numeric_limits<double>::infinity());

// The parameter of the point of a curve nearest to p, searched in [lo, hi]: the best of
// `samples` equally spaced parameters, refined by a bounded Newton iteration on
// (C(t) - p) . C'(t) = 0 and clamped to [lo, hi]. point, der1 and der2 evaluate the curve.
double NearestParam(const std::function<CVec3<double>(double)>& point,
                    const std::function<CVec3<double>(double)>& der1,
                    const std::function<CVec3<double>(double)>& der2, const CVec3<double>& p,
                    double lo, double hi, int samples);

// Eigenvalues (ascending) and unit eigenvectors of the symmetric matrix a, by cyclic Jacobi
// rotations (at most 50 sweeps).
void SymmetricEigen3(const double a[3][3], double values[3], CVec3<double> vectors[3]);

}  // namespace ormo::geom
