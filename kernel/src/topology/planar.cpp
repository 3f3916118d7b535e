#include "topology/planar.h"

#include <algorithm>
#include <cmath>

#include "ormo/kernel/polygon.h"

namespace ormo::planar {
namespace {

double AreaQuadrature(const CCurve2d& c, double t0, double t1, int pieces) {
  double sum = 0.0;
  double h = (t1 - t0) / pieces;
  for (int k = 0; k < pieces; ++k) {
    double a = t0 + k * h;
    double mid = a + 0.5 * h;
    double part = 0.0;
    for (int i = 0; i < 10; ++i) {
      double t = mid + 0.5 * h * kGaussNodes[i];
      Pt p = c.GetPoint(t);
      Pt d = c.GetFirstDer(t);
      part += kGaussWeights[i] * (p.x * d.y - p.y * d.x);
    }
    sum += part * 0.5 * h;
  }
  return 0.5 * sum;
}

double Orient(const Pt& a, const Pt& b, const Pt& c) { return (b - a).Cross(c - a); }

double SegmentDistance(const Pt& p, const Pt& a, const Pt& b) {
  Pt ab = b - a;
  double l2 = ab.SquareLength();
  double t = l2 > 0 ? std::clamp((p - a) * ab / l2, 0.0, 1.0) : 0.0;
  return (a + ab * t - p).Length();
}

struct Segment {
  int ring;
  int index;
  double minX;
  double maxX;
};

}  // namespace

double CurveAreaTerm(const CCurve2d& curve) {
  double t0 = curve.StartT();
  double t1 = curve.EndT();
  if (!std::isfinite(t0) || !std::isfinite(t1)) return 0.0;
  if (curve.Type() == kCurve2dLine) {
    Pt a = curve.StartPoint();
    Pt b = curve.EndPoint();
    return 0.5 * a.Cross(b);
  }
  if (t1 == t0) return 0.0;
  double prev = AreaQuadrature(curve, t0, t1, 4);
  for (int pieces = 8; pieces <= 1024; pieces *= 2) {
    double next = AreaQuadrature(curve, t0, t1, pieces);
    if (std::fabs(next - prev) <= 1e-15 * std::max(1.0, std::fabs(next))) return next;
    prev = next;
  }
  return prev;
}

void SampleCurve(const CCurve2d& curve, std::vector<Pt>& out, bool withStart) {
  double t0 = curve.StartT();
  double t1 = curve.EndT();
  if (withStart) out.push_back(curve.StartPoint());
  if (curve.Type() == kCurve2dLine || !(t1 > t0) || !std::isfinite(t1 - t0)) {
    out.push_back(curve.EndPoint());
    return;
  }
  // Depth-first bisection of four initial pieces, at most 2^9 pieces each.
  struct Piece {
    double a;
    double b;
    int depth;
  };
  std::vector<Piece> stack;
  for (int k = 3; k >= 0; --k)
    stack.push_back({t0 + (t1 - t0) * k / 4, t0 + (t1 - t0) * (k + 1) / 4, 0});
  while (!stack.empty()) {
    Piece p = stack.back();
    stack.pop_back();
    Pt pa = curve.GetPoint(p.a);
    Pt pb = curve.GetPoint(p.b);
    Pt pm = curve.GetPoint(0.5 * (p.a + p.b));
    Pt da = curve.GetFirstDer(p.a);
    Pt db = curve.GetFirstDer(p.b);
    double chord = (pb - pa).Length();
    double dev = SegmentDistance(pm, pa, pb);
    double la = da.Length();
    double lb = db.Length();
    double turn = (la > 0 && lb > 0) ? std::acos(std::clamp(da * db / (la * lb), -1.0, 1.0)) : 0;
    if (p.depth < 9 && (turn > 0.1 || dev > 0.01 * chord)) {
      double m = 0.5 * (p.a + p.b);
      stack.push_back({m, p.b, p.depth + 1});
      stack.push_back({p.a, m, p.depth + 1});
      continue;
    }
    out.push_back(pb);
  }
}

std::vector<Pt> LoopPolyline(const CCoedgeList& loop) {
  std::vector<Pt> pts;
  for (int i = 0; i < loop.CoedgeCount(); ++i) {
    const CCurve2d* c = loop.GetCurve(i);
    if (!c) continue;
    SampleCurve(*c, pts, pts.empty());
  }
  // Drop the closing point when it repeats the first one.
  if (pts.size() > 1 && (pts.back() - pts.front()).SquareLength() == 0.0) pts.pop_back();
  return pts;
}

int WindingNumber(const std::vector<Pt>& ring, const Pt& p) {
  int w = 0;
  size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt& a = ring[i];
    const Pt& b = ring[(i + 1) % n];
    if (a.y <= p.y) {
      if (b.y > p.y && Orient(a, b, p) > 0) ++w;
    } else if (b.y <= p.y && Orient(a, b, p) < 0) {
      --w;
    }
  }
  return w;
}

double DistanceToRing(const std::vector<Pt>& ring, const Pt& p) {
  double best = INFINITY;
  size_t n = ring.size();
  for (size_t i = 0; i < n; ++i)
    best = std::min(best, SegmentDistance(p, ring[i], ring[(i + 1) % n]));
  return best;
}

bool RingInside(const std::vector<Pt>& a, const std::vector<Pt>& b, double tol) {
  if (b.size() < 3) return false;
  for (const Pt& p : a) {
    if (DistanceToRing(b, p) <= tol) continue;
    return WindingNumber(b, p) != 0;
  }
  // Every vertex on b: decide by a segment's mid-point.
  for (size_t i = 0; i < a.size(); ++i) {
    Pt m = (a[i] + a[(i + 1) % a.size()]) * 0.5;
    if (DistanceToRing(b, m) <= tol) continue;
    return WindingNumber(b, m) != 0;
  }
  return false;
}

double RingsScale(const std::vector<std::vector<Pt>>& rings) {
  CBox2<double> box;
  for (const auto& r : rings)
    for (const Pt& p : r) box.Add(p);
  return box.Diagonal();
}

bool RingsCross(const std::vector<std::vector<Pt>>& rings, double tol) {
  // A point that is not finite decides nothing: the rings count as crossing.
  for (const auto& r : rings)
    for (const Pt& p : r)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
  if (!std::isfinite(tol)) return true;
  std::vector<Segment> segs;
  for (int r = 0; r < static_cast<int>(rings.size()); ++r) {
    int n = static_cast<int>(rings[r].size());
    if (n < 2) continue;
    for (int i = 0; i < n; ++i) {
      const Pt& a = rings[r][i];
      const Pt& b = rings[r][(i + 1) % n];
      segs.push_back({r, i, std::min(a.x, b.x), std::max(a.x, b.x)});
    }
  }
  std::sort(segs.begin(), segs.end(),
            [](const Segment& s, const Segment& t) { return s.minX < t.minX; });
  auto point = [&](int r, int i) -> const Pt& {
    int n = static_cast<int>(rings[r].size());
    return rings[r][((i % n) + n) % n];
  };
  // Signed distance of p from the line through a, b.
  auto side = [](const Pt& a, const Pt& b, const Pt& p) {
    double l = (b - a).Length();
    return l > 0 ? Orient(a, b, p) / l : 0.0;
  };
  // A vertex v = point(r, i) lying on segment (c, d): crossing when its neighbours lie on
  // opposite sides of the segment's line.
  auto vertexCrosses = [&](int r, int i, const Pt& c, const Pt& d) {
    double sp = side(c, d, point(r, i - 1));
    double sn = side(c, d, point(r, i + 1));
    return (sp > tol && sn < -tol) || (sp < -tol && sn > tol);
  };
  for (size_t s = 0; s < segs.size(); ++s) {
    const Segment& S = segs[s];
    const Pt& a = point(S.ring, S.index);
    const Pt& b = point(S.ring, S.index + 1);
    for (size_t t = s + 1; t < segs.size() && segs[t].minX <= S.maxX + tol; ++t) {
      const Segment& T = segs[t];
      const Pt& c = point(T.ring, T.index);
      const Pt& d = point(T.ring, T.index + 1);
      int n = static_cast<int>(rings[S.ring].size());
      bool adjacent =
          S.ring == T.ring && ((S.index + 1) % n == T.index || (T.index + 1) % n == S.index);
      double dc = side(a, b, c);
      double dd = side(a, b, d);
      double da = side(c, d, a);
      double db = side(c, d, b);
      bool collinear = std::fabs(dc) <= tol && std::fabs(dd) <= tol && std::fabs(da) <= tol &&
                       std::fabs(db) <= tol;
      if (collinear) {
        Pt u = b - a;
        double l = u.Length();
        if (l <= tol) continue;
        u = u / l;
        double t0 = (c - a) * u;
        double t1 = (d - a) * u;
        double lo = std::max(0.0, std::min(t0, t1));
        double hi = std::min(l, std::max(t0, t1));
        if (hi - lo > tol) return true;
        continue;
      }
      if (((dc > tol && dd < -tol) || (dc < -tol && dd > tol)) &&
          ((da > tol && db < -tol) || (da < -tol && db > tol)))
        return true;
      if (adjacent) continue;
      // An end of one segment on the other's interior.
      auto interior = [&](const Pt& p, const Pt& e0, const Pt& e1) {
        return SegmentDistance(p, e0, e1) <= tol && (p - e0).Length() > tol &&
               (p - e1).Length() > tol;
      };
      if (interior(b, c, d) && vertexCrosses(S.ring, S.index + 1, c, d)) return true;
      if (interior(a, c, d) && vertexCrosses(S.ring, S.index, c, d)) return true;
      if (interior(d, a, b) && vertexCrosses(T.ring, T.index + 1, a, b)) return true;
      if (interior(c, a, b) && vertexCrosses(T.ring, T.index, a, b)) return true;
    }
  }
  return false;
}

}  // namespace ormo::planar
