#include "exact/analytic.h"

#include <algorithm>

#include "ormo/kernel/arc2d.h"

namespace ormo::isect {

bool Circle2::ParamOfAngle(double phi, double tol, double& t) const {
  double period = kTwoPi * r;
  double base = s * r * (phi - phi0);
  double k = std::ceil((range.low - tol - base) / period);
  double cand = base + k * period;
  if (!(cand <= range.high + tol)) return false;
  t = Clamp(cand, range);
  return true;
}

double Circle2::NearestParamOfAngle(double phi) const {
  double period = kTwoPi * r;
  double base = s * r * (phi - phi0);
  return base + std::round((range.Middle() - base) / period) * period;
}

namespace {

// A line view of a curve of the given type code: its point at 0 and unit direction.
template <class Curve, class LineView>
bool GetLineView(const Curve& c, int type, LineView& out) {
  if (c.Type() != type) return false;
  out.p0 = c.GetPoint(0.0);
  out.d = c.GetFirstDer(0.0);
  out.range = c.GetRange();
  double len = out.d.Length();
  if (len > 0 && std::fabs(len - 1.0) > 1e-12) out.d = out.d / len;
  return IsFinite(out.p0) && IsFinite(out.d) && !out.range.IsEmpty();
}

}  // namespace

bool GetLine2(const CCurve2d& c, Line2& out) { return GetLineView(c, kCurve2dLine, out); }

bool GetCircle2(const CCurve2d& c, Circle2& out) {
  if (c.Type() != kCurve2dArc || c.IsDegenerate()) return false;
  const CArc2d* arc = dynamic_cast<const CArc2d*>(&c);
  if (!arc) return false;
  out.range = c.GetRange();
  out.c = arc->CenterPt();
  out.r = arc->Radius();
  out.s = arc->ClockSign() < 0 ? -1 : 1;
  out.phi0 = arc->GetAngle(0.0);
  return !out.range.IsEmpty() && IsFinite(out.c) && out.r > 0 && std::isfinite(out.r);
}

bool GetLine3(const CCurve3d& c, Line3& out) { return GetLineView(c, kCurve3dLine, out); }

bool GetPlane3(const CSurface& s, Plane3& out) {
  if (s.Type() != kSurfacePlane || s.IsDegenerate()) return false;
  out.o = s.GetPoint(0.0, 0.0);
  out.x = s.GetDerU(0.0, 0.0);
  out.y = s.GetDerV(0.0, 0.0);
  out.rangeU = s.GetRangeU();
  out.rangeV = s.GetRangeV();
  CVec3<double> n = out.x ^ out.y;
  double len = n.Length();
  if (!(len > 0) || !IsFinite(out.o) || !std::isfinite(len)) return false;
  out.n = n / len;
  double a = out.x * out.x, b = out.x * out.y, d = out.y * out.y;
  double det = a * d - b * b;
  if (!(det > 0)) return false;
  out.g11 = d / det;
  out.g12 = -b / det;
  out.g22 = a / det;
  return !out.rangeU.IsEmpty() && !out.rangeV.IsEmpty();
}

bool ClipLineToPlaneBox(const Plane3& pl, const Line3& line, double tol, double& lo, double& hi,
                        double edgeTol) {
  CVec2<double> uv0 = pl.UV(line.p0), duv = pl.UVDir(line.d);
  const double lu = std::max(pl.x.Length(), 1e-300), lv = std::max(pl.y.Length(), 1e-300);
  lo = line.range.low;
  hi = line.range.high;
  auto clip = [&](double a, double da, const CInterval<double>& r, double t) {
    if (std::fabs(da) < 1e-300) return a >= r.low - t && a <= r.high + t;
    double s = (r.low - t - a) / da, e = (r.high + t - a) / da;
    if (s > e) std::swap(s, e);
    lo = std::max(lo, s);
    hi = std::min(hi, e);
    return lo <= hi;
  };
  // A line that stays within edgeTol of one value of a coordinate over the span the other
  // coordinate leaves (it runs along an edge of the box) is kept or dropped as a whole by that
  // value: cutting it where rounding makes it cross the edge would keep an arbitrary piece.
  auto clipAlongEdge = [&](double a, double da, const CInterval<double>& r, double t, double e) {
    if (e > 0 && std::isfinite(hi - lo) && std::fabs(da) * (hi - lo) <= e) {
      const double mid = a + da * 0.5 * (lo + hi);
      const double w = std::max(t, e);
      return mid >= r.low - w && mid <= r.high + w;
    }
    return clip(a, da, r, t);
  };
  const double tu = tol / lu, tv = tol / lv, eu = edgeTol / lu, ev = edgeTol / lv;
  // The coordinate the line runs along first, so that the span is finite for the other.
  if (std::fabs(duv.x) * lu >= std::fabs(duv.y) * lv)
    return clip(uv0.x, duv.x, pl.rangeU, tu) && clipAlongEdge(uv0.y, duv.y, pl.rangeV, tv, ev);
  return clip(uv0.y, duv.y, pl.rangeV, tv) && clipAlongEdge(uv0.x, duv.x, pl.rangeU, tu, eu);
}

bool InPlaneBox(const Plane3& pl, const CVec2<double>& uv, double tol) {
  double tu = tol / std::max(pl.x.Length(), 1e-300), tv = tol / std::max(pl.y.Length(), 1e-300);
  return pl.rangeU.Contains(uv.x, tu) && pl.rangeV.Contains(uv.y, tv);
}

CVec2<double> ClampToPlaneBox(const Plane3& pl, const CVec2<double>& uv) {
  return {Clamp(uv.x, pl.rangeU), Clamp(uv.y, pl.rangeV)};
}

}  // namespace ormo::isect
