#include "earthwork_engine/engine_fixtures.h"

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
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

}  // namespace ormo::test
