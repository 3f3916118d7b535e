#pragma once

// Outlines shared by the classification tests.
#include <vector>

#include "ormo/kernel/vec.h"

namespace ormo::test {

// The counter-clockwise axis-aligned rectangle [x0, x1] x [y0, y1].
inline std::vector<CVec2<double>> Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace ormo::test
