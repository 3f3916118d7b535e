// CCurvSurfIntersector: space curves against surfaces within their parameter ranges.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/analytic.h"
#include "exact/nearest.h"
#include "intersect/curve_surface.h"
#include "intersect/quadric.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/surface.h"

namespace ormo::isect {

namespace {

constexpr int kSamples = 128;

void LinePlane(const Line3& line, const Plane3& pl, const CIntersectTolerance& tols, double tol,
               SurfaceMeetings& out) {
  if (line.d.SquareLength() == 0) {
    CVec2<double> uv = pl.UV(line.p0);
    if (std::fabs(pl.Signed(line.p0)) <= tol && InPlaneBox(pl, uv, tol))
      out.hits.push_back({line.range.low, ClampToPlaneBox(pl, uv)});
    return;
  }
  double dn = line.d * pl.n;
  double h = pl.Signed(line.p0);
  if (std::fabs(dn) <= std::max(tols.m_parallelEpsilon, 0.0)) {
    // Parallel: the line lies in the plane or misses it.
    if (std::fabs(h) > tol) return;
    double lo, hi;
    if (!ClipLineToPlaneBox(pl, line, tol, lo, hi)) return;
    lo = Clamp(lo, line.range);
    hi = Clamp(hi, line.range);
    if (hi - lo <= tol) {
      double t = 0.5 * (lo + hi);
      out.hits.push_back({t, ClampToPlaneBox(pl, pl.UV(line.At(t)))});
    } else {
      out.overlaps.push_back({lo, hi, ClampToPlaneBox(pl, pl.UV(line.At(lo))),
                              ClampToPlaneBox(pl, pl.UV(line.At(hi)))});
    }
    return;
  }
  double t = -h / dn;
  if (!line.range.Contains(t, tol)) return;
  t = Clamp(t, line.range);
  CVec2<double> uv = pl.UV(line.At(t));
  if (!InPlaneBox(pl, uv, tol)) return;
  out.hits.push_back({t, ClampToPlaneBox(pl, uv)});
}

// A line against a cylinder or cone: the roots of the quadratic of the line's points on the
// carrier, kept where they fall in both ranges; a line on the surface (along a cylinder's
// ruling or a cone's generator) is an overlap over the surface's heights.
void LineQuadric(const Line3& line, const Quadric& q, double tol, SurfaceMeetings& out) {
  if (line.d.SquareLength() == 0) return;
  CVec3<double> w = line.p0 - q.o;
  double x0 = w * q.x - q.c.x, y0 = w * q.y - q.c.y, z0 = w * q.z;
  double dx = line.d * q.x, dy = line.d * q.y, dz = line.d * q.z;
  // x² + y² = r(z)², r(z) = R - k z.
  double k = q.cone ? q.R / q.h : 0.0;
  double rz0 = q.R - k * z0;
  double A = dx * dx + dy * dy - k * k * dz * dz;
  double B = 2 * (x0 * dx + y0 * dy + k * dz * rz0);
  double C = x0 * x0 + y0 * y0 - rz0 * rz0;
  auto onSurface = [&](double t, CVec2<double>& uv) {
    double x = x0 + t * dx, y = y0 + t * dy, z = z0 + t * dz;
    double r = q.RadiusAt(z);
    if (std::fabs(std::hypot(x, y) - std::fabs(r)) > tol || !q.rangeV.Contains(z, tol))
      return false;
    double phi = std::atan2(y, x) + (r < 0 ? kPi : 0.0);
    double u;
    if (!q.arc.ParamOfAngle(phi, tol, u)) return false;
    uv = {u, Clamp(z, q.rangeV)};
    return true;
  };
  auto hit = [&](double t) {
    if (!line.range.Contains(t, tol)) return;
    t = Clamp(t, line.range);
    CVec2<double> uv;
    if (onSurface(t, uv)) out.hits.push_back({t, uv});
  };
  // The direction is unit, so A lies in [-k², 1]; B scales with the line's offset.
  if (std::fabs(A) <= 1e-12) {
    if (std::fabs(B) <= 1e-12 * (1 + std::hypot(x0, y0) + std::fabs(rz0))) {
      // Parallel to a ruling and through the apex line: on the surface everywhere or nowhere.
      if (std::fabs(dz) < 1e-300) return;
      double t0 = (q.rangeV.low - z0) / dz, t1 = (q.rangeV.high - z0) / dz;
      double lo = std::max(std::min(t0, t1), line.range.low);
      double hi = std::min(std::max(t0, t1), line.range.high);
      CVec2<double> ua, ub;
      if (hi < lo - tol || !onSurface(lo, ua) || !onSurface(hi, ub)) return;
      if (hi - lo <= tol)
        hit(0.5 * (lo + hi));
      else
        out.overlaps.push_back({lo, hi, ua, ub});
      return;
    }
    hit(-C / B);
    return;
  }
  double disc = B * B - 4 * A * C;
  double tv = -B / (2 * A);
  if (disc <= 0) {
    hit(tv);  // a touch, when the vertex lies on the surface within the tolerance
    return;
  }
  double sq = std::sqrt(disc);
  double qq = -0.5 * (B + (B >= 0 ? sq : -sq));
  double t1 = qq / A, t2 = qq != 0 ? C / qq : tv;
  if (t1 > t2) std::swap(t1, t2);
  if ((line.At(t2) - line.At(t1)).Length() <= tol) {
    hit(0.5 * (t1 + t2));
    return;
  }
  hit(t1);
  hit(t2);
}

// A signed distance of the curve's point at t from the surface, with the surface parameters of
// the foot: exact for planes, through the nearest point and its normal otherwise.
struct SignedDistance {
  const CCurve3d& curve;
  const CSurface& surface;
  bool isPlane;
  Plane3 plane;
  double operator()(double t, CVec2<double>* uv, double* unsignedDistance) const {
    CVec3<double> p = curve.GetPoint(t);
    if (isPlane) {
      double h = plane.Signed(p);
      CVec2<double> w = plane.UV(p);
      if (uv) *uv = w;
      // Off the plane's box, the distance is to the box, and the sign keeps its side.
      double off = 0;
      if (!InPlaneBox(plane, w, 0)) {
        CVec2<double> c = ClampToPlaneBox(plane, w);
        off = (plane.At(c.x, c.y) - (p - plane.n * h)).Length();
      }
      if (unsignedDistance) *unsignedDistance = std::hypot(h, off);
      return h;
    }
    dist::NearestUV n;
    if (!dist::NearestOnSurface(surface, p, n)) {
      if (unsignedDistance) *unsignedDistance = std::numeric_limits<double>::infinity();
      return std::numeric_limits<double>::quiet_NaN();
    }
    if (uv) *uv = {n.u, n.v};
    if (unsignedDistance) *unsignedDistance = n.distance;
    CVec3<double> normal = surface.GetNormal(n.u, n.v);
    double s = (p - n.point) * normal;
    return s >= 0 ? n.distance : -n.distance;
  }
};

CInterval<double> CurveWindow(const CCurve3d& c, const CSurface& s) {
  CInterval<double> r = c.GetRange();
  if (IsBounded(r)) return r;
  CBox3<double> box = s.Box();
  double reach = box.IsEmpty() ? 1e6 : std::min(box.Diagonal(), 1e12) + 1.0;
  CVec3<double> centre = box.IsEmpty() ? CVec3<double>() : box.Center();
  if (!IsFinite(centre)) centre = CVec3<double>();
  double mid = c.GetNearestT(centre, 0.0);
  if (!std::isfinite(mid)) mid = 0;
  if (r.low < -kUnbounded) r.low = std::max(r.low, mid - 4 * reach);
  if (r.high > kUnbounded) r.high = std::min(r.high, mid + 4 * reach);
  if (r.IsEmpty()) r = CInterval<double>(r.low, r.low);
  return r;
}

void GeneralCurveSurface(const CCurve3d& c, const CSurface& s, double tol, SurfaceMeetings& out) {
  SignedDistance f{c, s, false, Plane3()};
  f.isPlane = GetPlane3(s, f.plane);
  CInterval<double> w = CurveWindow(c, s);
  double step = (w.high - w.low) / kSamples;
  std::vector<double> val(kSamples + 1), ud(kSamples + 1);
  for (int i = 0; i <= kSamples; ++i) val[i] = f(w.low + step * i, nullptr, &ud[i]);
  auto accept = [&](double t) {
    CVec2<double> uv;
    double d;
    f(t, &uv, &d);
    if (d <= tol) out.hits.push_back({t, uv});
  };
  // Runs of samples on the surface are overlaps; sign changes and near-zero minima are hits.
  int i = 0;
  while (i <= kSamples) {
    if (ud[i] <= tol) {
      int j = i;
      while (j + 1 <= kSamples && ud[j + 1] <= tol) ++j;
      if (j - i >= 2) {
        double a = w.low + step * i, b = w.low + step * j;
        CVec2<double> uva, uvb;
        double d;
        f(a, &uva, &d);
        f(b, &uvb, &d);
        out.overlaps.push_back({a, b, uva, uvb});
      } else {
        accept(w.low + step * i);
      }
      i = j + 1;
      continue;
    }
    ++i;
  }
  for (int k = 0; k < kSamples; ++k) {
    double a = w.low + step * k, b = a + step;
    double fa = val[k], fb = val[k + 1];
    if (!std::isfinite(fa) || !std::isfinite(fb)) continue;
    if ((fa < 0) != (fb < 0)) {
      for (int it = 0; it < 80; ++it) {
        double m = 0.5 * (a + b), fm = f(m, nullptr, nullptr);
        if (!std::isfinite(fm)) break;
        if ((fm < 0) == (fa < 0)) {
          a = m;
          fa = fm;
        } else {
          b = m;
        }
      }
      accept(0.5 * (a + b));
    } else if (k > 0 && std::fabs(fa) <= std::fabs(val[k - 1]) && std::fabs(fa) <= std::fabs(fb) &&
               std::fabs(fa) <= 8 * step) {
      // A local minimum of |f| without a sign change: a tangent touch; golden-section search.
      double lo = a - step, hi = b;
      for (int it = 0; it < 80; ++it) {
        double m1 = lo + (hi - lo) * 0.381966, m2 = lo + (hi - lo) * 0.618034;
        if (std::fabs(f(m1, nullptr, nullptr)) < std::fabs(f(m2, nullptr, nullptr)))
          hi = m2;
        else
          lo = m1;
      }
      accept(0.5 * (lo + hi));
    }
  }
}

}  // namespace

void MeetCurveSurface(const CCurve3d& c, const CSurface& s, const CIntersectTolerance& tols,
                      SurfaceMeetings& out) {
  double tol = UsableTolerance(tols.m_distEpsilon);
  Line3 line;
  Plane3 pl;
  Quadric q;
  if (GetLine3(c, line) && GetPlane3(s, pl)) {
    LinePlane(line, pl, tols, tol, out);
    return;
  }
  if (GetLine3(c, line) && GetQuadric(s, q)) {
    LineQuadric(line, q, tol, out);
    return;
  }
  // Curved surfaces go to the general solver; against a plane the sampled signed distance is
  // our own and exact enough.
  if (!GetPlane3(s, pl)) {
    SurfaceMeetings occt;
    if (MeetCurveSurfaceOcct(c, s, tol, occt)) {
      out.hits.insert(out.hits.end(), occt.hits.begin(), occt.hits.end());
      out.overlaps.insert(out.overlaps.end(), occt.overlaps.begin(), occt.overlaps.end());
      return;
    }
  }
  GeneralCurveSurface(c, s, tol, out);
}

CCurvSurfInt* FinishSurfaceMeetings(const CCurve3d& c, const CSurface& s, double tol,
                                    SurfaceMeetings& m) {
  std::sort(m.hits.begin(), m.hits.end(),
            [](const SurfaceHit& a, const SurfaceHit& b) { return a.t < b.t; });
  std::sort(m.overlaps.begin(), m.overlaps.end(),
            [](const SurfaceOverlap& a, const SurfaceOverlap& b) { return a.t < b.t; });
  std::vector<SurfaceHit> hits;
  for (const SurfaceHit& h : m.hits) {
    CVec3<double> p = c.GetPoint(h.t);
    bool drop = false;
    for (const SurfaceOverlap& o : m.overlaps)
      if ((h.t >= o.t && h.t <= o.tEnd) || (p - c.GetPoint(o.t)).Length() <= tol ||
          (p - c.GetPoint(o.tEnd)).Length() <= tol)
        drop = true;
    if (!drop && !hits.empty() && (c.GetPoint(hits.back().t) - p).Length() <= tol) drop = true;
    if (!drop) hits.push_back(h);
  }
  (void)s;
  CCurvSurfInt* head = nullptr;
  CCurvSurfInt** tail = &head;
  size_t ih = 0, io = 0;
  while (ih < hits.size() || io < m.overlaps.size()) {
    CCurvSurfInt* r = new CCurvSurfInt;
    if (io >= m.overlaps.size() || (ih < hits.size() && hits[ih].t < m.overlaps[io].t)) {
      const SurfaceHit& h = hits[ih++];
      r->kind = 0;
      r->t = r->tEnd = h.t;
      r->u = r->uEnd = h.uv.x;
      r->v = r->vEnd = h.uv.y;
    } else {
      const SurfaceOverlap& o = m.overlaps[io++];
      r->kind = 1;
      r->t = o.t;
      r->tEnd = o.tEnd;
      r->u = o.uv.x;
      r->v = o.uv.y;
      r->uEnd = o.uvEnd.x;
      r->vEnd = o.uvEnd.y;
    }
    r->point = c.GetPoint(r->t);
    *tail = r;
    tail = &r->next;
  }
  return head;
}

}  // namespace ormo::isect

namespace ormo {

int CCurvSurfIntersector::Intersect(const CCurve3d* curve, const CSurface* surface,
                                    CCurvSurfInt** list) {
  if (!list) return 0;
  *list = nullptr;
  if (!curve || !surface || curve->GetRange().IsEmpty() || surface->GetRangeU().IsEmpty() ||
      surface->GetRangeV().IsEmpty())
    return 0;
  isect::SurfaceMeetings m;
  isect::MeetCurveSurface(*curve, *surface, *this, m);
  *list = isect::FinishSurfaceMeetings(*curve, *surface, isect::UsableTolerance(m_distEpsilon), m);
  int n = 0;
  for (CCurvSurfInt* r = *list; r; r = r->next) ++n;
  return n;
}

void CCurvSurfIntersector::ClearCurvSurfInt(CCurvSurfInt* list) {
  while (list) {
    CCurvSurfInt* next = list->next;
    delete list;
    list = next;
  }
}

}  // namespace ormo
