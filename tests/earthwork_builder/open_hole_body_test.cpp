// The slope solid of a square with a rounded-square hole that stays open at the top while its
// corner cones close below it: [0, 60]^2 at value -1 with the hole [20, 40]^2, corner radius r,
// at value -3, H = 10. The hole's outline moves in by d = 3 z / 10, so a corner of radius r < 3
// shrinks to a point at d = r, z = 10 r / 3, and its cone ends at its apex there, while the hole
// (20 wide) is still 14 wide at the top. Above the apex the hole's two planes beside the corner
// meet each other directly, and the hole's top loop has a sharp corner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/vec.h"
#include "strip_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;

// The outer prismatoid, 60^2 at the bottom to 62^2 at the top over 10:
// 10 (3600 + 120 + 4/3).
constexpr double kOuter = 10 * (3600 + 120 + 4.0 / 3);

// The void: with d = 3 z / 10 the hole's plan area is (20 - 2d)^2 less (4 - pi)(r - d)^2 while
// d < r; dz = 10/3 dd over d in [0, 3].
double Void(double r) {
  const double rest = std::max(r - 3, 0.0);
  return 10.0 / 3 * (876 - (4 - kPi) * (r * r * r - rest * rest * rest) / 3);
}

struct OpenHoleCase {
  const char* name;
  double radius;
};

class OpenHoleBodyTest : public ::testing::TestWithParam<OpenHoleCase> {};

// Valid by ours and the OCCT analyzer, closed, of the exact volume; 14 faces: the bottom, the
// top (with the hole's loop), the 4 outer planes, the hole's 4 planes and its 4 corner cones,
// each ending at its apex at z = 10 r / 3 below the top (or reaching the top for r = 5).
TEST_P(OpenHoleBodyTest, CornerConesCloseBelowTheTop) {
  const double r = GetParam().radius;
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(test::MakeLineLoop({{0, 0}, {60, 0}, {60, 60}, {0, 60}}));
  CLoop* hole = test::MakeRoundedSquareLoop(20, 20, r);
  hole->Reverse();
  polygon->AddLoop(hole);
  std::vector<double> values(4, -1.0);
  values.resize(12, -3.0);
  GEarthworkSlopeBuilder builder(CCoord3<double>(), polygon.get(), values, 10, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_TRUE(test::IsSolid(body.get(), {14, -1, kOuter - Void(r), 1e-6}));
  // The skeleton leaves the top end of the ridge above a closed corner up to 5e-6 high; the
  // top loop takes it within that.
  EXPECT_NEAR(body->Box().min.z, 0, 1e-9);
  EXPECT_NEAR(body->Box().max.z, 10, 1e-5);
  const std::vector<test::ConeFace> cones = test::ConeFacesOf(*body);
  EXPECT_EQ(cones.size(), 4u);
  for (const test::ConeFace& cone : cones) {
    ASSERT_TRUE(cone.circular) << cone.face;
    EXPECT_NEAR(cone.radius, r, 1e-9) << cone.face;
    EXPECT_NEAR(cone.apexZ, 10 * r / 3, 1e-8) << cone.face;
    EXPECT_NEAR(body->GetFace(cone.face)->Box3d(true).max.z, std::min(10 * r / 3, 10.0), 1e-6)
        << cone.face;
  }
}

// Radii 1, 2 and 2.9: the corners close at z = 3.3, 6.7 and 9.7; radius 5 keeps its corner
// cones up to the top.
INSTANTIATE_TEST_SUITE_P(Radii, OpenHoleBodyTest,
                         ::testing::Values(OpenHoleCase{"Radius1", 1}, OpenHoleCase{"Radius2", 2},
                                           OpenHoleCase{"Radius29", 2.9},
                                           OpenHoleCase{"Radius5", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
