/*
 * Projects space curves to planar ones, interpolates points by a NURBS curve, and makes pairs of
 * NURBS curves compatible. The projection only prepares the map and leaves the rest to the curve's
 * own class. The other jobs work on bspline::Spline records and turn them back into curve objects
 * at the end. Curves handed out are new and the caller's to release; failure gives null or false.
 */
#include "ormo/kernel/curve3d_utils.h"

#include <cmath>
#include <vector>

#include "geometry/bspline.h"
#include "geometry/geom3d_util.h"
#include "geometry/nurbs_record.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"

namespace ormo {

CCurve2d* OrientProjectCurve3d(const CCurve3d* curve, const CCoord3<double>& frame,
                               const CVec3<double>& dir, bool exact) {
  if (!curve || curve->IsDegenerate()) return nullptr;
  CurveProjection map;
  if (!map.SetOblique(frame.origin, frame.X, frame.Y, dir)) return nullptr;
  return curve->ProjectAffine(map, exact);
}

CNurbsCurve3d* CreateNurbs3d(int degree, const CVec3<double>* points, int count) {
  if (!points || degree < 1 || degree > bspline::kMaxDegree || count < degree + 1) return nullptr;
  // Parameters are accumulated chord lengths, so they follow the spacing of the points: (0,0,0),
  // (3,4,0), (3,4,12) get 0, 5 and 17.
  std::vector<double> params(count), coords;
  coords.reserve(static_cast<size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    if (!IsFinite(points[i])) return nullptr;
    if (i > 0) {
      double chord = (points[i] - points[i - 1]).Length();
      // Two equal neighbours would share one parameter, and the interpolation needs strictly
      // increasing ones.
      if (!(chord > 0)) return nullptr;
      params[i] = params[i - 1] + chord;
    }
    coords.insert(coords.end(), {points[i].x, points[i].y, points[i].z});
  }
  bspline::Spline s;
  if (!bspline::Interpolate(degree, 3, params, coords, s)) return nullptr;
  std::vector<NurbsCtrlPt3d> pts(s.Count());
  // Weight 1 on every control point makes the rational curve equal to the polynomial interpolant.
  for (int i = 0; i < s.Count(); ++i) pts[i] = {s.Pt(i)[0], s.Pt(i)[1], s.Pt(i)[2], 1};
  auto* c = new CNurbsCurve3d(s.degree, pts, s.knots);
  if (!c->IsDegenerate()) return c;
  c->Free();
  return nullptr;
}

namespace {

// The compatible homogeneous pair of two records; false when either is invalid.
template <class Curve>
bool Compatible(const Curve& a, const Curve& b, bspline::Spline& sa, bspline::Spline& sb) {
  if (a.IsDegenerate() || b.IsDegenerate()) return false;
  sa = geom::ToSpline(a.Degree(), a.Knots(), a.CtrlPts());
  sb = geom::ToSpline(b.Degree(), b.Knots(), b.CtrlPts());
  return bspline::MakeCompatible(sa, sb) && sa.Count() == sb.Count();
}

bool SetFrom(CNurbsCurve3d& c, const bspline::Spline& s) {
  return c.SetRecord(s.degree, geom::ToPoints3d(s), s.knots);
}
bool SetFrom(CNurbsCurve2d& c, const bspline::Spline& s) {
  return c.SetRecord(s.degree, geom::ToPoints2d(s), s.knots);
}

template <class Curve>
bool MatchCopies(const Curve* a, const Curve* b, Curve*& a2, Curve*& b2) {
  // Cleared before any check, so the caller finds null in both after every failure.
  a2 = b2 = nullptr;
  bspline::Spline sa, sb;
  if (!a || !b || !Compatible(*a, *b, sa, sb)) return false;
  auto* ca = new Curve();
  auto* cb = new Curve();
  // The pair is handed over whole or not at all: when either record is refused, both new curves
  // are released.
  if (!SetFrom(*ca, sa) || !SetFrom(*cb, sb)) {
    ca->Free();
    cb->Free();
    return false;
  }
  a2 = ca;
  b2 = cb;
  return true;
}

template <class Curve>
bool MatchInPlace(Curve* a, Curve* b) {
  bspline::Spline sa, sb;
  // One object passed twice is refused, since the two results are written back separately.
  if (!a || !b || a == b || !Compatible(*a, *b, sa, sb)) return false;
  // Both records are first tried on local curves, so a refused one returns false while a and b
  // still hold their old data.
  Curve ca, cb;
  if (!SetFrom(ca, sa) || !SetFrom(cb, sb)) return false;
  SetFrom(*a, sa);
  SetFrom(*b, sb);
  return true;
}

}  // namespace

bool MatchTwoNurbsCurve(const CNurbsCurve3d* a, const CNurbsCurve3d* b, CNurbsCurve3d*& a2,
                        CNurbsCurve3d*& b2) {
  return MatchCopies(a, b, a2, b2);
}

bool MatchTwoNurbsCurve(CNurbsCurve3d* a, CNurbsCurve3d* b) { return MatchInPlace(a, b); }

bool MatchTwoNurbsCurve(const CNurbsCurve2d* a, const CNurbsCurve2d* b, CNurbsCurve2d*& a2,
                        CNurbsCurve2d*& b2) {
  return MatchCopies(a, b, a2, b2);
}

bool MatchTwoNurbsCurve(CNurbsCurve2d* a, CNurbsCurve2d* b) { return MatchInPlace(a, b); }

}  // namespace ormo
