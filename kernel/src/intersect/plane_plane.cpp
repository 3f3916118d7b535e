// Two planes meet in a line, computed in closed form and clipped to both parameter boxes.
#include <algorithm>
#include <cmath>

#include "exact/analytic.h"
#include "intersect/surface_pairs.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"

namespace ormo::isect {

namespace {

// The boxes of two coincident planes overlap when some corner or the centre of one box lies
// in the other, or their edges cross; with unbounded boxes they always do.
bool CoplanarBoxesOverlap(const Plane3& a, const Plane3& b, double tol) {
  if (!IsBounded(a.rangeU) || !IsBounded(a.rangeV) || !IsBounded(b.rangeU) || !IsBounded(b.rangeV))
    return true;
  auto corners = [](const Plane3& p, CVec3<double>* out) {
    out[0] = p.At(p.rangeU.low, p.rangeV.low);
    out[1] = p.At(p.rangeU.high, p.rangeV.low);
    out[2] = p.At(p.rangeU.high, p.rangeV.high);
    out[3] = p.At(p.rangeU.low, p.rangeV.high);
  };
  CVec3<double> ca[4], cb[4];
  corners(a, ca);
  corners(b, cb);
  for (int i = 0; i < 4; ++i) {
    if (InPlaneBox(b, b.UV(ca[i]), tol) || InPlaneBox(a, a.UV(cb[i]), tol)) return true;
    // An edge of a crossing b's box.
    Line3 e{ca[i], ca[(i + 1) % 4] - ca[i], CInterval<double>(0, 0)};
    double len = e.d.Length();
    if (!(len > 0)) continue;
    e.d = e.d / len;
    e.range = CInterval<double>(0, len);
    double lo, hi;
    if (ClipLineToPlaneBox(b, e, tol, lo, hi)) return true;
  }
  return false;
}

// A planar line carrying the image of the space line p + t·d on the plane, parameterised by
// its own length; the 3-D parameter t maps to t·|duv|.
CLine2d* PlaneLine(const Plane3& pl, const CVec3<double>& p, const CVec3<double>& d, double lo,
                   double hi) {
  CVec2<double> duv = pl.UVDir(d);
  double scale = duv.Length();
  return new CLine2d(pl.UV(p), duv, CInterval<double>(lo * scale, hi * scale));
}

}  // namespace

bool MeetPlanes(const CSurface& sa, const CSurface& sb, const CIntersectTolerance& tols,
                SurfaceRecords& out) {
  Plane3 a, b;
  if (!GetPlane3(sa, a) || !GetPlane3(sb, b)) return false;
  double tol = UsableTolerance(tols.m_distEpsilon);
  CVec3<double> dir = a.n ^ b.n;
  double s = dir.Length();
  if (s <= std::max(tols.m_parallelEpsilon, 0.0)) {
    // Parallel planes: apart, or one carrier with a contact that gives no curve.
    if (std::fabs(a.Signed(b.o)) <= tol && CoplanarBoxesOverlap(a, b, tol))
      out.push_back(ContactRecord());
    return true;
  }
  // The point of the line nearest to the middle of the two origins, which keeps parameter 0
  // near the geometry whatever the distance from the world origin.
  CVec3<double> ref = (a.o + b.o) * 0.5;
  double c = a.n * b.n;
  double ha = a.n * (a.o - ref), hb = b.n * (b.o - ref);
  double den = 1.0 - c * c;
  CVec3<double> p = ref + (a.n * (ha - hb * c) + b.n * (hb - ha * c)) / den;
  Line3 line{p, dir / s, CInterval<double>(-1e100, 1e100)};
  double loA, hiA, loB, hiB;
  bool inA = ClipLineToPlaneBox(a, line, 0.0, loA, hiA, tol);
  bool inB = ClipLineToPlaneBox(b, line, 0.0, loB, hiB, tol);
  double lo = std::max(loA, loB), hi = std::min(hiA, hiB);
  if (!inA || !inB || hi < lo) {
    // Touching within the tolerance: a corner of one box on the other's edge.
    if (!ClipLineToPlaneBox(a, line, tol, loA, hiA) || !ClipLineToPlaneBox(b, line, tol, loB, hiB))
      return true;
    double l2 = std::max(loA, loB), h2 = std::min(hiA, hiB);
    if (h2 < l2) return true;
    CVec3<double> q = line.At(0.5 * (l2 + h2));
    out.push_back(PointRecord(q, ClampToPlaneBox(a, a.UV(q)), ClampToPlaneBox(b, b.UV(q))));
    return true;
  }
  lo = std::max(lo, -1e100);
  hi = std::min(hi, 1e100);
  if (hi - lo <= tol) {
    CVec3<double> q = line.At(0.5 * (lo + hi));
    out.push_back(PointRecord(q, a.UV(q), b.UV(q)));
    return true;
  }
  CLine3d* c3 = new CLine3d(line.p0, line.d, CInterval<double>(lo, hi));
  out.push_back(CurveRecord(c3, PlaneLine(a, line.p0, line.d, lo, hi),
                            PlaneLine(b, line.p0, line.d, lo, hi)));
  return true;
}

}  // namespace ormo::isect
