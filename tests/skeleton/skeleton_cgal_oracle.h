#pragma once

// CGAL's interior straight skeleton (all edges at one speed) as the independent reference of the
// skeleton suites: one summary per input edge.

#include <vector>

#include "skeleton_shapes.h"

namespace ormo::test {

// One face per input edge, in input order (the outer ring, then each hole).
struct FaceSummary {
  double area = -1;  // plan area, mm^2 (signed for ours: counter-clockwise positive); -1 open
  double top = 0;    // height of its highest point, mm (CGAL's: its distance from the edge)
};

// CGAL's faces of the shape; empty when CGAL builds no skeleton.
std::vector<FaceSummary> CgalFaces(const Shape& shape);

}  // namespace ormo::test
