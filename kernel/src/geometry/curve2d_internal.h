#pragma once

// Numerical helpers shared by the planar curve classes.
#include <cmath>
#include <limits>

#include "geometry/geom3d_util.h"
#include "ormo/kernel/curve2d.h"

namespace ormo::geom {

// a brought into [0, 2π).
inline double Angle0To2Pi(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0;
  return r;
}

// A sweep angle brought into (0, 2π]: a multiple of a full turn (or nothing) is the full turn.
inline double NormalizeSweep(double sweep) {
  double s = std::fmod(sweep, kTwoPi);
  if (s < 0) s += kTwoPi;
  if (!(s > 1e-14)) s = kTwoPi;
  return s;
}

// The 2-D affine part of a row-vector matrix, normalised by its weight entry; false for a
// projective or singular map. The image of p is (p.x * a + p.y * c + e, p.x * b + p.y * d + f).
struct Affine2 {
  double a, b, c, d, e, f;
  double Det() const { return a * d - b * c; }
  CVec2<double> Point(const CVec2<double>& p) const {
    return {p.x * a + p.y * c + e, p.x * b + p.y * d + f};
  }
  CVec2<double> Vector(const CVec2<double>& v) const {
    return {v.x * a + v.y * c, v.x * b + v.y * d};
  }
};
bool ToAffine(const CMatrix3<double>& m, Affine2& out);

// The map as scale * rotation(angle) [* mirror in the x axis, first]; false when it is not a
// similarity within 1e-9 relative. The image of direction (cos φ, sin φ) is, scaled,
// (cos(angle + φ), sin(angle + φ)) without mirror and (cos(angle - φ), sin(angle - φ)) with it.
bool ToSimilarity(const Affine2& m, double& scale, double& angle, bool& mirror);

// The image of a planar curve under an affine map, as a new curve: lines, NURBS and (under a
// similarity) arcs, ellipses and spirals by Transform of a copy; arcs and ellipses under other
// maps become exact ellipses; a spiral under another map has no exact image, so it gives null
// when exact is true and a fitted NURBS otherwise. Null for a singular map or degenerate curve.
CCurve2d* AffineImage(const CCurve2d& curve, const Affine2& map, bool exact);

// The row-vector matrix of an affine map.
CMatrix3<double> ToMatrix(const Affine2& m);

// Arc length of the curve between t0 and t1 (either order, non-negative): Integrate of |c'(t)|.
double IntegrateSpeed(const CCurve2d& curve, double t0, double t1);

// The parameter step δ such that the curve continued from t by δ outwards (forwards when
// atEnd, backwards otherwise) is `length` long; a negative length gives the negative step that
// goes back into the curve by |length|. StepForArcLength on the curve's Length; 0 when the
// curve does not move at t.
// maxStep bounds an outward step (see StepForArcLength).
double ParamStepForLength(const CCurve2d& curve, double t, double length, bool atEnd,
                          double maxStep = std::numeric_limits<double>::infinity());

// Parameter in [lo, hi] of the point of the curve nearest to p (NearestParam in the plane z = 0).
double NearestParameter(const CCurve2d& curve, const CVec2<double>& p, double lo, double hi,
                        int samples);

// Box of the curve over [t0, t1] from samples, each extreme refined by Newton on the coordinate
// derivative; exact up to rounding for curves whose coordinates have few extremes per sample.
CBox2<double> SampledBox(const CCurve2d& curve, double t0, double t1, int samples);

// The tangent cone from samples of the tangent angle over [t0, t1], widened by 5 %.
CurveCone SampledCone(const CCurve2d& curve, double t0, double t1, int samples);

}  // namespace ormo::geom
