// The slope solid of a square with a small rounded-square hole that closes below the height:
// [0, 20]^2 at value -1 with a 4 x 4 hole, corner radius r (1 unless a case says), at value v
// (-3 or steeper), H = 10. The hole's outline moves in by d = |v| z / 10: its corners shrink to
// points at d = r (z = 10 r/|v|), the corner cones end there at their apexes, and the remaining
// square closes to its centre at d = 2 (z = 20/|v|). The same at millimetre scale (x 1000).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/vec.h"
#include "strip_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;

// The outer prismatoid, 20^2 at the bottom to 22^2 at the top over 10:
// 10/3 (20^2 + 20 22 + 22^2) = 13240/3.
constexpr double kPrism = 13240.0 / 3;
// The void: with d = |v| z / 10, the hole's plan area is (4 - 2d)^2 - (4 - pi)(r - d)^2 for
// d <= r and (4 - 2d)^2 up to d = 2; dz = 10/|v| dd, so the void is
// 10/|v| (32/3 - (4 - pi) r^3/3) (10/9 (28 + pi) for r = 1, v = -3).
double Void(double radius, double value) {
  return 10.0 / std::fabs(value) * (32.0 / 3 - (4 - kPi) * radius * radius * radius / 3);
}

struct ClosingHoleCase {
  const char* name;
  double scale;  // 1, or 1000 for millimetres
  double value;  // the hole's
  double radius = 1;
};

class ClosingHoleBodyTest : public ::testing::TestWithParam<ClosingHoleCase> {
 protected:
  CPolygon* Outline() const {
    CPolygon* polygon = test::MakeSquare(20);
    CLoop* hole = test::MakeRoundedSquareLoop(8, 4, GetParam().radius);
    hole->Reverse();
    polygon->AddLoop(hole);
    test::ScalePolygon(*polygon, GetParam().scale);
    return polygon;
  }
  std::vector<double> Values() const {
    std::vector<double> values(4, -1.0 * GetParam().scale);
    values.resize(12, GetParam().value * GetParam().scale);
    return values;
  }
};

// Valid by ours and the OCCT analyzer, closed, of the exact volume; 14 faces: the bottom, the
// top, the 4 outer planes, the hole's 4 planes and its 4 corner cones (no chord facet left).
// Each cone ends at its apex at z = 10 r/|v|, an edge of zero length its face uses twice, and the
// hole's planes meet in one point above the hole's centre at z = 20/|v|. With v = -5 the
// skeleton's nodes where a corner's chords vanish lie within 3e-4 of one another.
TEST_P(ClosingHoleBodyTest, ConesEndAtTheirApexesAndTheHoleClosesToAPoint) {
  const double k = GetParam().scale;
  const double height = 10 * k;
  Owned<CPolygon> polygon(Outline());
  Owned<CBrepBody> body(test::BuildCheckedSlope(
      polygon.get(), Values(), height, 14,
      (kPrism - Void(GetParam().radius, GetParam().value)) * k * k * k, 1e-6));
  ASSERT_NE(body.get(), nullptr);

  const double apexHeight = 10.0 * GetParam().radius / std::fabs(GetParam().value) * k;
  const double closing = 20.0 / std::fabs(GetParam().value) * k;
  const double tolerance = 1e-9 * height;
  EXPECT_EQ(test::CountFacesOn(*body, kSurfacePlane) + test::CountFacesOn(*body, kSurfaceCone),
            body->FaceCount());
  const std::vector<test::ConeFace> cones = test::ConeFacesOf(*body);
  EXPECT_EQ(cones.size(), 4u);
  for (const test::ConeFace& cone : cones) {
    ASSERT_TRUE(cone.circular) << cone.face;
    EXPECT_NEAR(cone.radius, GetParam().radius * k, tolerance) << cone.face;
    EXPECT_NEAR(cone.apexZ, apexHeight, tolerance) << cone.face;
  }

  int apexes = 0;
  int closingEnds = 0;
  const CVec3<double> centre(10 * k, 10 * k, closing);
  for (int i = 0; i < body->EdgeCount(); ++i) {
    const CEdge* edge = body->GetEdge(i);
    const CCurve3d* curve = edge->Curve();
    if (curve->Length() <= tolerance) {
      ++apexes;
      EXPECT_EQ(edge->GetFaceIndex(0), edge->GetFaceIndex(1)) << i;
      EXPECT_EQ(body->GetFace(edge->GetFaceIndex(0))->Surface()->Type(), kSurfaceCone) << i;
      EXPECT_NEAR(curve->StartPoint().z, apexHeight, tolerance) << i;
      continue;
    }
    for (const CVec3<double>& end : {curve->StartPoint(), curve->EndPoint()}) {
      if ((end - centre).Length() <= tolerance) ++closingEnds;
    }
  }
  EXPECT_EQ(apexes, 4);
  // The 4 ridges from the corner apexes up to the hole's top point.
  EXPECT_EQ(closingEnds, 4);
}

INSTANTIATE_TEST_SUITE_P(Scales, ClosingHoleBodyTest,
                         ::testing::Values(ClosingHoleCase{"Units", 1, -3},
                                           ClosingHoleCase{"Millimetres", 1000, -3},
                                           ClosingHoleCase{"SteepUnits", 1, -5},
                                           ClosingHoleCase{"SteepMillimetres", 1000, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Steep holes with corners from r 0.25 to 1.75: each corner's chords vanish within a few
// thousandths of the apex height, where the skeleton's nodes lie closer together than the edge
// search's looser tolerances; none of these closed before.
INSTANTIATE_TEST_SUITE_P(
    SteepCorners, ClosingHoleBodyTest,
    ::testing::Values(ClosingHoleCase{"R025V5", 1, -5, 0.25},
                      ClosingHoleCase{"R025V8", 1, -8, 0.25}, ClosingHoleCase{"R05V7", 1, -7, 0.5},
                      ClosingHoleCase{"R05V10", 1, -10, 0.5},
                      ClosingHoleCase{"R075V6", 1, -6, 0.75}, ClosingHoleCase{"R1V8", 1, -8, 1},
                      ClosingHoleCase{"R1V10Millimetres", 1000, -10, 1},
                      ClosingHoleCase{"R125V7", 1, -7, 1.25}, ClosingHoleCase{"R15V5", 1, -5, 1.5},
                      ClosingHoleCase{"R175V10", 1, -10, 1.75}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
