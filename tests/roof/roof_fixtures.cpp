#include "roof_fixtures.h"

#include "ormo/kernel/arc2d.h"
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
  return std::make_unique<CRoofBuilder>(in.frame, footprint, angles, heights, in.thickness, in.mode,
                                        in.fascia, ids);
}

}  // namespace ormo::roof_test

namespace ormo::roof_test {

CPolygon* RectangleWithArc() {
  CPolygon* polygon = new CPolygon;
  CLoop* loop = new CLoop;
  loop->AddCurve(new CLine2d(CVec2<double>(0, 0), CVec2<double>(10, 0)), false);
  loop->AddCurve(new CArc2d(CVec2<double>(10, 3), CVec2<double>(10, 0), CVec2<double>(10, 6), 1),
                 false);
  loop->AddCurve(new CLine2d(CVec2<double>(10, 6), CVec2<double>(0, 6)), false);
  loop->AddCurve(new CLine2d(CVec2<double>(0, 6), CVec2<double>(0, 0)), false);
  polygon->AddLoop(loop, true);
  return polygon;
}

}  // namespace ormo::roof_test
