/*
 * Builds each footprint as one counter-clockwise loop in which every curve starts where the
 * previous one ends, so the order of the AddCurve calls fixes the edge numbers.
 */
#include "roof_footprints.h"

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"

namespace ormo::roof_test {

CPolygon* RectangleWithArc() {
  CPolygon* polygon = new CPolygon;
  CLoop* loop = new CLoop;
  loop->AddCurve(new CLine2d(CVec2<double>(0, 0), CVec2<double>(10, 0)), false);
  // Radius 3 about (10, 3), so the arc reaches x = 13.
  loop->AddCurve(new CArc2d(CVec2<double>(10, 3), CVec2<double>(10, 0), CVec2<double>(10, 6), 1),
                 false);
  loop->AddCurve(new CLine2d(CVec2<double>(10, 6), CVec2<double>(0, 6)), false);
  loop->AddCurve(new CLine2d(CVec2<double>(0, 6), CVec2<double>(0, 0)), false);
  polygon->AddLoop(loop, true);
  return polygon;
}

CPolygon* RectangleWithArcs(bool convex, bool concave, double k) {
  CPolygon* polygon = new CPolygon;
  CLoop* loop = new CLoop;
  CVec2<double> a(0, 0), b(10 * k, 0), c(10 * k, 6 * k), d(0, 6 * k);
  loop->AddCurve(new CLine2d(a, b), false);
  // Either branch adds one curve from b to c, which keeps the later edge numbers unchanged.
  if (convex)
    loop->AddCurve(new CArc2d(CVec2<double>(8 * k, 3 * k), b, c, 1), false);
  else
    loop->AddCurve(new CLine2d(b, c), false);
  loop->AddCurve(new CLine2d(c, d), false);
  // Sense -1 runs clockwise from d to a, so the arc cuts in as far as x = -4k + 5k = k.
  if (concave)
    loop->AddCurve(new CArc2d(CVec2<double>(-4 * k, 3 * k), d, a, -1), false);
  else
    loop->AddCurve(new CLine2d(d, a), false);
  polygon->AddLoop(loop, true);
  return polygon;
}

}  // namespace ormo::roof_test
