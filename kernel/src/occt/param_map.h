#pragma once

// Parameter maps between our curves and surfaces and their Open CASCADE counterparts.
#include <algorithm>
#include <cmath>

namespace ormo::occt {

// t_occ = scale·t + shift (scale > 0, so the direction of travel is the same).
struct CurveParamMap {
  double scale = 1;
  double shift = 0;

  double ToOcc(double t) const { return scale * t + shift; }
  double FromOcc(double u) const { return (u - shift) / scale; }
};

// (u_occ, v_occ) = A·(u, v) + c, A = [[a11, a12], [a21, a22]]: diagonal except for a plane whose
// axes are not orthonormal. Inverse() is the map back; invertible maps only (det A != 0).
struct SurfaceParamMap {
  double a11 = 1, a12 = 0, a21 = 0, a22 = 1;
  double c1 = 0, c2 = 0;

  void ToOcc(double u, double v, double& uo, double& vo) const {
    uo = a11 * u + a12 * v + c1;
    vo = a21 * u + a22 * v + c2;
  }
  double Det() const { return a11 * a22 - a12 * a21; }
  SurfaceParamMap Inverse() const {
    double d = Det();
    SurfaceParamMap r;
    r.a11 = a22 / d;
    r.a12 = -a12 / d;
    r.a21 = -a21 / d;
    r.a22 = a11 / d;
    r.c1 = -(r.a11 * c1 + r.a12 * c2);
    r.c2 = -(r.a21 * c1 + r.a22 * c2);
    return r;
  }
};

// Ranges at or beyond this stand for an unbounded carrier; they reach OCCT as its infinite
// parameter and must be clamped to a working box before an OCCT algorithm sees them.
constexpr double kUnbounded = 1e50;

// An OCCT parameter of an unbounded carrier: beyond ±kUnbounded it is OCCT's infinity
// (Precision::Infinite(), 2e100).
inline double BoundParam(double u) {
  if (u <= -kUnbounded) return -2e100;
  if (u >= kUnbounded) return 2e100;
  return u;
}

// Our parameter from an OCCT one: infinite or huge values stand for ±1e100.
inline double OurParam(double t) {
  if (t <= -kUnbounded) return -1e100;
  if (t >= kUnbounded) return 1e100;
  return t;
}

// Slab clipping of the line o + u·v (dim coordinates) against the box [pmin, pmax]: narrows
// [lo, hi] to the parameters inside the box; false when the line misses it.
inline bool ClipToBox(int dim, const double* o, const double* v, const double* pmin,
                      const double* pmax, double& lo, double& hi) {
  for (int k = 0; k < dim; ++k) {
    if (std::fabs(v[k]) < 1e-300) {
      if (o[k] < pmin[k] || o[k] > pmax[k]) return false;
      continue;
    }
    double a = (pmin[k] - o[k]) / v[k], b = (pmax[k] - o[k]) / v[k];
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
  }
  return lo <= hi;
}

}  // namespace ormo::occt
