/*
 * Makes small kernel objects for tests and computes a reference volume for a sloped solid. Point
 * lists become loops, loops become polygons, and polygons with their coedge maps go into
 * intervals, so ownership moves up with each step. The volume takes another path: it measures how
 * far each coedge moved, offsets the bottom outline by fractions of those distances and averages
 * the section areas. It builds no faces, so it can check a body independently of the body's side
 * surfaces, though not of the kernel's offset.
 */
#include "earthwork_engine/engine_fixtures.h"

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "support/body_fixtures.h"

namespace ormo::test {

CLoop* LineLoop(const std::vector<CVec2<double>>& points) {
  return new CLoop(points.data(), static_cast<int>(points.size()));
}

CPolygon* PolygonOf(const std::vector<CLoop*>& loops) {
  CPolygon* polygon = new CPolygon();
  for (CLoop* loop : loops) polygon->AddLoop(loop, true);
  return polygon;
}

CPolygon* LinePolygon(const std::vector<CVec2<double>>& points) {
  return new CPolygon(points.data(), static_cast<int>(points.size()));
}

CBrepBody* FrameBoxWithSplitTop(const CCoord3<double>& frame, double x0, double x1, double y0,
                                double y1, double h, double xs) {
  // Vertices 0-3 go round the bottom and i + 4 lies above i. xs must lie strictly between x0 and
  // x1, or vertices 8 and 9 fall on corners.
  const std::vector<CVec3<double>> local = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                                            {x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h},
                                            {xs, y0, h}, {xs, y1, h}};
  std::vector<CVec3<double>> vertices;
  for (const CVec3<double>& p : local) vertices.push_back(frame.LocalToWorld(p));
  // Outer loops counter-clockwise seen from outside; the split vertices 8 and 9 lie on the
  // front and back top edges.
  return BuildPlanarBody(vertices, {{{0, 3, 2, 1}},
                                    {{0, 1, 5, 8, 4}},
                                    {{1, 2, 6, 5}},
                                    {{2, 3, 7, 9, 6}},
                                    {{3, 0, 4, 7}},
                                    {{4, 8, 9, 7}},
                                    {{8, 5, 6, 9}}});
}

COffsetInterval* IntervalOf(double s, double e, CPolygon* start, CPolygon* end,
                            COffsetCoedgeMap* startMap, COffsetCoedgeMap* endMap) {
  return new COffsetInterval(s, e, e - s, start, end, startMap, endMap);
}

COffsetInterval* SquareInterval(double s, double e) {
  const std::vector<CVec2<double>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Two separate polygons, because the interval takes over both.
  CPolygon* start = LinePolygon(square);
  CPolygon* end = LinePolygon(square);
  auto* startMap = new COffsetCoedgeMap();
  startMap->InitOneToOneMap(start);
  auto* endMap = new COffsetCoedgeMap();
  endMap->InitOneToOneMap(end);
  return IntervalOf(s, e, start, end, startMap, endMap);
}

CLoop* CircleLoop(const CVec2<double>& centre, double radius, double angle) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CArc2d(centre, radius, angle, angle + 2.0 * kPi, 1), false);
  return loop;
}

namespace {

// The distance by which each coedge of bottom moves to its left to reach top's coedge.
std::vector<double> MeasuredOffsets(const CPolygon& bottom, const CPolygon& top) {
  std::vector<double> distances;
  for (int l = 0; l < bottom.LoopCount(); ++l)
    for (int c = 0; c < bottom.GetLoop(l)->CoedgeCount(); ++c) {
      const CCurve2d* b = bottom.GetCurve(c, l);
      const CCurve2d* t = top.GetCurve(c, l);
      double moved = 0;
      if (b && t && b->Type() == kCurve2dLine) {
        // The cross product drops the shift along the line, which a moved corner adds. With
        // direction (1, 0), a start going from (0, 0) to (-1, -1) gives -1: one to the right.
        moved = b->StartVt().Cross(t->StartPoint() - b->StartPoint());
      } else if (b && t && b->Type() == kCurve2dArc && t->Type() == kCurve2dArc) {
        const CArc2d* ab = static_cast<const CArc2d*>(b);
        const CArc2d* at = static_cast<const CArc2d*>(t);
        // A counter-clockwise arc growing from 5 to 7 gives -2; a clockwise one shrinking from 5
        // to 4 gives -1.
        moved = ab->ClockSign() * (ab->Radius() - at->Radius());
      }
      // Unmatched pairs still add their 0, keeping one value per coedge in loop order, as the
      // offset expects.
      distances.push_back(moved);
    }
  return distances;
}

// The n-point Gauss-Legendre nodes and weights on [-1, 1]: the roots of the Legendre polynomial
// P_n by Newton's method from the Chebyshev estimates, w = 2 / ((1 - x^2) P_n'(x)^2).
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(n, 0);
  w.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
    double derivative = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1, p1 = 0;
      for (int j = 1; j <= n; ++j) {
        const double p2 = p1;
        p1 = p0;
        // After round j, p0 holds P_j(z) and p1 holds P_(j-1)(z); the derivative needs both.
        p0 = ((2 * j - 1) * z * p1 - (j - 1) * p2) / j;
      }
      derivative = n * (z * p0 - p1) / (z * z - 1);
      const double step = p0 / derivative;
      z -= step;
      // Rounding can keep the step above this limit, so the iteration cap also ends the loop.
      if (std::fabs(step) < 1e-16) break;
    }
    x[i] = z;
    w[i] = 2 / ((1 - z * z) * derivative * derivative);
  }
}

}  // namespace

double OffsetFrustumVolume(const CPolygon& bottom, const CPolygon& top, double h) {
  const std::vector<double> distances = MeasuredOffsets(bottom, top);
  std::vector<double> x, w;
  GaussLegendre(64, x, w);
  double mean = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    std::vector<double> scaled = distances;
    // Maps the node from [-1, 1] to a height fraction in [0, 1]: x = 0 gives half of every
    // distance.
    for (double& d : scaled) d *= (x[i] + 1) / 2;
    CPolygon* level = nullptr;
    delete PolygonOffset(const_cast<CPolygon*>(&bottom), level, scaled, kOffsetConnectSharp, 0);
    if (!level) return -1;
    // The weights sum to 2, so halving them yields a mean. A square of side 100 widening by 1 per
    // side averages 10201.33, hence 102013.3 at h = 10.
    mean += w[i] / 2 * level->Area();
    level->Free();
  }
  return h * mean;
}

}  // namespace ormo::test
