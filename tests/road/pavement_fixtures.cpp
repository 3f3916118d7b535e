#include "road/pavement_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"

namespace ormo::test {
namespace {

// The carrier of a curve moved by w to its left: a line through p along unit u, or the circle
// about c of radius r.
struct Carrier {
  bool circle = false;
  Vec2 p, u;
  Vec2 c;
  double r = 0;
};

Carrier OffsetCarrier(const CCurve2d& curve, double w) {
  Carrier k;
  if (curve.Type() == kCurve2dArc) {
    const auto& arc = static_cast<const CArc2d&>(curve);
    k.circle = true;
    k.c = arc.CenterPt();
    k.r = arc.Radius() - arc.ClockSign() * w;
  } else {
    k.u = curve.StartVt();
    k.p = curve.StartPoint() + k.u.Perp() * w;
  }
  return k;
}

// The crossings of two carriers (none for parallel lines or circles apart).
std::vector<Vec2> Crossings(const Carrier& a, const Carrier& b) {
  if (a.circle && !b.circle) return Crossings(b, a);
  std::vector<Vec2> points;
  if (!a.circle && !b.circle) {
    if (std::fabs(a.u.Cross(b.u)) > 1e-15) points.push_back(CrossLines(a.p, a.u, b.p, b.u));
    return points;
  }
  if (!a.circle) {
    // Line and circle: the foot of the centre on the line, then half chords either way.
    const Vec2 foot = a.p + a.u * ((b.c - a.p) * a.u);
    const double h2 = b.r * b.r - (b.c - foot).SquareLength();
    if (h2 < 0) return points;
    points.push_back(foot + a.u * std::sqrt(h2));
    points.push_back(foot - a.u * std::sqrt(h2));
    return points;
  }
  const Vec2 d = b.c - a.c;
  const double l = d.Length();
  if (l < 1e-12) return points;
  const double x = (a.r * a.r - b.r * b.r + l * l) / (2 * l);
  const double h2 = a.r * a.r - x * x;
  if (h2 < 0) return points;
  const Vec2 e = d / l, m = a.c + e * x;
  points.push_back(m + e.Perp() * std::sqrt(h2));
  points.push_back(m - e.Perp() * std::sqrt(h2));
  return points;
}

// Twice the Green's term (x dy - y dx integrated) of the piece of the carrier from p to q, the
// short way round a circle.
double TwiceGreen(const Carrier& k, const Vec2& p, const Vec2& q) {
  if (!k.circle) return p.Cross(q);
  const double ta = std::atan2(p.y - k.c.y, p.x - k.c.x);
  const double tb = std::atan2(q.y - k.c.y, q.x - k.c.x);
  const double sweep = std::remainder(tb - ta, kTwoPi);
  return k.r * (k.c.x * (std::sin(tb) - std::sin(ta)) - k.c.y * (std::cos(tb) - std::cos(ta))) +
         k.r * k.r * sweep;
}

// The signed area of the curved kite at the corner J between c1 and c2 on the side at w (left
// positive): J, the end of c1's offset, the crossing X of the two offset carriers nearest to the
// offset points, the start of c2's offset.
double CornerKite(const CCurve2d& c1, const CCurve2d& c2, double w) {
  const Vec2 j = c1.EndPoint();
  const Vec2 p1 = j + c1.EndVt().Perp() * w, p2 = j + c2.StartVt().Perp() * w;
  const Carrier k1 = OffsetCarrier(c1, w), k2 = OffsetCarrier(c2, w);
  const Vec2 middle = (p1 + p2) / 2;
  Vec2 x = middle;
  double best = -1;
  for (const Vec2& c : Crossings(k1, k2)) {
    if (best < 0 || (c - middle).Length() < best) {
      best = (c - middle).Length();
      x = c;
    }
  }
  return (j.Cross(p1) + TwiceGreen(k1, p1, x) + TwiceGreen(k2, x, p2) + p2.Cross(j)) / 2;
}

}  // namespace

double PavementArea(const CCoedgeList& centre, double a, double b) {
  double area = 0;
  for (int i = 0; i < centre.CoedgeCount(); ++i) {
    const CCurve2d* curve = centre.GetCurve(i);
    area += curve->Length() * (a + b);
    if (curve->Type() == kCurve2dArc) {
      const auto* arc = static_cast<const CArc2d*>(curve);
      area += (b * b - a * a) * arc->ClockSign() * std::fabs(arc->RotateAngle()) / 2;
    }
    if (i + 1 == centre.CoedgeCount()) break;
    const CCurve2d* next = centre.GetCurve(i + 1);
    // The kite is counterclockwise on the outside of a left turn (the right side) and on the
    // inside of it (the left side), where it was counted twice.
    if (std::fabs(curve->EndVt().Cross(next->StartVt())) > 1e-12)
      area += CornerKite(*curve, *next, -b) - CornerKite(*curve, *next, a);
  }
  return area;
}

std::vector<Vec2> OutlineVertices(const CPolygon& outline) {
  std::vector<Vec2> points;
  for (int l = 0; l < outline.LoopCount(); ++l) {
    const CLoop* loop = outline.GetLoop(l);
    for (int i = 0; i < loop->CoedgeCount(); ++i) points.push_back(loop->GetCurve(i)->StartPoint());
  }
  return points;
}

void ExpectClosedOutline(const CPolygon& outline, bool simple) {
  ASSERT_GT(outline.LoopCount(), 0);
  for (int l = 0; l < outline.LoopCount(); ++l) {
    const CLoop* loop = outline.GetLoop(l);
    const int n = loop->CoedgeCount();
    ASSERT_GT(n, 0) << "loop " << l;
    for (int i = 0; i < n; ++i) {
      const Vec2 end = loop->GetCurve(i)->EndPoint();
      const Vec2 next = loop->GetCurve((i + 1) % n)->StartPoint();
      EXPECT_LE((end - next).Length(), g_DistEpsilon) << "loop " << l << " opens after coedge " << i
                                                      << " at (" << end.x << ", " << end.y << ")";
    }
  }
  EXPECT_GE(outline.Area(), 0);
  if (simple) {
    EXPECT_TRUE(outline.IsValid(0x101F));
  }
}

void ExpectWithinCaps(const CPolygon& outline, const CCoedge* startCap, const CCoedge* endCap,
                      double tol) {
  ASSERT_NE(startCap, nullptr);
  ASSERT_NE(endCap, nullptr);
  bool startFound = false, endFound = false;
  for (int l = 0; l < outline.LoopCount(); ++l) {
    startFound = startFound || outline.GetLoop(l)->IndexOf(startCap) >= 0;
    endFound = endFound || outline.GetLoop(l)->IndexOf(endCap) >= 0;
  }
  EXPECT_TRUE(startFound);
  EXPECT_TRUE(endFound);
  // The outline runs counter-clockwise, caps included: the pavement lies left of each. The caps'
  // own edge points are fixed by the widths and are not tested against the other cap (where the
  // path turns sharply the end cap's edge point may lie behind the start).
  const Vec2 capPoints[4] = {startCap->StartPoint(), startCap->EndPoint(), endCap->StartPoint(),
                             endCap->EndPoint()};
  auto isCapPoint = [&](const Vec2& p) {
    for (const Vec2& c : capPoints)
      if ((p - c).Length() <= g_DistEpsilon) return true;
    return false;
  };
  for (const CCoedge* cap : {startCap, endCap}) {
    const Vec2 s = cap->StartPoint();
    const Vec2 d = (cap->EndPoint() - s) / (cap->EndPoint() - s).Length();
    for (const Vec2& p : OutlineVertices(outline)) {
      if (isCapPoint(p)) continue;
      EXPECT_GE(d.Cross(p - s), -tol) << "(" << p.x << ", " << p.y << ") lies beyond the cap from ("
                                      << s.x << ", " << s.y << ")";
    }
  }
}

double LinesArea(const std::vector<Vec2>& points) {
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i)
    twice += points[i].Cross(points[(i + 1) % points.size()]);
  return twice / 2;
}

Vec2 CrossLines(const Vec2& p, const Vec2& d, const Vec2& q, const Vec2& e) {
  return p + d * ((q - p).Cross(e) / d.Cross(e));
}

std::vector<Vec2> MiterOffset(const std::vector<Vec2>& points, double w) {
  std::vector<Vec2> moved;
  auto unit = [&](size_t i) {
    return (points[i + 1] - points[i]) / (points[i + 1] - points[i]).Length();
  };
  const size_t n = points.size();
  moved.push_back(points[0] + unit(0).Perp() * w);
  for (size_t i = 1; i + 1 < n; ++i) {
    const Vec2 u = unit(i - 1), v = unit(i);
    moved.push_back(CrossLines(points[i - 1] + u.Perp() * w, u, points[i] + v.Perp() * w, v));
  }
  moved.push_back(points[n - 1] + unit(n - 2).Perp() * w);
  return moved;
}

Owned<CCoedgeList> RandomCentreLine(unsigned seed) {
  constexpr double kDeg = kPi / 180;
  constexpr double kHeadingBound = 70 * kDeg;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  auto sign = [&] { return unit(rng) < 0.5 ? -1.0 : 1.0; };
  const int count = 20 + static_cast<int>(rng() % 51);
  const Vec2 start(unit(rng) * 1e6 - 5e5, unit(rng) * 1e6 - 5e5);
  ChainBuilder chain(start, unit(rng) * kTwoPi);
  double heading = 0;  // relative to the first
  for (int i = 0; i < count; ++i) {
    double turn = 0;
    const double kind = unit(rng);
    if (i > 0 && kind < 0.3) {
      turn = (6 + 19 * unit(rng)) * kDeg * sign();
    } else if (i > 0 && kind < 0.5) {
      turn = 4 * unit(rng) * kDeg * sign();
    }
    if (std::fabs(heading + turn) > kHeadingBound) turn = -turn;
    heading += turn;
    const double length = 2000 + 4000 * unit(rng);
    if (unit(rng) < 0.5) {
      chain.Line(length, turn);
      continue;
    }
    const double radius = 8000 + 32000 * unit(rng);
    double sweep = length / radius * sign();
    if (std::fabs(heading + sweep) > kHeadingBound) sweep = -sweep;
    heading += sweep;
    chain.Arc(radius, sweep, turn);
  }
  return chain.Build();
}

}  // namespace ormo::test
