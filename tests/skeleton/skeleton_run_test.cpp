// Full and clipped runs: the geometry of the faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ormo/kernel/line2d.h"
#include "skeleton_fixtures.h"
#include "skeleton_shapes.h"

namespace ormo::test {
namespace {

double MaxHeight(const skeleton::Engine& e) {
  double h = 0;
  for (const ssFace* f : e.m_faces) {
    for (const ssArc& a : f->arcs) h = std::max({h, a.first->point3d.z, a.second->point3d.z});
  }
  return h;
}

double TotalPlanArea(const skeleton::Engine& e) {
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
  skeleton::Engine& e = *run.engine;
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
  skeleton::Engine& e = *run.engine;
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
  EXPECT_TRUE(run.Full());
  skeleton::Engine& e = *run.engine;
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
  skeleton::Engine& e = *run.engine;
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
  skeleton::Engine& e = *run.engine;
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
  skeleton::Engine& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e, 1e-6));
  std::vector<CVec3<double>> wall = FaceLoop(*e.m_faces[0]);
  ASSERT_EQ(wall.size(), 3u);
  ExpectPoint(wall[2], {2, 0, 2}, 1e-6);
}

TEST(SkeletonFullRun, FiniteMaximumAddsTheTopOutline) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  run.Full(1.0);
  skeleton::Engine& e = *run.engine;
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
  skeleton::Engine& e = *run.engine;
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
  skeleton::Engine& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e, 1e-6)) << DescribeFaces(e);
  // The wall's face comes last after a clipped run.
  std::vector<CVec3<double>> wall = FaceLoop(*e.m_faces.back());
  ASSERT_EQ(wall.size(), 3u);
  ExpectPoint(wall[2], {2, 0, 2}, 1e-6);
}

TEST(SkeletonClippedRun, VerticalEdgeBelowItsApex) {
  // The ends of the wall's edge slide towards each other along it as the hips rise; they would
  // meet at its middle at height 2, so below that the wall's face is a trapezoid cut by the
  // maximum height, its top from (1, 0, 1) to (3, 0, 1).
  const double steep = kPi / 2 - 1e-9;
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {steep, kDeg45, kDeg45, kDeg45},
            {true, false, false, false});
  EXPECT_TRUE(run.Clipped(1.0));
  EXPECT_TRUE(FacesAreSound(*run.engine, 1e-6)) << DescribeFaces(*run.engine);
  std::vector<CVec3<double>> wall = FaceLoop(*run.engine->m_faces.back());
  ASSERT_EQ(wall.size(), 4u);
  ExpectPoint(wall[0], {0, 0, 0}, 1e-9);
  ExpectPoint(wall[1], {4, 0, 0}, 1e-9);
  ExpectPoint(wall[2], {3, 0, 1}, 1e-9);
  ExpectPoint(wall[3], {1, 0, 1}, 1e-9);
  // The faces away from the wall are capped at the maximum: the opposite one a trapezoid of
  // area (4 + 2) / 2, the two hips (4 + 3) / 2.
  std::vector<CVec3<double>> opposite = FaceLoop(*run.engine->m_faces[1]);
  ASSERT_EQ(opposite.size(), 4u);
  EXPECT_NEAR(opposite[2].z, 1.0, 1e-9);
  EXPECT_NEAR(opposite[3].z, 1.0, 1e-9);
  EXPECT_NEAR(PlanArea(opposite), (4.0 + 2.0) / 2, 1e-9);
  EXPECT_NEAR(PlanArea(FaceLoop(*run.engine->m_faces[0])), (4.0 + 3.0) / 2, 1e-9);
  EXPECT_NEAR(PlanArea(FaceLoop(*run.engine->m_faces[2])), (4.0 + 3.0) / 2, 1e-9);
}

// Unequal slopes. With the long sides at 30 degrees and the short ones at 60, the short faces
// are triangles reaching the ridge 4000·tan 30° high at 4000·tan 30° / tan 60° = 4000/3 from
// their edges; the long faces are trapezoids under the ridge.
TEST(SkeletonFullRun, UnequalSlopesRectangleHasItsClosedForm) {
  const double L = 12000;
  const double W = 8000;
  SkeletonRun run;
  run.Outer({{0, 0}, {L, 0}, {L, W}, {0, W}}, {Deg(30), Deg(60), Deg(30), Deg(60)});
  ASSERT_TRUE(run.Full());
  skeleton::Engine& e = *run.engine;
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  const double top = W / 2 * std::tan(Deg(30));
  const double reach = top / std::tan(Deg(60));
  const double longFace = (L + (L - 2 * reach)) / 2 * (W / 2);
  const double shortFace = W * reach / 2;
  EXPECT_NEAR(top, 2309.40108, 1e-5);
  EXPECT_NEAR(longFace, 42666666.6667, 1e-4);
  EXPECT_NEAR(shortFace, 5333333.3333, 1e-4);
  for (int i = 0; i < 4; ++i) {
    std::vector<CVec3<double>> loop = FaceLoop(*e.m_faces[i]);
    EXPECT_NEAR(PlanArea(loop), i % 2 ? shortFace : longFace, 1e-9 * L * W) << "face " << i;
  }
  EXPECT_NEAR(MaxHeight(e), top, 1e-9 * top);
}

// The highest corner of each face.
std::vector<double> FaceTops(const skeleton::Engine& e) {
  std::vector<double> tops;
  for (const ssFace* f : e.m_faces) {
    double top = 0;
    for (const ssArc& a : f->arcs) top = std::max({top, a.first->point3d.z, a.second->point3d.z});
    tops.push_back(top);
  }
  return tops;
}

// The run finishes, every face closes counter-clockwise (chained within 1e-5 mm, so that the
// short arcs between nodes a hair apart count, while the heights of one node found over two
// edges' lines, a few 1e-6 mm apart, meet) and the faces tile the outline.
::testing::AssertionResult Tiles(const skeleton::Engine& e, bool finished, double area) {
  if (!finished) return ::testing::AssertionFailure() << "the run reports failure";
  double sum = 0;
  for (size_t i = 0; i < e.m_faces.size(); ++i) {
    std::vector<CVec3<double>> loop = FaceLoop(*e.m_faces[i], 1e-5);
    if (loop.empty()) return ::testing::AssertionFailure() << "face " << i << " open";
    const double a = PlanArea(loop);
    if (a < -1e-9 * area) return ::testing::AssertionFailure() << "face " << i << " clockwise";
    sum += a;
  }
  if (!(std::fabs(sum - area) <= 1e-9 * area)) {
    return ::testing::AssertionFailure() << "faces cover " << sum << " of " << area;
  }
  return ::testing::AssertionSuccess();
}

// The five-point ring (0,0) (x,y) (10000,0) (10000,6000) (0,6000) with the bottom vertex turning
// by tiny angles, reflex (y > 0) and convex (y < 0), below and above the parallel tolerance: the
// faces close and tile the ring, and every face reaches the height it has when the vertex lies
// exactly on the line, give or take the height the vertex stands off it (and 1e-3 mm).
class SkeletonNearCollinear : public ::testing::TestWithParam<double> {};

TEST_P(SkeletonNearCollinear, FacesCloseAtTheCollinearHeights) {
  const double x = GetParam();
  SkeletonRun straight;
  straight.Outer(NearCollinearRing(x, 0));
  ASSERT_TRUE(straight.Full());
  const std::vector<double> tops = FaceTops(*straight.engine);
  for (double turn : {1e-12, 1e-10, 2e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4}) {
    for (double sign : {1.0, -1.0}) {
      const Pts ring = NearCollinearRing(x, sign * turn);
      SCOPED_TRACE("vertex at (" + std::to_string(x) + ", " + std::to_string(ring[1].y) + ")");
      SkeletonRun run;
      run.Outer(ring);
      const bool finished = run.Full();
      EXPECT_TRUE(Tiles(*run.engine, finished, PlanArea(ring)));
      const std::vector<double> got = FaceTops(*run.engine);
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], tops[i], 1e-3 + 2 * std::fabs(ring[1].y)) << "face " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, SkeletonNearCollinear,
                         ::testing::Values(500.0, 1000.0, 2500.0, 3000.0, 5000.0, 7000.0, 9000.0),
                         [](const auto& info) {
                           return "At" + std::to_string(static_cast<int>(info.param));
                         });

TEST(SkeletonNearCollinear, ReportedRings) {
  // Reflex by 2e-9 rad at the middle and by 1e-6 rad at x = 3000: below the parallel tolerance,
  // farther off the line than the distance tolerance.
  for (const CVec2<double>& bend :
       {CVec2<double>(5000, 5.0000000000000004e-06), CVec2<double>(3000, 0.0030000000000009997)}) {
    const Pts ring = {{0, 0}, bend, {10000, 0}, {10000, 6000}, {0, 6000}};
    SkeletonRun run;
    run.Outer(ring);
    const bool finished = run.Full();
    EXPECT_TRUE(Tiles(*run.engine, finished, PlanArea(ring))) << DescribeFaces(*run.engine);
    EXPECT_NEAR(MaxHeight(*run.engine), 3000, 1e-3 + 2 * bend.y);
  }
}

// Unequal slopes on the comparison's outlines, where no independent skeleton exists: the faces
// tile the outline and every corner lies on its face's slope plane.
struct SlopedFamily {
  const char* name;
  uint32_t seeds;
  Shape (*make)(uint32_t seed);
  double planeTolerance;  // mm
};

class SkeletonUnequalSlopes : public ::testing::TestWithParam<SlopedFamily> {};

std::vector<double> CycledSlopes(size_t n, uint32_t seed) {
  static const double kCycle[] = {30, 45, 60, 20, 50, 35, 70};
  std::vector<double> angles;
  for (size_t i = 0; i < n; ++i) angles.push_back(Deg(kCycle[(i + seed) % 7]));
  return angles;
}

// How far a face's corners lie off its slope plane, at most (mm).
double PlaneOffset(const ssFace& face) {
  const CVec2<double> s = face.source->segment->StartPoint();
  const CVec2<double> t = face.source->segment->EndPoint();
  const double slope = std::tan(face.source->angle);
  double offset = 0;
  for (const CVec3<double>& p : FaceLoop(face, 1e-5)) {
    offset = std::max(offset, std::fabs(p.z - slope * DistanceToLine(p.XY(), s, t)));
  }
  return offset;
}

TEST_P(SkeletonUnequalSlopes, FacesTileOnTheirPlanes) {
  const SlopedFamily& family = GetParam();
  for (uint32_t seed = 1; seed <= family.seeds; ++seed) {
    const Shape shape = family.make(seed);
    SCOPED_TRACE(shape.name);
    SkeletonRun run;
    run.Outer(shape.outer, CycledSlopes(shape.outer.size(), seed));
    double area = PlanArea(shape.outer);
    for (const Pts& hole : shape.holes) {
      run.Inner(hole, CycledSlopes(hole.size(), seed + 3));
      area += PlanArea(hole);
    }
    const bool finished = run.Full();
    EXPECT_TRUE(Tiles(*run.engine, finished, area));
    for (const ssFace* face : run.engine->m_faces) {
      EXPECT_LE(PlaneOffset(*face), family.planeTolerance);
    }
    if (HasFailure()) return;
  }
}

const SlopedFamily kSlopedFamilies[] = {
    {"UserStars", 80,
     [](uint32_t s) {
       Shape shape{"user star seed " + std::to_string(s), RadialStar(s, 8 + s % 121), {}};
       if (s % 4 == 0) {
         shape.holes = RectangleHoles(s, 1 + (s / 4) % 2, InscribedRadius(shape.outer, {0, 0}));
       }
       return shape;
     },
     1e-6},
    // On a 10 mm grid many events meet at one vertex, where the engine joins what lies within its
    // distance tolerance (1e-6 mm): such a node stands a few 1e-6 mm (3.2e-6 at most here) off
    // the planes of the faces whose heights were not found over it.
    {"SteppedFootprints", 40, [](uint32_t s) { return SteppedFootprint(s, 2 + s % 10, s % 3); },
     1e-5},
};

INSTANTIATE_TEST_SUITE_P(Families, SkeletonUnequalSlopes, ::testing::ValuesIn(kSlopedFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// Two notches from the top reach the bottom edge one after the other: the second split finds
// the piece the first one left of that edge.
TEST(SkeletonFullRun, SecondSplitOfAnEdgeFindsItsLivePiece) {
  const Pts outline = {{0, 0},       {10000, 0},   {10000, 6000}, {7500, 6000}, {6500, 1200},
                       {5500, 6000}, {4500, 6000}, {3500, 1600},  {2500, 6000}, {0, 6000}};
  SkeletonRun run;
  run.Outer(outline);
  const bool finished = run.Full();
  skeleton::Engine& e = *run.engine;
  EXPECT_TRUE(Tiles(e, finished, PlanArea(outline))) << DescribeFaces(e);
  EXPECT_TRUE(FacesAreSound(e)) << DescribeFaces(e);
  // Both notch tips split the bottom edge: two new vertices each.
  EXPECT_EQ(e.m_edges[0]->splitVertices.size(), 4u);
}


// Regular polygons of many vertices: every vertex reaches the centre at the same height, the
// events of the last ones within the rounding of nearly parallel edges of each other.
struct RegularCase {
  const char* name;
  int n;
  double degrees;
};

class SkeletonRegularPolygon : public ::testing::TestWithParam<RegularCase> {};

TEST_P(SkeletonRegularPolygon, EveryFaceIsATriangleUpToTheApex) {
  const RegularCase& c = GetParam();
  const double R = 1000;
  SkeletonRun run;
  run.Outer(RegularPolygon(c.n, R, 0.1), {Deg(c.degrees)});
  EXPECT_TRUE(run.Full());
  const skeleton::Engine& e = *run.engine;
  ASSERT_EQ(e.m_faces.size(), static_cast<size_t>(c.n));
  EXPECT_TRUE(FacesAreSound(e)) << c.name;
  const double apex = R * std::cos(kPi / c.n) * std::tan(Deg(c.degrees));
  const double footprint = 0.5 * c.n * R * R * std::sin(kTwoPi / c.n);
  const double tol = 1e-9 * (1 + apex);
  int triangles = 0;
  double sum = 0;
  for (const ssFace* f : e.m_faces) {
    std::vector<CVec3<double>> loop = FaceLoop(*f);
    if (loop.size() != 3) continue;
    ++triangles;
    sum += PlanArea(loop);
    EXPECT_NEAR(loop[2].x, 0, tol);
    EXPECT_NEAR(loop[2].y, 0, tol);
    EXPECT_NEAR(loop[2].z, apex, tol);
  }
  EXPECT_EQ(triangles, c.n);
  EXPECT_NEAR(sum, footprint, 1e-9 * footprint);
  EXPECT_NEAR(MaxHeight(e), apex, tol);
}

const RegularCase kRegularCases[] = {
    {"Sides1024", 1024, 45},
    {"Sides2048", 2048, 45},
    {"Sides4096", 4096, 45},
    {"Sides4096At30", 4096, 30},
};

INSTANTIATE_TEST_SUITE_P(Sizes, SkeletonRegularPolygon, ::testing::ValuesIn(kRegularCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
