/*
 * Converts NURBS records to homogeneous splines and back, and holds the knot and control point
 * helpers built on the same records. Multiplying coordinates by their weight on the way in and
 * dividing on the way out lets the bspline routines treat a rational curve as a polynomial one.
 */
#include "geometry/nurbs_record.h"

#include <algorithm>

#include "geometry/geom3d_util.h"

namespace ormo::geom {

bspline::Spline ToSpline(int degree, const std::vector<double>& knots,
                         const std::vector<NurbsCtrlPt2d>& pts) {
  bspline::Spline s;
  s.degree = degree;
  s.dim = 3;
  s.knots = knots;
  s.ctrl.reserve(pts.size() * 3);
  for (const NurbsCtrlPt2d& p : pts)
    s.ctrl.insert(s.ctrl.end(), {p.x * p.weight, p.y * p.weight, p.weight});
  return s;
}

bspline::Spline ToSpline(int degree, const std::vector<double>& knots,
                         const std::vector<NurbsCtrlPt3d>& pts) {
  bspline::Spline s;
  s.degree = degree;
  s.dim = 4;
  s.knots = knots;
  s.ctrl.reserve(pts.size() * 4);
  for (const NurbsCtrlPt3d& p : pts)
    s.ctrl.insert(s.ctrl.end(), {p.x * p.weight, p.y * p.weight, p.z * p.weight, p.weight});
  return s;
}

std::vector<NurbsCtrlPt2d> ToPoints2d(const bspline::Spline& s) {
  std::vector<NurbsCtrlPt2d> pts(s.Count());
  for (int i = 0; i < s.Count(); ++i) {
    const double* h = s.Pt(i);
    pts[i] = {h[0] / h[2], h[1] / h[2], h[2]};
  }
  return pts;
}

// Divides by the last coordinate, so a continued spline whose weight has reached zero yields
// non-finite points that callers have to test for.
std::vector<NurbsCtrlPt3d> ToPoints3d(const bspline::Spline& s) {
  std::vector<NurbsCtrlPt3d> pts(s.Count());
  for (int i = 0; i < s.Count(); ++i) {
    const double* h = s.Pt(i);
    pts[i] = {h[0] / h[3], h[1] / h[3], h[2] / h[3], h[3]};
  }
  return pts;
}

// Relies on nondecreasing knots. Knots 0, 0, 0, 1, 2, 2, 2 with limits 0 and 2 give 0, 1, 2. Equal
// limits give that value twice.
std::vector<double> KnotBreaks(const std::vector<double>& knots, double t0, double t1) {
  if (t1 < t0) std::swap(t0, t1);
  std::vector<double> b = {t0};
  for (double k : knots)
    if (k > b.back() && k < t1) b.push_back(k);
  b.push_back(t1);
  return b;
}

void TranslateCtrlPts(std::vector<NurbsCtrlPt3d>& pts, const CVec3<double>& v) {
  for (NurbsCtrlPt3d& p : pts) p.x += v.x, p.y += v.y, p.z += v.z;
}

bool TransformCtrlPts(std::vector<NurbsCtrlPt3d>& pts, const CMatrix4<double>& m) {
  if (!IsAffine(m)) return false;
  // Works on a copy, so a bad image late in the list leaves no earlier point moved.
  std::vector<NurbsCtrlPt3d> out = pts;
  for (NurbsCtrlPt3d& p : out) {
    CVec3<double> q = m.TransformPoint({p.x, p.y, p.z});
    if (!IsFinite(q)) return false;
    p.x = q.x, p.y = q.y, p.z = q.z;
  }
  pts = out;
  return true;
}

}  // namespace ormo::geom
