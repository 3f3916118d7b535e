// Two circular surfaces (cylinders over arcs, right circular cones) in closed form where the
// geometry allows: on one axis they meet in circles (or coincide), cylinders with parallel axes
// meet in rulings, and two cones whose apexes are joined by a ruling of both touch along it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "intersect/curve_pairs.h"
#include "intersect/quadric.h"
#include "intersect/surface_pairs.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo::isect {

namespace {

// The second surface's directrix seen in the first frame's angles: angles of frame b map to
// angles of frame a by a rotation, and by a mirror when the frames turn opposite ways.
Circle2 InFrameOf(const Quadric& a, const Quadric& b) {
  Circle2 c = b.arc;
  double off = std::atan2(b.x * a.y, b.x * a.x);
  bool mirror = ((b.x ^ b.y) * (a.x ^ a.y)) < 0;
  c.phi0 = mirror ? off - b.arc.phi0 : off + b.arc.phi0;
  c.s = mirror ? -b.arc.s : b.arc.s;
  return c;
}

// One circle of two coaxial surfaces at the first surface's height v1 (the second's v2).
void CoaxialCircle(const Quadric& a, const Quadric& b, double v1, double v2, double tol,
                   SurfaceRecords& out) {
  double r = a.RadiusAt(v1);
  if (std::fabs(r) <= tol) {
    CVec3<double> p = a.Axis(v1);
    out.push_back(
        PointRecord(p, CVec2<double>(a.arc.range.low, v1), CVec2<double>(b.arc.range.low, v2)));
    return;
  }
  if (r < 0 || b.RadiusAt(v2) < 0) return;  // beyond an apex: left to the general solver
  Circle2 ca = a.arc, cb = InFrameOf(a, b);
  Meetings m;
  CoCircularCover(ca, cb, tol * a.R / r, m);
  const CCurve2d* da = static_cast<const CSweptSurface*>(a.surface)->GetDirectrix();
  double k = r / a.R;
  for (const OverlapMeeting& o : m.overlaps) {
    CArc2d* level = static_cast<CArc2d*>(da->Clone());
    if (a.cone) level->SetRadius(r);
    level->SetRange(o.t1 * (a.cone ? k : 1.0), o.t1End * (a.cone ? k : 1.0));
    CPlaneCurve3d* c3 = new CPlaneCurve3d(a.o + a.z * v1, a.x, a.y, level);
    level->Free();
    out.push_back(CurveRecord(c3, new CLine2d(CVec2<double>(o.t1, v1), CVec2<double>(o.t1End, v1)),
                              new CLine2d(CVec2<double>(o.t2, v2), CVec2<double>(o.t2End, v2))));
  }
  for (const PointMeeting& p : m.points) {
    CVec3<double> q = a.Point(p.t1, v1);
    // The ends of the turns next to a covered part touch it; they are not meetings of their own.
    bool onOverlap =
        std::any_of(m.overlaps.begin(), m.overlaps.end(), [&](const OverlapMeeting& o) {
          return (q - a.Point(o.t1, v1)).Length() <= tol ||
                 (q - a.Point(o.t1End, v1)).Length() <= tol;
        });
    if (onOverlap) continue;
    out.push_back(PointRecord(q, CVec2<double>(p.t1, v1), CVec2<double>(p.t2, v2)));
  }
}

// Surfaces on one axis: their radii, linear in the height, agree at one height (a circle) or
// everywhere (a contact).
void Coaxial(const Quadric& a, const Quadric& b, double tol, SurfaceRecords& out) {
  double sigma = a.z * b.z > 0 ? 1.0 : -1.0;
  double s2 = (b.o - a.o) * a.z;  // b's origin height in a's frame
  // r_a(s) = alpha_a + beta_a s, r_b(s) with v_b = sigma (s - s2).
  double betaA = a.cone ? -a.R / a.h : 0.0, alphaA = a.R;
  double kb = b.cone ? -b.R / b.h : 0.0;
  double alphaB = b.R - kb * sigma * s2, betaB = kb * sigma;
  auto vb = [&](double s) { return sigma * (s - s2); };
  if (std::fabs(betaA - betaB) <= 1e-12 * (1 + std::fabs(betaA) + std::fabs(betaB))) {
    if (std::fabs(alphaA - alphaB) > tol) return;
    // One surface over the common heights.
    double lo =
        std::max(a.rangeV.low, std::min(s2 + sigma * b.rangeV.low, s2 + sigma * b.rangeV.high));
    double hi =
        std::min(a.rangeV.high, std::max(s2 + sigma * b.rangeV.low, s2 + sigma * b.rangeV.high));
    if (hi >= lo - tol) out.push_back(ContactRecord());
    return;
  }
  double s = (alphaB - alphaA) / (betaA - betaB);
  if (!a.rangeV.Contains(s, tol) || !b.rangeV.Contains(vb(s), tol)) return;
  s = Clamp(s, a.rangeV);
  CoaxialCircle(a, b, s, Clamp(vb(s), b.rangeV), tol, out);
}

// Cylinders with parallel axes: the directrix circles of one cross-section meet in points,
// each the trace of a common ruling over the common heights.
void ParallelCylinders(const Quadric& a, const Quadric& b, double tol, SurfaceRecords& out) {
  double sigma = a.z * b.z > 0 ? 1.0 : -1.0;
  double s2 = (b.o - a.o) * a.z;
  double lo =
      std::max(a.rangeV.low, std::min(s2 + sigma * b.rangeV.low, s2 + sigma * b.rangeV.high));
  double hi =
      std::min(a.rangeV.high, std::max(s2 + sigma * b.rangeV.low, s2 + sigma * b.rangeV.high));
  if (hi < lo - tol) return;
  // b's circle in a's frame coordinates.
  Circle2 cb = InFrameOf(a, b);
  CVec3<double> bc = b.Axis(0) - a.o;
  cb.c = CVec2<double>(bc * a.x, bc * a.y);
  Circle2 ca = a.arc;
  double d = (cb.c - ca.c).Length();
  if (d <= tol && std::fabs(ca.r - cb.r) <= tol) {
    out.push_back(ContactRecord());
    return;
  }
  if (d > ca.r + cb.r + tol || d < std::fabs(ca.r - cb.r) - tol || !(d > 0)) return;
  CVec2<double> e = (cb.c - ca.c) / d;
  double x = (d * d + ca.r * ca.r - cb.r * cb.r) / (2 * d);
  double hh = ca.r * ca.r - x * x;
  double h = hh > 0 ? std::sqrt(hh) : 0.0;
  std::vector<CVec2<double>> pts;
  // Circles that touch within the tolerance (their centre distance the sum or the difference
  // of the radii) meet once: judged on that gap, since the half chord h grows with the square
  // root of the rounding and would split one tangent ruling into two at large radii.
  bool touching = std::fabs(d - (ca.r + cb.r)) <= 0.5 * tol ||
                  std::fabs(d - std::fabs(ca.r - cb.r)) <= 0.5 * tol;
  if (touching || h <= 0.5 * tol)
    pts.push_back(ca.c + e * x);
  else {
    pts.push_back(ca.c + e * x + e.Perp() * h);
    pts.push_back(ca.c + e * x - e.Perp() * h);
  }
  if (hi - lo <= tol) return;
  for (const CVec2<double>& p : pts) {
    double ua, ub;
    if (!ca.ParamOfPoint(p, tol, ua) || !cb.ParamOfPoint(p, tol, ub)) continue;
    CVec3<double> p0 = a.Point(ua, lo), p1 = a.Point(ua, hi);
    double vb0 = sigma * (lo - s2), vb1 = sigma * (hi - s2);
    out.push_back(CurveRecord(new CLine3d(p0, p1),
                              new CLine2d(CVec2<double>(ua, lo), CVec2<double>(ua, hi)),
                              new CLine2d(CVec2<double>(ub, vb0), CVec2<double>(ub, vb1))));
  }
}

// The v interval of a cone along a line through its apex that is one of its rulings, at the
// line's parameters: v is linear in the parameter.
bool RulingThroughApexes(const Quadric& a, const Quadric& b, const CIntersectTolerance& tols,
                         SurfaceRecords& out) {
  CVec3<double> pa = a.Apex(), pb = b.Apex();
  CVec3<double> w = pb - pa;
  double len = w.Length();
  double tol = UsableTolerance(tols.m_distEpsilon);
  if (len <= tol) return false;
  CVec3<double> d = w / len;
  // A ruling makes the cone's half-angle with its axis.
  auto isRuling = [&](const Quadric& q) {
    double cosHalf = std::fabs(q.h) / std::hypot(q.R, q.h);
    return std::fabs(std::fabs(d * q.z) - cosHalf) <= std::max(tols.m_angleEpsilon, 1e-12);
  };
  if (!isRuling(a) || !isRuling(b)) return false;
  // The common part of the two v ranges along the line p(t) = pa + t d.
  auto interval = [&](const Quadric& q, double& lo, double& hi) {
    double dz = d * q.z, z0 = (pa - q.o) * q.z;
    if (std::fabs(dz) < 1e-300) return false;
    double t0 = (q.rangeV.low - z0) / dz, t1 = (q.rangeV.high - z0) / dz;
    lo = std::min(t0, t1);
    hi = std::max(t0, t1);
    return true;
  };
  double la, ha, lb, hb;
  if (!interval(a, la, ha) || !interval(b, lb, hb)) return false;
  double lo = std::max(la, lb), hi = std::min(ha, hb);
  if (hi - lo <= tol) return false;
  // The ruling's angle on each cone, from its point at the middle of the common part.
  auto uv = [&](const Quadric& q, double t, double& u, double& v) {
    double su, sv;
    if (!q.surface->GetNearestUV(pa + d * t, su, sv, 0.0)) return false;
    u = su;
    v = sv;
    return q.arc.range.Contains(u, tol);
  };
  double ua, va, ub, vb, tm = 0.5 * (lo + hi);
  if (!uv(a, tm, ua, va) || !uv(b, tm, ub, vb)) return false;
  auto vAt = [&](const Quadric& q, double t) { return (pa + d * t - q.o) * q.z; };
  CVec3<double> p0 = pa + d * lo, p1 = pa + d * hi;
  out.push_back(
      CurveRecord(new CLine3d(p0, p1),
                  new CLine2d(CVec2<double>(ua, vAt(a, lo)), CVec2<double>(ua, vAt(a, hi))),
                  new CLine2d(CVec2<double>(ub, vAt(b, lo)), CVec2<double>(ub, vAt(b, hi)))));
  return true;
}

}  // namespace

bool MeetQuadrics(const CSurface& sa, const CSurface& sb, const CIntersectTolerance& tols,
                  SurfaceRecords& out, bool& complete) {
  complete = false;
  Quadric a, b;
  if (!GetQuadric(sa, a) || !GetQuadric(sb, b)) return false;
  double tol = UsableTolerance(tols.m_distEpsilon);
  double par = std::max(tols.m_parallelEpsilon, 0.0);
  bool parallel = (a.z ^ b.z).Length() <= par;
  if (parallel) {
    // The distance between the axis lines.
    CVec3<double> w = b.Axis(0) - a.Axis(0);
    double apart = (w - a.z * (w * a.z)).Length();
    if (apart <= tol) {
      Coaxial(a, b, tol, out);
      complete = true;
      return true;
    }
    if (!a.cone && !b.cone) {
      ParallelCylinders(a, b, tol, out);
      complete = true;
      return true;
    }
  }
  if (a.cone && b.cone) return RulingThroughApexes(a, b, tols, out);
  return false;
}

}  // namespace ormo::isect
