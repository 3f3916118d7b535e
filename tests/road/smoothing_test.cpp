#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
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
using test::ReadJoints;
using test::Vec2;

constexpr double kDeg = kPi / 180;

Owned<CCoedgeList> Smoothed(GPavement& pavement, CCoedgeList* in) {
  CCoedgeList* out = nullptr;
  EXPECT_TRUE(pavement.Smooth(in, &out));
  return Owned<CCoedgeList>(out);
}

// ---------------------------------------------------------------------------------------------
// The object

TEST(GPavement, ClonesThePathAndStoresTheValues) {
  Owned<CCoedgeList> path = ChainBuilder({0, 0}, 0).Line(1000).Line(500, 0.3).Build();
  GPavement pavement(path.get(), 3500, 2500, 0.01);
  const CCoedgeList* own = GPavementTestAccess::Path(pavement);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, path.get());
  EXPECT_NE(own->GetCurve(0), path->GetCurve(0));
  path.reset();  // the pavement's clone does not depend on the caller's list
  EXPECT_EQ(own->CoedgeCount(), 2);
  EXPECT_NEAR((own->EndPoint() - (Vec2(1000, 0) + Heading(0.3) * 500)).Length(), 0, 1e-9);
  EXPECT_EQ(GPavementTestAccess::LeftWidth(pavement), 3500);
  EXPECT_EQ(GPavementTestAccess::RightWidth(pavement), 2500);
  EXPECT_EQ(GPavementTestAccess::Tolerance(pavement), 0.01);
  EXPECT_EQ(GPavementTestAccess::AngleEpsilon(pavement), 0.08715574274765818);
}

TEST(GPavement, SetAngleEpsilonReturnsTheFormerLimit) {
  GPavement pavement(nullptr, 0, 0, 0);
  EXPECT_EQ(GPavementTestAccess::Path(pavement), nullptr);
  EXPECT_EQ(pavement.SetAngleEpsilon(0.5), 0.08715574274765818);
  EXPECT_EQ(pavement.SetAngleEpsilon(-3), 0.5);  // no range check
  EXPECT_EQ(GPavementTestAccess::AngleEpsilon(pavement), -3);
  static_assert(!std::is_copy_constructible_v<GPavement>);
  static_assert(!std::is_copy_assignable_v<GPavement>);
}

TEST(GPavement, SmoothingRefusesMissingLists) {
  GPavement pavement(nullptr, 0, 0, 0);
  Owned<CCoedgeList> chain = ChainBuilder({0, 0}, 0).Line(1000).Build();
  CCoedgeList* sentinel = reinterpret_cast<CCoedgeList*>(0x1);
  CCoedgeList* out = sentinel;
  EXPECT_FALSE(pavement.Smooth(nullptr, &out));
  EXPECT_FALSE(pavement.Smooth(chain.get(), nullptr));
  EXPECT_FALSE(GPavement::Smooth(nullptr, &out, 1));
  EXPECT_FALSE(GPavement::Smooth(chain.get(), nullptr, 1));
  EXPECT_FALSE(GPavementTestAccess::Smooth2(pavement, nullptr, &out, 1));
  // A coedge without a curve.
  chain->AddCoedge(new CCoedge());
  EXPECT_FALSE(pavement.Smooth(chain.get(), &out));
  EXPECT_FALSE(GPavement::Smooth(chain.get(), &out, 1));
  EXPECT_FALSE(GPavementTestAccess::Smooth2(pavement, chain.get(), &out, 1));
  EXPECT_EQ(out, sentinel);
}

// ---------------------------------------------------------------------------------------------
// Member Smooth, one and two curves

TEST(MemberSmooth, OneCurveGivesAClone) {
  GPavement pavement(nullptr, 0, 0, 0);
  Owned<CCoedgeList> in = ChainBuilder({10, 20}, 0.4).Arc(2000, 0.6).Build();
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out.get(), in.get());
  EXPECT_NE(out->GetCurve(0), in->GetCurve(0));
  ExpectSameChain(*out, *in);
}

// The line from p along the direction whose sine against +X is exactly s as the kernel
// normalises it (the direction given is nudged by ulps until it is).
CLine2d* LineWithSine(const Vec2& p, double s, double length) {
  double y = s;
  for (int i = 0; i < 64; ++i) {
    CLine2d probe(p, Vec2(std::sqrt(1 - y * y), y), CInterval<double>(0, length));
    if (probe.Dir().y == s) return new CLine2d(probe);
    y = probe.Dir().y < s ? std::nextafter(y, 1.0) : std::nextafter(y, 0.0);
  }
  return nullptr;
}

TEST(MemberSmooth, TwoLinesTurningByExactlyTheLimitStayACorner) {
  GPavement pavement(nullptr, 0, 0, 0);
  Owned<CCoedgeList> in(new CCoedgeList());
  in->AddCurve(new CLine2d({0, 0}, {4000, 0}), false);
  CLine2d* second = LineWithSine({4000, 0}, 0.08715574274765818, 3000);
  ASSERT_NE(second, nullptr);
  in->AddCurve(second, false);
  ASSERT_EQ(in->GetCurve(0)->EndVt().Cross(in->GetCurve(1)->StartVt()), 0.08715574274765818);
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  EXPECT_NE(out.get(), in.get());
  ExpectSameChain(*out, *in);
}

struct TwoLineCase {
  const char* name;
  double first, second;  // lengths (mm)
  double turn;           // radians, counter-clockwise
  bool fillet;           // false: the chain comes back as it is
};

class TwoLineTest : public ::testing::TestWithParam<TwoLineCase> {};

TEST_P(TwoLineTest, FilletOrClone) {
  const TwoLineCase& c = GetParam();
  GPavement pavement(nullptr, 0, 0, 0);
  Owned<CCoedgeList> in =
      ChainBuilder({-300, 700}, 0.25).Line(c.first).Line(c.second, c.turn).Build();
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  ASSERT_NE(out, nullptr);
  if (!c.fillet) {
    ExpectSameChain(*out, *in);
    return;
  }
  ASSERT_EQ(CurveTypes(*out), (std::vector<int>{kCurve2dLine, kCurve2dArc, kCurve2dLine}));
  ExpectG1Except(*out, {}, kSmoothAngleLimit);
  EXPECT_NEAR((out->StartPoint() - in->StartPoint()).Length(), 0, 1e-9);
  EXPECT_NEAR((out->EndPoint() - in->EndPoint()).Length(), 0, 1e-9);
  // Tangent points at a = half the shorter line from the corner J. The centre sees J under
  // half the interior angle (pi - theta) / 2 from either tangent point, so the radius is
  // a tan((pi - theta) / 2) = a / tan(theta / 2).
  const double a = 0.5 * std::min(c.first, c.second);
  const double theta = std::fabs(c.turn);
  const double r = a / std::tan(theta / 2);
  const Vec2 corner = in->GetCurve(0)->EndPoint();
  const auto* arc = static_cast<const CArc2d*>(out->GetCurve(1));
  EXPECT_NEAR((arc->StartPoint() - corner).Length(), a, 1e-6);
  EXPECT_NEAR((arc->EndPoint() - corner).Length(), a, 1e-6);
  EXPECT_NEAR(arc->Radius(), r, 1e-6 * r);
  EXPECT_EQ(arc->ClockSign(), c.turn > 0 ? 1 : -1);
  EXPECT_NEAR(arc->RotateAngle(), theta, 1e-9);
  EXPECT_NEAR(test::ChainLength(*out), c.first + c.second - 2 * a + r * theta, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TwoLineTest,
    ::testing::Values(TwoLineCase{"LeftTurnOfThreeDegrees", 4000, 3000, 3 * kDeg, true},
                      TwoLineCase{"RightTurnOfFourDegrees", 2000, 5000, -4 * kDeg, true},
                      TwoLineCase{"EqualLinesTakeTheFirstHalf", 2500, 2500, 1 * kDeg, true},
                      // 0.011 degrees: sine 1.92e-4, just above 0.0001745328365898309.
                      TwoLineCase{"JustAboveTheLowerLimit", 4000, 3000, 0.011 * kDeg, true},
                      // sin(0.009 degrees) = 1.57e-4 is below 0.0001745328365898309: left alone.
                      TwoLineCase{"BelowTheLowerLimit", 4000, 3000, 0.009 * kDeg, false},
                      TwoLineCase{"AboveTheLimit", 4000, 3000, 5.2 * kDeg, false},
                      // A hairpin: sin 178 degrees is small, but the lines turn back; a fillet from
                      // the small sine would be an arc that misses the second line.
                      TwoLineCase{"HairpinStaysACorner", 4000, 3000, 178 * kDeg, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BiArcPairCase {
  const char* name;
  void (*build)(ChainBuilder&);
  bool biArc;
};

class BiArcPairTest : public ::testing::TestWithParam<BiArcPairCase> {};

TEST_P(BiArcPairTest, TwoArcsFromTheFirstStartToTheLastEnd) {
  const BiArcPairCase& c = GetParam();
  GPavement pavement(nullptr, 0, 0, 0);
  ChainBuilder builder({100, -200}, -0.3);
  c.build(builder);
  Owned<CCoedgeList> in = builder.Build();
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  ASSERT_NE(out, nullptr);
  if (!c.biArc) {
    ExpectSameChain(*out, *in);
    return;
  }
  ASSERT_EQ(CurveTypes(*out), (std::vector<int>{kCurve2dArc, kCurve2dArc}));
  ExpectG1Except(*out, {}, kSmoothAngleLimit);
  const CCurve2d* first = in->GetCurve(0);
  const CCurve2d* last = in->GetCurve(1);
  EXPECT_NEAR((out->StartPoint() - first->StartPoint()).Length(), 0, 1e-9);
  EXPECT_NEAR((out->GetCurve(0)->StartVt() - first->StartVt()).Length(), 0, 1e-9);
  EXPECT_NEAR((out->EndPoint() - last->EndPoint()).Length(), 0, 1e-9);
  EXPECT_NEAR((out->GetCurve(1)->EndVt() - last->EndVt()).Length(), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BiArcPairTest,
    ::testing::Values(
        BiArcPairCase{"LineThenArcTurningTwoDegrees",
                      [](ChainBuilder& b) { b.Line(3000).Arc(5000, 0.2, 2 * kDeg); }, true},
        BiArcPairCase{"ArcThenLineTurningRight",
                      [](ChainBuilder& b) { b.Arc(4000, -0.3).Line(2000, -1.5 * kDeg); }, true},
        BiArcPairCase{"TwoArcs",
                      [](ChainBuilder& b) { b.Arc(4000, 0.3).Arc(6000, -0.2, 1 * kDeg); }, true},
        // Tangent already: the bi-arc rebuilds the pair all the same.
        BiArcPairCase{"TangentLineAndArc", [](ChainBuilder& b) { b.Line(3000).Arc(5000, 0.2); },
                      true},
        BiArcPairCase{"SharpLineAndArc",
                      [](ChainBuilder& b) { b.Line(3000).Arc(5000, 0.2, 10 * kDeg); }, false},
        BiArcPairCase{"ArcTurningBack",
                      [](ChainBuilder& b) { b.Line(3000).Arc(5000, 0.2, 179 * kDeg); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Member Smooth, three curves or more (the joint-by-joint rebuild)

// Every output joint is tangent-continuous or a corner turning by more than the limit. The
// rebuild replaces a curve by an arc tangent to the chain at its start only, so the arc's end
// leaves the next curve by the turn it took, mirrored; turns of one sense largely cancel, a
// zigzag adds up and may make a corner of a small turn.
struct RebuildCase {
  const char* name;
  void (*build)(ChainBuilder&);
  double tolerance;            // mm
  std::vector<int> cornersAt;  // joints of the input (after curve i) that are corners after
};

class RebuildTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildTest, TangentContinuousBelowTheLimitCornersAbove) {
  const RebuildCase& c = GetParam();
  GPavement pavement(nullptr, 0, 0, c.tolerance);
  ChainBuilder builder({2000, 1000}, 0.7);
  c.build(builder);
  Owned<CCoedgeList> in = builder.Build();
  Owned<CCoedgeList> before(in->Clone());
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  ASSERT_NE(out, nullptr);
  const std::vector<Vec2> corners = test::JointPoints(*before, c.cornersAt);
  ExpectG1Except(*out, corners, kSmoothAngleLimit);
  // Corners keep their place: some joint of the output is there.
  for (const Vec2& corner : corners) {
    bool found = false;
    for (const auto& j : ReadJoints(*out)) found = found || (j.at - corner).Length() < 1e-9;
    EXPECT_TRUE(found) << "corner (" << corner.x << ", " << corner.y << ") moved";
  }
  EXPECT_NEAR((out->StartPoint() - before->StartPoint()).Length(), 0, 1e-9);
  EXPECT_NEAR((out->EndPoint() - before->EndPoint()).Length(), 0, 1e-9);
  // A list of four or more keeps its geometry.
  ExpectSameChain(*in, *before);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RebuildTest,
    ::testing::Values(
        RebuildCase{"FiveLinesTurningSlightly",
                    [](ChainBuilder& b) {
                      b.Line(1000).Line(1000, 2 * kDeg).Line(1000, 1.5 * kDeg);
                      b.Line(1000, 2.5 * kDeg).Line(1000, 1 * kDeg);
                    },
                    1.0,
                    {}},
        RebuildCase{"SharpTurnKeepsItsCorner",
                    [](ChainBuilder& b) {
                      b.Line(1000).Line(1000, 2 * kDeg).Line(1000, -1 * kDeg);
                      b.Line(1000, 30 * kDeg).Line(1000, 2 * kDeg).Line(1000, 1 * kDeg);
                    },
                    1.0,
                    {2}},
        RebuildCase{"TwoSharpTurns",
                    [](ChainBuilder& b) {
                      b.Line(1000).Line(1000, -45 * kDeg).Line(1000, 2 * kDeg);
                      b.Line(1000, 60 * kDeg).Line(1000, 1 * kDeg).Line(1000, -1 * kDeg);
                    },
                    1.0,
                    {0, 2}},
        // Turns of 2, -1.5 and 2.5 degrees: the second arc leaves the fourth line by 6 degrees.
        RebuildCase{"ZigzagMakesACorner",
                    [](ChainBuilder& b) {
                      b.Line(1000).Line(1000, 2 * kDeg).Line(1000, -1.5 * kDeg);
                      b.Line(1000, 2.5 * kDeg).Line(1000, 1 * kDeg).Line(1000, 1 * kDeg);
                    },
                    1.0,
                    {2}},
        RebuildCase{"HairpinKeepsItsCorner",
                    [](ChainBuilder& b) {
                      b.Line(3000).Line(1000, 2 * kDeg).Line(2000, 178 * kDeg);
                      b.Line(1000, 1 * kDeg).Line(1000, 1 * kDeg);
                    },
                    1.0,
                    {1}},
        RebuildCase{"LinesAndArcs",
                    [](ChainBuilder& b) {
                      b.Line(1500).Arc(3000, 0.4, 1 * kDeg).Line(800);
                      b.Arc(2500, -0.5, 1 * kDeg).Line(1200, 0.5 * kDeg);
                    },
                    1.0,
                    {}},
        // The second line ends 0.35 mm off the first one's carrier, within the tolerance: the
        // first line is lengthened instead of an arc being made.
        RebuildCase{"StraightContinuation",
                    [](ChainBuilder& b) {
                      b.Line(1000).Line(200, 0.1 * kDeg).Line(1000, 2 * kDeg);
                      b.Line(1000, 1 * kDeg).Line(1000, 1 * kDeg);
                    },
                    1.0,
                    {}},
        // With tolerance 0 every small turn asks for an arc; a collinear line has none and is
        // copied.
        RebuildCase{"ZeroToleranceCollinearLine",
                    [](ChainBuilder& b) {
                      b.Line(1000).Line(1000).Line(1000, 1 * kDeg).Line(1000, -1 * kDeg);
                    },
                    0.0,
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Centre lines of the sizes hosts draw: 48 lines and arcs with turns of up to 7 degrees either
// way at their joints, some above the limit. Every output joint but the last is
// tangent-continuous or a corner above the limit (the last is smoothed only through the last
// but one); the ends stay; the input keeps its geometry.
TEST(MemberSmooth, LongCentreLinesAreSmoothOrSharpAtEveryJoint) {
  std::mt19937 random(54);
  std::uniform_real_distribution<double> length(200, 3000), turn(-7 * kDeg, 7 * kDeg);
  std::uniform_real_distribution<double> radius(1500, 20000), sweep(-0.4, 0.4);
  for (int chain = 0; chain < 20; ++chain) {
    ChainBuilder builder({1e5 * chain, -2e4}, turn(random) * 20);
    for (int i = 0; i < 48; ++i) {
      if (random() % 3 == 0) {
        builder.Arc(radius(random), sweep(random), turn(random));
      } else {
        builder.Line(length(random), turn(random));
      }
    }
    Owned<CCoedgeList> in = builder.Build();
    Owned<CCoedgeList> before(in->Clone());
    GPavement pavement(nullptr, 0, 0, 1.0);
    Owned<CCoedgeList> out = Smoothed(pavement, in.get());
    const auto joints = ReadJoints(*out);
    int corners = 0;
    for (size_t i = 0; i + 1 < joints.size(); ++i) {
      const auto& j = joints[i];
      EXPECT_LE(j.gap, g_DistEpsilon) << "chain " << chain << " joint " << i;
      const double sine = j.cosine > 0 ? std::fabs(j.sine) : 2 - std::fabs(j.sine);
      if (sine > kSmoothAngleLimit) {
        ++corners;
      } else {
        EXPECT_LE(sine, 1e-9) << "chain " << chain << " joint " << i;
      }
    }
    EXPECT_LE(joints.back().gap, g_DistEpsilon);
    EXPECT_LT(corners, 48) << "chain " << chain;
    EXPECT_NEAR((out->StartPoint() - before->StartPoint()).Length(), 0, 1e-9);
    EXPECT_NEAR((out->EndPoint() - before->EndPoint()).Length(), 0, 1e-9);
    ExpectSameChain(*in, *before);
  }
}

// Four lines: the second runs straight on, the third turns by 3 degrees, the fourth by last.
// The second is taken up by lengthening the first (a copy of the input's own, same direction),
// so the last but one joint turns by exactly the input tangents' cross product.
Owned<CCoedgeList> FourLines(double last) {
  return ChainBuilder({0, 0}, 0.3)
      .Line(1000)
      .Line(1000)
      .Line(1000, 3 * kDeg)
      .Line(1000, last)
      .Build();
}

TEST(CreatCoedgeListWithG1, AJointTurningByExactlyTheLimitIsSmoothed) {
  Owned<CCoedgeList> in = FourLines(0);
  const double turn = std::fabs(in->GetCurve(0)->EndVt().Cross(in->GetCurve(2)->StartVt()));
  GPavement pavement(nullptr, 0, 0, 1.0);
  pavement.SetAngleEpsilon(turn);
  Owned<CCoedgeList> atLimit = Smoothed(pavement, in.get());
  EXPECT_EQ(CurveTypes(*atLimit),
            (std::vector<int>{kCurve2dLine, kCurve2dArc, kCurve2dArc, kCurve2dLine}));
  ExpectG1Except(*atLimit, {}, turn);
  pavement.SetAngleEpsilon(std::nextafter(turn, 0.0));
  Owned<CCoedgeList> belowLimit = Smoothed(pavement, in.get());
  EXPECT_EQ(CurveTypes(*belowLimit), (std::vector<int>{kCurve2dLine, kCurve2dLine, kCurve2dLine}));
  ExpectG1Except(*belowLimit, {in->GetCurve(1)->EndPoint()}, std::nextafter(turn, 0.0));
}

TEST(CreatCoedgeListWithG1, LastJointIsSmoothedOnlyThroughTheLastButOne) {
  // The last but one joint is a corner, so no bi-arc reaches the last curve: it is copied and
  // its own small turn of 1 degree stays.
  Owned<CCoedgeList> in = FourLines(1 * kDeg);
  GPavement pavement(nullptr, 0, 0, 1.0);
  pavement.SetAngleEpsilon(std::sin(2 * kDeg));
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  const auto joints = ReadJoints(*out);
  ASSERT_EQ(joints.size(), 2u);
  EXPECT_NEAR(joints[0].sine, std::sin(3 * kDeg), 1e-9);
  EXPECT_NEAR(joints[1].sine, std::sin(1 * kDeg), 1e-9);
  EXPECT_NE(out->GetCurve(2), in->GetCurve(3));
}

TEST(CreatCoedgeListWithG1, StraightContinuationLengthensACopyOfASharedLine) {
  // The second line turns by 0.1 degree over 200 mm: its end is 0.35 mm off the first line's
  // carrier, within the 1 mm tolerance, so the first line is lengthened to its projection.
  Owned<CCoedgeList> in = ChainBuilder({0, 0}, 0)
                              .Line(1000)
                              .Line(200, 0.1 * kDeg)
                              .Line(1000, 2 * kDeg)
                              .Line(1000, 1 * kDeg)
                              .Line(1000, 1 * kDeg)
                              .Build();
  GPavement pavement(nullptr, 0, 0, 1.0);
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  const CCurve2d* first = out->GetCurve(0);
  EXPECT_NE(first, in->GetCurve(0));
  EXPECT_EQ(first->Type(), kCurve2dLine);
  EXPECT_NEAR(first->EndPoint().x, 1000 + 200 * std::cos(0.1 * kDeg), 1e-9);
  EXPECT_NEAR(first->EndPoint().y, 0, 1e-12);
  EXPECT_NEAR(in->GetCurve(0)->EndPoint().x, 1000, 1e-12);
  ExpectG1Except(*out, {}, kSmoothAngleLimit);
}

TEST(CreatCoedgeListWithG1, ThreeCurvesCutTheLastAtItsMiddle) {
  Owned<CCoedgeList> in =
      ChainBuilder({0, 0}, 0).Line(1000).Line(1000, 2 * kDeg).Line(1200, 2 * kDeg).Build();
  const CCurve2d* third = in->GetCurve(2);
  const double middle = third->StartT() + 600;
  const Vec2 end = third->EndPoint();
  GPavement pavement(nullptr, 0, 0, 1.0);
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  // Line, the bi-arc onto the third line's middle, then (a copy of) that line's second half.
  ASSERT_EQ(CurveTypes(*out),
            (std::vector<int>{kCurve2dLine, kCurve2dArc, kCurve2dArc, kCurve2dLine}));
  ExpectG1Except(*out, {}, kSmoothAngleLimit);
  EXPECT_EQ(out->GetCurve(0), in->GetCurve(0));
  EXPECT_NE(out->GetCurve(3), in->GetCurve(2));
  EXPECT_NEAR(out->GetCurve(3)->Length(), 600, 1e-9);
  EXPECT_NEAR((out->EndPoint() - end).Length(), 0, 1e-9);
  // The stated side effect: the caller's third curve is its second half now.
  EXPECT_DOUBLE_EQ(in->GetCurve(2)->StartT(), middle);
  EXPECT_NEAR((in->GetCurve(2)->EndPoint() - end).Length(), 0, 1e-12);
}

TEST(CreatCoedgeListWithG1, ThreeSmoothCurvesAreKept) {
  // Collinear: both joints of the middle curve are smooth, so it is copied and nothing is cut.
  Owned<CCoedgeList> in = ChainBuilder({0, 0}, 0.2).Line(1000).Line(500).Line(800).Build();
  const double start = in->GetCurve(2)->StartT();
  GPavement pavement(nullptr, 0, 0, 1.0);
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  ExpectSameChain(*out, *in, 1e-9);
  EXPECT_EQ(in->GetCurve(2)->StartT(), start);
}

TEST(CreatCoedgeListWithG1, EmptyListGivesAnEmptyList) {
  Owned<CCoedgeList> in(new CCoedgeList());
  GPavement pavement(nullptr, 0, 0, 1.0);
  Owned<CCoedgeList> out = Smoothed(pavement, in.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->CoedgeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// CoedgeListSmoothG1

TEST(CoedgeListSmoothG1, SmoothsWithTheGivenLimitAndComputesTheLoopTolerance) {
  // Two lines 0.5 mm apart turning by 30 degrees: a corner, so the chain is cloned, gap and all.
  Owned<CCoedgeList> in(new CCoedgeList());
  in->AddCurve(new CLine2d({0, 0}, {1000, 0}), false);
  in->AddCurve(new CLine2d({1000.5, 0}, Vec2(1000.5, 0) + Heading(kPi / 6) * 800), false);
  CCoedgeList* out = nullptr;
  EXPECT_TRUE(CoedgeListSmoothG1(in.get(), out, 1.0, 0.08715574274765818));
  Owned<CCoedgeList> own(out);
  ASSERT_NE(out, nullptr);
  ExpectSameChain(*out, *in);
  EXPECT_DOUBLE_EQ(out->DistEpsilon(), 0.5);
  // With a limit above sin 30 degrees the two lines get their fillet.
  CCoedgeList* filleted = nullptr;
  EXPECT_TRUE(CoedgeListSmoothG1(in.get(), filleted, 1.0, 0.6));
  Owned<CCoedgeList> ownFilleted(filleted);
  EXPECT_EQ(CurveTypes(*filleted), (std::vector<int>{kCurve2dLine, kCurve2dArc, kCurve2dLine}));
}

TEST(CoedgeListSmoothG1, CutsTheCallersThreeCurveList) {
  Owned<CCoedgeList> in =
      ChainBuilder({0, 0}, 0).Line(1000).Line(1000, 2 * kDeg).Line(1200, 2 * kDeg).Build();
  const double middle = in->GetCurve(2)->StartT() + 600;
  CCoedgeList* out = nullptr;
  EXPECT_TRUE(CoedgeListSmoothG1(in.get(), out, 1.0, 0.08715574274765818));
  Owned<CCoedgeList> own(out);
  EXPECT_DOUBLE_EQ(in->GetCurve(2)->StartT(), middle);
  ExpectG1Except(*out, {}, kSmoothAngleLimit);
}

TEST(CoedgeListSmoothG1, SharedCurvesOutliveEitherList) {
  for (bool inputFirst : {true, false}) {
    Owned<CCoedgeList> in = ChainBuilder({0, 0}, 0)
                                .Line(1000)
                                .Line(1000, 30 * kDeg)
                                .Line(1000, 2 * kDeg)
                                .Line(1000, 1 * kDeg)
                                .Build();
    CCoedgeList* out = nullptr;
    ASSERT_TRUE(CoedgeListSmoothG1(in.get(), out, 1.0, 0.08715574274765818));
    Owned<CCoedgeList> own(out);
    // The first curve, and the second after its sharp turn, are the input's own.
    ASSERT_EQ(out->GetCurve(0), in->GetCurve(0));
    ASSERT_EQ(out->GetCurve(1), in->GetCurve(1));
    const Vec2 end = in->GetCurve(1)->EndPoint();
    if (inputFirst) {
      in.reset();
      EXPECT_NEAR((out->GetCurve(1)->EndPoint() - end).Length(), 0, 1e-12);
    } else {
      own.reset();
      EXPECT_NEAR((in->GetCurve(1)->EndPoint() - end).Length(), 0, 1e-12);
    }
  }
}

TEST(CoedgeListSmoothG1, RefusesANullList) {
  CCoedgeList* sentinel = reinterpret_cast<CCoedgeList*>(0x1);
  CCoedgeList* out = sentinel;
  EXPECT_FALSE(CoedgeListSmoothG1(nullptr, out, 1.0, 0.1));
  EXPECT_EQ(out, sentinel);
}

}  // namespace
}  // namespace ormo
