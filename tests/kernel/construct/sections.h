#pragma once

// Section polygons shared by the construction tests (mm; released by their owners).
#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"

namespace ormo::test {

// The axis-aligned rectangle [x0, x1] x [y0, y1], counter-clockwise.
inline Owned<CPolygon> Rectangle(double x0, double y0, double x1, double y1) {
  CVec2<double> p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return Owned<CPolygon>(new CPolygon(p, 4));
}

// The disc of radius r about the origin: one loop of one counter-clockwise full circle.
inline Owned<CPolygon> Disc(double r) {
  Owned<CPolygon> disc(new CPolygon);
  CLoop* loop = new CLoop;
  loop->AddCurve(new CArc2d({0, 0}, r, CInterval<double>(0, 2 * kPi * r), 1), false);
  disc->AddLoop(loop);
  return disc;
}

}  // namespace ormo::test
