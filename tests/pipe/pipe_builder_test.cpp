#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::CoaxialPair;
using test::kPi;
using test::LinePath;
using test::Owned;
using test::RectangleSection;
using test::Segment;
using V3 = CVec3<double>;

// The caps of a joint: face 0 on the main section plane, face 1 on the branch one.
const CPlane* Cap(const CBody* body, int face) {
  return static_cast<const CPlane*>(static_cast<const CBrepBody*>(body)->GetFace(face)->Surface());
}

// ---------------------------------------------------------------------------------------------
// Two pipes in one line

// Each pipe gives up half less half the gap g, half = (1.5 |size difference| + base) / 2 with
// base twice the larger size (200 mm when the branch does not scale by size), so the caps
// stand 2 half apart: the body is the frustum between the two circles over that length.
struct StraightCase {
  const char* name;
  double mainRadius, branchRadius, gap;
  bool scaleBySize;
  double shrink;   // both pipes, mm
  double length;   // between the caps, mm
};

class StraightJoint : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightJoint, ShrinkDistancesAndFrustum) {
  const StraightCase& c = GetParam();
  Owned<CPolygon> mainSection = CircleSection(c.mainRadius);
  Owned<CPolygon> branchSection = CircleSection(c.branchRadius);
  CoaxialPair paths(c.gap);
  GPipeBodyBuilder builder;
  test::Add(builder, {mainSection.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder, {branchSection.get(), paths.branchPath.get(), {0, 1, 0}, 0, {0, 0}, 0,
                      c.scaleBySize});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_NEAR(builder.GetShrinkDis(0), c.shrink, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(1), c.shrink, 1e-9);
  const double volume = kPi * c.length / 3 *
                        (c.mainRadius * c.mainRadius + c.mainRadius * c.branchRadius +
                         c.branchRadius * c.branchRadius);
  // One arc each: 2 caps and one side face; the main circle, the branch circle and the seam.
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, volume, 1e-6}));
  EXPECT_VEC_NEAR(Cap(body.get(), 0)->Pos(), V3(0, 0, -c.shrink), 1e-9);
  EXPECT_VEC_NEAR(Cap(body.get(), 1)->Pos(), V3(0, 0, c.gap + c.shrink), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, StraightJoint,
    ::testing::Values(
        // half = (0 + 2 * 50) / 2 = 50, each gives up 50 - 20 / 2 = 40: V = pi 25^2 (20 + 80).
        StraightCase{"Coaxial", 25, 25, 20, true, 40, 100},
        // base 200: half = 100, shrinks 90, V = pi 25^2 (20 + 180).
        StraightCase{"FixedBase", 25, 25, 20, false, 90, 200},
        // A gap wider than 2 half: both pipes are lengthened (negative shrink) to meet it.
        StraightCase{"WideGap", 25, 25, 150, true, -25, 100},
        // Reducer: base 200, half = (1.5 * 50 + 200) / 2 = 137.5, shrinks 137.5 - g / 2.
        StraightCase{"Reducer", 50, 25, 30, true, 137.5 - 15, 275},
        StraightCase{"Expander", 25, 50, 30, true, 137.5 - 15, 275}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
