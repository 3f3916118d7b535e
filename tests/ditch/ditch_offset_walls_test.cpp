#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "support/body_checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::EdgeBody;
using test::Line;
using test::MainRoadWalls;
using test::Owned;
using Vec3 = CVec3<double>;

// ---------------------------------------------------------------------------------------------
// Step groups

TEST(EdgeEnds, FurtherAlongTheAxisFirst) {
  EdgeBody edges(
      {Line({0, 0, 0}, {100, 0, 0}), Line({100, 0, 0}, {0, 0, 0}), Line({50, 0, 0}, {50, 0, 10})});
  const SideEdgeList e = edges.Edges();
  using Ends = std::pair<Vec3, Vec3>;
  EXPECT_EQ(EdgeEndsAlongAxis({0, 0}, {1, 0}, *e[0]), Ends({100, 0, 0}, {0, 0, 0}));
  EXPECT_EQ(EdgeEndsAlongAxis({0, 0}, {1, 0}, *e[1]), Ends({100, 0, 0}, {0, 0, 0}));
  // Against the axis the order turns round.
  EXPECT_EQ(EdgeEndsAlongAxis({0, 0}, {-1, 0}, *e[0]), Ends({0, 0, 0}, {100, 0, 0}));
  // A tie (the edge stands across the axis): the end point first.
  EXPECT_EQ(EdgeEndsAlongAxis({0, 0}, {1, 0}, *e[2]), Ends({50, 0, 10}, {50, 0, 0}));
}

struct StepChainCase {
  const char* name;
  std::vector<std::pair<Vec3, Vec3>> edges;  // in axis order
  std::vector<size_t> groups;                // the sizes of the groups
  bool gapsWithinOne;
};

class StepChains : public ::testing::TestWithParam<StepChainCase> {};

TEST_P(StepChains, SplitWhereTheGroundSteps) {
  const StepChainCase& c = GetParam();
  std::vector<CCurve3d*> curves;
  for (const auto& [p, q] : c.edges) curves.push_back(Line(p, q));
  EdgeBody body(curves);
  const SideEdgeList edges = body.Edges();
  bool gapsWithinOne = true;
  const DitchStepGroups split = SplitEdgeChainAtSteps({0, 0}, {1, 0}, edges, gapsWithinOne);
  std::vector<size_t> sizes;
  SideEdgeList joined;
  for (const SideEdgeList& g : split.groups) {
    sizes.push_back(g.size());
    joined.insert(joined.end(), g.begin(), g.end());
  }
  EXPECT_EQ(sizes, c.groups);
  EXPECT_EQ(split.stepless, c.groups.size() == 1);
  EXPECT_EQ(joined, edges);
  EXPECT_EQ(gapsWithinOne, c.gapsWithinOne);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, StepChains,
    ::testing::Values(
        StepChainCase{"NoEdges", {}, {0}, true},
        StepChainCase{"OneEdge", {{{0, 1500, 0}, {5000, 1500, 0}}}, {1}, true},
        StepChainCase{"Continuous",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{5000, 1500, 0}, {10000, 1500, 0}}},
                      {2},
                      true},
        StepChainCase{"StepUp",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{5000, 1500, 1.5}, {10000, 1500, 1.5}}},
                      {1, 1},
                      false},
        StepChainCase{"StepDown",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{10000, 1500, -1.5}, {5000, 1500, -1.5}}},
                      {1, 1},
                      false},
        // Apart along the axis: a gap, no step.
        StepChainCase{"GapAlongTheAxis",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{5001.5, 1500, 0}, {10000, 1500, 0}}},
                      {2},
                      false},
        // Up to 1 mm apart is no gap.
        StepChainCase{"StepOfOne",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{5000, 1500, 1}, {10000, 1500, 1}}},
                      {2},
                      true},
        // The second edge turns by more than asin 0.1 (about 5.7 degrees): no step.
        StepChainCase{"TurnedAway",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{5000, 1500, 1.5}, {10000, 1500, 1001.5}}},
                      {2},
                      false},
        StepChainCase{"TurnedWithinTheLimit",
                      {{{0, 1500, 0}, {5000, 1500, 0}}, {{5000, 1500, 1.5}, {10000, 1500, 401.5}}},
                      {1, 1},
                      false},
        // Two steps, three groups.
        StepChainCase{"TwoSteps",
                      {{{0, 1500, 0}, {3000, 1500, 0}},
                       {{3000, 1500, 2}, {5000, 1500, 2}},
                       {{5000, 1500, 2}, {7000, 1500, 2}},
                       {{7000, 1500, 0}, {10000, 1500, 0}}},
                      {1, 2, 1},
                      false},
        // An edge without length has no direction: it makes no step, though its neighbours lie
        // 1.5 apart across it.
        StepChainCase{"EdgeWithoutLength",
                      {{{0, 1500, 0}, {5000, 1500, 0}},
                       {{5000, 1500, 1.5}, {5000, 1500, 1.5}},
                       {{5000, 1500, 1.5}, {10000, 1500, 1.5}}},
                      {3},
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortEdges, ShorterThanTwiceTheDepthGo) {
  EdgeBody body({Line({0, 0, 0}, {1999, 0, 0}), Line({1999, 0, 0}, {5000, 0, 0}),
                 Line({5000, 0, 0}, {7000, 0, 0}), Line({7000, 0, 0}, {7500, 0, 0})});
  const SideEdgeList all = body.Edges();
  SideEdgeList edges = all;
  RemoveShortEdges(1000, edges);
  EXPECT_EQ(edges, SideEdgeList({all[1], all[2]}));
}

// ---------------------------------------------------------------------------------------------
// Chord sweeps

std::vector<std::pair<Vec3, Vec3>> ChordsOf(const std::vector<CCurve3d*>& curves, double e0,
                                            double e1) {
  EdgeBody body(curves);
  std::vector<CCurve3d*> path;
  DitchWallChordPath(MainRoadWalls(), body.Edges(), e0, e1, path);
  std::vector<std::pair<Vec3, Vec3>> chords;
  for (CCurve3d* c : path) {
    chords.emplace_back(c->StartPoint(), c->EndPoint());
    c->Free();
  }
  return chords;
}

void ExpectChords(const std::vector<std::pair<Vec3, Vec3>>& path,
                  const std::vector<std::pair<Vec3, Vec3>>& expected) {
  ASSERT_EQ(path.size(), expected.size());
  for (size_t k = 0; k < path.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_VEC_NEAR(path[k].first, expected[k].first, 1e-9);
    EXPECT_VEC_NEAR(path[k].second, expected[k].second, 1e-9);
  }
}

TEST(ChordPath, LengthenedAtTheChainsEnds) {
  // One edge, against the axis: lengthened at both ends along itself.
  ExpectChords(ChordsOf({Line({8000, 1500, 400}, {0, 1500, 0})}, 100, 200),
               {{Vec3(0, 1500, 0) - Vec3(8000, 0, 400) * (100 / std::hypot(8000, 400)),
                 Vec3(8000, 1500, 400) + Vec3(8000, 0, 400) * (200 / std::hypot(8000, 400))}});
  // Three edges: the first from its start moved back, chords between the ends, the last one
  // lengthened along itself.
  ExpectChords(
      ChordsOf({Line({0, 1500, 0}, {2000, 1500, 0}), Line({2000, 1500, 10}, {3000, 1500, 0}),
                Line({3000, 1500, 0}, {4000, 1500, 0})},
               100, 200),
      {{{-100, 1500, 0}, {2000, 1500, 0}},
       {{2000, 1500, 0}, {3000, 1500, 0}},
       {{3000, 1500, 0}, {4200, 1500, 0}}});
}

TEST(ChordSweep, OnlyAlongTheAxis) {
  const DitchWallContext context = MainRoadWalls();
  EdgeBody level({Line({0, 1500, 0}, {10000, 1500, 0})});
  Owned<CBrepBody> wall(
      SweepDitchWallAlongChords(context, level.Edges(), true, -1, 3.0, false, 100, 100));
  ASSERT_TRUE(test::IsShellCheckedByOcct(wall.get()));
  EXPECT_VEC_NEAR(test::FaceNormal(*wall, 0), Vec3(0, -std::sqrt(0.5), std::sqrt(0.5)), 1e-9);
  EXPECT_NEAR(wall->Box().min.x, -100, 1e-6);
  EXPECT_NEAR(wall->Box().max.x, 10100, 1e-6);
  // A chord up a vertical step gives the profile no frame; one running back over the chain
  // folds the wall over itself.
  EdgeBody step({Line({0, 1500, 0}, {5000, 1500, 0}), Line({5000, 1500, 0}, {5000, 1500, 100}),
                 Line({5000, 1500, 100}, {10000, 1500, 100})});
  EXPECT_EQ(Owned<CBrepBody>(
                SweepDitchWallAlongChords(context, step.Edges(), true, -1, 3.0, false, 100, 100)),
            nullptr);
  EdgeBody back({Line({0, 1500, 0}, {6000, 1500, 0}), Line({4000, 1500, 0}, {5000, 1500, 0})});
  EXPECT_EQ(Owned<CBrepBody>(
                SweepDitchWallAlongChords(context, back.Edges(), true, -1, 3.0, false, 100, 100)),
            nullptr);
  EXPECT_EQ(Owned<CBrepBody>(SweepDitchWallAlongChords(context, {}, true, -1, 3.0, false, 0, 0)),
            nullptr);
}

// ---------------------------------------------------------------------------------------------
// Retries and groups, with a sweep that records its calls

struct ChordSweepCall {
  SideEdgeList edges;
  bool side;
  int direction;
  double stretch;
  bool reversed;
  double startExtension, endExtension;
};

// A sweep that records every call and succeeds on the calls listed (counted from 1), with the
// real sweep.
class RecordingSweep {
 public:
  explicit RecordingSweep(std::vector<int> succeedOn = {}) : m_succeedOn(std::move(succeedOn)) {}
  DitchChordSweep Sweep() {
    return
        [this](const DitchWallContext& context, const SideEdgeList& edges, bool side, int direction,
               double stretch, bool reversed, double e0, double e1) -> CBrepBody* {
          calls.push_back({edges, side, direction, stretch, reversed, e0, e1});
          const int n = static_cast<int>(calls.size());
          for (int k : m_succeedOn)
            if (k == n)
              return SweepDitchWallAlongChords(context, edges, side, direction, stretch, reversed,
                                               e0, e1);
          return nullptr;
        };
  }
  std::vector<ChordSweepCall> calls;

 private:
  std::vector<int> m_succeedOn;
};

TEST(ChordSweepRetries, TenStretchesFromThreeDownToOnePointTwo) {
  EdgeBody top({Line({0, 1500, 0}, {10000, 1500, 0})});
  RecordingSweep failing;
  EXPECT_EQ(Owned<CBrepBody>(SweepDitchWallWithRetries(MainRoadWalls(), top.Edges(), true, -1,
                                                       false, 5, 7, failing.Sweep())),
            nullptr);
  ASSERT_EQ(failing.calls.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const ChordSweepCall& c = failing.calls[i];
    EXPECT_EQ(c.stretch, 3.0 - 0.2 * i);
    EXPECT_TRUE(c.side);
    EXPECT_EQ(c.direction, -1);
    EXPECT_FALSE(c.reversed);
    EXPECT_EQ(c.startExtension, 5);
    EXPECT_EQ(c.endExtension, 7);
  }
  EXPECT_NEAR(failing.calls.back().stretch, 1.2, 1e-12);

  RecordingSweep third({3});
  Owned<CBrepBody> wall(SweepDitchWallWithRetries(MainRoadWalls(), top.Edges(), true, -1, false, 5,
                                                  7, third.Sweep()));
  EXPECT_TRUE(test::IsValidShell(wall.get()));
  EXPECT_EQ(third.calls.size(), 3u);
}

TEST(GroupSweep, SteplessIsLengthenedByTenEdgeLengths) {
  EdgeBody top({Line({0, 1500, 0}, {2000, 1500, 0}), Line({2000, 1500, 0}, {10000, 1500, 0})});
  DitchStepGroups groups;
  groups.groups = {top.Edges()};
  RecordingSweep first({1});
  Owned<CBrepBody> wall(
      SweepDitchWallByGroups(MainRoadWalls(), groups, false, -1, false, first.Sweep()));
  EXPECT_TRUE(test::IsValidShell(wall.get()));
  ASSERT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(first.calls[0].startExtension, 20000);
  EXPECT_EQ(first.calls[0].endExtension, 80000);
  // An empty group sweeps nothing.
  groups.groups = {{}};
  RecordingSweep none;
  EXPECT_EQ(Owned<CBrepBody>(
                SweepDitchWallByGroups(MainRoadWalls(), groups, false, -1, false, none.Sweep())),
            nullptr);
  EXPECT_TRUE(none.calls.empty());
}

// The floor's side edges of a ground that steps up by 1.5 at x = 3000 and down by 2 at x = 7000:
// three groups.
class SteppedFloorEdges : public ::testing::Test {
 protected:
  SteppedFloorEdges()
      : body({Line({0, 500, -1000}, {3000, 500, -1000}),
              Line({3000, 500, -998.5}, {7000, 500, -998.5}),
              Line({7000, 500, -1000.5}, {10000, 500, -1000.5})}) {
    bool gaps = true;
    groups = SplitEdgeChainAtSteps({0, 0}, {1, 0}, body.Edges(), gaps);
  }
  EdgeBody body;
  DitchStepGroups groups;
};

TEST_F(SteppedFloorEdges, OnlyTheChainsEndsAreLengthened) {
  ASSERT_EQ(groups.groups.size(), 3u);
  RecordingSweep each({1, 2, 3});
  Owned<CBrepBody> wall(
      SweepDitchWallByGroups(MainRoadWalls(), groups, true, +1, true, each.Sweep()));
  ASSERT_EQ(each.calls.size(), 3u);
  EXPECT_EQ(each.calls[0].startExtension, 30000);
  EXPECT_EQ(each.calls[0].endExtension, 0);
  EXPECT_EQ(each.calls[1].startExtension, 0);
  EXPECT_EQ(each.calls[1].endExtension, 0);
  EXPECT_EQ(each.calls[2].startExtension, 0);
  EXPECT_EQ(each.calls[2].endExtension, 30000);
  for (const ChordSweepCall& c : each.calls) EXPECT_EQ(c.edges.size(), 1u);
}

// The groups' walls, united and joined across both steps: one shell whose wall faces keep their
// normal (up into the ditch from the left side) and stand on their own level, each over its own
// stretch.
TEST_F(SteppedFloorEdges, WallsAreJoinedAcrossTheSteps) {
  Owned<CBrepBody> wall(
      SweepDitchWallByGroups(MainRoadWalls(), groups, true, +1, true, SweepDitchWallAlongChords));
  ASSERT_TRUE(test::IsShellCheckedByOcct(wall.get()));
  EXPECT_TRUE(IsSingleConnectedBody(*wall));
  ASSERT_EQ(wall->FaceCount(), 5);
  struct Level {
    double x0, x1, z;  // the stretch and the floor's height
  };
  const std::vector<Level> levels = {
      {-30000, 3000, -1000}, {3000, 7000, -998.5}, {7000, 40000, -1000.5}};
  int walls = 0, bridges = 0;
  for (int f = 0; f < wall->FaceCount(); ++f) {
    Vec3 point;
    const Vec3 normal = test::FaceNormal(*wall, f, &point);
    if (std::fabs(normal.x) > 0.99) {
      // A face across a step, in the plane of the step.
      ++bridges;
      EXPECT_TRUE(std::fabs(point.x - 3000) < 1e-6 || std::fabs(point.x - 7000) < 1e-6);
      continue;
    }
    ++walls;
    EXPECT_VEC_NEAR(normal, Vec3(0, -std::sqrt(0.5), std::sqrt(0.5)), 1e-9);
    double x0 = 1e300, x1 = -1e300;
    for (const Vec3& p : test::FaceSamples(*wall, f)) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
    }
    bool found = false;
    for (const Level& l : levels) {
      if (std::fabs(x0 - l.x0) > 1e-6 || std::fabs(x1 - l.x1) > 1e-6) continue;
      found = true;
      // Through the floor edge at y = 500 on its level, rising at 45 degrees outwards.
      EXPECT_NEAR(point.z - l.z, point.y - 500, 1e-6);
    }
    EXPECT_TRUE(found) << x0 << " - " << x1;
  }
  EXPECT_EQ(walls, 3);
  EXPECT_EQ(bridges, 2);
}

// The face across a step continues the wall before it: where the floor steps up along the
// ditch the left wall's upper side (facing up into the ditch) turns to face back along the
// axis, where it steps down forward.
TEST_F(SteppedFloorEdges, TheBridgeFacesLikeTheWallBeforeIt) {
  const DitchWallContext context = MainRoadWalls();
  const std::vector<SideEdgeList>& g = groups.groups;
  Owned<CBrepBody> walls(SweepDitchWallAlongChords(context, g[0], true, +1, 3.0, true, 30000, 0));
  Owned<CBrepBody> middle(SweepDitchWallAlongChords(context, g[1], true, +1, 3.0, true, 0, 0));
  Owned<CBrepBody> last(SweepDitchWallAlongChords(context, g[2], true, +1, 3.0, true, 0, 30000));
  ASSERT_TRUE(walls && middle && last);
  walls->MergeBody(middle.get());
  walls->MergeBody(last.get());
  Owned<CBrepBody> up(
      BridgeDitchWallStep(*walls, {3000, 500, -1000}, {1, 0, 0}, {3000, 500, -998.5}));
  ASSERT_TRUE(test::IsValidShell(up.get()));
  EXPECT_VEC_NEAR(test::FaceNormal(*up, 0), Vec3(-1, 0, 0), 1e-9);
  Owned<CBrepBody> down(
      BridgeDitchWallStep(*walls, {7000, 500, -998.5}, {1, 0, 0}, {7000, 500, -1000.5}));
  ASSERT_TRUE(test::IsValidShell(down.get()));
  EXPECT_VEC_NEAR(test::FaceNormal(*down, 0), Vec3(1, 0, 0), 1e-9);
  // No wall starts there.
  EXPECT_EQ(Owned<CBrepBody>(
                BridgeDitchWallStep(*walls, {3000, 500, -1000}, {1, 0, 0}, {3000, 900, -998.5})),
            nullptr);
}

TEST_F(SteppedFloorEdges, AGroupWithoutWallLeavesNone) {
  // The second group's ten tries fail.
  RecordingSweep firstOnly({1});
  EXPECT_EQ(Owned<CBrepBody>(
                SweepDitchWallByGroups(MainRoadWalls(), groups, true, +1, true, firstOnly.Sweep())),
            nullptr);
  EXPECT_EQ(firstOnly.calls.size(), 11u);
}

TEST(ShortEdgeSweep, SweepsWhatIsLeft) {
  EdgeBody top({Line({0, 1500, 0}, {500, 1500, 0}), Line({500, 1500, 0}, {4000, 1500, 0}),
                Line({4000, 1500, 0}, {9000, 1500, 0}), Line({9000, 1500, 0}, {10000, 1500, 0})});
  const SideEdgeList all = top.Edges();
  SideEdgeList edges = all;
  RecordingSweep first({1});
  Owned<CBrepBody> wall(
      SweepDitchWallWithoutShortEdges(MainRoadWalls(), edges, true, -1, false, first.Sweep()));
  EXPECT_TRUE(test::IsValidShell(wall.get()));
  EXPECT_EQ(edges, SideEdgeList({all[1], all[2]}));
  ASSERT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(first.calls[0].edges, edges);
  EXPECT_EQ(first.calls[0].startExtension, 35000);
  EXPECT_EQ(first.calls[0].endExtension, 50000);
}

// A chain whose every edge is shorter than twice the depth has nothing to sweep along: no wall,
// and no sweep is tried.
TEST(ShortEdgeSweep, NothingLongEnoughGivesNoWall) {
  EdgeBody top({Line({0, 1500, 0}, {1500, 1500, 0}), Line({1500, 1500, 0}, {3000, 1500, 0})});
  SideEdgeList edges = top.Edges();
  RecordingSweep any({1});
  EXPECT_EQ(Owned<CBrepBody>(SweepDitchWallWithoutShortEdges(MainRoadWalls(), edges, true, -1,
                                                             false, any.Sweep())),
            nullptr);
  EXPECT_TRUE(edges.empty());
  EXPECT_TRUE(any.calls.empty());
  SideEdgeList none;
  EXPECT_EQ(Owned<CBrepBody>(SweepDitchWallWithoutShortEdges(MainRoadWalls(), none, true, -1, false,
                                                             any.Sweep())),
            nullptr);
  EXPECT_TRUE(any.calls.empty());
}

// ---------------------------------------------------------------------------------------------
// The wall of one side

struct CandidateCase {
  const char* name;
  std::vector<std::pair<Vec3, Vec3>> top, bottom;
  std::vector<std::string> order;  // chains of the candidates in the order tried
};

class WallCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(WallCandidates, AreTriedInOrder) {
  const CandidateCase& c = GetParam();
  std::vector<CCurve3d*> t, b;
  for (const auto& [p, q] : c.top) t.push_back(Line(p, q));
  for (const auto& [p, q] : c.bottom) b.push_back(Line(p, q));
  EdgeBody topBody(t), bottomBody(b);
  const DitchWallContext context = MainRoadWalls();
  DitchSideChain top = MakeDitchSideChain(context, topBody.Edges());
  DitchSideChain bottom = MakeDitchSideChain(context, bottomBody.Edges());
  RecordingSweep failing;
  EXPECT_EQ(Owned<CBrepBody>(PairedDitchWall(context, top, bottom, true, failing.Sweep())),
            nullptr);
  // Each candidate is a block of ten tries from stretch 3.0; a candidate by groups stops at its
  // first group that fails.
  std::vector<std::string> order;
  for (size_t i = 0; i < failing.calls.size(); i += 10) {
    const ChordSweepCall& call = failing.calls[i];
    EXPECT_EQ(call.stretch, 3.0);
    EXPECT_EQ(call.direction == -1, !call.reversed);
    EXPECT_TRUE(call.side);
    order.push_back(call.direction == -1 ? "top" : "bottom");
  }
  EXPECT_EQ(failing.calls.size() % 10, 0u);
  EXPECT_EQ(order, c.order);
}

const std::pair<Vec3, Vec3> kTopEdge = {{0, 1500, 0}, {10000, 1500, 0}};
const std::pair<Vec3, Vec3> kTopHalf0 = {{0, 1500, 0}, {5000, 1500, 0}};
const std::pair<Vec3, Vec3> kTopHalf1 = {{5000, 1500, 0}, {10000, 1500, 0}};
const std::pair<Vec3, Vec3> kFloorEdge = {{0, 500, -1000}, {10000, 500, -1000}};
const std::pair<Vec3, Vec3> kFloorHalf0 = {{0, 500, -1000}, {5000, 500, -1000}};

INSTANTIATE_TEST_SUITE_P(
    Sides, WallCandidates,
    ::testing::Values(
        // Both stepless but unpaired (two top edges, one floor edge): the floor first.
        CandidateCase{"SteplessUnpaired",
                      {kTopHalf0, kTopHalf1},
                      {kFloorEdge},
                      {"bottom", "top", "bottom", "top"}},
        // The floor steps, the top does not: the top first.
        CandidateCase{"FloorSteps",
                      {kTopEdge},
                      {kFloorHalf0, {{5000, 500, -998.5}, {10000, 500, -998.5}}},
                      {"top", "bottom", "top", "bottom"}},
        // Only the floor has a gap over 1 mm (along the axis, no step): the top first.
        CandidateCase{"OnlyTheFloorHasAGap",
                      {kTopEdge},
                      {kFloorHalf0, {{5001.5, 500, -1000}, {10000, 500, -1000}}},
                      {"top", "bottom", "top", "bottom"}},
        // The top steps and the floor has a gap: the floor first.
        CandidateCase{"TopStepsFloorGapped",
                      {kTopHalf0, {{5000, 1500, 1.5}, {10000, 1500, 1.5}}},
                      {kFloorHalf0, {{5001.5, 500, -1000}, {10000, 500, -1000}}},
                      {"bottom", "top", "bottom", "top"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two stepless chains that pair are ruled: no sweep is tried.
TEST(WallCandidates, PairedSteplessChainsAreRuled) {
  EdgeBody topBody({Line(kTopEdge.first, kTopEdge.second)});
  EdgeBody bottomBody({Line(kFloorEdge.first, kFloorEdge.second)});
  const DitchWallContext context = MainRoadWalls();
  DitchSideChain top = MakeDitchSideChain(context, topBody.Edges());
  DitchSideChain bottom = MakeDitchSideChain(context, bottomBody.Edges());
  RecordingSweep failing;
  Owned<CBrepBody> wall(PairedDitchWall(context, top, bottom, true, failing.Sweep()));
  EXPECT_TRUE(test::IsValidShell(wall.get()));
  EXPECT_TRUE(failing.calls.empty());
}

// From the top alone: by groups, then without its short edges.
TEST(WallCandidates, TopOnlyByGroupsThenWithoutShortEdges) {
  EdgeBody topBody({Line({0, 1500, 0}, {1000, 1500, 0}), Line({1000, 1500, 0}, {10000, 1500, 0})});
  const DitchWallContext context = MainRoadWalls();
  DitchSideChain top = MakeDitchSideChain(context, topBody.Edges());
  RecordingSweep eleventh({11});
  Owned<CBrepBody> wall(TopOnlyDitchWall(context, top, false, eleventh.Sweep()));
  EXPECT_TRUE(test::IsValidShell(wall.get()));
  ASSERT_EQ(eleventh.calls.size(), 11u);
  EXPECT_EQ(eleventh.calls[0].edges.size(), 2u);
  EXPECT_EQ(eleventh.calls[0].startExtension, 10000);
  EXPECT_EQ(eleventh.calls[10].edges.size(), 1u);
  EXPECT_EQ(eleventh.calls[10].startExtension, 90000);
  for (const ChordSweepCall& c : eleventh.calls) {
    EXPECT_FALSE(c.side);
    EXPECT_EQ(c.direction, -1);
    EXPECT_FALSE(c.reversed);
  }
}

// ---------------------------------------------------------------------------------------------
// Ruled walls bridging gaps

struct GapCase {
  const char* name;
  double gap;           // along the side at x = 5000, on the top and the floor alike
  bool bridgeGaps;      // the form of the wall
  bool startsAtGapEnd;  // the second line starts at the first one's end
  bool whole;           // one wall of two faces
};

class RuledGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(RuledGaps, AreBridgedWhereTheStitchCannotCloseThem) {
  const GapCase& c = GetParam();
  EdgeBody top(
      {Line({0, 1500, 0}, {5000, 1500, 0}), Line({5000 + c.gap, 1500, 0}, {10000, 1500, 0})});
  EdgeBody bottom({Line({0, 500, -1000}, {5000, 500, -1000}),
                   Line({5000 + c.gap, 500, -1000}, {10000, 500, -1000})});
  Owned<CBrepBody> wall(
      RuleDitchWallPairs({0, 0}, {1, 0}, top.Edges(), bottom.Edges(), {0.2, c.bridgeGaps}));
  if (!c.whole) {
    EXPECT_EQ(wall, nullptr);
    return;
  }
  ASSERT_TRUE(test::IsShellCheckedByOcct(wall.get()));
  EXPECT_EQ(wall->FaceCount(), 2);
  EXPECT_TRUE(IsSingleConnectedBody(*wall));
  // Pushed apart by 0.2 of the offset (200 up and down), five lengths of the first and last
  // lines beyond the ends; a bridged second line starts at 5000, 5000 long.
  const double last = c.startsAtGapEnd ? 5000 : 5000 - c.gap;
  EXPECT_TRUE(
      test::HasBox(wall.get(), {{-25000, 300, -1200}, {10000 + 5 * last, 1700, 200}}, 1e-6));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, RuledGaps,
    ::testing::Values(GapCase{"OverOneBridged", 1.5, true, true, true},
                      // Over the stitch's 0.2, under 1: bridged as well (not stitched, the
                      // wall would stop at the gap).
                      GapCase{"HalfBridged", 0.5, true, true, true},
                      // Closed by the stitch.
                      GapCase{"WithinTheStitch", 0.1, true, false, true},
                      // Without bridging the second face does not stitch: no wall.
                      GapCase{"OverOneUnbridged", 1.5, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
