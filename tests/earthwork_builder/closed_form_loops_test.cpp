// Loops built from kernel primitives: extrusions of loops without slope, frusta and cones of
// circles, circular segments cut by their line's slope face, lenses and crescents of two arcs.
// Each body is checked for validity (ours and Open CASCADE's), closure, cone faces and volume
// against a closed form or the quadrature of its exact section areas.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/polygon.h"

#include "builder_test_access.h"
#include "closed_form_fixtures.h"
#include "earthwork_builder/cone_solids.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/closed_forms.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Arc;
using test::CircleR5;
using test::DiscBeyond;
using test::HalfDisc;
using test::Integral;
using test::Join;
using test::Lens;
using test::Line;
using test::LoopOf;
using test::Owned;
using test::PolygonOf;
using test::PreparedLoop;
using test::Values;

struct Built {
  Owned<CBrepBody> body;
  Builder::EnErrorCode error = Builder::kNoError;
};

Built Build(CPolygon* polygon, const std::vector<double>& values, double height) {
  Owned<CPolygon> owned(polygon);
  Builder builder(CCoord3<double>(), owned.get(), values, height, nullptr);
  Built built;
  built.body.reset(builder.CreateEarchworkSlope(false));
  built.error = builder.getError();
  return built;
}

// A slope body of [0, a]^2 with values -v over the height h: (a + 2 v z / h)^2 at z.
double SquareSlopeVolume(double a, double v, double h) {
  return Integral([&](double z) { return std::pow(a + 2 * v * z / h, 2); }, h);
}

struct ClosedFormCase {
  const char* name;
  CPolygon* (*outline)();
  std::vector<double> values;
  double height;
  int faces;  // -1: not checked
  int coneFaces;
  double (*volume)();
  double tolerance;
};

class ClosedFormLoopTest : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(ClosedFormLoopTest, ValidClosedWithItsVolume) {
  const ClosedFormCase& c = GetParam();
  Built built = Build(c.outline(), c.values, c.height);
  EXPECT_EQ(built.error, Builder::kNoError);
  ASSERT_NE(built.body.get(), nullptr);
  EXPECT_TRUE(test::IsSolid(built.body.get(), {c.faces, -1, c.volume(), c.tolerance}));
  EXPECT_EQ(test::ConeFaceCount(*built.body), c.coneFaces);
  const CBox3<double> box = built.body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  EXPECT_NEAR(box.max.z, c.height, 1e-6);
}

// Outlines.
CPolygon* Square10() { return PolygonOf({test::SquareLoop(0, 0, 10)}); }
CPolygon* SquareWithSquareHole() {
  return PolygonOf({test::SquareLoop(0, 0, 10), test::SquareHoleLoop(3, 3, 4)});
}
CPolygon* SquareWithCircle() {
  return PolygonOf({test::SquareLoop(0, 0, 20), LoopOf({test::Circle({10, 10}, 5, -1)})});
}
CPolygon* LargeSquareWithCircle() {
  return PolygonOf({test::SquareLoop(0, 0, 100), LoopOf({test::Circle({50, 50}, 5, -1)})});
}
// A half-disc hole of radius 5 about (20, 20), its line along y = 20, in [0, 40]^2.
CPolygon* SquareWithHalfDiscHole() {
  return PolygonOf({test::SquareLoop(0, 0, 40),
                    LoopOf({Arc({20, 20}, {15, 20}, {25, 20}, -1), Line({25, 20}, {15, 20})})});
}
// A crescent: the disc of radius 5 about the origin less the disc of radius 5 about (6, 0).
CPolygon* Crescent() {
  return PolygonOf({LoopOf({Arc({0, 0}, {3, 4}, {3, -4}, 1), Arc({6, 0}, {3, -4}, {3, 4}, -1)})});
}

// Closed forms.
double Box300() { return 300; }
double BoxWithHole() { return (100.0 - 16.0) * 3; }
double Frustum5To7() { return test::FrustumVolume(5, 7, 4); }
double OuterOf20(double voidVolume) { return SquareSlopeVolume(20, 1, 4) - voidVolume; }
double HoleNarrowsTo3() { return OuterOf20(test::FrustumVolume(5, 3, 4)); }
double HoleClosesAt2() { return OuterOf20(kPi * 25 * 2 / 3); }
double HoleClosesAtTop() { return OuterOf20(kPi * 25 * 4 / 3); }
double LargeWithCone() { return SquareSlopeVolume(100, 1, 10) - kPi * 25 * 5 / 3; }
double HalfFrustum() { return test::FrustumVolume(5, 7, 4) / 2; }
// The disc of radius 5 + z/2 on the loop's side of the line moved z/2 outward.
double HalfDiscSlopingLine() {
  return Integral([](double z) { return DiscBeyond(5 + z / 2, -z / 2); }, 4);
}
// The void: the disc of radius 5 - z/5 above the line moved 2 z / 10 into the hole.
double HalfDiscHole() {
  const double hole = Integral([](double z) { return DiscBeyond(5 - z / 5, z / 5); }, 10);
  return SquareSlopeVolume(40, 1, 10) - hole;
}
double HalfDiscHoleVerticalLine() {
  return SquareSlopeVolume(40, 1, 10) - test::FrustumVolume(5, 3, 10) / 2;
}
// Two chord-cut widening cones, each the segment of radius 5 + z/2 beyond distance 3.
double LensVolume() {
  return Integral([](double z) { return 2 * DiscBeyond(5 + z / 2, 3); }, 2);
}
// The widening major segment of the first disc less the narrowing minor segment of the second.
double CrescentVolume() {
  return Integral([](double z) { return DiscBeyond(5 + z / 2, -3) - DiscBeyond(5 - z / 2, 3); }, 2);
}

// A hole value r - s half the distance tolerance short of closing at the top.
const double kAlmostClosing = -(5 - 0.5e-6);

INSTANTIATE_TEST_SUITE_P(
    Loops, ClosedFormLoopTest,
    ::testing::Values(
        ClosedFormCase{"ExtrudedSquare", Square10, Values(4, 0), 3, 6, 0, Box300, 1e-9},
        ClosedFormCase{"ExtrudedSquareWithHole", SquareWithSquareHole, Values(8, 0), 3, 10, 0,
                       BoxWithHole, 1e-9},
        ClosedFormCase{"SingleArcWidens", CircleR5, {-2}, 4, 3, 1, Frustum5To7, 1e-6},
        ClosedFormCase{"CircularHoleNarrowsTo3", SquareWithCircle, Join(Values(4, -1), {-2}), 4, 7,
                       1, HoleNarrowsTo3, 1e-6},
        ClosedFormCase{"CircularHoleClosesAt2", SquareWithCircle, Join(Values(4, -1), {-10}), 4, 7,
                       1, HoleClosesAt2, 1e-6},
        ClosedFormCase{"CircularHoleClosesAtTop", SquareWithCircle, Join(Values(4, -1), {-5}), 4,
                       -1, 1, HoleClosesAtTop, 1e-6},
        ClosedFormCase{"CircularHoleWithinToleranceOfClosing", SquareWithCircle,
                       Join(Values(4, -1), {kAlmostClosing}), 4, -1, 1, HoleClosesAtTop, 1e-6},
        ClosedFormCase{"LargeSquareConeApexAt5", LargeSquareWithCircle, Join(Values(4, -1), {-10}),
                       10, 7, 1, LargeWithCone, 1e-6},
        ClosedFormCase{"HalfDiscVerticalLine", HalfDisc, {-2, 0}, 4, 4, 1, HalfFrustum, 1e-6},
        ClosedFormCase{
            "HalfDiscSlopingLine", HalfDisc, {-2, -2}, 4, 4, 1, HalfDiscSlopingLine, 1e-6},
        ClosedFormCase{"HalfDiscHole", SquareWithHalfDiscHole, Join(Values(4, -1), {-2, -2}), 10,
                       -1, 1, HalfDiscHole, 1e-6},
        ClosedFormCase{"HalfDiscHoleVerticalLine", SquareWithHalfDiscHole,
                       Join(Values(4, -1), {-2, 0}), 10, -1, 1, HalfDiscHoleVerticalLine, 1e-6},
        ClosedFormCase{"Lens", Lens, {-1, -1}, 2, -1, 2, LensVolume, 1e-6},
        ClosedFormCase{"Crescent", Crescent, {-1, -1}, 2, -1, 2, CrescentVolume, 1e-6}),
    [](const ::testing::TestParamInfo<ClosedFormCase>& info) { return info.param.name; });

struct VerticalLineCase {
  const char* name;
  test::LoopInput input;
  double minY, maxY;  // the loop's solid lies on the arc's side of its vertical line face
  double volume;
};

class VerticalLineFaceTest : public ::testing::TestWithParam<VerticalLineCase> {};

// A line of value 0 cuts the arc's piece by the vertical plane through the line, keeping the
// arc's side: the half-disc's widening frustum on loop 0, the narrowing void of a hole.
TEST_P(VerticalLineFaceTest, KeepsTheArcsSide) {
  const VerticalLineCase& c = GetParam();
  PreparedLoop p(c.input);
  ASSERT_TRUE(p.prepared);
  Owned<CBrepBody> body(p.access.HandleSpecialLoop(c.input.loop));
  ASSERT_NE(body.get(), nullptr);
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.y, c.minY, 1e-6);
  EXPECT_NEAR(box.max.y, c.maxY, 1e-6);
  EXPECT_TRUE(test::IsSolid(body.get(), {4, -1, c.volume, 1e-6}));
}

INSTANTIATE_TEST_SUITE_P(
    Loops, VerticalLineFaceTest,
    ::testing::Values(
        VerticalLineCase{
            "HalfDisc", {HalfDisc, {-2, 0}, 4, 0}, 0, 7, test::FrustumVolume(5, 7, 4) / 2},
        VerticalLineCase{"HalfDiscHole",
                         {SquareWithHalfDiscHole, Join(Values(4, -1), {-2, 0}), 10, 1},
                         20,
                         25,
                         test::FrustumVolume(5, 3, 10) / 2}),
    [](const ::testing::TestParamInfo<VerticalLineCase>& info) { return info.param.name; });

// A failed piece (here: no height to build on) gives null and leaves nothing behind; the loop
// then goes to the skeleton.
class FailedPieceTest : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(FailedPieceTest, GivesNull) {
  const ClosedFormCase& c = GetParam();
  PreparedLoop p(c.outline(), c.values, c.height, 0);
  ASSERT_TRUE(p.prepared);
  p.access.MutableHeight() = std::nan("");
  EXPECT_EQ(p.access.HandleSpecialLoop(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, FailedPieceTest,
    ::testing::Values(ClosedFormCase{"Extrude", Square10, Values(4, 0), 3, -1, 0, Box300, 0},
                      ClosedFormCase{"SingleArc", CircleR5, {-2}, 4, -1, 0, Box300, 0},
                      ClosedFormCase{"LineArc", HalfDisc, {-2, -2}, 4, -1, 0, Box300, 0},
                      ClosedFormCase{"DoubleArc", Lens, {-1, -1}, 2, -1, 0, Box300, 0}),
    [](const ::testing::TestParamInfo<ClosedFormCase>& info) { return info.param.name; });

// The chord plane of a half circle: vertical through the chord, its normal from the arc's middle
// towards the centre.
TEST(ChordPlaneTest, HalfCircleNormalPointsFromTheArcToTheCentre) {
  Owned<CCurve2d> arc(Arc({2, 1}, {7, 1}, {-3, 1}, 1));  // middle (2, 6)
  Owned<CPlane> plane(ChordPlane(*arc));
  ASSERT_NE(plane.get(), nullptr);
  const CVec3<double> n = plane->GetNormal();
  EXPECT_NEAR(n.x, 0, 1e-12);
  EXPECT_NEAR(n.y, -1, 1e-12);
  EXPECT_NEAR(n.z, 0, 1e-12);
  EXPECT_NEAR((CVec3<double>{2, 1, 0} - plane->Pos()) * n, 0, 1e-12);
}

// A hole whose circle is within the tolerance of closing at the top: a full cone in the
// single-arc loop; where the arc is a piece, the frustum to radius r - s, which the kernel
// closes into a cone at a top radius below its tolerance (the volume is the frustum's).
TEST(NarrowingPieceTest, WithinToleranceOfClosing) {
  Owned<CArc2d> circle(test::Circle({0, 0}, 5, -1));
  const double s = 5 - 0.5e-6;
  Owned<CBrepBody> cone(NarrowingPiece(*circle, s, 4, g_DistEpsilon));
  EXPECT_TRUE(test::IsSolid(cone.get(), {2, -1, kPi * 25 * 4 / 3, 1e-6}));
  Owned<CBrepBody> piece(NarrowingPiece(*circle, s, 4));
  EXPECT_TRUE(test::IsSolid(piece.get(), {-1, -1, test::FrustumVolume(5, 5 - s, 4), 1e-6}));
}

}  // namespace
}  // namespace ormo
