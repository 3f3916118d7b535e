#pragma once

// Footprints with arcs shared by the roof tests and the roof benchmark (no test framework here).

#include "ormo/kernel/polygon.h"

namespace ormo::roof_test {

// 10 x 6 whose right side (edge 1) is the half circle bulging out from (10, 0) to (10, 6),
// tangent to the bottom and top lines.
CPolygon* RectangleWithArc();
// The 10 x 6 rectangle scaled by k, with edge 1 (convex, centre (8, 3), R = sqrt 13) and/or edge
// 3 (concave, centre (-4, 3), R = 5) replaced by arcs that meet their lines at an angle.
CPolygon* RectangleWithArcs(bool convex, bool concave, double k = 1);

}  // namespace ormo::roof_test
