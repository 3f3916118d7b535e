#pragma once

// Ground bodies for the ditch tests: open shells of planar rectangles over a plan grid, faces
// facing up. Lengths in mm. Each is a new body owned by the caller (release with Free()).
#include <functional>
#include <vector>

#include "ormo/kernel/brep.h"

namespace ormo::test {

// The height of the ground at a plan point.
using GroundHeight = std::function<double(double x, double y)>;

// One rectangle per grid cell [xs[i], xs[i + 1]] x [ys[j], ys[j + 1]], cells row by row (y
// outer), corners lifted to height(x, y): every cell must be planar (height affine over it).
CBrepBody* GridGround(const std::vector<double>& xs, const std::vector<double>& ys,
                      const GroundHeight& height);

// The ground of the main-road case: x in [-2000, 12000] split at x = 5000, y in [-3000, 3000],
// at the given height (flat at z = 0 by default): two rectangles sharing an edge across a ditch
// along the x axis.
CBrepBody* TwoFaceGround(const GroundHeight& height = [](double, double) { return 0.0; });

}  // namespace ormo::test
