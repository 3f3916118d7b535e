#pragma once

// Small outlines for the polygon and loop tests, in mm: closed loops of lines through points,
// axis-aligned squares and polygons made of loops (each loop taken over by the polygon).
#include <vector>

#include "ormo/kernel/polygon.h"

namespace ormo::test {

// A closed loop of lines through the points, counter-clockwise when the points are.
inline CLoop* LoopOf(std::vector<CVec2<double>> pts) {
  return new CLoop(pts.data(), static_cast<int>(pts.size()));
}

// The square with lower-left corner (x0, y0), counter-clockwise unless ccw is false.
inline CLoop* Square(double x0, double y0, double side, bool ccw = true) {
  CLoop* l = LoopOf({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
  if (!ccw) l->Reverse();
  return l;
}

inline CPolygon* PolygonOf(std::vector<CLoop*> loops) {
  CPolygon* p = new CPolygon();
  for (CLoop* l : loops) p->AddLoop(l, true);
  return p;
}

}  // namespace ormo::test
