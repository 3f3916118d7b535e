// Input checks, merging of continuing neighbours and gap repair of GEarthworkSlopeBuilder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

// NaN compares false with everything, so a sign check alone such as value > 0 lets it through; the
// NaNValue case needs a refusal of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Used negated: -kInf has the sign of a valid value, so only a finiteness check can tell it from
// one.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The normal need not have unit length: the tilted case passes (0.1, 0, 1). The plane belongs to
// the caller, which wraps it in Owned.
CPlane* PlaneThrough(CVec3<double> point, CVec3<double> normal) {
  CPlane* plane = new CPlane();
  plane->Create(point, normal);
  return plane;
}

// Despite its name this is a closed half ellipse: the line runs from (-10, 0) to (10, 0), and the
// arc with half axes 10 and 5 returns over angles 0 to pi. It has two coedges, so its case passes
// two values; the count then matches and the curve type is what gets refused.
CPolygon* SquareWithEllipse() {
  CPolygon* polygon = new CPolygon();
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({-10, 0}, {10, 0}), false);
  loop->AddCurve(new CEllipse2d({0, 0}, {1, 0}, 10.0, 5.0, 0.0, kPi, 1), false);
  polygon->AddLoop(loop);
  return polygon;
}

// Four lines plus a fifth coedge that carries no curve. Its case passes five values to match the
// five coedges, so that the refusal does not come from the count.
CPolygon* SquareWithBareCoedge() {
  CPolygon* polygon = test::MakeSquare(100.0);
  polygon->GetLoop(0)->AddCoedge(new CCoedge());
  return polygon;
}

// X and Y are stored as given, neither normalised nor made perpendicular, so that a case can hand
// in a skewed frame. Z is fixed at (0, 0, 1).
CCoord3<double> Frame(CVec3<double> origin, CVec3<double> x, CVec3<double> y) {
  CCoord3<double> frame;
  frame.origin = origin;
  frame.X = x;
  frame.Y = y;
  frame.Z = {0, 0, 1};
  return frame;
}

// The polygon and the plane are given as factories, because the test owns and frees what it gets
// and the table must not share objects between runs. An error of kNoError here means refused
// without a code, not success.
struct RefusalCase {
  const char* name;
  std::function<CPolygon*()> polygon;
  std::vector<double> values;
  double height;
  CCoord3<double> frame;
  std::function<CPlane*()> bottom;  // null for none
  Builder::EnErrorCode error;
  bool validates = false;  // passes the input checks (and fails later)
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NullWithItsCodeAndTheCallersInputUnchanged) {
  const RefusalCase& c = GetParam();
  Owned<CPolygon> polygon(c.polygon());
  Owned<CPlane> bottom(c.bottom ? c.bottom() : nullptr);
  // Both snapshots are taken before the builder sees its input, so that even a change made in the
  // constructor would show up below.
  const test::PolygonShape before = test::ShapeOf(*polygon);
  const CPlane planeBefore = bottom ? *bottom : CPlane();

  Builder builder(c.frame, polygon.get(), c.values, c.height, bottom.get());
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  EXPECT_EQ(body.get(), nullptr);
  // Some refusals leave kNoError, so the null body above is the only sign of failure they all
  // share. The code is compared as well, to tell the silent refusals from the reported ones.
  EXPECT_EQ(builder.getError(), c.error);
  EXPECT_EQ(builder.GetTopPolygon(), nullptr);
  EXPECT_EQ(builder.GetIndexMap(), nullptr);
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*polygon), before));
  if (bottom) {
    EXPECT_EQ(bottom->Pos(), planeBefore.Pos());
    EXPECT_EQ(bottom->DirU(), planeBefore.DirU());
    EXPECT_EQ(bottom->DirV(), planeBefore.DirV());
  }

  // Where the refusal happens: in the input checks or after them.
  Builder fresh(c.frame, polygon.get(), c.values, c.height, bottom.get());
  // CreateEarchworkSlope returns null in either case, so the stage is found by running
  // CheckValidation alone on a builder that has not been used.
  GEarthworkSlopeBuilderTestAccess access(fresh);
  EXPECT_EQ(access.CheckValidation(), c.validates);
}

// One value for each of the four sides of the square. Values are zero or negative for an accepted
// input; the PositiveValue case changes one of them to 1 and is refused.
const std::vector<double> kFour(4, -10.0);
const CCoord3<double> kIdentity;
auto Square() { return test::MakeSquare(100.0); }

// Each case spoils one thing and keeps the rest valid, so that the expected code can come from
// that one check. ZeroLoops and SurplusValuesWithoutLoops belong together: no loops with no values
// agree in count and fail only in the loop build, while two values for no loops are a count
// mismatch. The skewed frame has X * Y = 2e-6, just past perpendicular.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusalTest,
    ::testing::Values(
        RefusalCase{"ZeroLoops",
                    [] { return new CPolygon(); },
                    {},
                    20.0,
                    kIdentity,
                    nullptr,
                    Builder::kLoopBuildFailed,
                    true},
        RefusalCase{"PositiveValue",
                    Square,
                    {-10, 1, -10, -10},
                    20.0,
                    kIdentity,
                    nullptr,
                    Builder::kNoError},
        RefusalCase{"FiveValues", Square, std::vector<double>(5, -10.0), 20.0, kIdentity, nullptr,
                    Builder::kSlopeCountMismatch},
        RefusalCase{"SurplusValuesWithoutLoops",
                    [] { return new CPolygon(); },
                    {-1.0, -1.0},
                    20.0,
                    kIdentity,
                    nullptr,
                    Builder::kSlopeCountMismatch},
        RefusalCase{"FrameNotOrthogonal", Square, kFour, 20.0,
                    Frame({0, 0, 0}, {1, 0, 0}, {2e-6, 1, 0}), nullptr,
                    Builder::kFrameNotOrthogonal},
        RefusalCase{"BottomAboveHeight", Square, kFour, 20.0, kIdentity,
                    [] {
                      // The plane is level and lies 2e-6 above the height of 20, so the case
                      // probes the edge of the tolerance and not a gross error.
                      return PlaneThrough({0, 0, 20.0 + 2e-6}, {0, 0, 1});
                    },
                    Builder::kBottomAboveHeight},
        RefusalCase{"TinyHeight", Square, kFour, 1e-7, kIdentity, nullptr, Builder::kNoError},
        RefusalCase{"TiltedBottom", Square, kFour, 20.0, kIdentity,
                    [] {
                      // This plane is z = -10 - 0.1 x, so it falls by 10 over 100 units of x. It
                      // passes the input checks, and the build then ends without a body and
                      // without a code.
                      return PlaneThrough({0, 0, -10.0}, {0.1, 0, 1});
                    },
                    Builder::kNoError, true},
        // Guards: refused without an error code.
        RefusalCase{"VerticalBottom", Square, kFour, 20.0, kIdentity,
                    [] {
                      // The normal lies along x, so the plane stands upright and has no single z
                      // over a point of the outline.
                      return PlaneThrough({0, 0, 0}, {1, 0, 0});
                    },
                    Builder::kNoError},
        RefusalCase{
            "NaNValue", Square, {-10, kNaN, -10, -10}, 20.0, kIdentity, nullptr, Builder::kNoError},
        RefusalCase{"InfiniteValue",
                    Square,
                    {-10, -kInf, -10, -10},
                    20.0,
                    kIdentity,
                    nullptr,
                    Builder::kNoError},
        RefusalCase{"EllipseCurve",
                    SquareWithEllipse,
                    {-1.0, -1.0},
                    20.0,
                    kIdentity,
                    nullptr,
                    Builder::kNoError},
        RefusalCase{"CoedgeWithoutCurve", SquareWithBareCoedge, std::vector<double>(5, -1.0), 20.0,
                    kIdentity, nullptr, Builder::kNoError},
        RefusalCase{"FrameOutsideTheModelingRange", Square, kFour, 20.0,
                    Frame({1e9, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr, Builder::kNoError},
        RefusalCase{"HeightOutsideTheModelingRange", Square, kFour, 1e8, kIdentity, nullptr,
                    Builder::kNoError}),
    [](const auto& info) { return std::string(info.param.name); });

// A builder builds once. The second call must leave the error, the lists and both polygons as the
// first call left them.
TEST(EarthworkBuilderValidation, SecondCallReturnsNullAndChangesNothing) {
  Owned<CPolygon> polygon(test::MakeSquare(100.0));
  Builder builder(CCoord3<double>(), polygon.get(), kFour, 20.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CBrepBody> first(builder.CreateEarchworkSlope(true));
  EXPECT_NE(first.get(), nullptr);
  EXPECT_EQ(builder.getError(), Builder::kNoError);
  EXPECT_TRUE(access.Reversed());

  // The shapes and the slope list are copied here, since comparing live objects with themselves
  // after the second call would prove nothing.
  const test::PolygonShape prepared = test::ShapeOf(*access.Prepared());
  const auto slopes = access.Slopes();
  const CPolygon* working = access.Working();
  ASSERT_NE(working, nullptr);
  const test::PolygonShape workingShape = test::ShapeOf(*working);

  // The argument differs from the first call on purpose: if the second call got as far as storing
  // it, Reversed() would turn false.
  Owned<CBrepBody> second(builder.CreateEarchworkSlope(false));
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(builder.getError(), Builder::kNoError);
  EXPECT_TRUE(access.Reversed());
  EXPECT_EQ(access.Height(), 20.0);
  EXPECT_EQ(access.Slopes(), slopes);
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*access.Prepared()), prepared));
  // The same pointer shows that the working polygon was not rebuilt; the shape comparison after it
  // shows that it was not altered in place either.
  EXPECT_EQ(access.Working(), working);
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*access.Working()), workingShape));
}

// The value 1 makes the first call refuse with kNoError, so the error code cannot tell the builder
// that it was already used. The slope list must stay as the refusal left it, and no working
// polygon may appear.
TEST(EarthworkBuilderValidation, SecondCallAfterARefusalStaysRefused) {
  Owned<CPolygon> polygon(test::MakeSquare(100.0));
  Builder builder(CCoord3<double>(), polygon.get(), {-10, 1, -10, -10}, 20.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  EXPECT_EQ(builder.CreateEarchworkSlope(false), nullptr);
  const auto slopes = access.Slopes();
  EXPECT_EQ(builder.CreateEarchworkSlope(false), nullptr);
  EXPECT_EQ(builder.getError(), Builder::kNoError);
  EXPECT_EQ(access.Slopes(), slopes);
  EXPECT_EQ(access.Working(), nullptr);
}

// values[j] belongs to the line from points[j] to the next point, the last one closing the loop,
// so both lists have the same length. mergedValues also gives the expected number of coedges.
struct MergeCase {
  const char* name;
  std::vector<CVec2<double>> points;  // one loop of lines, counter-clockwise
  std::vector<double> values;
  std::vector<double> mergedValues;  // the list after the merge
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, CollinearLinesWithEqualValuesBecomeOneCoedge) {
  const MergeCase& c = GetParam();
  Owned<CPolygon> polygon(new CPolygon(c.points.data(), static_cast<int>(c.points.size())));
  Builder builder(CCoord3<double>(), polygon.get(), c.values, 20.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  // The merge is part of the validation, so its result can be read from the prepared polygon
  // without building a body.
  ASSERT_TRUE(access.CheckValidation());

  const CLoop* loop = access.Prepared()->GetLoop(0);
  ASSERT_EQ(loop->CoedgeCount(), static_cast<int>(c.mergedValues.size()));
  EXPECT_EQ(access.Slopes()[0], c.mergedValues);
  ASSERT_EQ(access.Angles()[0].size(), c.mergedValues.size());
  // The angles must follow the merged list, not the caller's: in SplitSide, entry 1 is atan(2 /
  // 20) for the value -2, which was entry 2 before the merge.
  for (std::size_t j = 0; j < c.mergedValues.size(); ++j)
    EXPECT_DOUBLE_EQ(access.Angles()[0][j], std::atan(std::fabs(c.mergedValues[j]) / 20.0));
  // Joining pieces must not move the outline: four sides of 100 give 400 however they were split.
  EXPECT_NEAR(loop->Length(), 400.0, 1e-9);
  EXPECT_TRUE(loop->IsClosed());
  // The merge works on the builder's copy; the caller's polygon keeps its split sides.
  EXPECT_EQ(polygon->GetLoop(0)->CoedgeCount(), static_cast<int>(c.points.size()));
}

// In SplitAcrossTheStart the pieces (0, 0)-(50, 0) and (50, 0)-(100, 0) are last and first in the
// loop. The joined line takes the last place, so the list starts with -2 and ends with -1.
// SplitSideDifferentValues shows that collinear lines alone are not enough: -1 and -5 need
// different slopes and stay apart.
INSTANTIATE_TEST_SUITE_P(
    Outlines, MergeTest,
    ::testing::Values(MergeCase{"SplitSide",
                                {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}},
                                {-1, -1, -2, -3, -4},
                                {-1, -2, -3, -4}},
                      MergeCase{"SplitSideDifferentValues",
                                {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}},
                                {-1, -5, -2, -3, -4},
                                {-1, -5, -2, -3, -4}},
                      // The last coedge continues into the first.
                      MergeCase{"SplitAcrossTheStart",
                                {{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
                                {-1, -2, -3, -4, -1},
                                {-2, -3, -4, -1}},
                      MergeCase{"ThreePieces",
                                {{0, 0}, {25, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}},
                                {-1, -1, -1, -2, -3, -4},
                                {-1, -2, -3, -4}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two quarter arcs and the diameter bound the upper half disc of radius 10. With -1 on both arcs
// they become one; with -2 on the second, all three coedges stay.
TEST(EarthworkBuilderValidation, CoCircularArcsWithEqualValuesMerge) {
  for (const double second : {-1.0, -2.0}) {
    SCOPED_TRACE(second);
    Owned<CPolygon> polygon(new CPolygon());
    CLoop* loop = new CLoop();
    loop->AddCurve(new CArc2d({0, 0}, 10.0, 0.0, kPi / 2), false);
    loop->AddCurve(new CArc2d({0, 0}, 10.0, kPi / 2, kPi), false);
    loop->AddCurve(new CLine2d({-10, 0}, {10, 0}), false);
    polygon->AddLoop(loop);
    Builder builder(CCoord3<double>(), polygon.get(), {-1.0, second, -3.0}, 20.0, nullptr);
    GEarthworkSlopeBuilderTestAccess access(builder);
    ASSERT_TRUE(access.CheckValidation());

    const CLoop* prepared = access.Prepared()->GetLoop(0);
    if (second == -1.0) {
      ASSERT_EQ(prepared->CoedgeCount(), 2);
      EXPECT_EQ(access.Slopes()[0], (std::vector<double>{-1.0, -3.0}));
      EXPECT_EQ(access.Angles()[0].size(), 2u);
      const CCurve2d* arc = prepared->GetCurve(0);
      ASSERT_EQ(arc->Type(), kCurve2dArc);
      // A half circle of radius 10 is 10 pi long, about 31.4, and ends at (-10, 0). A merge that
      // dropped one quarter would give half that length.
      EXPECT_NEAR(arc->Length(), 10.0 * kPi, 1e-9);
      EXPECT_NEAR((arc->EndPoint() - CVec2<double>(-10, 0)).Length(), 0.0, 1e-9);
    } else {
      EXPECT_EQ(prepared->CoedgeCount(), 3);
      EXPECT_EQ(access.Slopes()[0].size(), 3u);
    }
    // Merged or not, the area is that of the half disc, 50 pi.
    EXPECT_NEAR(prepared->Area(), kPi * 100.0 / 2, 1e-9);
  }
}

// A loop of one coedge ends the merge pass: the loops after it keep their collinear pieces
// (the loop build joins them later).
TEST(EarthworkBuilderValidation, MergeStopsAtALoopOfOneCoedge) {
  Owned<CPolygon> polygon(new CPolygon());
  CLoop* circle = new CLoop();
  circle->AddCurve(new CArc2d({50, 50}, 1000.0, 0.0, 2 * kPi), false);
  polygon->AddLoop(circle);
  // Clockwise, as a hole. Its last two lines, (100, 0)-(50, 0) and (50, 0)-(0, 0), are collinear
  // with equal values, so they would be joined if the pass reached this loop.
  polygon->AddLoop(test::MakeLineLoop({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, 0}}));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(6, -1.0), 20.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  // The pass is called on its own, so that no other preparation step can change the coedge counts
  // checked below.
  access.MergeCollinear();
  EXPECT_EQ(access.Prepared()->GetLoop(1)->CoedgeCount(), 5);
  EXPECT_EQ(access.Slopes()[1].size(), 5u);
}

// Only the corner at (100, 0) is open: the first line ends there and the second starts at (100,
// gap). The other three corners meet exactly.
CPolygon* SquareWithGap(double gap) {
  CPolygon* polygon = new CPolygon();
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {100, 0}), false);
  loop->AddCurve(new CLine2d({100, gap}, {100, 100}), false);
  loop->AddCurve(new CLine2d({100, 100}, {0, 100}), false);
  loop->AddCurve(new CLine2d({0, 100}, {0, 0}), false);
  polygon->AddLoop(loop);
  return polygon;
}

TEST(EarthworkBuilderValidation, GapBetweenLinesIsClosedByRemakingTheNextLine) {
  Owned<CPolygon> polygon(SquareWithGap(10 * g_DistEpsilon));
  const test::PolygonShape before = test::ShapeOf(*polygon);
  Builder builder(CCoord3<double>(), polygon.get(), kFour, 20.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);

  // The loop's gap has to be measured before RepairGap is called; the next check confirms that it
  // exceeds the tolerance, so there is something to repair.
  access.Prepared()->CalLoopDistEpsilon();
  EXPECT_GT(access.Prepared()->DistEpsilon(), g_DistEpsilon + 1e-12);
  EXPECT_TRUE(access.RepairGap());
  // The coedge index comes first, then the loop index. The remade line starts exactly where the
  // line before it ends and keeps its own end, so the corner at (100, 100) stays closed.
  const CCurve2d* remade = access.Prepared()->GetCurve(1, 0);
  EXPECT_EQ(remade->Type(), kCurve2dLine);
  EXPECT_EQ(remade->StartPoint(), CVec2<double>(100, 0));
  EXPECT_EQ(remade->EndPoint(), CVec2<double>(100, 100));
  EXPECT_EQ(access.Prepared()->CoedgeCount(), 4);
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*polygon), before));
}

// The same gap as above, but repaired through CheckValidation alone, which has to measure it,
// close it and leave a deviation within the tolerance.
TEST(EarthworkBuilderValidation, ValidationClosesTheGap) {
  Owned<CPolygon> polygon(SquareWithGap(10 * g_DistEpsilon));
  Builder builder(CCoord3<double>(), polygon.get(), kFour, 20.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.CheckValidation());
  EXPECT_LT(access.Prepared()->DistEpsilon(), g_DistEpsilon + 1e-12);
  EXPECT_EQ(access.Prepared()->GetCurve(1, 0)->StartPoint(), CVec2<double>(100, 0));
}

}  // namespace
}  // namespace ormo
