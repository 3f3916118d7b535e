#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/road.h"
#include "road/chain_fixtures.h"
#include "road/pavement_test_access.h"
#include "road/smoothing.h"

namespace ormo {
namespace {

using test::ChainBuilder;
using test::CurveTypes;
using test::ExpectG1Except;
using test::ExpectSameChain;
using test::Heading;
using test::Owned;
using test::Vec2;

constexpr double kDeg = kPi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The chains start here, heading 0.4 rad.
const Vec2 kStart(-1500, 800);
constexpr double kHeading = 0.4;

// ---------------------------------------------------------------------------------------------
// Static Smooth

Owned<CCoedgeList> StaticSmoothed(CCoedgeList* in, double tolerance) {
  CCoedgeList* out = nullptr;
  EXPECT_TRUE(GPavement::Smooth(in, &out, tolerance));
  return Owned<CCoedgeList>(out);
}

struct StaticCase {
  const char* name;
  void (*build)(ChainBuilder&);
  double tolerance;            // mm
  std::vector<int> types;      // the output's curve types
  std::vector<int> cornersAt;  // joints of the input (after curve i) kept as corners
  bool sameEnd;                // the output ends where the input does
};

class StaticSmoothTest : public ::testing::TestWithParam<StaticCase> {};

TEST_P(StaticSmoothTest, CopiesRebuiltWithTheFixedLimit) {
  const StaticCase& c = GetParam();
  ChainBuilder builder(kStart, kHeading);
  c.build(builder);
  Owned<CCoedgeList> in = builder.Build();
  Owned<CCoedgeList> before(in->Clone());
  Owned<CCoedgeList> out = StaticSmoothed(in.get(), c.tolerance);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(CurveTypes(*out), c.types);
  const std::vector<Vec2> corners = test::JointPoints(*before, c.cornersAt);
  ExpectG1Except(*out, corners, kSmoothAngleLimit);
  EXPECT_NEAR((out->StartPoint() - kStart).Length(), 0, 1e-9);
  if (c.sameEnd) {
    EXPECT_NEAR((out->EndPoint() - before->EndPoint()).Length(), 0, 1e-9);
  }
  // Copies only: the input is neither changed nor shared.
  ExpectSameChain(*in, *before);
  for (int i = 0; i < out->CoedgeCount(); ++i)
    for (int j = 0; j < in->CoedgeCount(); ++j) EXPECT_NE(out->GetCurve(i), in->GetCurve(j));
}

constexpr int L = kCurve2dLine;
constexpr int A = kCurve2dArc;

INSTANTIATE_TEST_SUITE_P(
    Chains, StaticSmoothTest,
    ::testing::Values(
        StaticCase{"OneCurve", [](ChainBuilder& b) { b.Arc(3000, 0.5); }, 1.0, {A}, {}, true},
        StaticCase{"SharpTurnKeepsItsCorner",
                   [](ChainBuilder& b) { b.Line(1000).Line(800, 30 * kDeg); },
                   1.0,
                   {L, L},
                   {0},
                   true},
        StaticCase{"HairpinKeepsItsCorner",
                   [](ChainBuilder& b) { b.Line(1000).Line(800, 178 * kDeg); },
                   1.0,
                   {L, L},
                   {0},
                   true},
        // 2 degrees over 1000 mm leaves the tangent line by 35 mm: an arc to the line's end.
        StaticCase{"InteriorTurnBeyondTheTolerance",
                   [](ChainBuilder& b) {
                     b.Line(1000).Line(1000, 2 * kDeg).Arc(4000, 0.3, 1 * kDeg).Line(500);
                   },
                   1.0,
                   {L, A, A, L},
                   {},
                   false},
        StaticCase{"InteriorArcReplaced",
                   [](ChainBuilder& b) { b.Line(1000).Arc(2000, -0.3, -2 * kDeg).Arc(3000, 0.2); },
                   1.0,
                   {L, A, A},
                   {},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StaticSmooth, SmallTurnWithinTheToleranceContinuesStraight) {
  // 1 degree over 500 mm leaves the first line's carrier by 8.7 mm < 10 mm: the first line is
  // lengthened to the projection of the second one's end, which is dropped.
  Owned<CCoedgeList> in = ChainBuilder(kStart, kHeading).Line(1000).Line(500, 1 * kDeg).Build();
  Owned<CCoedgeList> out = StaticSmoothed(in.get(), 10.0);
  ASSERT_EQ(CurveTypes(*out), (std::vector<int>{L}));
  const Vec2 end = kStart + Heading(kHeading) * (1000 + 500 * std::cos(1 * kDeg));
  EXPECT_NEAR((out->EndPoint() - end).Length(), 0, 1e-9);
  EXPECT_NEAR(in->GetCurve(0)->Length(), 1000, 1e-9);
}

TEST(StaticSmooth, LastLineContinuesStraightBeyondTheTolerance) {
  // The arc replacing the second line ends along 4 degrees; the last line (3 degrees, 17 mm
  // off that tangent over its 1000 mm) is replaced by the tangent's piece up to its end's
  // projection, 1000 cos(1 degree) long.
  Owned<CCoedgeList> in =
      ChainBuilder(kStart, kHeading).Line(1000).Line(1000, 2 * kDeg).Line(1000, 1 * kDeg).Build();
  Owned<CCoedgeList> out = StaticSmoothed(in.get(), 1.0);
  ASSERT_EQ(CurveTypes(*out), (std::vector<int>{L, A, L}));
  ExpectG1Except(*out, {}, kSmoothAngleLimit);
  EXPECT_NEAR(out->GetCurve(2)->Length(), 1000 * std::cos(1 * kDeg), 1e-9);
  EXPECT_NEAR((out->GetCurve(2)->StartVt() - Heading(kHeading + 4 * kDeg)).Length(), 0, 1e-12);
}

TEST(StaticSmooth, EmptyListGivesAnEmptyList) {
  Owned<CCoedgeList> in(new CCoedgeList());
  Owned<CCoedgeList> out = StaticSmoothed(in.get(), 1.0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->CoedgeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Smooth2

Owned<CCoedgeList> Smoothed2(CCoedgeList* in, double tolerance) {
  GPavement pavement(nullptr, 0, 0, 0);
  CCoedgeList* out = nullptr;
  EXPECT_TRUE(GPavementTestAccess::Smooth2(pavement, in, &out, tolerance));
  return Owned<CCoedgeList>(out);
}

struct Smooth2Case {
  const char* name;
  void (*build)(ChainBuilder&);
  double tolerance;            // mm
  std::vector<int> types;      // the output's curve types
  std::vector<int> cornersAt;  // joints of the input (after curve i) kept as corners
};

class Smooth2Test : public ::testing::TestWithParam<Smooth2Case> {};

TEST_P(Smooth2Test, TangentArcsOfBoundedLength) {
  const Smooth2Case& c = GetParam();
  ChainBuilder builder(kStart, kHeading);
  c.build(builder);
  Owned<CCoedgeList> in = builder.Build();
  Owned<CCoedgeList> before(in->Clone());
  Owned<CCoedgeList> out = Smoothed2(in.get(), c.tolerance);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(CurveTypes(*out), c.types);
  const std::vector<Vec2> corners = test::JointPoints(*before, c.cornersAt);
  ExpectG1Except(*out, corners, 0.0);
  EXPECT_NEAR((out->StartPoint() - kStart).Length(), 0, 1e-9);
  EXPECT_NEAR((out->EndPoint() - before->EndPoint()).Length(), 0, 1e-9);
  // Every arc made from a split piece is at most 70 x tolerance long, give or take its sag.
  if (c.tolerance > 0) {
    for (int i = 1; i < out->CoedgeCount(); ++i)
      EXPECT_LE(out->GetCurve(i)->Length(), 70 * c.tolerance * 1.01) << "curve " << i;
  }
  ExpectSameChain(*in, *before);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, Smooth2Test,
    ::testing::Values(
        Smooth2Case{
            "CollinearLinesMerge", [](ChainBuilder& b) { b.Line(1000).Line(700); }, 5.0, {L}, {}},
        // 1000 mm with pieces of at most 350: halved twice, four arcs of 250.
        Smooth2Case{"LongLineBecomesFourArcs",
                    [](ChainBuilder& b) { b.Line(1000).Line(1000, 2 * kDeg); },
                    5.0,
                    {L, A, A, A, A},
                    {}},
        Smooth2Case{"ZeroToleranceDoesNotSplit",
                    [](ChainBuilder& b) { b.Line(1000).Line(1000, 2 * kDeg); },
                    0.0,
                    {L, A},
                    {}},
        Smooth2Case{"NotANumberDoesNotSplit",
                    [](ChainBuilder& b) { b.Line(1000).Line(1000, 2 * kDeg); },
                    kNaN,
                    {L, A},
                    {}},
        // A right angle between lines meets at the chain's end: no fillet fits, the corner stays.
        Smooth2Case{"RightAngleKeepsItsCorner",
                    [](ChainBuilder& b) { b.Line(1000).Line(600, 90 * kDeg); },
                    100.0,
                    {L, L},
                    {0}},
        // Straight back along itself: the lines coincide, no fillet; the corner stays.
        Smooth2Case{"ReversalKeepsItsCorner",
                    [](ChainBuilder& b) { b.Line(1000).Line(600, 180 * kDeg); },
                    100.0,
                    {L, L},
                    {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Smooth2, ArcTurningFurtherThanARightAngleIsFilletedOntoItself) {
  // The arc sweeps 120 degrees from the line's end: its tangent lines cross at X, R tan(60)
  // from both ends, so the fillet of radius r = R tan(60) x tan(30) = R is the arc itself.
  const double R = 800;
  Owned<CCoedgeList> in = ChainBuilder(kStart, kHeading).Line(1000).Arc(R, 120 * kDeg).Build();
  Owned<CCoedgeList> out = Smoothed2(in.get(), 100.0);
  // The two distances to X agree only to rounding; the straight piece that takes up their
  // difference, when there is one, is that long.
  const CArc2d* arc = nullptr;
  for (int i = 1; i < out->CoedgeCount(); ++i) {
    if (out->GetCurve(i)->Type() == A) {
      EXPECT_EQ(arc, nullptr);
      arc = static_cast<const CArc2d*>(out->GetCurve(i));
    } else {
      EXPECT_LT(out->GetCurve(i)->Length(), 1e-9);
    }
  }
  ASSERT_NE(arc, nullptr);
  const auto* original = static_cast<const CArc2d*>(in->GetCurve(1));
  EXPECT_NEAR(arc->Radius(), R, 1e-9);
  EXPECT_NEAR((arc->CenterPt() - original->CenterPt()).Length(), 0, 1e-9);
  EXPECT_NEAR(arc->RotateAngle(), 120 * kDeg, 1e-12);
  EXPECT_NEAR((out->EndPoint() - in->EndPoint()).Length(), 0, 1e-9);
}

TEST(Smooth2, ATinyToleranceStopsAtTheSizeLimit) {
  // 1e-9 mm would ask for 2^37 pieces of the second line: the working copy stops growing at its
  // size limit, and the rest is fitted by arcs as it stands.
  Owned<CCoedgeList> in = ChainBuilder(kStart, kHeading).Line(1000).Line(10000, 2 * kDeg).Build();
  Owned<CCoedgeList> out = Smoothed2(in.get(), 1e-9);
  ASSERT_NE(out, nullptr);
  EXPECT_LE(out->CoedgeCount(), kSmooth2MaxCurves);
  EXPECT_GT(out->CoedgeCount(), kSmooth2MaxCurves / 2);
  EXPECT_NEAR((out->EndPoint() - in->EndPoint()).Length(), 0, 1e-6);
}

}  // namespace
}  // namespace ormo
