#include "roof_fixtures.h"

#include "ormo/kernel/line2d.h"

namespace ormo::roof_test {

CPolygon* Outline(const std::vector<CVec2<double>>& points) {
  return new CPolygon(points.data(), static_cast<int>(points.size()));
}

void AddHole(CPolygon* polygon, const std::vector<CVec2<double>>& points) {
  CLoop* loop = new CLoop(points.data(), static_cast<int>(points.size()));
  polygon->AddLoop(loop, true);
}

CPolygon* Rectangle(double w, double h, double s) {
  return Outline({{0, 0}, {w * s, 0}, {w * s, h * s}, {0, h * s}});
}

std::unique_ptr<CRoofBuilder> MakeBuilder(const CPolygon* footprint, const RoofInput& in) {
  int n = footprint ? footprint->CoedgeCount() : 0;
  std::vector<double> angles = in.angles.empty() ? std::vector<double>(n, in.angle) : in.angles;
  std::vector<double> heights = in.heights.empty() ? std::vector<double>(n, 0.0) : in.heights;
  std::vector<int> ids;
  if (in.withIds)
    for (int i = 0; i < n; ++i) ids.push_back(10 + i);
  return std::make_unique<CRoofBuilder>(in.frame, footprint, angles, heights, in.thickness,
                                        in.mode, in.fascia, ids);
}

}  // namespace ormo::roof_test
