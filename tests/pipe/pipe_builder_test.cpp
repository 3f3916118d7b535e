#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Cap;
using test::CircleSection;
using test::CoaxialPair;
using test::LinePath;
using test::Owned;
using test::RectangleSection;
using test::Segment;
using V3 = CVec3<double>;

// ---------------------------------------------------------------------------------------------
// Two pipes in one line

// Each pipe gives up half less half the gap g, half = (1.5 |size difference| + base) / 2 with
// base twice the larger size (200 mm when the branch does not scale by size), so the caps
// stand 2 half apart: the body is the frustum between the two circles over that length.
struct StraightCase {
  const char* name;
  double mainRadius, branchRadius, gap;
  bool scaleBySize;
  double shrink;  // both pipes, mm
  double length;  // between the caps, mm
};

class StraightJoint : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightJoint, ShrinkDistancesAndFrustum) {
  const StraightCase& c = GetParam();
  Owned<CPolygon> mainSection = CircleSection(c.mainRadius);
  Owned<CPolygon> branchSection = CircleSection(c.branchRadius);
  CoaxialPair paths(c.gap);
  GPipeBodyBuilder builder;
  test::Add(builder, {mainSection.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder,
            {branchSection.get(), paths.branchPath.get(), {0, 1, 0}, 0, {0, 0}, 0, c.scaleBySize});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_NEAR(builder.GetShrinkDis(0), c.shrink, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(1), c.shrink, 1e-9);
  const double volume = kPi * c.length / 3 *
                        (c.mainRadius * c.mainRadius + c.mainRadius * c.branchRadius +
                         c.branchRadius * c.branchRadius);
  // One arc each: 2 caps and one side face; the main circle, the branch circle and the seam.
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, volume, 1e-9}));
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

// ---------------------------------------------------------------------------------------------
// Pairings and their faces

// Sections whose pieces pair into n side faces: n + 2 faces (two caps) and 3n edges (the main
// pieces, the branch pieces and one ruling per pair). The caps stand 2 half apart.
struct TopologyCase {
  const char* name;
  Owned<CPolygon> (*mainSection)();
  Owned<CPolygon> (*branchSection)();
  V3 branchRefDir;
  int pairs;
  double volume;  // closed form, mm^3
};

class JointTopology : public ::testing::TestWithParam<TopologyCase> {};

TEST_P(JointTopology, FacesEdgesVolume) {
  const TopologyCase& c = GetParam();
  Owned<CPolygon> mainSection = c.mainSection();
  Owned<CPolygon> branchSection = c.branchSection();
  CoaxialPair paths(20);
  GPipeBodyBuilder builder;
  test::Add(builder, {mainSection.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder, {branchSection.get(), paths.branchPath.get(), c.branchRefDir, 0});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {c.pairs + 2, 3 * c.pairs, c.volume, 1e-9}));
}

// Circles of diameter 50: half 50, caps 100 apart. Rectangles 60 x 40 (size 60): half 60,
// caps 120 apart.
INSTANTIATE_TEST_SUITE_P(
    Sections, JointTopology,
    ::testing::Values(
        // Both start points face +x: nothing to split, one seam.
        TopologyCase{"CirclesStartAlike",
                     [] { return CircleSection(25); },
                     [] { return CircleSection(25); },
                     {0, 1, 0},
                     1,
                     kPi * 25 * 25 * 100},
        // The branch circle starts a quarter turn on: each is split at the other's start.
        TopologyCase{"BranchStartTurned",
                     [] { return CircleSection(25); },
                     [] { return CircleSection(25, kPi / 2); },
                     {0, 1, 0},
                     2,
                     kPi * 25 * 25 * 100},
        // The same by the branch section's axes: its start point lies along -y in space.
        TopologyCase{"BranchAxesTurned",
                     [] { return CircleSection(25); },
                     [] { return CircleSection(25); },
                     {1, 0, 0},
                     2,
                     kPi * 25 * 25 * 100},
        // Four and three arcs: each gets the other's vertices, 0, 90, 120, 180, 240, 270 deg.
        TopologyCase{"FourArcsToThree",
                     [] {
                       return CircleSection(25, 0, {0, 0}, 4);
                     },
                     [] {
                       return CircleSection(25, 0, {0, 0}, 3);
                     },
                     {0, 1, 0},
                     6,
                     kPi * 25 * 25 * 100},
        TopologyCase{"Rectangles",
                     [] { return RectangleSection(60, 40); },
                     [] { return RectangleSection(60, 40); },
                     {0, 1, 0},
                     4,
                     60.0 * 40 * 120},
        // The branch rectangle stands upright (40 x 60 in space): main side 0 (60 long) meets
        // the branch side below it, and the body is the prismatoid between the two with the
        // 50 x 50 square halfway: h / 6 (A1 + A2 + 4 Am).
        TopologyCase{"RectangleTurnedUpright",
                     [] { return RectangleSection(60, 40); },
                     [] { return RectangleSection(60, 40); },
                     {1, 0, 0},
                     4,
                     120.0 / 6 * (60.0 * 40 + 40.0 * 60 + 4 * 50.0 * 50)},
        // A circle of radius r = 25 in four arcs from 45 deg, to the 2b = 40 square: the
        // arcs' ends lie towards the corners, so neither is split and each arc pairs with
        // the side it faces. Sizes 50 and 40: half = (1.5 * 10 + 100) / 2, caps h = 115
        // apart. Between parallel caps the ruled body is a prismatoid, h / 6 (A1 + A2 + 4 Am),
        // with Am the area of the curve halfway, (A1 + A2 + M) / 4, and M the mixed area
        // sum over the pairs of the integral of (a x b' + b x a') / 2 over the pair,
        // 4 sqrt(2) r b / pi for each of the four.
        TopologyCase{
            "CircleToSquare",
            [] {
              return CircleSection(25, kPi / 4, {0, 0}, 4);
            },
            [] { return RectangleSection(40, 40); },
            {0, 1, 0},
            4,
            115.0 / 6 * (2 * kPi * 25 * 25 + 8 * 20.0 * 20 + 16 * std::sqrt(2.0) * 25 * 20 / kPi)},
        // The same the other way round (a square main section).
        TopologyCase{
            "SquareToCircle",
            [] { return RectangleSection(40, 40); },
            [] {
              return CircleSection(25, kPi / 4, {0, 0}, 4);
            },
            {0, 1, 0},
            4,
            115.0 / 6 * (2 * kPi * 25 * 25 + 8 * 20.0 * 20 + 16 * std::sqrt(2.0) * 25 * 20 / kPi)}),
    [](const auto& info) { return std::string(info.param.name); });

// The same coaxial joint however it is placed: far from the origin along a slanted axis, the
// main pipe given from its far end (type 0), the branch towards the fitting (type 1).
TEST(StraightJointPlacement, FarSlantedAndReversedPaths) {
  const V3 origin(1.0e5, -2.0e5, 3.0e4);
  const V3 axis = V3(1, 2, 2) * (1.0 / 3);
  const V3 across = V3(2, -2, 1) * (1.0 / 3);  // square to axis
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath(origin, origin - axis * 500);
  Owned<CCurve3d> branchPath = LinePath(origin + axis * 520, origin + axis * 20);
  GPipeBodyBuilder builder;
  test::Add(builder, {section.get(), mainPath.get(), across, 0});
  test::Add(builder, {section.get(), branchPath.get(), across, 1});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_NEAR(builder.GetShrinkDis(0), 40, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(1), 40, 1e-9);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * 25 * 25 * 100, 1e-9}));
  EXPECT_VEC_NEAR(Cap(body.get(), 0)->Pos(), origin - axis * 40, 1e-7);
  EXPECT_VEC_NEAR(Cap(body.get(), 1)->Pos(), origin + axis * 60, 1e-7);
}

// Parallel pipes 30 apart sideways: the straight case still holds (the ends are -10 and +10
// along the axis through their middle), and the ruled joint leans across; by Cavalieri its
// volume is that of the upright cylinder between the caps.
TEST(StraightJointPlacement, ParallelPipesSideBySide) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({30, 0, 20}, {30, 0, 520});
  GPipeBodyBuilder builder;
  test::Add(builder, {section.get(), mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder, {section.get(), branchPath.get(), {0, 1, 0}, 0});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_NEAR(builder.GetShrinkDis(1), 40, 1e-9);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * 25 * 25 * 100, 1e-9}));
  EXPECT_VEC_NEAR(Cap(body.get(), 1)->Pos(), V3(30, 0, 60), 1e-9);
}

// A branch that leaves in line with the main pipe and then bends (an arc of radius 500 in the
// xz plane): the straight shrink distances hold at the ends, the branch plane stands across the
// arc 40 along it, and both sections turn to the line the two planes meet in. No closed form:
// our volume against Open CASCADE's, and between the cylinders over the nearest and farthest
// cap distances.
TEST(StraightJointPlacement, BranchBendingAway) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  const CArc2d bend({0, 0}, 500, CInterval<double>(0, 500 * kPi / 2), 1);
  Owned<CCurve3d> branchPath(new CPlaneCurve3d({500, 0, 20}, {-1, 0, 0}, {0, 0, 1}, &bend));
  GPipeBodyBuilder builder;
  test::Add(builder, {section.get(), mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder, {section.get(), branchPath.get(), {0, 1, 0}, 0});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_NEAR(builder.GetShrinkDis(1), 40, 1e-9);
  const double angle = 40.0 / 500;
  const V3 branchCentre(500 * (1 - std::cos(angle)), 0, 20 + 500 * std::sin(angle));
  EXPECT_VEC_NEAR(Cap(body.get(), 1)->Pos(), branchCentre, 1e-9);
  EXPECT_VEC_NEAR(Cap(body.get(), 1)->GetNormal(), V3(std::sin(angle), 0, std::cos(angle)), 1e-12);
  const double volume = BodyVolume(*body);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, volume, 1e-9}));
  const double r = 25, low = branchCentre.z + 40 - r * std::sin(angle);
  EXPECT_GT(volume, kPi * r * r * low);
  EXPECT_LT(volume, kPi * r * r * (low + 2 * r * std::sin(angle)));
}

// The anchor is the section point placed on the path: with the anchor on the top of the
// circle the pipe's axis runs 25 below the path.
TEST(StraightJointPlacement, AnchorOffTheCentre) {
  Owned<CPolygon> section = CircleSection(25, 0, {100, 50});
  CoaxialPair paths(20);
  GPipeBodyBuilder builder;
  test::Add(builder, {section.get(), paths.mainPath.get(), {0, 1, 0}, 1, {100, 75}});
  test::Add(builder, {section.get(), paths.branchPath.get(), {0, 1, 0}, 0, {100, 75}});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * 25 * 25 * 100, 1e-9}));
  EXPECT_VEC_NEAR(Cap(body.get(), 0)->Pos(), V3(0, -25, -40), 1e-9);
  EXPECT_VEC_NEAR(Cap(body.get(), 1)->Pos(), V3(0, -25, 60), 1e-9);
}

// Given distances (types 2 and 3 on both heads) are used as they are; one computed head makes
// the builder compute both.
TEST(StraightJointPlacement, GivenShrinkDistances) {
  Owned<CPolygon> section = CircleSection(25);
  CoaxialPair paths(20);
  {
    GPipeBodyBuilder builder;
    test::Add(builder, {section.get(), paths.mainPath.get(), {0, 1, 0}, 3, {0, 0}, 30});
    test::Add(builder, {section.get(), paths.branchPath.get(), {0, 1, 0}, 2, {0, 0}, 70});
    Owned<CBody> body(builder.CreatFlowFitting(0, false));
    ASSERT_TRUE(body);
    EXPECT_EQ(builder.GetShrinkDis(0), 30);
    EXPECT_EQ(builder.GetShrinkDis(1), 70);
    EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * 25 * 25 * (30 + 20 + 70), 1e-9}));
  }
  {
    GPipeBodyBuilder builder;
    test::Add(builder, {section.get(), paths.mainPath.get(), {0, 1, 0}, 3, {0, 0}, 30});
    test::Add(builder, {section.get(), paths.branchPath.get(), {0, 1, 0}, 0});
    Owned<CBody> body(builder.CreatFlowFitting(0, false));
    ASSERT_TRUE(body);
    EXPECT_NEAR(builder.GetShrinkDis(0), 40, 1e-9);
    EXPECT_NEAR(builder.GetShrinkDis(1), 40, 1e-9);
  }
}

}  // namespace
}  // namespace ormo
