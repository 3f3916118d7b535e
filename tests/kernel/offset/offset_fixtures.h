#pragma once

// Outlines and checkers shared by the offsetting tests.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo::test {

using Pt = CVec2<double>;

// One loop of a test outline: lines between the points, or curves given directly.
struct LoopOutline {
  std::vector<Pt> points;                         // lines p0 -> p1 -> ... -> p0
  std::vector<std::shared_ptr<CCurve2d>> curves;  // used when points is empty
};

inline std::shared_ptr<CCurve2d> Share(CCurve2d* c) {
  return std::shared_ptr<CCurve2d>(c, [](CCurve2d* p) { p->Free(); });
}

// A quarter, half, ... arc: centre, radius, start angle and sweep (radians), sense.
inline std::shared_ptr<CCurve2d> ArcOf(Pt c, double r, double a0, double sweep, int sense) {
  double t0 = sense * a0 * r;
  return Share(new CArc2d(c, r, CInterval<double>(t0, t0 + sweep * r), sense));
}

inline std::shared_ptr<CCurve2d> LineOf(Pt a, Pt b) { return Share(new CLine2d(a, b)); }

inline LoopOutline Lines(std::vector<Pt> pts) { return LoopOutline{std::move(pts), {}}; }
inline LoopOutline Curves(std::vector<std::shared_ptr<CCurve2d>> cs) {
  return LoopOutline{{}, std::move(cs)};
}
// A full circle starting at angle 0.
inline LoopOutline Circle(Pt c, double r, int sense) {
  return Curves({ArcOf(c, r, 0, 2 * kPi, sense)});
}

inline Owned<CPolygon> MakePolygon(const std::vector<LoopOutline>& loops) {
  Owned<CPolygon> p(new CPolygon());
  for (const LoopOutline& outline : loops) {
    int l = p->AddLoop();
    if (!outline.points.empty()) {
      size_t n = outline.points.size();
      for (size_t i = 0; i < n; ++i) {
        p->AddCurve(new CLine2d(outline.points[i], outline.points[(i + 1) % n]), l, false);
      }
    } else {
      for (const auto& c : outline.curves) p->AddCurve(c.get(), l, true);
    }
  }
  return p;
}

// A star outline whose sides are lines or arcs bulging by up to a fifth of their chord.
inline Owned<CPolygon> BulgedStar(std::mt19937& rng, int n, double rmin, double rmax) {
  std::uniform_real_distribution<double> radius(rmin, rmax), jitter(-0.3, 0.3), bulge(-0.2, 0.2);
  std::uniform_int_distribution<int> coin(0, 2);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * (i + 0.5 + jitter(rng)) / n;
    double r = radius(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  Owned<CPolygon> p(new CPolygon());
  int l = p->AddLoop();
  for (int i = 0; i < n; ++i) {
    Pt a = pts[i], b = pts[(i + 1) % n];
    double h = bulge(rng) * (b - a).Length();
    if (coin(rng) == 0 || std::fabs(h) < 1) {
      p->AddCurve(new CLine2d(a, b), l, false);
      continue;
    }
    // The arc through a, b and the point at sagitta h left of the chord's middle.
    Pt m = (a + b) / 2 + (b - a).Perp() / (b - a).Length() * h;
    p->AddCurve(new CArc2d(a, b, m), l, false);
  }
  return p;
}

// One distance per coedge, drawn between a fifth of scale and scale.
inline std::vector<double> RandomDistances(std::mt19937& rng, int n, double scale) {
  std::uniform_real_distribution<double> dist(0.2 * scale, scale);
  std::vector<double> d(n);
  for (double& x : d) x = dist(rng);
  return d;
}

// The start points of the coedges of loop l.
inline std::vector<Pt> Vertices(const CPolygon& p, int l) {
  std::vector<Pt> v;
  const CLoop* loop = p.GetLoop(l);
  for (int i = 0; loop && i < loop->CoedgeCount(); ++i)
    v.push_back(loop->GetCurve(i)->StartPoint());
  return v;
}

// Loop l has exactly these start points, in this order, and is closed.
inline ::testing::AssertionResult LoopIs(const CPolygon& p, int l, const std::vector<Pt>& expected,
                                         double tol = 1e-9) {
  if (l >= p.LoopCount()) return ::testing::AssertionFailure() << "no loop " << l;
  std::vector<Pt> got = Vertices(p, l);
  if (got.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "loop " << l << " has " << got.size() << " coedges, expected " << expected.size();
  }
  const CLoop* loop = p.GetLoop(l);
  for (size_t i = 0; i < got.size(); ++i) {
    if ((got[i] - expected[i]).Length() > tol) {
      return ::testing::AssertionFailure()
             << "loop " << l << " vertex " << i << " is (" << got[i].x << ", " << got[i].y
             << "), expected (" << expected[i].x << ", " << expected[i].y << ")";
    }
    Pt end = loop->GetCurve(static_cast<int>(i))->EndPoint();
    Pt next = loop->GetCurve(static_cast<int>((i + 1) % got.size()))->StartPoint();
    if ((end - next).Length() > tol) {
      return ::testing::AssertionFailure() << "loop " << l << " open after coedge " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

inline CoedgeIndexStru Init(const COffsetCoedgeMap& m, int l, int c) {
  CoedgeIndexStru r;
  m.GetInitCoedge(l, c, r);
  return r;
}
inline CoedgeIndexStru Image(const COffsetCoedgeMap& m, int l, int c) {
  CoedgeIndexStru r;
  m.GetCOffsetCoedge(l, c, r);
  return r;
}

// Intervals owned by the test.
struct IntervalList {
  std::vector<COffsetInterval*> list;
  ~IntervalList() {
    for (COffsetInterval* i : list) delete i;
  }
};

// The images of every coedge of `from` through the end maps of the intervals, in order.
inline std::vector<CoedgeIndexStru> Chain(const CPolygon& from,
                                          const std::vector<COffsetInterval*>& intervals) {
  std::vector<CoedgeIndexStru> out;
  for (int l = 0; l < from.LoopCount(); ++l) {
    for (int c = 0; c < from.GetLoop(l)->CoedgeCount(); ++c) {
      CoedgeIndexStru k(l, c);
      for (const COffsetInterval* iv : intervals) {
        if (k.first < 0) break;
        CoedgeIndexStru next;
        iv->EndMap()->GetCOffsetCoedge(k.first, k.second, next);
        k = next;
      }
      out.push_back(k);
    }
  }
  return out;
}

}  // namespace ormo::test
