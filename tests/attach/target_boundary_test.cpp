// The target shell's boundary loops, walked head to tail, and their projections onto the
// attach face's plane (along the attach direction) and onto other planes (orthogonally).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "support/body_fixtures.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

// A roof over [-1000, 3000] x [-1000, 2000]. Its edges run from the lower corner index to the
// higher one, so the closing edge (corner 3 to corner 0) runs against the walk.
CBrepBody* Roof() { return MakeSlopedPatch(-1000, -1000, 3000, 2000, 0.1, 0.05, 1500, true); }

// The same roof with its closing edge turned round: every edge runs head to tail.
CBrepBody* HeadToTailRoof() {
  CBrepBody* roof = Roof();
  CEdge* closing = roof->GetEdge(3);
  closing->Curve()->Reverse();
  CCoedgeEx* coedge = closing->GetCoedge(0);
  coedge->SetEdgeSameDir(!coedge->GetEdgeSameDir());
  return roof;
}

// A roof with a flap hanging 300 mm down from its front edge (y = -1000): the flap's ends are
// boundary edges along the attach direction.
CBrepBody* RoofWithFlap() {
  CBrepBody* shell = BuildPlanarBody({{-1000, -1000, 1500},
                                      {3000, -1000, 1500},
                                      {3000, 2000, 1500},
                                      {-1000, 2000, 1500},
                                      {-1000, -1000, 1200},
                                      {3000, -1000, 1200}},
                                     {{{0, 1, 2, 3}}, {{1, 0, 4, 5}}});
  shell->SetIsShell(true);
  return shell;
}

struct WalkCase {
  const char* name;
  std::function<CBrepBody*()> target;
  std::vector<std::vector<bool>> reversed;  // per loop, per edge in walk order
  std::vector<double> areas;                // signed, of the projected loops in order (mm^2)
  int projected;                            // coedges of the projection
};

class BoundaryWalkTest : public ::testing::TestWithParam<WalkCase> {
 protected:
  // The box's top at z = 1000, projected along (0, 0, 1): its frame's (u, v) is (x, y).
  Body box{MakeBox(0, 0, 0, 2000, 1000, 1000)};
};

TEST_P(BoundaryWalkTest, LoopsAndProjection) {
  const WalkCase& c = GetParam();
  Body target(c.target());
  GAttachmentBuilder builder(box.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckAttachFace(builder));
  ASSERT_TRUE(Access::CalcBoundary(builder));

  const auto& loops = builder.GetTargetBoundaryEdges();
  EXPECT_EQ(Access::Reversed(builder), c.reversed);
  ASSERT_EQ(loops.size(), c.reversed.size());
  for (size_t l = 0; l < loops.size(); ++l) {
    ASSERT_EQ(loops[l].size(), c.reversed[l].size());
    // Each edge is a free edge, and consecutive edges share a vertex.
    for (size_t k = 0; k < loops[l].size(); ++k) {
      const CEdge* e = loops[l][k];
      EXPECT_TRUE(e->IsSideEmpty(0) || e->IsSideEmpty(1));
      const CEdge* n = loops[l][(k + 1) % loops[l].size()];
      const CVec3<double> end =
          c.reversed[l][k] ? e->Curve()->StartPoint() : e->Curve()->EndPoint();
      const bool nextReversed = c.reversed[l][(k + 1) % loops[l].size()];
      const CVec3<double> start = nextReversed ? n->Curve()->EndPoint() : n->Curve()->StartPoint();
      EXPECT_NEAR((end - start).Length(), 0, 1e-9) << "loop " << l << " edge " << k;
    }
  }

  const CPolygon* projection = Access::ProjectBoundary(builder);
  ASSERT_NE(projection, nullptr);
  ASSERT_EQ(projection->LoopCount(), static_cast<int>(c.areas.size()));
  for (int l = 0; l < projection->LoopCount(); ++l)
    EXPECT_NEAR(projection->GetLoop(l)->Area(), c.areas[l], 1e-6 * std::fabs(c.areas[l]));
  EXPECT_EQ(projection->CoedgeCount(), c.projected);

  // Every projected coedge maps to the boundary edge under it: the edge's middle, carried
  // along (0, 0, 1), is the coedge's middle.
  const auto& map = Access::ProjectedEdges(builder);
  EXPECT_EQ(static_cast<int>(map.size()), c.projected);
  for (int l = 0; l < projection->LoopCount(); ++l) {
    const CLoop* loop = projection->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      auto it = map.find(loop->GetCoedge(k));
      ASSERT_NE(it, map.end());
      const CCurve3d* edge = it->second->Curve();
      const CVec3<double> p = edge->GetPoint(0.5 * (edge->StartT() + edge->EndT()));
      const CCurve2d* curve = loop->GetCurve(k);
      const CVec2<double> q = curve->GetPoint(0.5 * (curve->StartT() + curve->EndT()));
      EXPECT_NEAR(p.x, q.x, 1e-9);
      EXPECT_NEAR(p.y, q.y, 1e-9);
    }
  }
}

const double kRoofArea = 4000.0 * 3000;

INSTANTIATE_TEST_SUITE_P(
    Targets, BoundaryWalkTest,
    ::testing::Values(
        WalkCase{"OpenFace", Roof, {{false, false, false, true}}, {kRoofArea}, 4},
        WalkCase{"HeadToTail", HeadToTailRoof, {{false, false, false, false}}, {kRoofArea}, 4},
        // Two loops: the larger projection is the outer loop, the other a hole, whichever was
        // walked first (the bottom square is).
        WalkCase{"TubeWideAtTheBottom",
                 [] { return MakeOpenFrustumTube(1000, 500, 1500, 2500); },
                 {{false, false, false, true}, {false, false, false, true}},
                 {2000.0 * 2000, -1000.0 * 1000},
                 8},
        WalkCase{"TubeWideAtTheTop",
                 [] { return MakeOpenFrustumTube(500, 1000, 1500, 2500); },
                 {{false, false, false, true}, {false, false, false, true}},
                 {2000.0 * 2000, -1000.0 * 1000},
                 8},
        // The flap's two ends project to points: dropped from the projection and its map, kept
        // in the loop.
        WalkCase{"BoundaryAlongTheDirection",
                 RoofWithFlap,
                 {{false, false, true, false, false, true}},
                 {kRoofArea},
                 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundaryWalk, SecondCallReturnsAtOnce) {
  Body box(MakeBox(0, 0, 0, 2000, 1000, 1000)), roof(Roof());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckAttachFace(builder));
  ASSERT_TRUE(Access::CalcBoundary(builder));
  const CPolygon* first = Access::ProjectBoundary(builder);
  const CEdge* firstEdge = builder.GetTargetBoundaryEdges()[0][0];
  ASSERT_TRUE(Access::CalcBoundary(builder));
  EXPECT_EQ(Access::ProjectBoundary(builder), first);
  EXPECT_EQ(builder.GetTargetBoundaryEdges().size(), 1u);
  EXPECT_EQ(builder.GetTargetBoundaryEdges()[0][0], firstEdge);
}

// The lateral face of a column alone: each end circle is a loop of one edge (the turn about
// its vertex crosses the seam and comes back to the circle itself). Seen along the axis the two
// circles coincide, which is no usable boundary.
TEST(BoundaryWalk, OpenCylinderWalksEachCircleAlone) {
  Body box(MakeBox(-1000, -1000, -2000, 2000, 2000, 1000));
  Body tube(MakeRoundColumn(0, 0, 400, 0, 1200));
  tube->EraseFace(2);
  tube->EraseFace(1);
  tube->SetIsShell(true);
  GAttachmentBuilder builder(box.get(), 1, tube.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckAttachFace(builder));
  EXPECT_FALSE(Access::CalcBoundary(builder));
  const auto& loops = builder.GetTargetBoundaryEdges();
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0], std::vector<CEdge*>{tube->GetEdge(0)});
  EXPECT_EQ(loops[1], std::vector<CEdge*>{tube->GetEdge(1)});
  EXPECT_EQ(Access::Reversed(builder), (std::vector<std::vector<bool>>{{false}, {false}}));
}

// An orphan edge (no face on either side) bounds nothing and is left out of the walk.
TEST(BoundaryWalk, OrphanEdgeIsNoBoundary) {
  Body box(MakeBox(0, 0, 0, 2000, 1000, 1000)), roof(Roof());
  roof->AddEdge(new CLine3d({0, 0, 3000}, {100, 0, 3000}), false);
  ASSERT_TRUE(roof->GetEdge(4)->IsOrphan());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckAttachFace(builder));
  ASSERT_TRUE(Access::CalcBoundary(builder));
  ASSERT_EQ(builder.GetTargetBoundaryEdges().size(), 1u);
  EXPECT_EQ(builder.GetTargetBoundaryEdges()[0].size(), 4u);
}

TEST(BoundaryWalk, ClosedOrMissingTargetHasNoBoundary) {
  Body box(MakeBox(0, 0, 0, 2000, 1000, 1000)), closed(MakeBox(0, 0, 2000, 1000, 1000, 1000));
  for (const CBrepBody* target :
       {static_cast<const CBrepBody*>(closed.get()), static_cast<const CBrepBody*>(nullptr)}) {
    GAttachmentBuilder builder(box.get(), 1, target, {0, 0, 1});
    ASSERT_TRUE(Access::CheckAttachFace(builder));
    EXPECT_FALSE(Access::CalcBoundary(builder));
    EXPECT_TRUE(builder.GetTargetBoundaryEdges().empty());
    EXPECT_EQ(Access::ProjectBoundary(builder), nullptr);
  }
}

// Orthogonal projections onto a plane, either side up: the target boundary as outer loop and
// holes, the attach face with its own loop sense.
TEST(BoundaryWalk, OrthogonalProjections) {
  Body box(MakeBox(0, 0, 0, 2000, 1000, 1000));
  Body tube(MakeOpenFrustumTube(500, 1000, 1500, 2500));
  GAttachmentBuilder builder(box.get(), 1, tube.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckAttachFace(builder));
  ASSERT_TRUE(Access::CalcBoundary(builder));
  for (double up : {1.0, -1.0}) {
    SCOPED_TRACE(up);
    CPlane plane;
    plane.Create({0, 0, 5000}, {0, 0, up});
    Owned<CPolygon> target(Access::ProjectOrthogonally(builder, &plane));
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->LoopCount(), 2);
    EXPECT_NEAR(target->GetLoop(0)->Area(), 2000.0 * 2000, 1e-6);
    EXPECT_NEAR(target->GetLoop(1)->Area(), -1000.0 * 1000, 1e-6);
    Owned<CPolygon> face(Access::ProjectFace(builder, box->GetFace(1), &plane));
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->LoopCount(), 1);
    EXPECT_NEAR(face->GetLoop(0)->Area(), 2000.0 * 1000, 1e-6);
  }
}

}  // namespace
}  // namespace ormo::test
