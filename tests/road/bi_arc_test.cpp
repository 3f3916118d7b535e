#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/road.h"
#include "road/chain_fixtures.h"
#include "road/pavement_test_access.h"
#include "road/smoothing.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Heading;
using test::Owned;
using test::Vec2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// IntersectTwoRays2d

struct RayCase {
  const char* name;
  Vec2 p0, d0, p1, d1;
  int code;
  Vec2 result;  // the sentinel (7, 7) where the result must stay untouched
};

class RayTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayTest, CodeAndCrossing) {
  const RayCase& c = GetParam();
  Vec2 result(7, 7);
  EXPECT_EQ(IntersectTwoRays2d(c.p0, c.d0, c.p1, c.d1, result, kRayTolerance), c.code);
  EXPECT_NEAR(result.x, c.result.x, 1e-12);
  EXPECT_NEAR(result.y, c.result.y, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RayTest,
    ::testing::Values(
        RayCase{"CrossingAheadOfBoth", {0, 0}, {1, 0}, {5, 5}, {0, -1}, 1, {5, 0}},
        // Lines, not rays: the crossing may lie behind either start point, or both.
        RayCase{"CrossingBehindTheSecond", {0, 0}, {1, 0}, {5, 5}, {0, 1}, 1, {5, 0}},
        RayCase{"CrossingBehindBoth", {0, 0}, {1, 0}, {-5, 5}, {0, 1}, 1, {-5, 0}},
        RayCase{"DirectionsNotUnit", {0, 0}, {2, 0}, {3, -4}, {0, 8}, 1, {3, 0}},
        RayCase{"NearlyParallelStillCross", {0, 0}, {1, 0}, {0, 1}, {1, -1e-3}, 1, {1000, 0}},
        RayCase{"ParallelDistinct", {0, 0}, {1, 0}, {0, 3}, {1, 0}, 2, {7, 7}},
        RayCase{"OppositeParallelDistinct", {0, 0}, {1, 0}, {0, 3}, {-1, 0}, 2, {7, 7}},
        // Coincident lines: the midpoint of the two points.
        RayCase{"CoincidentOpposite", {0, 0}, {1, 0}, {10, 0}, {-1, 0}, 4, {5, 0}},
        RayCase{"CoincidentSameWay", {2, 1}, {0, 1}, {2, 9}, {0, 1}, 4, {2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// SolveBiArcJoint

struct JointRun {
  bool ok = false;
  double knots[8];
  double cp[15];
  double d = -1;
  // The Cartesian control points.
  Vec2 C(int i) const { return {cp[3 * i] / cp[3 * i + 2], cp[3 * i + 1] / cp[3 * i + 2]}; }
  double W(int i) const { return cp[3 * i + 2]; }
};

JointRun Solve(const Vec2& p0, const Vec2& t0, const Vec2& p1, const Vec2& t1, double u0 = 0,
               double u1 = 1) {
  JointRun run;
  std::fill(run.knots, run.knots + 8, 7.0);
  std::fill(run.cp, run.cp + 15, 7.0);
  run.ok = SolveBiArcJoint(p0, t0, p1, t1, u0, u1, run.knots, run.cp, run.d);
  return run;
}

struct JointFailureCase {
  const char* name;
  Vec2 p0, t0, p1, t1;
};

class JointFailureTest : public ::testing::TestWithParam<JointFailureCase> {};

TEST_P(JointFailureTest, FailsAndLeavesTheArraysUntouched) {
  const JointFailureCase& c = GetParam();
  const JointRun run = Solve(c.p0, c.t0, c.p1, c.t1);
  EXPECT_FALSE(run.ok);
  for (double k : run.knots) EXPECT_EQ(k, 7.0);
  for (double v : run.cp) EXPECT_EQ(v, 7.0);
}

INSTANTIATE_TEST_SUITE_P(
    Joints, JointFailureTest,
    ::testing::Values(
        // Equal tangents: d = -c / b needs the end ahead of the start (b < 0).
        JointFailureCase{"EqualTangentsEndBehind", {0, 0}, {1, 0}, {-1000, 200}, {1, 0}},
        JointFailureCase{"EqualTangentsEndAbeam", {0, 0}, {1, 0}, {0, 200}, {1, 0}},
        // Tangents of length 2 make a = 6 > 0; with b = 0 the discriminant is -24 c.
        JointFailureCase{"NegativeDiscriminant", {0, 0}, {2, 0}, {0, 10}, {2, 0}},
        JointFailureCase{"NotANumber", {kNaN, 0}, {1, 0}, {1000, 0}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolveBiArcJoint, EqualTangentsGiveTheLinearRoot) {
  // v = (-1000, -200): b = 2 (2, 0).v = -4000, c = 1040000, d = -c / b = 260.
  const JointRun run = Solve({0, 0}, {1, 0}, {1000, 200}, {1, 0});
  ASSERT_TRUE(run.ok);
  EXPECT_DOUBLE_EQ(run.d, 1040000.0 / 4000.0);
  // The S-curve is symmetric about its middle (500, 100), where the two arcs meet.
  EXPECT_NEAR(run.C(2).x, 500, 1e-9);
  EXPECT_NEAR(run.C(2).y, 100, 1e-9);
  EXPECT_NEAR(run.knots[3], 0.5, 1e-12);
}

TEST(SolveBiArcJoint, QuarterCircleComesOutAsItself) {
  // A quarter circle of radius R about (0, R) from (0, 0) to (R, R): the bi-arc is that circle,
  // split at its middle into two arcs of pi/4, each with d = R tan(pi/8) and middle weight
  // cos(pi/8).
  const double R = 1000;
  const JointRun run = Solve({0, 0}, {1, 0}, {R, R}, {0, 1}, 2, 6);
  ASSERT_TRUE(run.ok);
  EXPECT_NEAR(run.d, R * std::tan(kPi / 8), 1e-9);
  const Vec2 mid = Vec2(0, R) + Heading(-kPi / 4) * R;
  EXPECT_NEAR((run.C(2) - mid).Length(), 0, 1e-9);
  EXPECT_NEAR(run.W(1), std::cos(kPi / 8), 1e-12);
  EXPECT_NEAR(run.W(3), std::cos(kPi / 8), 1e-12);
  const double knots[8] = {2, 2, 2, 4, 4, 6, 6, 6};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(run.knots[i], knots[i], 1e-12) << i;
}

TEST(SolveBiArcJoint, GeneralJointIsTheRationalFormOfTheFittedArcs) {
  const Vec2 p0(100, -50), t0 = Heading(0.3), p1(2600, 900), t1 = Heading(-0.4);
  const JointRun run = Solve(p0, t0, p1, t1, 10, 30);
  ASSERT_TRUE(run.ok);
  EXPECT_GT(run.d, 0);
  const Vec2 c1 = p0 + t0 * run.d, c3 = p1 - t1 * run.d;
  EXPECT_NEAR((run.C(0) - p0).Length(), 0, 1e-9);
  EXPECT_NEAR((run.C(1) - c1).Length(), 0, 1e-9);
  EXPECT_NEAR((run.C(2) - (c1 + c3) / 2.0).Length(), 0, 1e-9);
  EXPECT_NEAR((run.C(3) - c3).Length(), 0, 1e-9);
  EXPECT_NEAR((run.C(4) - p1).Length(), 0, 1e-9);
  // The joint condition: the inner control points are 2d apart.
  EXPECT_NEAR((c3 - c1).Length(), 2 * run.d, 1e-9);
  EXPECT_EQ(run.W(0), 1.0);
  EXPECT_EQ(run.W(2), 1.0);
  EXPECT_EQ(run.W(4), 1.0);
  const double l1 = (run.C(2) - p0).Length(), l2 = (p1 - run.C(2)).Length();
  const double k = 10 + 20 * l1 / (l1 + l2);
  const double knots[8] = {10, 10, 10, k, k, 30, 30, 30};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(run.knots[i], knots[i], 1e-12) << i;

  // Every point of the rational quadratic lies on the circle of the fitted arc of its span.
  std::vector<NurbsCtrlPt2d> points;
  for (int i = 0; i < 5; ++i) points.push_back({run.C(i).x, run.C(i).y, run.W(i)});
  CNurbsCurve2d nurbs(2, points, std::vector<double>(run.knots, run.knots + 8));
  ASSERT_FALSE(nurbs.IsDegenerate());
  CArc2d *arc1 = nullptr, *arc2 = nullptr;
  ASSERT_TRUE(FitBiArc(p0, t0, p1, t1, arc1, arc2));
  Owned<CArc2d> own1(arc1), own2(arc2);
  for (int s = 0; s <= 40; ++s) {
    const double u = 10 + 20.0 * s / 40;
    const CArc2d* arc = u <= k ? arc1 : arc2;
    EXPECT_NEAR((nurbs.GetPoint(u) - arc->CenterPt()).Length(), arc->Radius(), 1e-7) << u;
  }
}

// ---------------------------------------------------------------------------------------------
// BiArcFitting

struct BiArcCase {
  const char* name;
  Vec2 p0;
  double a0;  // start heading (radians)
  Vec2 p1;
  double a1;  // end heading
};

class BiArcTest : public ::testing::TestWithParam<BiArcCase> {};

TEST_P(BiArcTest, ArcsMeetTangentiallyAndKeepTheEnds) {
  const BiArcCase& c = GetParam();
  const Vec2 t0 = Heading(c.a0), t1 = Heading(c.a1);
  GPavement pavement(nullptr, 0, 0, 0);
  CArc2d *arc1 = nullptr, *arc2 = nullptr;
  ASSERT_TRUE(GPavementTestAccess::BiArcFitting(pavement, c.p0, t0, c.p1, t1, arc1, arc2));
  Owned<CArc2d> own1(arc1), own2(arc2);
  const double tol = 1e-9 * (c.p1 - c.p0).Length();
  EXPECT_NEAR((arc1->StartPoint() - c.p0).Length(), 0, tol);
  EXPECT_NEAR((arc2->EndPoint() - c.p1).Length(), 0, tol);
  EXPECT_NEAR((arc1->EndPoint() - arc2->StartPoint()).Length(), 0, tol);
  EXPECT_NEAR((arc1->StartVt() - t0).Length(), 0, 1e-9);
  EXPECT_NEAR((arc2->EndVt() - t1).Length(), 0, 1e-9);
  EXPECT_NEAR((arc1->EndVt() - arc2->StartVt()).Length(), 0, 1e-9);
  // They meet at the middle control point of the joint.
  const JointRun run = Solve(c.p0, t0, c.p1, t1);
  ASSERT_TRUE(run.ok);
  EXPECT_NEAR((arc1->EndPoint() - run.C(2)).Length(), 0, tol);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BiArcTest,
    ::testing::Values(BiArcCase{"QuarterTurn", {0, 0}, 0, {1000, 1000}, kPi / 2},
                      BiArcCase{"SCurve", {0, 0}, 0, {1000, 200}, 0},
                      BiArcCase{"SmallKink", {0, 0}, 0, {3000, 60}, 0.04},
                      BiArcCase{"RightTurn", {500, 500}, 0.2, {4000, -1500}, -1.1},
                      BiArcCase{
                          "FarFromTheOrigin", {5e6, -3e6}, 2.0, {5e6 - 800, -3e6 + 2500}, 1.4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BiArcFitting, NoJointGivesNoArcs) {
  GPavement pavement(nullptr, 0, 0, 0);
  CArc2d* arc1 = reinterpret_cast<CArc2d*>(0x1);
  CArc2d* arc2 = reinterpret_cast<CArc2d*>(0x1);
  // The end lies behind the start along equal tangents: the joint has no solution.
  EXPECT_FALSE(
      GPavementTestAccess::BiArcFitting(pavement, {0, 0}, {1, 0}, {-100, 50}, {1, 0}, arc1, arc2));
  EXPECT_EQ(arc1, nullptr);
  EXPECT_EQ(arc2, nullptr);
  // Collinear ends with the tangents along the chord: each arc would be straight.
  EXPECT_FALSE(
      GPavementTestAccess::BiArcFitting(pavement, {0, 0}, {1, 0}, {100, 0}, {1, 0}, arc1, arc2));
  EXPECT_EQ(arc1, nullptr);
  EXPECT_EQ(arc2, nullptr);
}

}  // namespace
}  // namespace ormo
