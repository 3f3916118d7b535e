#pragma once

// Outlines of lines and arcs and the exact section areas of the closed-form loop and small-cone
// tests. Lengths in mm.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"

#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "support/owned.h"

namespace ormo::test {

inline CCurve2d* Line(CVec2<double> a, CVec2<double> b) { return new CLine2d(a, b); }
// The arc about c from a to b turning counter-clockwise (sign 1) or clockwise (-1).
inline CCurve2d* Arc(CVec2<double> c, CVec2<double> a, CVec2<double> b, int sign) {
  return new CArc2d(c, a, b, sign);
}
inline CArc2d* Circle(CVec2<double> c, double r, int sign) {
  return new CArc2d(c, r, 0.0, 2 * kPi, sign);
}

inline CLoop* LoopOf(const std::vector<CCurve2d*>& curves) {
  CLoop* loop = new CLoop();
  for (CCurve2d* c : curves) loop->AddCurve(c, false);
  return loop;
}
inline CPolygon* PolygonOf(const std::vector<CLoop*>& loops) {
  CPolygon* polygon = new CPolygon();
  for (CLoop* loop : loops) polygon->AddLoop(loop, true);
  return polygon;
}
// The square [x0, x0 + a] x [y0, y0 + a], counter-clockwise.
inline CLoop* SquareLoop(double x0, double y0, double a) {
  return LoopOf({Line({x0, y0}, {x0 + a, y0}), Line({x0 + a, y0}, {x0 + a, y0 + a}),
                 Line({x0 + a, y0 + a}, {x0, y0 + a}), Line({x0, y0 + a}, {x0, y0})});
}
// The same square clockwise, as a hole.
inline CLoop* SquareHoleLoop(double x0, double y0, double a) {
  return LoopOf({Line({x0, y0}, {x0, y0 + a}), Line({x0, y0 + a}, {x0 + a, y0 + a}),
                 Line({x0 + a, y0 + a}, {x0 + a, y0}), Line({x0 + a, y0}, {x0, y0})});
}

inline std::vector<double> Values(int n, double v) { return std::vector<double>(n, v); }
inline std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The upper half disc of radius 5: the arc over the top, then the line back along y = 0.
inline CPolygon* HalfDisc() {
  return PolygonOf({LoopOf({Arc({0, 0}, {5, 0}, {-5, 0}, 1), Line({-5, 0}, {5, 0})})});
}
// A lens: two counter-clockwise arcs of radius 5 over the chord x = 0, y in [-4, 4].
inline CPolygon* Lens() {
  return PolygonOf({LoopOf({Arc({-3, 0}, {0, -4}, {0, 4}, 1), Arc({3, 0}, {0, 4}, {0, -4}, 1)})});
}
// The counter-clockwise circle of radius 5 about the origin.
inline CPolygon* CircleR5() { return PolygonOf({LoopOf({Circle({0, 0}, 5, 1)})}); }

// One loop of an outline to prepare: the outline, its values, the height and the loop's index.
struct LoopInput {
  CPolygon* (*outline)();
  std::vector<double> values;
  double height;
  int loop;
};

// A builder prepared as the creating method prepares it, with loop `loop` made current.
// collectOnly: the loop's clean-up steps and the small-cone collection run one by one, without
// the join of collinear neighbours that follows them; otherwise the loop's whole preparation.
struct PreparedLoop {
  Owned<CPolygon> polygon;
  GEarthworkSlopeBuilder builder;
  GEarthworkSlopeBuilderTestAccess access{builder};
  bool prepared = false;
  PreparedLoop(CPolygon* p, const std::vector<double>& values, double height, int loop,
               bool collectOnly = true)
      : polygon(p), builder(CCoord3<double>(), polygon.get(), values, height, nullptr) {
    prepared = access.Prepare();
    access.CurrentLoop() = access.Working()->GetLoop(loop);
    if (!prepared) return;
    if (!collectOnly) {
      prepared = access.PrepareLoop(loop);
      return;
    }
    access.RepairLoop(loop);
    access.GetCollinearInfo(loop);
    access.CollectSmallConeInfo(loop);
  }
  explicit PreparedLoop(const LoopInput& in)
      : PreparedLoop(in.outline(), in.values, in.height, in.loop) {}
  ~PreparedLoop() { access.ClearData(); }
};

// The area of the part of a disc of radius r beyond a line at signed distance d from its centre
// (d <= -r: the whole disc; d >= r: nothing).
inline double DiscBeyond(double r, double d) {
  if (r <= 0 || d >= r) return 0;
  if (d <= -r) return kPi * r * r;
  return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
}

// The area common to two discs of radii r1 and r2 whose centres lie d apart.
inline double DiscOverlap(double r1, double r2, double d) {
  if (r1 <= 0 || r2 <= 0 || d >= r1 + r2) return 0;
  if (d <= std::fabs(r1 - r2)) return kPi * std::pow(std::fmin(r1, r2), 2);
  const double a1 = r1 * r1 * std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
  const double a2 = r2 * r2 * std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
  return a1 + a2 - 0.5 * std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
}

// The integral of area(z) over [0, h] by Simpson's rule on 4000 intervals.
inline double Integral(const std::function<double(double)>& area, double h) {
  const int n = 4000;
  const double dz = h / n;
  double sum = area(0) + area(h);
  for (int k = 1; k < n; ++k) sum += (k % 2 ? 4 : 2) * area(k * dz);
  return sum * dz / 3;
}

// The number of the body's faces whose surface is a cone (type 203).
inline int ConeFaceCount(const CBrepBody& body) {
  int n = 0;
  for (int i = 0; i < body.FaceCount(); ++i)
    if (body.GetFace(i)->Surface()->Type() == kSurfaceCone) ++n;
  return n;
}

}  // namespace ormo::test
