// Closed-form meetings of planar lines and arcs, and of space lines.
#include <algorithm>
#include <cmath>

#include "exact/analytic.h"
#include "intersect/curve_pairs.h"

namespace ormo::isect {

namespace {

// The part of the first curve's range covered by an interval of it, widened by tol; the
// overlap when it is longer than tol, a point when it is shorter, nothing when they are apart.
// map2 takes a first-curve parameter to the second curve's parameter.
template <class Map>
void AddCovered(const CInterval<double>& a, double lo, double hi, double tol, const Map& map2,
                const CInterval<double>& b, Meetings& out) {
  double s = std::max(a.low, lo), e = std::min(a.high, hi);
  if (e < s - tol) return;
  if (e - s <= tol) {
    double t = Clamp(0.5 * (s + e), a);
    out.points.push_back({t, Clamp(map2(t), b), 0});
    return;
  }
  out.overlaps.push_back({s, e, Clamp(map2(s), b), Clamp(map2(e), b)});
}

void LineLine(const Line2& a, const Line2& b, const CIntersectTolerance& tol, double eps,
              Meetings& out) {
  if (a.d.SquareLength() == 0 || b.d.SquareLength() == 0) return;  // points: the end tests
  double cross = a.d.Cross(b.d);
  if (std::fabs(cross) <= std::max(tol.m_parallelEpsilon, 0.0)) {
    // Parallel: the second line's range seen in the first one's parameter.
    double sigma = a.d * b.d > 0 ? 1.0 : -1.0;
    double off = (b.p0 - a.p0) * a.d;
    auto toA = [&](double tb) { return off + sigma * tb; };
    auto toB = [&](double ta) { return sigma * (ta - off); };
    double j0 = toA(b.range.low), j1 = toA(b.range.high);
    double lo = std::min(j0, j1), hi = std::max(j0, j1);
    double s = std::max(a.range.low, lo), e = std::min(a.range.high, hi);
    if (e < s - eps) return;
    // The carriers must stay within the tolerance over the common part: measure the distance
    // near the second line's base point, and at the common part's ends when they are bounded.
    auto gap = [&](double ta) { return std::fabs((a.At(ta) - b.p0).Cross(b.d)); };
    double d0 = std::fabs((b.p0 - a.p0).Cross(a.d));
    bool close = d0 <= eps;
    if (close && std::fabs(s) < kUnbounded && std::fabs(e) < kUnbounded)
      close = gap(std::min(s, e)) <= eps && gap(std::max(s, e)) <= eps;
    if (close) AddCovered(a.range, lo, hi, eps, toB, b.range, out);
    return;
  }
  CVec2<double> w = b.p0 - a.p0;
  double t1 = w.Cross(b.d) / cross;
  double t2 = w.Cross(a.d) / cross;
  if (a.range.Contains(t1, eps) && b.range.Contains(t2, eps))
    out.points.push_back({Clamp(t1, a.range), Clamp(t2, b.range), 1});
}

// Line a against circle b; swapped tells that the circle is the first curve of the pair.
void LineCircle(const Line2& a, const Circle2& b, double eps, bool swapped, Meetings& out) {
  if (a.d.SquareLength() == 0) return;
  CVec2<double> w = b.c - a.p0;
  double tf = w * a.d;
  double h = w.Cross(a.d);  // signed distance of the centre from the line
  double ah = std::fabs(h);
  if (ah > b.r + eps) return;
  auto push = [&](double ta, const CVec2<double>& q) {
    double tb;
    if (!a.range.Contains(ta, eps) || !b.ParamOfPoint(q, eps, tb)) return;
    ta = Clamp(ta, a.range);
    if (swapped)
      out.points.push_back({tb, ta, 1});
    else
      out.points.push_back({ta, tb, 1});
  };
  double disc = b.r * b.r - h * h;
  double half = disc > 0 ? std::sqrt(disc) : 0.0;
  if (half <= 0.5 * eps) {
    // Tangent within the tolerance: the circle's point nearest to the line.
    CVec2<double> f = a.At(tf) - b.c;
    double fl = f.Length();
    CVec2<double> q = fl > 0 ? b.c + f * (b.r / fl) : a.At(tf);
    push(tf, q);
    return;
  }
  push(tf - half, a.At(tf - half));
  push(tf + half, a.At(tf + half));
}

void CircleCircle(const Circle2& a, const Circle2& b, double eps, Meetings& out) {
  CVec2<double> w = b.c - a.c;
  double d = w.Length();
  if (d <= eps && std::fabs(a.r - b.r) <= eps) {
    CoCircularCover(a, b, eps, out);
    return;
  }
  if (d > a.r + b.r + eps || d < std::fabs(a.r - b.r) - eps || !(d > 0)) return;
  CVec2<double> e = w / d;
  double x = (d * d + a.r * a.r - b.r * b.r) / (2 * d);
  double hh = a.r * a.r - x * x;
  double h = hh > 0 ? std::sqrt(hh) : 0.0;
  auto push = [&](const CVec2<double>& q) {
    double ta, tb;
    if (a.ParamOfPoint(q, eps, ta) && b.ParamOfPoint(q, eps, tb)) out.points.push_back({ta, tb, 1});
  };
  if (h <= 0.5 * eps) {
    push(a.c + e * x);
    return;
  }
  push(a.c + e * x + e.Perp() * h);
  push(a.c + e * x - e.Perp() * h);
}

}  // namespace

void CoCircularCover(const Circle2& a, const Circle2& b, double eps, Meetings& out) {
  // The second arc's range seen in the first arc's parameter, once per turn.
  double rho = a.r / b.r;
  double sigma = a.s * b.s * rho;
  double delta = a.s * a.r * (b.phi0 - a.phi0);
  double period = kTwoPi * a.r;
  double j0 = sigma * b.range.low + delta, j1 = sigma * b.range.high + delta;
  double lo = std::min(j0, j1), hi = std::max(j0, j1);
  double k0 = std::floor((a.range.low - hi) / period) - 1;
  double k1 = std::ceil((a.range.high - lo) / period) + 1;
  if (!(k1 - k0 < 16)) return;  // ranges of many turns are not arcs
  for (double k = k0; k <= k1; ++k) {
    double shift = k * period;
    auto toB = [&](double ta) { return (ta - shift - delta) / sigma; };
    AddCovered(a.range, lo + shift, hi + shift, eps, toB, b.range, out);
  }
}

bool MeetLinesAndArcs(const CCurve2d& a, const CCurve2d& b, const CIntersectTolerance& tol,
                      Meetings& out) {
  double eps = UsableTolerance(tol.m_distEpsilon);
  Line2 la, lb;
  Circle2 ca, cb;
  bool isLa = GetLine2(a, la), isLb = GetLine2(b, lb);
  bool isCa = !isLa && GetCircle2(a, ca), isCb = !isLb && GetCircle2(b, cb);
  if (isLa && isLb)
    LineLine(la, lb, tol, eps, out);
  else if (isLa && isCb)
    LineCircle(la, cb, eps, false, out);
  else if (isCa && isLb)
    LineCircle(lb, ca, eps, true, out);
  else if (isCa && isCb)
    CircleCircle(ca, cb, eps, out);
  else
    return false;
  return true;
}

bool MeetLines3(const CCurve3d& a, const CCurve3d& b, const CIntersectTolerance& tol,
                Meetings& out) {
  Line3 la, lb;
  if (!GetLine3(a, la) || !GetLine3(b, lb)) return false;
  double eps = UsableTolerance(tol.m_distEpsilon);
  if (la.d.SquareLength() == 0 || lb.d.SquareLength() == 0) return true;  // the end tests
  CVec3<double> n = la.d ^ lb.d;
  double sinA = n.Length();
  CVec3<double> w = lb.p0 - la.p0;
  if (sinA <= std::max(tol.m_parallelEpsilon, 0.0)) {
    double sigma = la.d * lb.d > 0 ? 1.0 : -1.0;
    double off = w * la.d;
    auto toB = [&](double ta) { return sigma * (ta - off); };
    double j0 = off + sigma * lb.range.low, j1 = off + sigma * lb.range.high;
    double lo = std::min(j0, j1), hi = std::max(j0, j1);
    double s = std::max(la.range.low, lo), e = std::min(la.range.high, hi);
    if (e < s - eps) return true;
    auto gap = [&](double ta) { return ((la.At(ta) - lb.p0) ^ lb.d).Length(); };
    bool close = (w ^ la.d).Length() <= eps;
    if (close && std::fabs(s) < kUnbounded && std::fabs(e) < kUnbounded)
      close = gap(std::min(s, e)) <= eps && gap(std::max(s, e)) <= eps;
    if (close) AddCovered(la.range, lo, hi, eps, toB, lb.range, out);
    return true;
  }
  // Closest points of the carriers; they meet when these are within the tolerance.
  double dd = la.d * lb.d;
  double denom = 1.0 - dd * dd;
  double wa = w * la.d, wb = w * lb.d;
  double t1 = (wa - dd * wb) / denom;
  double t2 = (dd * wa - wb) / denom;
  if (!la.range.Contains(t1, eps) || !lb.range.Contains(t2, eps)) return true;
  t1 = Clamp(t1, la.range);
  t2 = Clamp(t2, lb.range);
  if ((la.At(t1) - lb.At(t2)).Length() <= eps) out.points.push_back({t1, t2, 1});
  return true;
}

}  // namespace ormo::isect
