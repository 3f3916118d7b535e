#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;
using Vec3 = CVec3<double>;
using test::EdgeBody;
using test::Line;
using test::MainRoadWalls;

// ---------------------------------------------------------------------------------------------
// Side edges

struct SideEdgeCase {
  const char* name;
  Vec3 point, direction;  // the edge's line and its range [0, length]
  double length;
  double width;  // of the strip about the x axis
  bool left, right;
};

class SideEdges : public ::testing::TestWithParam<SideEdgeCase> {};

TEST_P(SideEdges, RunAlongALongSide) {
  const SideEdgeCase& c = GetParam();
  EdgeBody edges({new CLine3d(c.point, c.direction, {0, c.length})});
  SideEdgeList left, right;
  CollectStripSideEdges({0, 0}, {0, 1}, edges.Body(), c.width, left, right);
  EXPECT_EQ(left.size(), c.left ? 1u : 0u);
  EXPECT_EQ(right.size(), c.right ? 1u : 0u);
}

// The limit cases use a strip 0.2 wide and lines along (3, 4, 0) / 5 over [0, 0.125], whose
// offsets across the axis are exactly 0.1 apart (0.8 * 0.125 = 0.1 in binary as well).
INSTANTIATE_TEST_SUITE_P(
    Edges, SideEdges,
    ::testing::Values(
        SideEdgeCase{"AlongTheLeftSide", {0, 1500, 0}, {1, 0, 0}, 10000, 3000, true, false},
        SideEdgeCase{
            "AlongTheRightSideSloping", {0, -1500, 0}, {1, 0, -0.1}, 10000, 3000, false, true},
        SideEdgeCase{
            "ReversedOnTheLeftSide", {10000, 1500, 0}, {-1, 0, 0}, 10000, 3000, true, false},
        SideEdgeCase{"WithinTheSpreadOfTheSide",
                     {0, 1499.95, 0},
                     {10000, 0.09, 0},
                     10000,
                     3000,
                     true,
                     false},
        SideEdgeCase{"OffTheSide", {0, 1500.2, 0}, {1, 0, 0}, 10000, 3000, false, false},
        SideEdgeCase{"AcrossTheStrip", {0, -1500, 0}, {0, 1, 0}, 3000, 3000, false, false},
        SideEdgeCase{"InsideTheStrip", {0, 200, 0}, {1, 0, 0}, 10000, 3000, false, false},
        SideEdgeCase{"SpreadOfExactlyTheLimit", {0, 0.1, 0}, {3, 4, 0}, 0.125, 0.2, true, false},
        SideEdgeCase{"SpreadOverTheLimit", {0, 0.1, 0}, {3, 4, 0}, 0.126, 0.2, false, false},
        SideEdgeCase{"RightSideAtTheLimit", {0, -0.3, 0}, {3, 4, 0}, 0.125, 0.2, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SideEdges, LimitCasesAreExact) {
  // The premise of the limit cases: the line's offsets are exactly 0.1 apart and its end lies
  // exactly 0.1 beyond the strip's half width.
  const CLine3d line({0, 0.1, 0}, {3, 4, 0}, {0, 0.125});
  EXPECT_EQ(line.EndPoint().y - line.StartPoint().y, 0.1);
  EXPECT_EQ(line.EndPoint().y - 0.2 / 2, 0.1);
}

TEST(SideEdges, SortAlongTheAxisByTheirMidpoints) {
  // Given out of order, one of them reversed.
  EdgeBody edges({Line({6000, 1500, 0}, {10000, 1500, 0}), Line({3000, 1500, 0}, {0, 1500, 0}),
                  Line({3000, 1500, 0}, {6000, 1500, 0})});
  SideEdgeList list = edges.Edges();
  SortEdgesAlongAxis({0, 0}, {1, 0}, list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], edges.Body().GetEdge(1));
  EXPECT_EQ(list[1], edges.Body().GetEdge(2));
  EXPECT_EQ(list[2], edges.Body().GetEdge(0));
  // Along the opposite direction the order turns round.
  SortEdgesAlongAxis({10000, 0}, {-1, 0}, list);
  EXPECT_EQ(list[0], edges.Body().GetEdge(0));
  EXPECT_EQ(list[2], edges.Body().GetEdge(1));
}

// ---------------------------------------------------------------------------------------------
// Wall profiles

struct ProfileCase {
  const char* name;
  bool side;
  int direction;
  double stretch;
  bool reversed;
  CVec2<double> from, to;
};

class WallProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(WallProfile, IsTheWallSegmentLengthened) {
  const ProfileCase& c = GetParam();
  Owned<CCoedgeList> profile(
      DitchWallProfile(MainRoadWalls(), c.side, c.direction, c.stretch, c.reversed));
  ASSERT_EQ(profile->CoedgeCount(), 1);
  EXPECT_VEC_NEAR(profile->StartPoint(), c.from, 1e-9);
  EXPECT_VEC_NEAR(profile->EndPoint(), c.to, 1e-9);
}

// The wall vector w = (run, rise) = (1000, 1000) for the left wall from its bottom edge; the
// profile runs from -stretch w to (1 + stretch) w.
INSTANTIATE_TEST_SUITE_P(
    Walls, WallProfile,
    ::testing::Values(
        ProfileCase{"LeftFromTheBottom", true, 1, 3.0, true, {4000, 4000}, {-3000, -3000}},
        ProfileCase{"LeftFromTheTop", true, -1, 3.0, false, {3000, 3000}, {-4000, -4000}},
        ProfileCase{"RightFromTheBottom", false, 1, 3.0, true, {-4000, 4000}, {3000, -3000}},
        ProfileCase{"RightFromTheTop", false, -1, 3.0, false, {-3000, 3000}, {4000, -4000}},
        ProfileCase{"NotStretched", true, 1, 0.0, false, {0, 0}, {1000, 1000}},
        ProfileCase{"LastStretch",
                    true,
                    1,
                    3.0 - 0.2 * 14,
                    false,
                    {-(3.0 - 0.2 * 14) * 1000, -(3.0 - 0.2 * 14) * 1000},
                    {(4.0 - 0.2 * 14) * 1000, (4.0 - 0.2 * 14) * 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Wall paths

// The path along the edges as (start, end) pairs.
std::vector<std::pair<Vec3, Vec3>> PathOf(const std::vector<CCurve3d*>& edgeCurves) {
  EdgeBody edges(edgeCurves);
  std::vector<CCurve3d*> path;
  DitchWallPath(MainRoadWalls(), edges.Edges(), path);
  std::vector<std::pair<Vec3, Vec3>> pieces;
  for (CCurve3d* c : path) {
    pieces.emplace_back(c->StartPoint(), c->EndPoint());
    c->Free();
  }
  return pieces;
}

void ExpectPath(const std::vector<std::pair<Vec3, Vec3>>& path,
                const std::vector<std::pair<Vec3, Vec3>>& expected) {
  ASSERT_EQ(path.size(), expected.size());
  for (size_t k = 0; k < path.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_VEC_NEAR(path[k].first, expected[k].first, 1e-6);
    EXPECT_VEC_NEAR(path[k].second, expected[k].second, 1e-6);
  }
}

TEST(WallPath, OneStraightEdgeIsLengthenedAtItsStartOnly) {
  // Five edge lengths before the start, in the axis direction whichever way the edge runs.
  ExpectPath(PathOf({Line({0, 1500, 0}, {10000, 1500, 0})}),
             {{{-50000, 1500, 0}, {10000, 1500, 0}}});
  ExpectPath(PathOf({Line({10000, 1500, 0}, {0, 1500, 0})}),
             {{{-50000, 1500, 0}, {10000, 1500, 0}}});
}

TEST(WallPath, StraightEdgesGiveChordsLengthenedAtBothEnds) {
  // The first edge itself, then chords between the remembered ends; the last chord is lengthened
  // by five lengths of its own edge.
  ExpectPath(
      PathOf({Line({0, 1500, 0}, {2000, 1500, 100}), Line({2000, 1500, 100}, {3000, 1500, 0}),
              Line({3000, 1500, 0}, {4000, 1500, 0})}),
      {{{-10000, 1500, -500}, {2000, 1500, 100}},
       {{2000, 1500, 100}, {3000, 1500, 0}},
       {{3000, 1500, 0}, {9000, 1500, 0}}});
}

TEST(WallPath, EdgesWithoutLengthAreLeftOut) {
  ExpectPath(PathOf({Line({0, 1500, 0}, {4000, 1500, 0}), Line({4000, 1500, 0}, {4000, 1500, 0}),
                     Line({4000, 1500, 0}, {10000, 1500, 0})}),
             {{{-20000, 1500, 0}, {4000, 1500, 0}}, {{4000, 1500, 0}, {40000, 1500, 0}}});
  // At the start of the chain it would have been the first piece, of no length.
  ExpectPath(PathOf({Line({0, 1500, 0}, {0, 1500, 0}), Line({0, 1500, 0}, {10000, 1500, 0})}),
             {{{-50000, 1500, 0}, {10000, 1500, 0}}});
  EXPECT_TRUE(PathOf({Line({4000, 1500, 0}, {4000, 1500, 0})}).empty());
}

TEST(WallPath, ACurvedEdgeBecomesTwoChords) {
  // A half circle of radius 4000 standing in the plane y = 1500, from x = 8000 over its top at
  // (4000, 1500, 4000) to x = 0: it runs against the axis and is turned round.
  const CArc2d arc({4000, 0}, 4000, 0, kPi, 1);
  CCurve3d* curved = new CArc3d({0, 1500, 0}, {1, 0, 0}, {0, 0, 1}, &arc);
  EXPECT_VEC_NEAR(curved->StartPoint(), Vec3(8000, 1500, 0), 1e-9);
  const double L = 4000 * kPi;
  // The chord from the start to the top, lengthened at its start by 5 L along itself, then the
  // chord from the top to the end.
  const Vec3 top{4000, 1500, 4000};
  const Vec3 back = Vec3(-1, 0, -1) * (5 * L / std::sqrt(2.0));
  ExpectPath(PathOf({curved}), {{Vec3(0, 1500, 0) + back, top}, {top, {8000, 1500, 0}}});
}

TEST(WallPath, ACurvedEdgeKeepsItsPointsWhateverItsParameter) {
  // A straight spline from x = 0 to x = 10000 over the parameters [0, 1]: its points at lengths
  // 0, L/2 and L are its start, middle and end, not points far beyond it.
  CCurve3d* spline = new CNurbsCurve3d(1, {{0, 1500, 0, 1}, {10000, 1500, 0, 1}}, {0, 0, 1, 1});
  ExpectPath(PathOf({Line({-3000, 1500, 0}, {0, 1500, 0}), spline}),
             {{{-18000, 1500, 0}, {0, 1500, 0}},
              {{0, 1500, 0}, {5000, 1500, 0}},
              {{5000, 1500, 0}, {60000, 1500, 0}}});
}

// ---------------------------------------------------------------------------------------------
// Stretch retries

struct SweepCall {
  const SideEdgeList* edges;
  bool side;
  int direction;
  double stretch;
  bool reversed;
};

TEST(WallRetries, FifteenStretchesBottomFirstThenTheRuledWall) {
  EdgeBody top({Line({0, 1500, 0}, {10000, 1500, 0})});
  EdgeBody bottom({Line({0, 500, -1000}, {10000, 500, -1000})});
  const SideEdgeList topEdges = top.Edges(), bottomEdges = bottom.Edges();
  std::vector<SweepCall> calls;
  auto failing = [&](const DitchWallContext&, const SideEdgeList& edges, bool side, int direction,
                     double stretch, bool reversed) -> CBrepBody* {
    calls.push_back({&edges, side, direction, stretch, reversed});
    return nullptr;
  };
  Owned<CBrepBody> wall(BuildDitchWall(MainRoadWalls(), topEdges, bottomEdges, true, failing));
  ASSERT_EQ(calls.size(), 30u);
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    const SweepCall& b = calls[2 * i];
    const SweepCall& t = calls[2 * i + 1];
    EXPECT_EQ(b.edges, &bottomEdges);
    EXPECT_EQ(b.direction, 1);
    EXPECT_TRUE(b.reversed);
    EXPECT_EQ(t.edges, &topEdges);
    EXPECT_EQ(t.direction, -1);
    EXPECT_FALSE(t.reversed);
    EXPECT_EQ(b.stretch, 3.0 - 0.2 * i);
    EXPECT_EQ(t.stretch, b.stretch);
    EXPECT_TRUE(b.side && t.side);
  }
  EXPECT_EQ(calls.front().stretch, 3.0);
  EXPECT_EQ(calls.back().stretch, 3.0 - 0.2 * 14);
  // All sweeps failed: the ruled wall.
  EXPECT_TRUE(test::IsValidShell(wall.get()));
}

TEST(WallRetries, StopAtTheFirstSweepThatSucceeds) {
  EdgeBody top({Line({0, -1500, 0}, {10000, -1500, 0})});
  EdgeBody bottom({Line({0, -500, -1000}, {10000, -500, -1000})});
  int calls = 0;
  auto fifth = [&](const DitchWallContext& context, const SideEdgeList& edges, bool side,
                   int direction, double stretch, bool reversed) -> CBrepBody* {
    return ++calls == 5 ? SweepDitchWall(context, edges, side, direction, stretch, reversed)
                        : nullptr;
  };
  Owned<CBrepBody> wall(BuildDitchWall(MainRoadWalls(), top.Edges(), bottom.Edges(), false, fifth));
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(test::IsValidShell(wall.get()));
  // Without top edges no wall is tried.
  calls = 0;
  EXPECT_EQ(Owned<CBrepBody>(BuildDitchWall(MainRoadWalls(), {}, bottom.Edges(), false, fifth)),
            nullptr);
  EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------------------------------------
// Ruled walls

TEST(RuledWall, ListsThatDoNotPairGiveNoWall) {
  EdgeBody top({Line({0, 1500, 0}, {5000, 1500, 0}), Line({5000, 1500, 0}, {10000, 1500, 0})});
  EdgeBody bottom({Line({0, 500, -1000}, {10000, 500, -1000})});
  EXPECT_EQ(Owned<CBrepBody>(RuleDitchWall({0, 0}, {1, 0}, top.Edges(), bottom.Edges())), nullptr);
  EXPECT_EQ(Owned<CBrepBody>(RuleDitchWall({0, 0}, {1, 0}, {}, {})), nullptr);
}

TEST(RuledWall, LinesRunningOppositeWaysGiveNoWall) {
  // Both edges run along the axis, but pushed apart by half their offset at each end the bottom
  // line runs backwards: 1.5 * 1000 - 0.5 * 10000 < 0.
  EdgeBody top({Line({0, 1500, 0}, {10000, 1500, 0})});
  EdgeBody bottom({Line({4500, 500, -1000}, {5500, 500, -1000})});
  EXPECT_EQ(Owned<CBrepBody>(RuleDitchWall({0, 0}, {1, 0}, top.Edges(), bottom.Edges())), nullptr);
}

TEST(RuledWall, ReachesBeyondTheEdgesEveryWay) {
  // The edges given against the axis: the lines run along it all the same.
  EdgeBody top({Line({5000, 1500, 0}, {0, 1500, 0}), Line({10000, 1500, 0}, {5000, 1500, 0})});
  EdgeBody bottom(
      {Line({0, 500, -1000}, {5000, 500, -1000}), Line({10000, 500, -1000}, {5000, 500, -1000})});
  SideEdgeList topEdges = top.Edges(), bottomEdges = bottom.Edges();
  SortEdgesAlongAxis({0, 0}, {1, 0}, topEdges);
  SortEdgesAlongAxis({0, 0}, {1, 0}, bottomEdges);
  Owned<CBrepBody> wall(RuleDitchWall({0, 0}, {1, 0}, topEdges, bottomEdges));
  ASSERT_TRUE(test::IsValidShell(wall.get()));
  EXPECT_EQ(wall->FaceCount(), 2);
  // Half the offset beyond the top and the bottom, five lengths beyond both ends.
  EXPECT_TRUE(test::HasBox(wall.get(), {{-25000, 0, -1500}, {35000, 2000, 500}}, 1e-6));
}

// ---------------------------------------------------------------------------------------------
// The kernel's rules that decide which piece of the slab a wall keeps

enum class WallForm { kSweptFromTheBottom, kSweptFromTheTop, kRuled };

struct KeptSideCase {
  const char* name;
  bool side;  // true: the left wall
  WallForm form;
};

class WallKeepsTheDitch : public ::testing::TestWithParam<KeptSideCase> {};

// The flat strip's slab (3000 x 1000 x 10000) split by one wall: the ditch's side is the first
// piece of the left wall (on the wall's normal side) and the second piece of the right wall.
TEST_P(WallKeepsTheDitch, OnTheSideTheBuilderTakes) {
  const KeptSideCase& c = GetParam();
  const double y = c.side ? 1 : -1;
  EdgeBody top({Line({0, 1500 * y, 0}, {10000, 1500 * y, 0})});
  EdgeBody bottom({Line({0, 500 * y, -1000}, {10000, 500 * y, -1000})});
  const DitchWallContext context = MainRoadWalls();
  CBrepBody* made = nullptr;
  switch (c.form) {
    case WallForm::kSweptFromTheBottom:
      made = SweepDitchWall(context, bottom.Edges(), c.side, 1, 3.0, true);
      break;
    case WallForm::kSweptFromTheTop:
      made = SweepDitchWall(context, top.Edges(), c.side, -1, 3.0, false);
      break;
    case WallForm::kRuled:
      made = RuleDitchWall(context.start, context.u, top.Edges(), bottom.Edges());
      break;
  }
  Owned<CBrepBody> wall(made);
  ASSERT_TRUE(test::IsShellCheckedByOcct(wall.get()));
  ASSERT_EQ(wall->FaceCount(), 1);
  // Both walls' normals point to the right of the path (-y): up into the ditch from the left
  // side, down out of it from the right side.
  const Vec3 normal = test::FaceNormal(*wall, 0);
  EXPECT_VEC_NEAR(normal, Vec3(0, -std::sqrt(0.5), y * std::sqrt(0.5)), 1e-9);
  // A swept wall runs from five edge lengths before the edge to its end.
  if (c.form != WallForm::kRuled) {
    EXPECT_NEAR(wall->Box().min.x, -50000, 1e-6);
    EXPECT_NEAR(wall->Box().max.x, 10000, 1e-6);
  }

  Owned<CBrepBody> ground(test::GridGround({0, 10000}, {-1500, 1500}));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> slab(builder.TranslateShellBody(ground.get(), {0, 0, 0}, {0, 0, -1000}));
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(0.3);
  CBrepBody* pieces[2] = {nullptr, nullptr};
  ASSERT_TRUE(op.ShellSplitBody(wall.get(), slab.get(), pieces, 3));
  Owned<CBrepBody> first(pieces[0]), second(pieces[1]);
  const double beyond = 0.5 * 1000 * 1000 * 10000;
  const double ditchSide = 3000.0 * 1000 * 10000 - beyond;
  EXPECT_TRUE(test::IsSolidCheckedByOcct(first.get(), c.side ? ditchSide : beyond));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(second.get(), c.side ? beyond : ditchSide));
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallKeepsTheDitch,
    ::testing::Values(KeptSideCase{"LeftSweptFromTheBottom", true, WallForm::kSweptFromTheBottom},
                      KeptSideCase{"LeftSweptFromTheTop", true, WallForm::kSweptFromTheTop},
                      KeptSideCase{"LeftRuled", true, WallForm::kRuled},
                      KeptSideCase{"RightSweptFromTheBottom", false, WallForm::kSweptFromTheBottom},
                      KeptSideCase{"RightSweptFromTheTop", false, WallForm::kSweptFromTheTop},
                      KeptSideCase{"RightRuled", false, WallForm::kRuled}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
