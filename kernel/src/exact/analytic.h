#pragma once

// Closed-form views of lines, arcs and planes for the intersectors and distance enquiries.
//
// The views are read through the abstract curve and surface interfaces only, by the
// parameterisations the kernel fixes: a line is GetPoint(0) + t·d with a unit d (zero for a
// zero-length line); an arc is c + r·(cos φ, sin φ) with φ = φ0 + s·t/r; a plane is
// O + u·X + v·Y. A view is a copy: it never refers to the object after it is made.
#include <cmath>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/value_types.h"

namespace ormo::isect {

// Ranges wider than this stand for an unbounded carrier.
constexpr double kUnbounded = 1e50;

inline bool IsFinite(double x) { return std::isfinite(x); }
inline double Clamp(double t, const CInterval<double>& r) {
  return t < r.low ? r.low : (t > r.high ? r.high : t);
}
inline bool IsBounded(const CInterval<double>& r) {
  return r.low > -kUnbounded && r.high < kUnbounded;
}
// A usable distance tolerance: the caller's, or the kernel's floor for 0 and bad values.
inline double UsableTolerance(double tol) { return (tol > 0 && std::isfinite(tol)) ? tol : 1e-12; }

// A planar line.
struct Line2 {
  CVec2<double> p0;  // the point at parameter 0
  CVec2<double> d;   // unit direction; zero for a zero-length line
  CInterval<double> range;
  CVec2<double> At(double t) const { return p0 + d * t; }
  double Param(const CVec2<double>& p) const { return (p - p0) * d; }
};

// A planar circle carrying an arc's parameterisation.
struct Circle2 {
  CVec2<double> c;
  double r = 0;
  int s = 1;        // +1 counter-clockwise, -1 clockwise
  double phi0 = 0;  // angle of the point at parameter 0
  CInterval<double> range;
  double Angle(double t) const { return phi0 + s * t / r; }
  CVec2<double> At(double t) const {
    double a = Angle(t);
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  // The parameter of the point of the circle at angle phi that lies in the range widened by
  // tol (a length); the smallest one when several do (a full circle's seam). The parameter is
  // clamped into the range. False when the angle lies outside the widened range.
  bool ParamOfAngle(double phi, double tol, double& t) const;
  bool ParamOfPoint(const CVec2<double>& p, double tol, double& t) const {
    return ParamOfAngle(std::atan2(p.y - c.y, p.x - c.x), tol, t);
  }
  // The parameter of the angle nearest to the range's middle (the unbounded answer).
  double NearestParamOfAngle(double phi) const;
};

// A space line.
struct Line3 {
  CVec3<double> p0;
  CVec3<double> d;
  CInterval<double> range;
  CVec3<double> At(double t) const { return p0 + d * t; }
  double Param(const CVec3<double>& p) const { return (p - p0) * d; }
};

// A plane O + u·X + v·Y with its unit normal and the inverse of its Gram matrix, so that the
// (u, v) of any point come from two dot products even for skew or unnormalised axes.
struct Plane3 {
  CVec3<double> o;
  CVec3<double> x;
  CVec3<double> y;
  CVec3<double> n;                   // unit X × Y
  double g11 = 1, g12 = 0, g22 = 1;  // inverse Gram matrix
  CInterval<double> rangeU;
  CInterval<double> rangeV;
  CVec3<double> At(double u, double v) const { return o + x * u + y * v; }
  CVec2<double> UV(const CVec3<double>& p) const {
    CVec3<double> w = p - o;
    double a = w * x, b = w * y;
    return {g11 * a + g12 * b, g12 * a + g22 * b};
  }
  // The (u, v) of a direction.
  CVec2<double> UVDir(const CVec3<double>& w) const {
    double a = w * x, b = w * y;
    return {g11 * a + g12 * b, g12 * a + g22 * b};
  }
  double Signed(const CVec3<double>& p) const { return (p - o) * n; }
};

// The parameter interval [lo, hi] (within the line's range) over which the line's plane
// parameters stay in the plane's box widened by tol (a length); false when it is empty. With
// edgeTol > 0 (a length), a line that runs within edgeTol of an edge of the box over the span
// is not cut by that edge: it is kept whole when it lies within max(tol, edgeTol) of the box.
bool ClipLineToPlaneBox(const Plane3& pl, const Line3& line, double tol, double& lo, double& hi,
                        double edgeTol = 0);
// True when (u, v) lies in the plane's box widened by tol (a length).
bool InPlaneBox(const Plane3& pl, const CVec2<double>& uv, double tol);
CVec2<double> ClampToPlaneBox(const Plane3& pl, const CVec2<double>& uv);

// Views of the kernel's objects; false for another type or degenerate geometry.
bool GetLine2(const CCurve2d& c, Line2& out);
bool GetCircle2(const CCurve2d& c, Circle2& out);
bool GetLine3(const CCurve3d& c, Line3& out);
bool GetPlane3(const CSurface& s, Plane3& out);

}  // namespace ormo::isect
