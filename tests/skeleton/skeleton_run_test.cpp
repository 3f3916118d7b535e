// Full and clipped runs: the geometry of the faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ormo/kernel/line2d.h"
#include "skeleton_fixtures.h"

namespace ormo::test {
namespace {

double MaxHeight(const ssSkeleton& e) {
  double h = 0;
  for (const ssFace* f : e.m_faces) {
    for (const ssArc& a : f->arcs) h = std::max({h, a.first->point3d.z, a.second->point3d.z});
  }
  return h;
}

double TotalPlanArea(const ssSkeleton& e) {
  double sum = 0;
  for (const ssFace* f : e.m_faces) sum += PlanArea(FaceLoop(*f));
  return sum;
}

void ExpectPoint(const CVec3<double>& p, const CVec3<double>& q, double tol = 1e-9) {
  EXPECT_NEAR(p.x, q.x, tol);
  EXPECT_NEAR(p.y, q.y, tol);
  EXPECT_NEAR(p.z, q.z, tol);
}

TEST(SkeletonFullRun, SquareGivesFourTrianglesMeetingAtTheApex) {
  SkeletonRun run;
  run.Outer({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_TRUE(run.Full());
  ssSkeleton& e = *run.engine;
  ASSERT_EQ(e.m_faces.size(), 4u);
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  for (int i = 0; i < 4; ++i) {
    const ssFace& face = *e.m_faces[i];
    EXPECT_EQ(face.source, (*run.rings[0])[i]);
    EXPECT_EQ(face.line, e.m_edges[i]->line);
    // The first arc is the input edge in its own direction.
    EXPECT_EQ(face.arcs[0].first, e.m_vertices[i]);
    EXPECT_EQ(face.arcs[0].second, e.m_vertices[(i + 1) % 4]);
    std::vector<CVec3<double>> loop = FaceLoop(face);
    ASSERT_EQ(loop.size(), 3u) << "face " << i;
    ExpectPoint(loop[2], {1, 1, 1});
    EXPECT_NEAR(PlanArea(loop), 1.0, 1e-12);
  }
}

TEST(SkeletonFullRun, RectangleHasItsRidgeAtHalfTheShortSide) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  run.Full();
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  std::vector<CVec3<double>> bottom = FaceLoop(*e.m_faces[0]);
  std::vector<CVec3<double>> right = FaceLoop(*e.m_faces[1]);
  ASSERT_EQ(bottom.size(), 4u);
  ASSERT_EQ(right.size(), 3u);
  ExpectPoint(bottom[2], {3, 1, 1});
  ExpectPoint(bottom[3], {1, 1, 1});
  EXPECT_NEAR(PlanArea(bottom), (4.0 + 2.0) / 2 * 1, 1e-12);
  EXPECT_NEAR(PlanArea(right), 2.0 * 1 / 2, 1e-12);
  EXPECT_NEAR(TotalPlanArea(e), 8.0, 1e-12);
}

TEST(SkeletonFullRun, LShapeSplitsAtItsReflexCorner) {
  // Arms 2 and 3 wide: the reflex corner (3, 2) splits the bottom edge at (2, 1).
  Pts L = {{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}};
  SkeletonRun run;
  run.Outer(L);
  run.Full();
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  EXPECT_TRUE(NodesAtTheirHeights(e));
  EXPECT_NEAR(TotalPlanArea(e), PlanArea(L), 1e-9);
  EXPECT_NEAR(MaxHeight(e), 1.5, 1e-9);
  bool split = false;
  for (const ssVertex* v : e.m_vertices) split = split || v->splitCreated;
  EXPECT_TRUE(split);
}

TEST(SkeletonFullRun, HoleFacesGrowAwayFromTheHole) {
  Pts outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Pts hole = {{4, 4}, {4, 6}, {6, 6}, {6, 4}};
  SkeletonRun run;
  run.Outer(outer).Inner(hole);
  run.Full();
  ssSkeleton& e = *run.engine;
  ASSERT_EQ(e.m_faces.size(), 8u);
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  EXPECT_TRUE(NodesAtTheirHeights(e));
  EXPECT_NEAR(TotalPlanArea(e), 100.0 - 4.0, 1e-9);
  EXPECT_NEAR(MaxHeight(e), 2.0, 1e-9);
}

TEST(SkeletonFullRun, MixedSlopes) {
  // A steeper pair of opposite sides pushes the ridge along the shallower ones.
  Pts outline = {{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}};
  SkeletonRun run;
  run.Outer(outline, {Deg(30), Deg(60), Deg(45), Deg(20), Deg(50), Deg(35)});
  run.Full();
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  EXPECT_TRUE(NodesAtTheirHeights(e));
  EXPECT_NEAR(TotalPlanArea(e), PlanArea(outline), 1e-9);
}

TEST(SkeletonFullRun, VerticalEdgePutsItsNeighboursNodesOnItsPlane) {
  const double steep = kPi / 2 - 1e-9;
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {steep, kDeg45, kDeg45, kDeg45},
            {true, false, false, false});
  run.Full();
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e, 1e-6));
  std::vector<CVec3<double>> wall = FaceLoop(*e.m_faces[0]);
  ASSERT_EQ(wall.size(), 3u);
  ExpectPoint(wall[2], {2, 0, 2}, 1e-6);
}

TEST(SkeletonFullRun, FiniteMaximumAddsTheTopOutline) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  run.Full(1.0);
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  for (const ssFace* f : e.m_faces) {
    std::vector<CVec3<double>> loop = FaceLoop(*f);
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_NEAR(loop[2].z, 1.0, 1e-9);
    EXPECT_NEAR(loop[3].z, 1.0, 1e-9);
    EXPECT_NEAR(PlanArea(loop), (4.0 + 2.0) / 2 * 1, 1e-9);
  }
}

TEST(SkeletonClippedRun, HeightsStayAtOrBelowTheMaximum) {
  SkeletonRun run;
  run.Outer({{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}});
  EXPECT_TRUE(run.Clipped(0.5));
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  EXPECT_LE(MaxHeight(e), 0.5 + 1e-12);
  // The last input edge's face comes first.
  EXPECT_EQ(e.m_faces[0]->source, run.rings[0]->back());
  // Every face ends in a top segment at the maximum height.
  for (const ssFace* f : e.m_faces) {
    int top = 0;
    for (const ssArc& a : f->arcs) {
      top +=
          std::fabs(a.first->point3d.z - 0.5) < 1e-9 && std::fabs(a.second->point3d.z - 0.5) < 1e-9;
    }
    EXPECT_EQ(top, 1);
  }
  double stripArea = 0;
  for (const ssFace* f : e.m_faces) stripArea += PlanArea(FaceLoop(*f));
  // The band between the outline and its inward offset by 0.5.
  EXPECT_NEAR(stripArea, 8 * 2 + 3 * 6 - (7.0 * 1.0 + 2.0 * 6.0), 1e-9);
}

TEST(SkeletonClippedRun, MixedSlopes) {
  Pts square = {{0, 0}, {6, 0}, {6, 6}, {0, 6}};
  SkeletonRun run;
  run.Outer(square, {Deg(30), Deg(60), Deg(30), Deg(60)});
  EXPECT_TRUE(run.Clipped(1.0));
  EXPECT_TRUE(FacesAreSound(*run.engine)) << DescribeFaces(*run.engine);
  EXPECT_LE(MaxHeight(*run.engine), 1.0 + 1e-12);
}

TEST(SkeletonClippedRun, AboveTheApexNothingIsCapped) {
  SkeletonRun run;
  run.Outer({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_TRUE(run.Clipped(5.0));
  EXPECT_TRUE(FacesAreSound(*run.engine)) << DescribeFaces(*run.engine);
  EXPECT_NEAR(MaxHeight(*run.engine), 1.0, 1e-9);
}

TEST(SkeletonClippedRun, VerticalEdgeApexWhereThePlanesMeet) {
  const double steep = kPi / 2 - 1e-9;
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {steep, kDeg45, kDeg45, kDeg45},
            {true, false, false, false});
  EXPECT_TRUE(run.Clipped(5.0));
  ssSkeleton& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e, 1e-6)) << DescribeFaces(e);
  // The wall's face comes last after a clipped run.
  std::vector<CVec3<double>> wall = FaceLoop(*e.m_faces.back());
  ASSERT_EQ(wall.size(), 3u);
  ExpectPoint(wall[2], {2, 0, 2}, 1e-6);
}

TEST(SkeletonClippedRun, VerticalEdgeBelowItsApex) {
  // The ends of the wall's edge slide towards each other along it; their rays are taken as
  // opposite, so they meet at the middle of the edge, on the wall's own line, where the height
  // over it is 0: the edge collapses at once. The vertical placement then puts the apex where
  // the planes of the hips meet the wall, above the maximum height, as it does above it.
  const double steep = kPi / 2 - 1e-9;
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {steep, kDeg45, kDeg45, kDeg45},
            {true, false, false, false});
  EXPECT_TRUE(run.Clipped(1.0));
  std::vector<CVec3<double>> wall = FaceLoop(*run.engine->m_faces.back());
  ASSERT_EQ(wall.size(), 3u);
  ExpectPoint(wall[2], {2, 0, 2}, 1e-6);
  // The faces away from the wall are capped at the maximum.
  std::vector<CVec3<double>> opposite = FaceLoop(*run.engine->m_faces[1]);
  ASSERT_EQ(opposite.size(), 4u);
  EXPECT_NEAR(opposite[2].z, 1.0, 1e-9);
  EXPECT_NEAR(opposite[3].z, 1.0, 1e-9);
}

}  // namespace
}  // namespace ormo::test
