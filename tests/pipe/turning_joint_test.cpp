#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Cap;
using test::CircleSection;
using test::JointHeads;
using test::LinePath;
using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

const CBrepBody* Brep(const CBody* body) { return static_cast<const CBrepBody*>(body); }

// A rigid motion: p -> R p + t, with R the rotation by angle about a unit axis (Rodrigues).
struct Motion {
  V3 axis{0, 0, 1};
  double angle = 0;
  V3 shift{0, 0, 0};

  V3 Turn(const V3& v) const {
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + (axis ^ v) * s + axis * ((axis * v) * (1 - c));
  }
  V3 Place(const V3& p) const { return Turn(p) + shift; }
};

// ---------------------------------------------------------------------------------------------
// The side tests and the step decision

TEST(TurningSearch, SideOfALine) {
  const CLine2d line(V2(0, 0), V2(10, 0));
  EXPECT_TRUE(LeftOfLine(&line, V2(5, 1)));
  EXPECT_FALSE(RightOfLine(&line, V2(5, 1)));
  EXPECT_TRUE(RightOfLine(&line, V2(-5, -1)));
  // On the carrier (also beyond the segment), or within the distance tolerance of it, is
  // neither.
  for (double off : {0.0, 0.5 * g_DistEpsilon, -0.5 * g_DistEpsilon}) {
    EXPECT_FALSE(LeftOfLine(&line, V2(20, off))) << off;
    EXPECT_FALSE(RightOfLine(&line, V2(20, off))) << off;
  }
  EXPECT_TRUE(LeftOfLine(&line, V2(20, 2 * g_DistEpsilon)));
  EXPECT_TRUE(RightOfLine(&line, V2(20, -2 * g_DistEpsilon)));
}

// Two section lines of 50 (joint lengths 50): the main one across a main path along +x, at the
// origin (its left, -x, is where the main pipe comes from); the branch one across a branch path
// of the given direction, at the given point.
struct StepCase {
  const char* name;
  V2 branchAt;
  V2 branchDir;  // the branch path's unit tangent
  bool mainMayMove, branchMayMove;
  int decision;
};

class StepDecisionTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepDecisionTest, WhatTheLinesAskFor) {
  const StepCase& c = GetParam();
  Owned<CPolygon> circle = CircleSection(25);
  JointHeads heads(circle.get(), circle.get(), 20);
  ASSERT_TRUE(heads.ok());
  // The main line runs along +y through the origin, the branch line along the branch tangent
  // turned to the left.
  const CLine2d mainLine(V2(0, 0), V2(0, 1), {-25, 25});
  const CLine2d branchLine(c.branchAt, V2(-c.branchDir.y, c.branchDir.x), {-25, 25});
  EXPECT_EQ(heads.helper.StepDecision(&mainLine, &branchLine, 0, 0, c.mainMayMove, c.branchMayMove),
            c.decision);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StepDecisionTest,
    ::testing::Values(
        // An elbow at the corner: the branch line (along x, from (25, 0) to (-25, 0)) reaches
        // behind the main line, and the main line into the branch pipe (y > 0).
        StepCase{"BothCrossMainFirst", {0, 0}, {0, 1}, true, true, 1},
        StepCase{"MainStoppedBranchMoves", {0, 0}, {0, 1}, false, true, 2},
        // A section that has passed the middle of its path is still pushed when it is the one
        // crossed.
        StepCase{"MainStoppedButCrossed", {0, 0}, {0, 1}, false, false, 1},
        // The branch section moved aside to x = 25 (its line from (50, 0) to (0, 0)): only the
        // main line reaches into the branch pipe.
        StepCase{"OnlyPastTheBranch", {25, 0}, {0, 1}, false, false, 2},
        // Clear, 25 sqrt 2 apart on a right angle (k = 0): nearer than 50.
        StepCase{"ClearButNear", {25, 25}, {0, 1}, true, true, 3},
        StepCase{"ClearAndApart", {40, 40}, {0, 1}, true, true, 0},
        // A U-turn (k = -1) needs no room, however near.
        StepCase{"UTurn", {0, 60}, {-1, 0}, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The plane of the search

struct JointPlaneCase {
  const char* name;
  V3 mainEnd, mainDir;  // the main path ends at mainEnd running along mainDir
  V3 branchStart, branchDir;
  bool planarMain;  // the main centre path is a planar curve (an arc in the plane x, z)
  V3 x, y;          // the plane's axes
};

class JointPlaneTest : public ::testing::TestWithParam<JointPlaneCase> {};

TEST_P(JointPlaneTest, Axes) {
  const JointPlaneCase& c = GetParam();
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath(c.mainEnd - c.mainDir * 500, c.mainEnd);
  if (c.planarMain) {
    // A quarter circle of radius 500 ending at mainEnd along +z, in the plane (x, z).
    const CArc2d arc({-500, 0}, 500, CInterval<double>(-500 * kPi / 2, 0), 1);
    mainPath.reset(new CPlaneCurve3d(c.mainEnd, {1, 0, 0}, {0, 0, 1}, &arc));
  }
  Owned<CCurve3d> branchPath = LinePath(c.branchStart, c.branchStart + c.branchDir * 500);
  std::unique_ptr<GPipeHead> main = test::Head(circle.get(), mainPath.get(), 1, {0, 1, 0});
  std::unique_ptr<GPipeHead> branch =
      test::Head(circle.get(), branchPath.get(), 0, c.branchDir.x == 0 ? V3(1, 0, 0) : V3(0, 1, 0));
  ASSERT_TRUE(main && branch);
  GPipeJointHelper helper;
  helper.m_pMainHead = main.get();
  helper.m_pBranchHead = branch.get();
  Owned<CPlane> plane(helper.GetJointPlane());
  ASSERT_TRUE(plane);
  EXPECT_VEC_NEAR(plane->Pos(), (c.mainEnd + c.branchStart) * 0.5, 1e-12);
  EXPECT_VEC_NEAR(plane->DirU(), c.x, 1e-12);
  EXPECT_VEC_NEAR(plane->DirV(), c.y, 1e-12);
  EXPECT_EQ(plane->GetRangeU().low, -10000);
  EXPECT_EQ(plane->GetRangeV().high, 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, JointPlaneTest,
    ::testing::Values(
        // A right-angled turn from +z to +x: X = nM, Y = unit(nM x nB) x nM.
        JointPlaneCase{
            "Turn", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, false, {0, 0, 1}, {1, 0, 0}},
        // Parallel normals, centres side by side: Y along the offset across them.
        JointPlaneCase{"SideBySide",
                       {0, 0, 0},
                       {0, 0, 1},
                       {0, 30, 20},
                       {0, 0, 1},
                       false,
                       {0, 0, 1},
                       {0, 1, 0}},
        // In one line: the plane of the planar main path ...
        JointPlaneCase{"InLinePlanarPath",
                       {0, 0, 0},
                       {0, 0, 1},
                       {0, 0, 20},
                       {0, 0, 1},
                       true,
                       {1, 0, 0},
                       {0, 0, 1}},
        // ... else (0, 0, 1) x nM, or (1, 0, 0) x nM when nM is vertical.
        JointPlaneCase{"InLineAlongX",
                       {0, 0, 0},
                       {1, 0, 0},
                       {20, 0, 0},
                       {1, 0, 0},
                       false,
                       {1, 0, 0},
                       {0, 1, 0}},
        JointPlaneCase{"InLineVertical",
                       {0, 0, 0},
                       {0, 0, 1},
                       {0, 0, 20},
                       {0, 0, 1},
                       false,
                       {0, 0, 1},
                       {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Elbows and bends: shrink distances and bodies

// Two circular pipes of radius r = 25 in the plane y = 0, the main one up the z axis to the
// origin, the branch one along +x from branchStart (or back down, for a U-bend). After the
// search the main cap stands at z = -a and the branch cap at x = b. Both sections turn to
// V = y, so each ruling (and each cubic row) stays in a plane y = v, and the body's slice
// there is bounded by the two chords of half width w = sqrt(r^2 - v^2) and the two transition
// curves from (-+w, -a) to (b, +-w) in (x, z): a quadrilateral of area (a + b) w for ruled
// transitions, and for the cubic one, whose rows leave along z and arrive along x with their
// inner control points half way to the corner where those tangents meet, 61/40 (a + b) w
// (Green's theorem over the Bezier arcs). The integral of w over v is pi r^2 / 2. A U-bend
// whose centres lie G apart in one plane takes the cubic with inner points d / 3 above each
// end: arches of area L^2 / 5 over spans L = G +- 2w, so the slice is 8 G w / 5.
struct ElbowCase {
  const char* name;
  V3 branchStart, branchDir;
  int transitionType;
  double lengthFactor;
  double mainShrink, branchShrink;  // mm
  V3 mainCap, branchCap;            // cap centres
  double volume;                    // closed form, mm^3
};

constexpr double kArea = kPi * 25 * 25;

class ElbowTest : public ::testing::TestWithParam<ElbowCase> {};

// The body as built, then built again rotated and moved far from the origin.
TEST_P(ElbowTest, ShrinkDistancesCapsAndVolume) {
  const ElbowCase& c = GetParam();
  Owned<CPolygon> circle = CircleSection(25);
  for (const Motion& motion : {Motion{}, Motion{V3(1, 2, 2) * (1.0 / 3), 0.7, {4e4, -3e4, 2e4}}}) {
    Owned<CCurve3d> mainPath = LinePath(motion.Place({0, 0, -500}), motion.Place({0, 0, 0}));
    Owned<CCurve3d> branchPath =
        LinePath(motion.Place(c.branchStart), motion.Place(c.branchStart + c.branchDir * 500));
    GPipeBodyBuilder builder;
    const V3 up = motion.Turn({0, 1, 0});
    test::Add(builder, {circle.get(), mainPath.get(), up, 1, {0, 0}, 0, true, c.lengthFactor});
    test::Add(builder, {circle.get(), branchPath.get(), up, 0, {0, 0}, 0, true, c.lengthFactor});
    Owned<CBody> body(builder.CreatFlowFitting(c.transitionType, false));
    ASSERT_TRUE(body);
    EXPECT_NEAR(builder.GetShrinkDis(0), c.mainShrink, 1e-9);
    EXPECT_NEAR(builder.GetShrinkDis(1), c.branchShrink, 1e-9);
    // One arc each, starting alike: two caps, one side face, one seam.
    EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, c.volume, 1e-7}));
    EXPECT_VEC_NEAR(Cap(body.get(), 0)->Pos(), motion.Place(c.mainCap), 1e-7);
    EXPECT_VEC_NEAR(Cap(body.get(), 1)->Pos(), motion.Place(c.branchCap), 1e-7);
    EXPECT_VEC_NEAR(Cap(body.get(), 0)->GetNormal(), motion.Turn({0, 0, 1}), 1e-12);
    EXPECT_VEC_NEAR(Cap(body.get(), 1)->GetNormal(), motion.Turn(c.branchDir), 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bends, ElbowTest,
    ::testing::Values(
        // Joint lengths 1.2 x 50 = 60, steps of 6: the main section steps back to x = -30,
        // clear of the branch line's end at -25, then the branch section on to 30; 30 sqrt 2
        // is nearer than 60, so both step on together until 48 sqrt 2 > 60: a = b = 48.
        ElbowCase{"Ruled",
                  {0, 0, 0},
                  {1, 0, 0},
                  0,
                  1.2,
                  48,
                  48,
                  {0, 0, -48},
                  {48, 0, 0},
                  (48 + 48) * kArea / 2},
        ElbowCase{"Cubic",
                  {0, 0, 0},
                  {1, 0, 0},
                  1,
                  1.2,
                  48,
                  48,
                  {0, 0, -48},
                  {48, 0, 0},
                  61.0 / 80 * (48 + 48) * kArea},
        // Section lines clear of each other at the path ends and 100 sqrt 2 > (0 + 1) x 50
        // apart: neither moves. Seen from the branch cap moved down to z = 0, a = b = 100.
        ElbowCase{"AlreadyClear",
                  {100, 0, 100},
                  {1, 0, 0},
                  0,
                  1,
                  0,
                  0,
                  {0, 0, 0},
                  {100, 0, 100},
                  (100 + 100) * kArea / 2},
        ElbowCase{"AlreadyClearCubic",
                  {100, 0, 100},
                  {1, 0, 0},
                  1,
                  1,
                  0,
                  0,
                  {0, 0, 0},
                  {100, 0, 100},
                  61.0 / 80 * (100 + 100) * kArea},
        // A U-bend: the sections side by side in one plane (G = 100) take the cubic even
        // with ruled transitions asked for; opposite normals (k = -1) need no room.
        ElbowCase{"UBend",
                  {100, 0, 0},
                  {0, 0, -1},
                  0,
                  1,
                  0,
                  0,
                  {0, 0, 0},
                  {100, 0, 0},
                  4.0 / 5 * 100 * kArea}),
    [](const auto& info) { return std::string(info.param.name); });

// The cubic elbow's side face: a NURBS surface whose v curves leave the main cap along its
// normal (+z) and reach the branch cap along the branch normal (+x); its boundary v = vmin is
// the main circle, v = vmax the branch circle.
TEST(CubicElbow, TransitionLeavesAlongTheNormals) {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  GPipeBodyBuilder builder;
  test::Add(builder, {circle.get(), mainPath.get(), {0, 1, 0}, 1, {0, 0}, 0, true, 1.2});
  test::Add(builder, {circle.get(), branchPath.get(), {0, 1, 0}, 0, {0, 0}, 0, true, 1.2});
  Owned<CBody> body(builder.CreatFlowFitting(1, false));
  ASSERT_TRUE(body);
  const CSurface* side = Brep(body.get())->GetFace(2)->Surface();
  ASSERT_EQ(side->Type(), kSurfaceNurbs);
  const auto* nurbs = static_cast<const CNurbsSurface*>(side);
  EXPECT_EQ(nurbs->DegreeV(), 3);
  EXPECT_EQ(nurbs->CtrlPtCountV(), 4);
  for (int i = 0; i <= 16; ++i) {
    const double u = side->StartU() + (side->EndU() - side->StartU()) * i / 16;
    V3 leave = side->GetDerV(u, side->StartV());
    V3 arrive = side->GetDerV(u, side->EndV());
    ASSERT_GT(leave.Length(), 1e-6);
    ASSERT_GT(arrive.Length(), 1e-6);
    EXPECT_VEC_NEAR(leave * (1 / leave.Length()), V3(0, 0, 1), 1e-9) << u;
    EXPECT_VEC_NEAR(arrive * (1 / arrive.Length()), V3(1, 0, 0), 1e-9) << u;
    const V3 onMain = side->GetPoint(u, side->StartV());
    const V3 onBranch = side->GetPoint(u, side->EndV());
    EXPECT_NEAR(onMain.z, -48, 1e-9);
    EXPECT_NEAR(std::hypot(onMain.x, onMain.y), 25, 1e-9);
    EXPECT_NEAR(onBranch.x, 48, 1e-9);
    EXPECT_NEAR(std::hypot(onBranch.z, onBranch.y), 25, 1e-9);
  }
}

// Between coaxial caps (parallel normals) the cubic rows run straight, a third of the way at
// each inner point: the curved transition of a straight joint is the ruled cylinder.
TEST(CubicTransition, StraightJointIsTheCylinder) {
  Owned<CPolygon> circle = CircleSection(25);
  test::CoaxialPair paths(20);
  GPipeBodyBuilder builder;
  test::Add(builder, {circle.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder, {circle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  Owned<CBody> body(builder.CreatFlowFitting(1, false));
  ASSERT_TRUE(body);
  EXPECT_EQ(Brep(body.get())->GetFace(2)->Surface()->Type(), kSurfaceNurbs);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kArea * 100, 1e-9}));
}

// ---------------------------------------------------------------------------------------------
// The transition cubic

TEST(TransitionCurve, HalfWayToTheCornerOfTheTangents) {
  // From A = (0, 0, 0) up along z to B = (10, 0, 10) arriving along x: the tangents meet at
  // (0, 0, 10), 10 from each end; the inner points stand 5 along each.
  Owned<CNurbsCurve3d> c(
      ConstructTransitionCurve({0, 0, 0, 1}, {10, 0, 10, 2}, {0, 0, 1}, {1, 0, 0}));
  ASSERT_TRUE(c);
  ASSERT_EQ(c->Degree(), 3);
  ASSERT_EQ(c->CtrlPtCount(), 4);
  const double d = 10 * std::sqrt(2.0);
  EXPECT_EQ(c->Knots(), (std::vector<double>{0, 0, 0, 0, d, d, d, d}));
  const V3 expected[4] = {{0, 0, 0}, {0, 0, 5}, {5, 0, 10}, {10, 0, 10}};
  const double weights[4] = {1, 1 + 1.0 / 3, 2 - 1.0 / 3, 2};
  for (int i = 0; i < 4; ++i) {
    const NurbsCtrlPt3d p = c->GetCtrlPt(i);
    EXPECT_VEC_NEAR(V3(p.x, p.y, p.z), expected[i], 1e-12) << i;
    EXPECT_NEAR(p.weight, weights[i], 1e-15) << i;
  }
  EXPECT_VEC_NEAR(c->StartVt(), V3(0, 0, 1), 1e-12);
  EXPECT_VEC_NEAR(c->EndVt(), V3(1, 0, 0), 1e-12);
}

TEST(TransitionCurve, ParallelNormalsTakeThirds) {
  // Same and opposite normals: the inner points a third of the chord along each normal.
  for (double sense : {1.0, -1.0}) {
    Owned<CNurbsCurve3d> c(
        ConstructTransitionCurve({0, 0, 0, 1}, {30, 0, 0, 1}, {0, 0, 1}, {0, 0, sense}));
    ASSERT_TRUE(c);
    const NurbsCtrlPt3d p1 = c->GetCtrlPt(1), p2 = c->GetCtrlPt(2);
    EXPECT_VEC_NEAR(V3(p1.x, p1.y, p1.z), V3(0, 0, 10), 1e-12);
    EXPECT_VEC_NEAR(V3(p2.x, p2.y, p2.z), V3(30, 0, -10 * sense), 1e-12);
    EXPECT_EQ(c->EndT(), 30);
  }
}

TEST(TransitionCurve, CoincidentPointsDoubleTheEnds) {
  Owned<CNurbsCurve3d> c(
      ConstructTransitionCurve({5, 5, 5, 1}, {5, 5, 5 + 1e-7, 1}, {0, 0, 1}, {1, 0, 0}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Knots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_VEC_NEAR(V3(c->GetCtrlPt(1).x, c->GetCtrlPt(1).y, c->GetCtrlPt(1).z), V3(5, 5, 5), 0);
  EXPECT_VEC_NEAR(V3(c->GetCtrlPt(2).x, c->GetCtrlPt(2).y, c->GetCtrlPt(2).z), V3(5, 5, 5 + 1e-7),
                  0);
}

// ---------------------------------------------------------------------------------------------
// Searches that fail

// Elbows whose search cannot end well give a null fitting, quickly: a length factor of 0 (the
// default segment's) gives no step, a tiny one more steps than an int holds, paths shorter than
// one step no step at all, short paths a search that runs out, and sections that would have to
// move beyond the start of the main path fail the final test.
struct FailedSearchCase {
  const char* name;
  double mainLength, branchLength;  // mm
  double mainFactor, branchFactor;
};

class FailedSearch : public ::testing::TestWithParam<FailedSearchCase> {};

TEST_P(FailedSearch, NullFitting) {
  const FailedSearchCase& c = GetParam();
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -c.mainLength}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {c.branchLength, 0, 0});
  GPipeBodyBuilder builder;
  test::Add(builder, {circle.get(), mainPath.get(), {0, 1, 0}, 1, {0, 0}, 0, true, c.mainFactor});
  test::Add(builder,
            {circle.get(), branchPath.get(), {0, 1, 0}, 0, {0, 0}, 0, true, c.branchFactor});
  for (int transition : {0, 1}) {
    EXPECT_EQ(builder.CreatFlowFitting(transition, false), nullptr);
    EXPECT_EQ(builder.CreatFlowFitting(transition, true), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Elbows, FailedSearch,
    ::testing::Values(FailedSearchCase{"ZeroJointLength", 500, 500, 0, 0},
                      FailedSearchCase{"ZeroBranchJointLength", 500, 500, 1, 0},
                      FailedSearchCase{"TinyJointLength", 500, 500, 1e-300, 1e-300},
                      // Steps of 5: floor(4 / 5) = 0 steps.
                      FailedSearchCase{"PathsShorterThanAStep", 4, 4, 1, 1},
                      // Six steps of 5: the main section needs five, the branch one five more.
                      FailedSearchCase{"SearchRunsOut", 30, 30, 1, 1},
                      // The branch path is long enough to give the steps, the main one is not
                      // long enough to step back along.
                      FailedSearchCase{"BeyondTheMainStart", 20, 500, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A U-bend's sections stand side by side in one plane and never move (a U-turn needs no room):
// sections that overlap or touch there would give a transition through itself, so there is
// no joint. Plain circles of radius 25 at centres G apart, and twin sections (25 wide along
// the offset). A U-bend that is built has the volume of its arches (see ElbowTest): 4/5 G
// pi r^2 for a centred circle, 4/5 (G -+ 15) pi 5^2 for the twin tubes at -+7.5.
TEST(UBend, SectionsMustLieApart) {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  const double tube = kPi * 5 * 5;
  struct Case {
    double gap;
    bool twin;
    double volume;  // 0: no joint
  };
  for (const Case& c : {Case{40, false, 0}, Case{50, false, 0}, Case{60, false, 0.8 * 60 * kArea},
                        Case{20, true, 0}, Case{30, true, 0.8 * (45 + 15) * tube}}) {
    Owned<CCurve3d> branchPath = LinePath({c.gap, 0, 0}, {c.gap, 0, -500});
    GPipeBodyBuilder builder;
    if (c.twin) {
      builder.AddRefrigerantFlowSegment({0, 0}, mainPath.get(), {0, 1, 0}, 1, 0);
      builder.AddRefrigerantFlowSegment({0, 0}, branchPath.get(), {0, 1, 0}, 0, 0);
    } else {
      test::Add(builder, {circle.get(), mainPath.get(), {0, 1, 0}, 1});
      test::Add(builder, {circle.get(), branchPath.get(), {0, 1, 0}, 0});
    }
    Owned<CBody> body(builder.CreatFlowFitting(0, false));
    if (c.volume == 0) {
      EXPECT_EQ(body, nullptr) << c.gap << (c.twin ? " twin" : "");
    } else {
      EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, c.volume, 1e-7}))
          << c.gap << (c.twin ? " twin" : "");
      // The cubic transition, ruled ones having been asked for.
      EXPECT_EQ(Brep(body.get())->GetFace(2)->Surface()->Type(), kSurfaceNurbs);
    }
  }
}

// A turning joint with given distances (types 3 and 2) takes them as they are: a ruled elbow
// between the caps at z = -60 and x = 50 (slices of area (a + b) w).
TEST(GivenDistances, TurningJoint) {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  GPipeBodyBuilder builder;
  test::Add(builder, {circle.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60});
  test::Add(builder, {circle.get(), branchPath.get(), {0, 1, 0}, 2, {0, 0}, 50});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_EQ(builder.GetShrinkDis(0), 60);
  EXPECT_EQ(builder.GetShrinkDis(1), 50);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, (60 + 50) * kArea / 2, 1e-7}));
}

}  // namespace
}  // namespace ormo
