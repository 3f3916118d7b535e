#pragma once

// Plan outlines shared by the input-range suites. New polygons owned by the caller (release
// with Free()), counter-clockwise; lengths in mm.
#include <vector>

#include "ormo/kernel/polygon.h"

namespace ormo::test {

// The rectangle [x0, x1] x [y0, y1].
inline CPolygon* RectangleOutline(double x0, double y0, double x1, double y1) {
  const CVec2<double> p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return new CPolygon(p, 4);
}

// The square of half side half about centre.
inline CPolygon* SquareOutline(double half, CVec2<double> centre = {0, 0}) {
  return RectangleOutline(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

// A polygon of the loops (taken over), in their order.
inline CPolygon* PolygonOfLoops(const std::vector<CLoop*>& loops) {
  CPolygon* polygon = new CPolygon();
  for (CLoop* loop : loops) polygon->AddLoop(loop, true);
  return polygon;
}

}  // namespace ormo::test
