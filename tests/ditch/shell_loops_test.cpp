#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;
using test::OwnedAll;
using Vec3 = CVec3<double>;

// A one-face disc shell of the given radius about (cx, 0, 0), facing up: its boundary is one
// closed circle.
CBrepBody* DiscGround(double radius, double cx) {
  Owned<CBrepBody> cylinder(test::MakeCylinder(radius, 1));
  CBrepBody* disc = cylinder->GetFace(2)->CreateShell(false);
  disc->Translate({cx, 0, -1});
  return disc;
}

// A ground and what one ClipAndClassifyDitchSides call gives for it.
struct ClippedShell {
  std::vector<BoundaryLoop> loops;
  std::vector<CBrepBody*> pieces;
  OwnedAll<CBrepBody> releasePieces{pieces};
  std::vector<int> counters = std::vector<int>(4, 0);
  Owned<CBrepBody> body;

  ClippedShell(const CBrepBody& ground, double width, const MainRoad& d = MainRoad()) {
    body.reset(
        ClipAndClassifyDitchSides(d.start, d.end, ground.Clone(), width, loops, pieces, counters));
  }
};

bool IsLine(const CCurve3d* curve, const Vec3& a, const Vec3& b) {
  if (!curve) return false;
  const Vec3 s = curve->StartPoint(), e = curve->EndPoint();
  const double tol = 1e-6;
  return ((s - a).Length() < tol && (e - b).Length() < tol) ||
         ((s - b).Length() < tol && (e - a).Length() < tol);
}

// The point where the loop leaves the pair, along the loop.
Vec3 LoopEnd(const std::pair<CCurve3d*, bool>& pair) {
  return pair.second ? pair.first->EndPoint() : pair.first->StartPoint();
}
Vec3 LoopStart(const std::pair<CCurve3d*, bool>& pair) {
  return pair.second ? pair.first->StartPoint() : pair.first->EndPoint();
}

// ---------------------------------------------------------------------------------------------
// Vertex buckets

struct VertexCase {
  const char* name;
  Vec3 direction;  // unit
  double distance;
  bool oneVertex;
};

class VertexIds : public ::testing::TestWithParam<VertexCase> {};

// End points closer than 0.1 (squared distance below 0.01) are one vertex, whichever way they
// lie from each other, across the x + y + z cells as well as along them.
TEST_P(VertexIds, AreSharedWithinOneTenth) {
  const VertexCase& c = GetParam();
  VertexBuckets3d buckets;
  const Vec3 p{4321.0987, -123.4567, 89.0123};
  buckets.Insert(VertexBucketKey(p), {7, p});
  const Vec3 q = p + c.direction * c.distance;
  int id = -1;
  EXPECT_EQ(FindPointNearInBuckets3d(buckets, VertexBucketKey(q), q, id), c.oneVertex);
  EXPECT_EQ(id, c.oneVertex ? 7 : -1);
}

const double kThirdRoot3 = 1 / std::sqrt(3.0);

INSTANTIATE_TEST_SUITE_P(
    Distances, VertexIds,
    ::testing::Values(
        VertexCase{"AlongXNear", {1, 0, 0}, 0.0999, true},
        // 0.1 squared is 0.010000000000000002: not below 0.01.
        VertexCase{"AlongXAtOneTenth", {1, 0, 0}, 0.1, false},
        VertexCase{"AlongZNear", {0, 0, -1}, 0.0999, true},
        VertexCase{"AlongZApart", {0, 0, -1}, 0.1001, false},
        VertexCase{"AcrossTheCellsNear", {kThirdRoot3, kThirdRoot3, kThirdRoot3}, 0.0999, true},
        VertexCase{
            "AcrossTheCellsApart", {-kThirdRoot3, -kThirdRoot3, -kThirdRoot3}, 0.1001, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VertexBuckets, GiveTheNearestOfTheNearEntries) {
  VertexBuckets3d buckets;
  const Vec3 p{10, 20, 30};
  buckets.Insert(VertexBucketKey(p + Vec3{0.08, 0, 0}), {0, p + Vec3{0.08, 0, 0}});
  buckets.Insert(VertexBucketKey(p + Vec3{0, 0.03, 0}), {1, p + Vec3{0, 0.03, 0}});
  buckets.Insert(VertexBucketKey(p + Vec3{0, 0, -0.03}), {2, p + Vec3{0, 0, -0.03}});
  int id = -1;
  ASSERT_TRUE(FindPointNearInBuckets3d(buckets, VertexBucketKey(p), p, id));
  // Of the two at 0.03 the first entered.
  EXPECT_EQ(id, 1);
}

// ---------------------------------------------------------------------------------------------
// Links and walks

// Records of curves c[i] between the vertex ids given, entered in order.
struct Links {
  std::vector<Owned<CCurve3d>> curves;
  BoundaryCurveLinks links;
  std::vector<BoundaryCurveRecord> records;

  explicit Links(const std::vector<std::pair<int, int>>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
      curves.emplace_back(new CLine3d(Vec3{double(i), 0, 0}, Vec3{double(i), 1, 0}));
      records.push_back({curves.back().get(), ids[i].first, ids[i].second});
      links.Add(records.back());
    }
  }
  std::vector<CCurve3d*> Walk(int start, bool forward) const {
    std::vector<CCurve3d*> walked;
    for (const auto& pair : WalkBoundaryLoop(links, records[start], forward))
      walked.push_back(pair.first);
    return walked;
  }
  CCurve3d* Curve(int i) const { return curves[i].get(); }
};

TEST(BoundaryWalk, GoesRoundAndEndsWithTheAnchor) {
  // A square 0 -> 1 -> 2 -> 3 -> 0 with its third side entered the other way round.
  const Links square({{0, 1}, {1, 2}, {3, 2}, {3, 0}});
  const BoundaryLoop loop = WalkBoundaryLoop(square.links, square.records[0], true);
  ASSERT_EQ(loop.size(), 4u);
  EXPECT_EQ(loop[0], std::make_pair(square.Curve(1), true));
  EXPECT_EQ(loop[1], std::make_pair(square.Curve(2), false));
  EXPECT_EQ(loop[2], std::make_pair(square.Curve(3), true));
  EXPECT_EQ(loop[3], std::make_pair(square.Curve(0), true));
  // Leaving the anchor at its start walks the other way.
  EXPECT_EQ(square.Walk(0, false), (std::vector<CCurve3d*>{square.Curve(3), square.Curve(2),
                                                           square.Curve(1), square.Curve(0)}));
}

TEST(BoundaryWalk, AnOpenChainGivesTheCurvesItPassed) {
  const Links chain({{0, 1}, {1, 2}, {2, 3}});
  EXPECT_EQ(chain.Walk(0, true), (std::vector<CCurve3d*>{chain.Curve(1), chain.Curve(2)}));
}

// A side loop reached through a vertex of three curves: the walk circles the triangle 1 -> 2 ->
// 3 -> 1 without coming back to the anchor 0 -> 1, since at vertex 1 the curve entered first
// is always taken. It gives up after more pairs than the links' eight entries, and the loop is
// the anchor alone.
TEST(BoundaryWalk, AWalkThatNeverComesBackEnds) {
  const Links lollipop({{1, 2}, {3, 1}, {0, 1}, {2, 3}});
  const BoundaryLoop loop = WalkBoundaryLoop(lollipop.links, lollipop.records[2], true);
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_EQ(loop[0], std::make_pair(lollipop.Curve(2), true));
}

TEST(BoundaryWalk, SkipsDuplicatesOfTheCurrentCurve) {
  // Two curves between vertices 0 and 1 are one as far as the walk goes: from 0 -> 1 the walk
  // goes on to the curve after them.
  const Links doubled({{0, 1}, {0, 1}, {1, 2}, {2, 0}});
  auto next = NextBoundaryCurve(doubled.links, doubled.records[0], true);
  ASSERT_NE(next.first, nullptr);
  EXPECT_EQ(next.first->curve, doubled.Curve(2));
  EXPECT_TRUE(next.second);
  next = NextBoundaryCurve(doubled.links, doubled.records[2], true);
  EXPECT_EQ(next.first->curve, doubled.Curve(3));
  // Nothing at a vertex without other curves.
  const Links single({{0, 1}});
  EXPECT_EQ(NextBoundaryCurve(single.links, single.records[0], true).first, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The clip

// A rectangle of ground wider and longer than the strip, clipped: the loop leaves the right
// side at its far end and runs round counter-clockwise (end, left, start), ending with the
// right side; the right side's edge is counted once.
TEST(ClipAndClassify, ARectangleGivesFourCurvesEndingOnTheRightSide) {
  Owned<CBrepBody> ground(test::GridGround({-1000, 11000}, {-3000, 3000}));
  const MainRoad d;
  std::vector<BoundaryLoop> loops;
  std::vector<CBrepBody*> pieces;
  OwnedAll<CBrepBody> releasePieces{pieces};
  std::vector<int> counters = {0, 5, 0, 0};
  Owned<CBrepBody> body(
      ClipAndClassifyDitchSides(d.start, d.end, ground->Clone(), 3000, loops, pieces, counters));
  ASSERT_TRUE(body);
  EXPECT_EQ(counters, (std::vector<int>{0, 6, 0, 0}));
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(loops.size(), 1u);
  const BoundaryLoop& loop = loops[0];
  ASSERT_EQ(loop.size(), 4u);
  EXPECT_TRUE(IsLine(loop[0].first, {10000, -1500, 0}, {10000, 1500, 0}));
  EXPECT_TRUE(IsLine(loop[1].first, {10000, 1500, 0}, {0, 1500, 0}));
  EXPECT_TRUE(IsLine(loop[2].first, {0, 1500, 0}, {0, -1500, 0}));
  EXPECT_TRUE(IsLine(loop[3].first, {0, -1500, 0}, {10000, -1500, 0}));
  // Each pair starts where the one before it ends; the right side runs from start to end.
  for (size_t k = 0; k < loop.size(); ++k)
    EXPECT_LT((LoopStart(loop[(k + 1) % 4]) - LoopEnd(loop[k])).Length(), 1e-9) << k;
  EXPECT_LT((LoopStart(loop[3]) - Vec3{0, -1500, 0}).Length(), 1e-9);
  // The curves are the piece's.
  bool found = false;
  for (int e = 0; e < pieces[0]->EdgeCount(); ++e)
    found = found || pieces[0]->GetEdge(e)->Curve() == loop[3].first;
  EXPECT_TRUE(found);
}

// A ground of two faces across the ditch: six boundary curves, the interior edge left out, and
// the loop anchored on the right side's piece nearer to start.
TEST(ClipAndClassify, InteriorEdgesAreNoBoundary) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  const ClippedShell clip(*ground, 3000);
  ASSERT_TRUE(clip.body);
  EXPECT_EQ(clip.counters[1], 2);
  ASSERT_EQ(clip.loops.size(), 1u);
  ASSERT_EQ(clip.loops[0].size(), 6u);
  EXPECT_TRUE(IsLine(clip.loops[0].back().first, {0, -1500, 0}, {5000, -1500, 0}));
  EXPECT_TRUE(IsLine(clip.loops[0].front().first, {5000, -1500, 0}, {10000, -1500, 0}));
}

// Two separate patches give two pieces, each with its own loop, in piece order.
TEST(ClipAndClassify, EveryPieceHasItsLoop) {
  Owned<CBrepBody> ground(test::GridGround({-1000, 3000}, {-3000, 3000}));
  Owned<CBrepBody> far(test::GridGround({6000, 8000}, {-3000, 3000}));
  ground->MergeBody(far.get());
  const ClippedShell clip(*ground, 3000);
  ASSERT_TRUE(clip.body);
  ASSERT_EQ(clip.pieces.size(), 2u);
  ASSERT_EQ(clip.loops.size(), 2u);
  EXPECT_TRUE(IsLine(clip.loops[0].back().first, {0, -1500, 0}, {3000, -1500, 0}));
  EXPECT_TRUE(IsLine(clip.loops[1].back().first, {6000, -1500, 0}, {8000, -1500, 0}));
  EXPECT_EQ(clip.counters[1], 2);
}

// A patch that does not reach the right side plane: no curve counted, the loop anchored at the
// curve nearest to that plane (its middle across the plane). Its edges come in the order end
// side, left, start, right: the start side (as far as the end side) does not come nearer, the
// right side does, and it takes the anchor although its chord's middle lies farther from the
// end side plane than the end side's: the signed distance (negative inside the strip) is
// compared with the best absolute one.
TEST(ClipAndClassify, GroundShortOfTheRightSideIsAnchoredNearestToIt) {
  Owned<CBrepBody> ground(test::BuildPlanarBody(
      {{9900, -400, 0}, {9900, 400, 0}, {1000, 400, 0}, {1000, -400, 0}}, {{{0, 1, 2, 3}}}));
  ground->SetIsShell(true);
  const ClippedShell clip(*ground, 3000);
  ASSERT_TRUE(clip.body);
  EXPECT_EQ(clip.counters[1], 0);
  ASSERT_EQ(clip.loops.size(), 1u);
  ASSERT_EQ(clip.loops[0].size(), 4u);
  EXPECT_TRUE(IsLine(clip.loops[0].back().first, {1000, -400, 0}, {9900, -400, 0}));
  // It leaves the anchor at its end further along the ditch.
  EXPECT_LT((LoopStart(clip.loops[0].back()) - Vec3{1000, -400, 0}).Length(), 1e-9);
}

// A disc inside the strip: its boundary is one closed circle, whose two ends are one vertex; the
// walk finds no other curve and the loop is the circle alone.
TEST(ClipAndClassify, AClosedBoundaryCurveIsTheLoopAlone) {
  Owned<CBrepBody> disc(DiscGround(400, 5000));
  const ClippedShell clip(*disc, 3000);
  ASSERT_TRUE(clip.body);
  ASSERT_EQ(clip.loops.size(), 1u);
  ASSERT_EQ(clip.loops[0].size(), 1u);
  EXPECT_NE(clip.loops[0][0].first, nullptr);
  EXPECT_TRUE(clip.loops[0][0].second);
}

TEST(ClipAndClassify, AStripThatLeavesNothingChangesNothing) {
  Owned<CBrepBody> ground(test::GridGround({-1000, 11000}, {2000, 3000}));
  const MainRoad d;
  std::vector<BoundaryLoop> loops(1);
  std::vector<CBrepBody*> pieces = {nullptr};
  std::vector<int> counters = {1, 2, 3, 4};
  EXPECT_EQ(
      ClipAndClassifyDitchSides(d.start, d.end, ground->Clone(), 3000, loops, pieces, counters),
      nullptr);
  EXPECT_EQ(loops.size(), 1u);
  EXPECT_EQ(pieces, std::vector<CBrepBody*>{nullptr});
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4}));
  // No body at all.
  EXPECT_EQ(ClipAndClassifyDitchSides(d.start, d.end, nullptr, 3000, loops, pieces, counters),
            nullptr);
}

// ---------------------------------------------------------------------------------------------
// The band

TEST(BoxOfEdgeEndPoints, SpansTheCurvesEnds) {
  test::EdgeBody edges({test::Line({1, 2, 3}, {-4, 5, 6}), test::Line({0, -7, 1}, {2, 2, 9})});
  const CBox3<double> box = BoxOfEdgeEndPoints(&edges.Body());
  EXPECT_EQ(box.min, (Vec3{-4, -7, 1}));
  EXPECT_EQ(box.max, (Vec3{2, 5, 9}));
  Owned<CBrepBody> none(new CBrepBody());
  const CBox3<double> inverted = BoxOfEdgeEndPoints(none.get());
  EXPECT_TRUE(inverted.IsEmpty());
  EXPECT_TRUE(std::isinf(inverted.min.x) && inverted.min.x > 0);
  EXPECT_TRUE(std::isinf(inverted.max.z) && inverted.max.z < 0);
}

// The centre-line rule on the end faces of a ditch along x from (0, 0) to (10000, 0) whose box
// centre is (5000, 0, -500).
struct SenseCase {
  const char* name;
  Vec3 P, N;
  bool sense;
};

class CentreLineSense : public ::testing::TestWithParam<SenseCase> {};

TEST_P(CentreLineSense, FacesAwayFromTheLineOrAcrossItFromTheBox) {
  const SenseCase& c = GetParam();
  const BandSenseRule rule = CentreLineSenseRule({0, 0}, {10000, 0}, {5000, 0, -500});
  EXPECT_EQ(rule(c.P, c.N), c.sense);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, CentreLineSense,
    ::testing::Values(SenseCase{"LeftSideOut", {5000, 1000, -500}, {0, 0.7, -0.7}, true},
                      SenseCase{"LeftSideIn", {5000, 1000, -500}, {0, -0.7, 0.7}, false},
                      SenseCase{"RightSideOut", {5000, -1000, -500}, {0, -0.7, -0.7}, true},
                      // On the centre line: from the box centre.
                      SenseCase{"EndOnTheLineOut", {10000, 0, -500}, {1, 0, 0}, true},
                      SenseCase{"EndOnTheLineIn", {10000, 0, -500}, {-1, 0, 0}, false},
                      SenseCase{"StartOnTheLineOut", {0, 0, -500}, {-1, 0, 0}, true},
                      // A foot rounded a few ulps off the line has no direction across it.
                      SenseCase{"EndRoundedOffTheLine", {10000, 1e-12, -500}, {-1, 1e-4, 0}, false},
                      // Off the line, N across the ditch's direction within g_DistEpsilon.
                      SenseCase{"EndOffTheLine", {10000, 700, -500}, {1, 1e-7, 0}, true},
                      SenseCase{"EndOffTheLineIn", {10000, 700, -500}, {-1, 1e-7, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxCentreSense, FacesAwayFromTheCentre) {
  const BandSenseRule rule = BoxCentreSenseRule({0, 0, 0});
  EXPECT_TRUE(rule({10, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(rule({10, 0, 0}, {-1, 0, 0}));
  EXPECT_TRUE(rule({0, -3, 4}, {0, -0.6, 0.8}));
}

// One closed curve at the top and one at the bottom: one face, whose start and end connector
// are the same edge 0 (the seam from the bottom circle's start to the top circle's), with both
// of its sides on face 0 (coedges 1 and 3); the circles are edges 1 and 2 with one free side.
TEST(RuledSideBand, ALoopOfOneCurveClosesOnItself) {
  Owned<CBrepBody> top(DiscGround(400, 5000));
  Owned<CBrepBody> bottom(top->Clone());
  bottom->Translate({0, 0, -1000});
  const ClippedShell t(*top, 3000), b(*bottom, 3000);
  ASSERT_EQ(t.loops.size(), 1u);
  ASSERT_EQ(b.loops.size(), 1u);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> band(
      BuildRuledSideBand(builder, t.loops[0], b.loops[0], BoxCentreSenseRule({5000, 0, -500})));
  ASSERT_TRUE(band);
  ASSERT_EQ(band->FaceCount(), 1);
  ASSERT_EQ(band->EdgeCount(), 3);
  const CEdge* seam = band->GetEdge(0);
  EXPECT_EQ(seam->GetFaceIndex(0), 0);
  EXPECT_EQ(seam->GetCoedgeIndex(0), 1);
  EXPECT_EQ(seam->GetFaceIndex(1), 0);
  EXPECT_EQ(seam->GetCoedgeIndex(1), 3);
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(band->GetEdge(e)->GetFaceIndex(0), 0);
    EXPECT_TRUE(band->GetEdge(e)->IsSideEmpty(1));
  }
  EXPECT_EQ(band->GetFace(0)->Surface()->Type(), kSurfaceCylinder);
  EXPECT_TRUE(band->IsValid(0x1F, &std::cout));
  // The face looks out of the cylinder.
  Vec3 point;
  const Vec3 normal = test::FaceNormal(*band, 0, &point);
  EXPECT_GT(normal * (point - Vec3{5000, 0, point.z}), 0);
}

// Four curves a loop (the main road's strip at the top and the bottom): four faces in a ring,
// face j between edges 3j (start connector) and 3j + 3 mod 12 (end connector).
TEST(RuledSideBand, FacesJoinInARing) {
  Owned<CBrepBody> ground(test::GridGround({-1000, 11000}, {-3000, 3000}));
  Owned<CBrepBody> moved(ground->Clone());
  moved->Translate({0, 0, -1000});
  const ClippedShell t(*ground, 3000), b(*moved, 1000);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> band(BuildRuledSideBand(
      builder, t.loops[0], b.loops[0], CentreLineSenseRule({0, 0}, {10000, 0}, {5000, 0, -500})));
  ASSERT_TRUE(band);
  ASSERT_EQ(band->FaceCount(), 4);
  ASSERT_EQ(band->EdgeCount(), 12);
  for (int j = 0; j < 4; ++j) {
    const CEdge* start = band->GetEdge(3 * j);
    EXPECT_EQ(start->GetFaceIndex(0), (j + 3) % 4);
    EXPECT_EQ(start->GetCoedgeIndex(0), 1);
    EXPECT_EQ(start->GetFaceIndex(1), j);
    EXPECT_EQ(start->GetCoedgeIndex(1), 3);
    EXPECT_EQ(band->GetEdge(3 * j + 1)->Curve()->Type(), kCurve3dLine);
    EXPECT_LT(std::fabs(band->GetEdge(3 * j + 1)->Curve()->StartPoint().z + 1000), 1e-9);
    EXPECT_LT(std::fabs(band->GetEdge(3 * j + 2)->Curve()->StartPoint().z), 1e-9);
  }
  EXPECT_TRUE(band->IsValid(0x1F, &std::cout));
  // Every face looks out of the ditch.
  for (int f = 0; f < 4; ++f) {
    Vec3 point;
    const Vec3 normal = test::FaceNormal(*band, f, &point);
    EXPECT_GT(normal * (point - Vec3{5000, 0, -500}), 0) << f;
  }
}

// The band of the main road between its clipped ground and offset, each face's sense from
// rule, sewn to both: a closed solid only when every face faces out.
struct SewnBand {
  Owned<CBrepBody> ground{test::GridGround({-1000, 11000}, {-3000, 3000})};
  Owned<CBrepBody> moved{ground->Clone()};
  bool closed = false;
  Owned<CBrepBody> body;

  explicit SewnBand(const BandSenseRule& rule) {
    moved->Translate({0, 0, -1000});
    const ClippedShell t(*ground, 3000), b(*moved, 1000);
    GBodyBuilder builder(true, true);
    body.reset(BuildRuledSideBand(builder, t.loops[0], b.loops[0], rule));
    closed = body && StitchDitchBody(*body, *t.body, *b.body);
  }
};

TEST(StitchedBand, IsTheDitchWhenItsFacesFaceOut) {
  const SewnBand sewn(CentreLineSenseRule({0, 0}, {10000, 0}, {5000, 0, -500}));
  ASSERT_TRUE(sewn.closed);
  EXPECT_TRUE(test::IsDitchSolid(sewn.body.get(), MainRoad().PrismVolume(), 6));
}

// One end face turned in: sewn into a closed body that is inside out (volume -2e10), which the
// topology alone does not show.
TEST(StitchedBand, ABodyTurnedInsideOutIsRefused) {
  const BandSenseRule outward = CentreLineSenseRule({0, 0}, {10000, 0}, {5000, 0, -500});
  const SewnBand sewn(
      [&](const Vec3& P, const Vec3& N) { return P.x > 9999 ? !outward(P, N) : outward(P, N); });
  ASSERT_TRUE(sewn.body);
  EXPECT_FALSE(sewn.closed);
}

TEST(RuledSideBand, NoBandForLoopsThatDoNotPair) {
  Owned<CBrepBody> ground(test::GridGround({-1000, 11000}, {-3000, 3000}));
  const ClippedShell t(*ground, 3000);
  GBodyBuilder builder(true, true);
  const BandSenseRule rule = BoxCentreSenseRule({});
  BoundaryLoop shorter(t.loops[0].begin(), t.loops[0].end() - 1);
  EXPECT_EQ(BuildRuledSideBand(builder, t.loops[0], shorter, rule), nullptr);
  EXPECT_EQ(BuildRuledSideBand(builder, {}, {}, rule), nullptr);
  // A pair without a curve (the loop of a piece whose anchor is not on its boundary).
  BoundaryLoop missing = t.loops[0];
  missing[2].first = nullptr;
  EXPECT_EQ(BuildRuledSideBand(builder, t.loops[0], missing, rule), nullptr);
}

}  // namespace
}  // namespace ormo
