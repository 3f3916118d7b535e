#include "exact/nearest.h"

#include <algorithm>
#include <limits>

#include "exact/analytic.h"

namespace ormo::dist {

using isect::Circle2;
using isect::IsFinite;
using isect::Line2;
using isect::Line3;
using isect::Plane3;

namespace {

// Sample counts of the general minimiser: enough to separate the branches of the curves the
// kernel makes (a NURBS segment, an ellipse quarter) before the refinement.
constexpr int kCurveSamples = 64;
constexpr int kBoundarySamples = 32;

// A search window for ranges that stand for unbounded carriers: the curve's own projection
// answer widened by its distance from the point, so that the samples stay dense where it
// matters.
CInterval<double> SearchWindow(const CInterval<double>& r, double tGuess, double spread) {
  CInterval<double> w = r;
  if (r.low < -isect::kUnbounded) w.low = tGuess - spread;
  if (r.high > isect::kUnbounded) w.high = tGuess + spread;
  w.low = std::max(w.low, r.low);
  w.high = std::min(w.high, r.high);
  if (w.IsEmpty()) w = CInterval<double>(r.low, r.low);
  return w;
}

template <class Vec, class Curve>
double GeneralNearest(const Curve& c, const Vec& q) {
  CInterval<double> r = c.GetRange();
  CInterval<double> w = r;
  if (!isect::IsBounded(r)) {
    double tg = c.GetNearestT(q, 0.0);
    double spread = (c.GetPoint(isect::Clamp(tg, r)) - q).Length() * 4 + 1.0;
    if (!std::isfinite(tg)) tg = 0;
    w = SearchWindow(r, tg, spread);
  }
  auto pt = [&c](double t) { return c.GetPoint(t); };
  auto der = [&c](double t) { return c.GetFirstDer(t); };
  return MinimiseDistance(pt, der, w.low, w.high, q, kCurveSamples);
}

// The general answer, with the bounded ends competing against the interior one.
template <class Vec, class Curve>
double GeneralNearestWithEnds(const Curve& c, const Vec& q) {
  double t = GeneralNearest(c, q);
  double best = (c.GetPoint(t) - q).SquareLength();
  for (double e : {c.StartT(), c.EndT()}) {
    if (std::fabs(e) >= isect::kUnbounded) continue;
    double d = (c.GetPoint(e) - q).SquareLength();
    if (d < best) {
      best = d;
      t = e;
    }
  }
  return t;
}

template <class Vec, class Curve, class Out>
bool Answer(const Curve& c, const Vec& q, double t, Out& out) {
  out.t = t;
  out.point = c.GetPoint(t);
  out.distance = (out.point - q).Length();
  return IsFinite(out.point) && std::isfinite(out.distance);
}

}  // namespace

bool NearestOnCurve(const CCurve2d& c, const CVec2<double>& q, Nearest2& out) {
  CInterval<double> r = c.GetRange();
  if (r.IsEmpty() || !IsFinite(q)) return false;
  Line2 line;
  Circle2 circle;
  double t;
  if (isect::GetLine2(c, line)) {
    t = isect::Clamp(line.Param(q), r);
  } else if (isect::GetCircle2(c, circle)) {
    // The interior foot when the point's angle lies in the range, else the nearer end.
    t = r.low;
    double best = (c.GetPoint(r.low) - q).SquareLength();
    double dEnd = (c.GetPoint(r.high) - q).SquareLength();
    if (dEnd < best) {
      best = dEnd;
      t = r.high;
    }
    double ti;
    CVec2<double> w = q - circle.c;
    if (w.SquareLength() > 0 && circle.ParamOfPoint(q, 0.0, ti)) {
      double di = (c.GetPoint(ti) - q).SquareLength();
      if (di < best) t = ti;
    }
  } else {
    t = GeneralNearestWithEnds(c, q);
  }
  return Answer(c, q, t, out);
}

bool NearestOnCurve(const CCurve3d& c, const CVec3<double>& q, Nearest3& out) {
  CInterval<double> r = c.GetRange();
  if (r.IsEmpty() || !IsFinite(q)) return false;
  Line3 line;
  double t;
  if (isect::GetLine3(c, line)) {
    t = isect::Clamp(line.Param(q), r);
  } else {
    t = GeneralNearestWithEnds(c, q);
  }
  return Answer(c, q, t, out);
}

namespace {

// The nearest point of one side of the parameter box: u free at fixed v (alongU) or v free at
// fixed u.
void NearestOnBoundary(const CSurface& s, const CVec3<double>& q, bool alongU, double fixed,
                       const CInterval<double>& r, NearestUV& best) {
  CInterval<double> w = r;
  if (!isect::IsBounded(w)) {
    double u0, v0;
    if (!s.GetNearestUV(q, u0, v0, 0.0)) return;
    double g = alongU ? u0 : v0;
    w = SearchWindow(r, g, 1e6);
  }
  auto pt = [&](double t) { return alongU ? s.GetPoint(t, fixed) : s.GetPoint(fixed, t); };
  auto der = [&](double t) { return alongU ? s.GetDerU(t, fixed) : s.GetDerV(fixed, t); };
  double t = MinimiseDistance(pt, der, w.low, w.high, q, kBoundarySamples);
  CVec3<double> p = pt(t);
  double d = (p - q).Length();
  if (std::isfinite(d) && d < best.distance) {
    best.distance = d;
    best.point = p;
    best.u = alongU ? t : fixed;
    best.v = alongU ? fixed : t;
  }
}

}  // namespace

bool NearestOnSurface(const CSurface& s, const CVec3<double>& q, NearestUV& out) {
  CInterval<double> ru = s.GetRangeU(), rv = s.GetRangeV();
  if (ru.IsEmpty() || rv.IsEmpty() || !IsFinite(q)) return false;
  Plane3 plane;
  NearestUV best;
  best.distance = std::numeric_limits<double>::infinity();
  if (isect::GetPlane3(s, plane)) {
    CVec2<double> uv = plane.UV(q);
    if (ru.Contains(uv.x) && rv.Contains(uv.y)) {
      out.u = uv.x;
      out.v = uv.y;
      out.point = plane.At(uv.x, uv.y);
      out.distance = (out.point - q).Length();
      return std::isfinite(out.distance);
    }
  } else if (s.CanGetNearestUV()) {
    double u, v;
    if (s.GetNearestUV(q, u, v, 0.0) && ru.Contains(u) && rv.Contains(v)) {
      best.u = u;
      best.v = v;
      best.point = s.GetPoint(u, v);
      best.distance = (best.point - q).Length();
    }
  }
  // Outside the box (or a surface without inversion): the nearest point lies on its boundary.
  if (!std::isfinite(best.distance) || !s.CanGetNearestUV()) {
    NearestOnBoundary(s, q, true, rv.low, ru, best);
    NearestOnBoundary(s, q, true, rv.high, ru, best);
    NearestOnBoundary(s, q, false, ru.low, rv, best);
    NearestOnBoundary(s, q, false, ru.high, rv, best);
  }
  if (!std::isfinite(best.distance)) return false;
  out = best;
  return true;
}

}  // namespace ormo::dist
