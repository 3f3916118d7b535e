// The builder's refusals: each error code from the smallest input that triggers it, and the
// inputs next to them that pass.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include <cmath>
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using roof_test::Outline;
using roof_test::Rectangle;
using roof_test::RectangleWithArc;
using test::Owned;
using Arrow = CRoofBuilder::slopeArrow;

const CCoord3<double> kIdentity;

CPolygon* Triangle() { return Outline({{0, 0}, {10, 0}, {5, 6}}); }

// The constructor itself records the code, so it can be read before CreateRoof, and the failed
// CreateRoof leaves it unchanged.
TEST(RoofValidation, NullFootprintIsRefusedAtOnce) {
  CRoofBuilder builder(kIdentity, nullptr, {}, {}, 0.2, 0, 0);
  EXPECT_EQ(builder.getError(), CRoofBuilder::kFootprint);
  EXPECT_EQ(builder.CreateRoof(), nullptr);
  EXPECT_EQ(builder.getError(), CRoofBuilder::kFootprint);
}

// A polygon object without loops ends in the same code as a null one, but here the code is read
// only after CreateRoof.
TEST(RoofValidation, EmptyFootprintHasNoEdges) {
  Owned<CPolygon> empty(new CPolygon);
  CRoofBuilder builder(kIdentity, empty.get(), {}, {}, 0.2, 0, 0);
  EXPECT_EQ(builder.CreateRoof(), nullptr);
  EXPECT_EQ(builder.getError(), CRoofBuilder::kFootprint);
}

// The lists are matched against the three edges of the triangle. An empty id list is not a
// mismatch in itself: the arrow tests below pass one and get beyond this check.
struct CountCase {
  std::string name;
  std::vector<double> angles;
  std::vector<double> heights;
  std::vector<int> ids;
};

class RoofCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(RoofCounts, MismatchIsError6) {
  const CountCase& c = GetParam();
  Owned<CPolygon> triangle(Triangle());
  CRoofBuilder builder(kIdentity, triangle.get(), c.angles, c.heights, 0.2, 0, 0, c.ids);
  EXPECT_EQ(builder.getError(), CRoofBuilder::kCountMismatch);
  EXPECT_EQ(builder.CreateRoof(), nullptr);
}

// Each row is named after its wrong list. The first has two angles and two heights, so the two
// lists agree with each other but not with the three edges.
INSTANTIATE_TEST_SUITE_P(Counts, RoofCounts,
                         ::testing::Values(CountCase{"TwoAngles", {0.5, 0.5}, {0, 0}, {}},
                                           CountCase{"TwoHeights", {0.5, 0.5, 0.5}, {0, 0}, {}},
                                           CountCase{"TwoIds", {0.5, 0.5, 0.5}, {0, 0, 0}, {1, 2}}),
                         [](const auto& info) { return info.param.name; });

struct AngleCase {
  std::string name;
  std::vector<double> angles;
  int error;
};

class RoofAngleSigns : public ::testing::TestWithParam<AngleCase> {};

// Angles steeper than 89° stay out of the sign test.
TEST_P(RoofAngleSigns, ConstructorSignTest) {
  const AngleCase& c = GetParam();
  // The number of angles picks the outline, three for the triangle and four for the rectangle, so
  // the counts match and only the signs can be refused. A new row needs three or four angles.
  Owned<CPolygon> footprint(c.angles.size() == 3 ? Triangle() : Rectangle(10, 6));
  CRoofBuilder builder(kIdentity, footprint.get(), c.angles,
                       std::vector<double>(c.angles.size(), 0.0), 0.2, 0, 0);
  EXPECT_EQ(builder.getError(), c.error);
}

// In degrees, 1.56 is about 89.4 and 1.5705 about 89.98, so both are left out of the test.
// MixedBeside89 still fails on 0.5 against -0.5, while SteepOnesLeftOut has only 0.5 left to judge
// and passes. A zero does not count as positive, so it fails beside 0.5.
INSTANTIATE_TEST_SUITE_P(Signs, RoofAngleSigns,
                         ::testing::Values(AngleCase{"Mixed", {0.5, -0.5, 0.5}, 5},
                                           AngleCase{"MixedBeside89", {0.5, 1.56, -0.5, 0.5}, 5},
                                           AngleCase{"SteepOnesLeftOut", {0.5, 1.5705, -1.5705}, 0},
                                           AngleCase{"ZeroAmongPositive", {0.5, 0, 0.5}, 5}),
                         [](const auto& info) { return info.param.name; });

// Edge 2 has a negative angle of almost 90 degrees. It must neither turn the whole roof into a
// negative one nor lose its vertical flag.
TEST(RoofValidation, SteepNegativeEdgeIsVerticalNotNegative) {
  Owned<CPolygon> triangle(Triangle());
  CRoofBuilder builder(kIdentity, triangle.get(), {0.5, 1.5705, -1.5705}, {0, 0, 0}, 0.2, 0, 0);
  EXPECT_FALSE(CRoofBuilderTestAccess::negativeRoof(builder));
  EXPECT_TRUE(CRoofBuilderTestAccess::edges(builder)[2]->vertical);
}

TEST(RoofValidation, VerticalBoundAndModes) {
  Owned<CPolygon> triangle(Triangle());
  // The middle angle is 89.5 degrees. It already counts as vertical, and the edge then stores
  // 89.99 degrees in place of the angle passed in, which is what the exact comparison below pins
  // down. The mode 7 passed here lies outside the known ones and reads back as 2, as does -1
  // further down, while 1 is kept.
  CRoofBuilder vertical(kIdentity, triangle.get(), {0.5, 1.562069680534925, 0.5}, {0, 0, 0}, 0.2, 7,
                        0);
  const tLine* r = CRoofBuilderTestAccess::edges(vertical)[1];
  EXPECT_TRUE(r->vertical);
  EXPECT_EQ(r->angle, 1.5706217938696971);
  EXPECT_FALSE(CRoofBuilderTestAccess::edges(vertical)[0]->vertical);
  EXPECT_EQ(CRoofBuilderTestAccess::eaveCutMode(vertical), 2);
  CRoofBuilder minusOne(kIdentity, triangle.get(), {0.5, 0.5, 0.5}, {0, 0, 0}, 0.2, -1, 0);
  EXPECT_EQ(CRoofBuilderTestAccess::eaveCutMode(minusOne), 2);
  CRoofBuilder one(kIdentity, triangle.get(), {0.5, 0.5, 0.5}, {0, 0, 0}, 0.2, 1, 0);
  EXPECT_EQ(CRoofBuilderTestAccess::eaveCutMode(one), 1);
}

// The extremes start from DBL_MAX and DBL_MIN (the smallest positive double).
TEST(RoofValidation, FasciaExtremesStartValues) {
  Owned<CPolygon> triangle(Triangle());
  const double v = 1.5705;
  // With all three edges vertical, no edge raises the maximum, so the start value is still there
  // to be read after calMinFascia.
  CRoofBuilder builder(kIdentity, triangle.get(), {v, v, v}, {0, 0, 0}, 0.2, 0, 0);
  CRoofBuilderTestAccess::calMinFascia(builder);
  EXPECT_EQ(CRoofBuilderTestAccess::maxFascia(builder), DBL_MIN);
}

struct CheckCase {
  std::string name;
  std::vector<double> angles;  // for the 10 x 6 rectangle with the arc as edge 1
  std::vector<double> heights;
  double thickness;
  int mode;
  int error;  // 0: passes
};

class RoofChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RoofChecks, CheckValidation) {
  const CheckCase& c = GetParam();
  Owned<CPolygon> footprint(RectangleWithArc());
  CRoofBuilder builder(kIdentity, footprint.get(), c.angles, c.heights, c.thickness, c.mode, 0.1);
  // The constructor has to accept the input first, otherwise the code compared below would not
  // come from checkValidation.
  ASSERT_EQ(builder.getError(), 0);
  EXPECT_EQ(CRoofBuilderTestAccess::checkValidation(builder), c.error == 0);
  EXPECT_EQ(builder.getError(), c.error);
}

// One value for each of the four edges of the arc footprint, in radians.
const std::vector<double> k4{0.5, 0.5, 0.5, 0.5};
const std::vector<double> kFlat{0, 0, 0, 0};
INSTANTIATE_TEST_SUITE_P(
    Checks, RoofChecks,
    ::testing::Values(CheckCase{"TangentArcAccepted", k4, kFlat, 0.2, 0, 0},
                      CheckCase{"ThicknessZero", {0, 0, 0, 0}, kFlat, 0, 0, 8},
                      CheckCase{"ZeroAngle", {0, 0, 0, 0}, kFlat, 0.2, 0, 5},
                      CheckCase{"ArcHeightMode0", k4, {0, 0.2, 0, 0}, 0.2, 0, 0},
                      CheckCase{"ArcHeightMode1", k4, {0, 0.2, 0, 0}, 0.2, 1, 0},
                      CheckCase{"ArcHeightMode2", k4, {0, 0.2, 0, 0}, 0.2, 2, 9},
                      CheckCase{"NegativeHeightMode0", k4, {0, -0.2, 0, 0}, 0.2, 0, 0},
                      CheckCase{"NegativeHeightMode1", k4, {0, -0.2, 0, 0}, 0.2, 1, 9},
                      CheckCase{"NegativeHeightMode2", k4, {0, -0.2, 0, 0}, 0.2, 2, 9},
                      CheckCase{
                          "VerticalWithHeight", {0.5, 0.5, 1.57, 0.5}, {0, 0, 0.2, 0}, 0.2, 0, 7}),
    [](const auto& info) { return info.param.name; });

TEST(RoofValidation, CollinearLinesAreError3AfterThickness) {
  // The point (5, 0) cuts the bottom side into two lines of the same direction. That makes five
  // edges, hence five angles and heights.
  Owned<CPolygon> footprint(Outline({{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}}));
  std::vector<double> angles(5, 0.5), heights(5, 0.0);
  // The outline is equally bad here, but the zero thickness is reported first.
  CRoofBuilder thin(kIdentity, footprint.get(), angles, heights, 0, 0, 0);
  EXPECT_EQ(thin.CreateRoof(), nullptr);
  EXPECT_EQ(thin.getError(), CRoofBuilder::kThickness);
  CRoofBuilder builder(kIdentity, footprint.get(), angles, heights, 0.2, 0, 0);
  EXPECT_EQ(builder.CreateRoof(), nullptr);
  EXPECT_EQ(builder.getError(), CRoofBuilder::kCollinearLines);
}

// Builds an arrow in one expression so that the case tables can hold it. The direction need not
// have unit length, as (-0.1, 1) below shows.
Arrow MakeArrow(int edge, CVec2<double> point, CVec2<double> direction, double angle) {
  Arrow a;
  a.edgeIndex = edge;
  a.point = point;
  a.direction = direction;
  a.angle = angle;
  return a;
}

struct ArrowCase {
  std::string name;
  Arrow arrow;
  int error;
};

class RoofArrows : public ::testing::TestWithParam<ArrowCase> {};

// Arrows on the 10 x 6 rectangle with the arc as edge 1 (edge 0 runs from (0, 0) to (10, 0)).
TEST_P(RoofArrows, RefusedArrows) {
  const ArrowCase& c = GetParam();
  Owned<CPolygon> footprint(RectangleWithArc());
  CRoofBuilder builder(kIdentity, footprint.get(), {0.5, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, 0.2, 0, 0,
                       {}, {c.arrow});
  EXPECT_EQ(builder.CreateRoof(), nullptr);
  EXPECT_EQ(builder.getError(), c.error);
}

// Valid edge indices are 0 to 3, so -1 and 4 are the nearest ones outside. Edge 0 runs along +x
// and its left normal is (0, 1); (-0.1, 1) is turned from it by about 6 degrees counter-clockwise,
// and x = 2 lies in the first half of the length 10. AngleZero stands at the middle along the
// normal, so only its angle is at fault and the code is 5, not 24.
INSTANTIATE_TEST_SUITE_P(
    Arrows, RoofArrows,
    ::testing::Values(ArrowCase{"OnArc", MakeArrow(1, {13, 3}, {-1, 0}, 0.5), 24},
                      ArrowCase{"IndexMinusOne", MakeArrow(-1, {5, 0}, {0, 1}, 0.5), 24},
                      ArrowCase{"IndexCount", MakeArrow(4, {5, 0}, {0, 1}, 0.5), 24},
                      // Counter-clockwise from the left normal, standing on the first half.
                      ArrowCase{"CounterClockwiseOnFirstHalf", MakeArrow(0, {2, 0}, {-0.1, 1}, 0.5),
                                24},
                      ArrowCase{"AngleZero", MakeArrow(0, {5, 0}, {0, 1}, 0), 5}),
    [](const auto& info) { return info.param.name; });

TEST(RoofValidation, ArrowIndexOutsideTouchesNoRecord) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  CRoofBuilder builder(kIdentity, footprint.get(), {0.5, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, 0.2, 0, 0,
                       {}, {MakeArrow(4, {5, 0}, {0, 1}, 0.9)});
  EXPECT_FALSE(CRoofBuilderTestAccess::initSlopeArrow(builder));
  // The arrow's 0.9 differs from the 0.5 of the edges, so a write to any record would show here.
  for (const tLine* r : CRoofBuilderTestAccess::edges(builder)) EXPECT_EQ(r->angle, 0.5);
  EXPECT_EQ(builder.CreateRoof(), nullptr);  // refused for good
}

// The arrow points exactly along the left normal of edge 0, so it agrees with the slope the edge
// has anyway. The edge takes over 0.9, and hasEdgeHeights holds although all heights passed in are
// zero.
TEST(RoofValidation, AgreeingArrowOnlySetsTheAngle) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  CRoofBuilder builder(kIdentity, footprint.get(), {0.5, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, 0.2, 0, 0,
                       {}, {MakeArrow(0, {3, 0}, {0, 1}, 0.9)});
  EXPECT_TRUE(CRoofBuilderTestAccess::initSlopeArrow(builder));
  EXPECT_EQ(CRoofBuilderTestAccess::edges(builder)[0]->angle, 0.9);
  EXPECT_TRUE(CRoofBuilderTestAccess::hasEdgeHeights(builder));
  // The first curve still ends at the corner (10, 0), so the outline was not divided at the
  // arrow's foot (3, 0).
  CCurve2d* edge = CRoofBuilderTestAccess::workPolygon(builder)->GetCurve(0, 0);
  EXPECT_NEAR((edge->EndPoint() - CVec2<double>(10, 0)).Length(), 0, 1e-12);
}

// Mode 1: a fascia of exactly the tolerance still gets a plumb slab cut just under its eaves;
// anything below it is the zero-fascia body, which lacks the wedge under the eaves.
TEST(RoofValidation, FasciaAtToleranceIsNotZeroFascia) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  std::vector<double> angles(4, kPi / 6), heights(4, 0.0);
  CRoofBuilder atEps(kIdentity, footprint.get(), angles, heights, 0.2, 1, g_DistEpsilon);
  CRoofBuilder below(kIdentity, footprint.get(), angles, heights, 0.2, 1, 0.5 * g_DistEpsilon);
  Owned<CBrepBody> withFascia(atEps.CreateRoof());
  Owned<CBrepBody> zero(below.CreateRoof());
  ASSERT_NE(withFascia, nullptr) << atEps.getError();
  ASSERT_NE(zero, nullptr) << below.getError();
  const double k = std::tan(kPi / 6);
  // The integral of (10 - 2s)(6 - 2s) = 60 - 32s + 4s^2, the area of the rectangle shrunk by s,
  // for s from 0 to w.
  auto slab = [](double w) { return 60 * w - 16 * w * w + 4 * w * w * w / 3; };
  // The vertical thickness is 0.2 / cos 30 degrees, truncated to 0.23094. At distance d inside the
  // outline the slab is min(0.23094, fascia + k * d) thick, so w is where it becomes full, about
  // 0.4. The fascia adds its height over all 60 units of area, and the rest is k * slab(w), about
  // 12.43 without a fascia.
  const double w = (0.23094 - g_DistEpsilon) / k;
  EXPECT_TRUE(test::IsSolid(withFascia.get(), {-1, -1, 60 * g_DistEpsilon + k * slab(w), 1e-5}));
  EXPECT_TRUE(test::IsSolid(zero.get(), {-1, -1, k * slab(0.23094 / k), 1e-5}));
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

struct BadCase {
  std::string name;
  std::vector<CVec2<double>> outline;
  double angle;
  double height;
  double thickness;
  double fascia;
  CCoord3<double> frame;
  int error;
};

class RoofBadInput : public ::testing::TestWithParam<BadCase> {};

// Values that are not numbers, crossing outlines and placements outside the modelling range
// give a null body with a code, never a body.
TEST_P(RoofBadInput, NullWithCode) {
  const BadCase& c = GetParam();
  Owned<CPolygon> footprint(Outline(c.outline));
  // Taking the count from the footprint keeps both lists in step with any outline, so a count
  // mismatch cannot hide the code under test.
  int n = footprint->CoedgeCount();
  CRoofBuilder builder(c.frame, footprint.get(), std::vector<double>(n, c.angle),
                       std::vector<double>(n, c.height), c.thickness, 1, c.fascia);
  EXPECT_EQ(builder.CreateRoof(), nullptr);
  EXPECT_EQ(builder.getError(), c.error);
}

// NaN compares false with every number, so a check written as value < limit lets it through; these
// rows need checks that refuse it all the same.
const double kNaN = std::nan("");
const std::vector<CVec2<double>> kBox{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
// The axes are the plain unit axes, so only the distance of the origin can be the reason for
// refusal.
const CCoord3<double> kFar(CVec3<double>(1e9, 0, 0), CVec3<double>(1, 0, 0), CVec3<double>(0, 1, 0),
                           CVec3<double>(0, 0, 1));
// Each row spoils one input and leaves the others valid. A NaN gives the code of the check it
// belongs to, with the fascia sharing 8 with the thickness. The sides of SelfCrossing from (0, 0)
// to (10, 6) and from (10, 0) to (0, 6) cross at (5, 3).
INSTANTIATE_TEST_SUITE_P(
    Bad, RoofBadInput,
    ::testing::Values(
        BadCase{"NaNAngle", kBox, kNaN, 0, 0.2, 0.1, kIdentity, 5},
        BadCase{"NaNHeight", kBox, 0.5, kNaN, 0.2, 0.1, kIdentity, 9},
        BadCase{"NaNThickness", kBox, 0.5, 0, kNaN, 0.1, kIdentity, 8},
        BadCase{"NaNFascia", kBox, 0.5, 0, 0.2, kNaN, kIdentity, 8},
        BadCase{"SelfCrossing", {{0, 0}, {10, 6}, {10, 0}, {0, 6}}, 0.5, 0, 0.2, 0.1, kIdentity, 4},
        BadCase{"FarFrame", kBox, 0.5, 0, 0.2, 0.1, kFar, 4}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ormo
