/*
 * Builds open test grounds by lifting a plan grid to a height function and joining its cells
 * through shared vertex indices.
 */
#include "ditch/ditch_grounds.h"

#include "support/body_fixtures.h"

namespace ormo::test {

CBrepBody* GridGround(const std::vector<double>& xs, const std::vector<double>& ys,
                      const GroundHeight& height) {
  const int nx = static_cast<int>(xs.size());
  std::vector<CVec3<double>> vertices;
  // Row by row, x fastest: the face indices below rely on this order.
  for (double y : ys)
    for (double x : xs) vertices.push_back({x, y, height(x, y)});
  std::vector<std::vector<std::vector<int>>> faces;
  for (size_t j = 0; j + 1 < ys.size(); ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      // With nx = 3, cell i = 1, j = 0 gives a = 1 and corners 1, 2, 5, 4; its neighbour shares 1
      // and 4.
      const int a = static_cast<int>(j) * nx + i;
      // Counter-clockwise seen from above: the face normals point up.
      faces.push_back({{a, a + 1, a + 1 + nx, a + nx}});
    }
  CBrepBody* ground = BuildPlanarBody(vertices, faces);
  ground->SetIsShell(true);
  return ground;
}

CBrepBody* TwoFaceGround(const GroundHeight& height) {
  return GridGround({-2000, 5000, 12000}, {-3000, 3000}, height);
}

}  // namespace ormo::test
