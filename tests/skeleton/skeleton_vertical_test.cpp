// Outlines with vertical (gable) faces. A vertical edge stays where it is while its sloped
// neighbours rise; its ends slide along it towards each other and meet where the neighbours'
// slope planes cross its vertical plane. The faces of such outlines must close on their planes
// and tile the footprint like those of any other outline.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "skeleton_fixtures.h"
#include "skeleton_shapes.h"

namespace ormo::test {
namespace {

// The angle the callers give a vertical edge, with its vertical flag.
const double kWall = kPi / 2 - 1e-9;
// The angle the roof builder gives its vertical edges, 1.57e-4 rad short of a right angle: the
// engine stands such an edge still all the same, as it does every edge flagged vertical.
const double kRoofWall = 1.5706217938696971;

// A run of one outer ring with the flagged edges vertical and the others at the given slopes.
struct WallRun {
  SkeletonRun run;
  bool finished = false;
  WallRun(const Pts& pts, std::vector<double> angles, const std::vector<bool>& walls,
          double wall = kWall, const std::vector<Pts>& holes = {}) {
    if (angles.size() == 1) angles.assign(pts.size(), angles[0]);
    for (size_t i = 0; i < walls.size(); ++i) {
      if (walls[i]) angles[i] = wall;
    }
    run.Outer(pts, angles, walls);
    for (const Pts& hole : holes) run.Inner(hole);
    finished = run.Full();
  }
  const skeleton::Engine& engine() const { return *run.engine; }
  std::vector<CVec3<double>> Loop(size_t face) const { return FaceLoop(*engine().m_faces[face]); }
};

double Top(const std::vector<CVec3<double>>& loop) {
  double top = 0;
  for (const CVec3<double>& p : loop) top = std::max(top, p.z);
  return top;
}

// One outline with closed-form faces: the plan area of each face (0 for the vertical ones) and
// the height of the ridge.
struct GableCase {
  std::string name;
  Pts outline;
  std::vector<double> angles;
  std::vector<bool> walls;
  std::vector<double> areas;
  double ridge;
  double wall = kWall;  // the angle of the vertical edges
};

std::ostream& operator<<(std::ostream& out, const GableCase& c) { return out << c.name; }

const double kL = 12000;
const double kW = 8000;
const Pts kRectangle = {{0, 0}, {kL, 0}, {kL, kW}, {0, kW}};
// An L: a wing 12000 long and 4000 wide along x, and one 10000 long along y.
const Pts kEll = {{0, 0}, {12000, 0}, {12000, 4000}, {4000, 4000}, {4000, 10000}, {0, 10000}};

std::vector<GableCase> GableCases() {
  const double t30 = std::tan(Deg(30));
  // Bottom at 30 degrees and top at 60: the ridge lies where y·tan 30 = (W - y)·tan 60, at
  // y = 3W/4.
  const double ridge3060 = 0.75 * kW * t30;
  return {
      // A hip at x = 0 and a gable at x = L: the ridge runs from (W/2, W/2) to the gable.
      {"RectangleOneGable",
       kRectangle,
       {kDeg45},
       {false, true, false, false},
       {(kL + kL - kW / 2) / 2 * (kW / 2), 0, (kL + kL - kW / 2) / 2 * (kW / 2), kW * kW / 4},
       kW / 2},
      {"RectangleTwoGables",
       kRectangle,
       {kDeg45},
       {false, true, false, true},
       {kL * kW / 2, 0, kL * kW / 2, 0},
       kW / 2},
      {"RectangleTwoGablesRoofAngle",
       kRectangle,
       {kDeg45},
       {false, true, false, true},
       {kL * kW / 2, 0, kL * kW / 2, 0},
       kW / 2,
       kRoofWall},
      {"RectangleTwoGablesUnequalSlopes",
       kRectangle,
       {Deg(30), kDeg45, Deg(60), kDeg45},
       {false, true, false, true},
       {kL * 0.75 * kW, 0, kL * 0.25 * kW, 0},
       ridge3060},
      // The wings' ridges (y = 2000 and x = 2000, height 2000) meet over (2000, 2000), where
      // the valley from the inner corner arrives; the long wing ends in the gable at x = 12000.
      {"EllOneGable",
       kEll,
       {kDeg45},
       {false, true, false, false, false, false},
       {(12000.0 + 10000) / 2 * 2000, 0, (8000.0 + 10000) / 2 * 2000, 6000.0 * 2000,
        4000.0 * 2000 / 2, (10000.0 + 6000) / 2 * 2000},
       2000},
      {"EllTwoGables",
       kEll,
       {kDeg45},
       {false, true, false, false, true, false},
       {(12000.0 + 10000) / 2 * 2000, 0, (8000.0 + 10000) / 2 * 2000, (6000.0 + 8000) / 2 * 2000, 0,
        (10000.0 + 8000) / 2 * 2000},
       2000},
  };
}

class SkeletonGable : public ::testing::TestWithParam<GableCase> {};

TEST_P(SkeletonGable, FacesHaveTheirClosedForm) {
  const GableCase& c = GetParam();
  WallRun w(c.outline, c.angles, c.walls, c.wall);
  ASSERT_TRUE(w.finished) << DescribeFaces(w.engine());
  EXPECT_TRUE(FacesAreSound(w.engine(), 1e-6)) << DescribeFaces(w.engine());
  ASSERT_EQ(w.engine().m_faces.size(), c.outline.size());
  double ridge = 0;
  for (size_t i = 0; i < c.outline.size(); ++i) {
    std::vector<CVec3<double>> loop = w.Loop(i);
    ASSERT_FALSE(loop.empty()) << "face " << i;
    EXPECT_NEAR(PlanArea(loop), c.areas[i], 1e-6 * kL * kW) << "face " << i;
    ridge = std::max(ridge, Top(loop));
    if (c.walls[i]) {
      // The wall's face is the triangle under the ridge's end, standing on its edge.
      ASSERT_EQ(loop.size(), 3u) << "face " << i;
      const CVec2<double> a = c.outline[i];
      const CVec2<double> b = c.outline[(i + 1) % c.outline.size()];
      EXPECT_NEAR(Top(loop), c.ridge, 1e-6) << "face " << i;
      EXPECT_LT(DistanceToLine(loop[2].XY(), a, b), 1e-6) << "face " << i;
    }
  }
  EXPECT_NEAR(ridge, c.ridge, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Outlines, SkeletonGable, ::testing::ValuesIn(GableCases()),
                         [](const ::testing::TestParamInfo<GableCase>& info) {
                           return info.param.name;
                         });

// Seeded outlines with vertical edges: every run finishes, every face closes with its corners
// on its plane, and the faces' plan areas sum to the footprint.
struct WallFamily {
  std::string name;
  uint32_t seeds;
  std::function<Pts(uint32_t)> outline;
  std::function<std::vector<bool>(size_t, uint32_t)> walls;
  double tol;           // corners on their planes and chained, mm
  double wall = kWall;  // the angle of the vertical edges
  // Courtyards (45 degrees, no walls), none when empty.
  std::function<std::vector<Pts>(uint32_t)> holes = nullptr;
  // Seeds known not to close yet, at most this many; 0: every seed must.
  int open = 0;
};

std::ostream& operator<<(std::ostream& out, const WallFamily& f) { return out << f.name; }

std::vector<bool> FirstEdge(size_t n, uint32_t) {
  std::vector<bool> walls(n, false);
  walls[0] = true;
  return walls;
}

// About every fourth edge, neighbours (a corner of two walls) included where the ring wraps.
std::vector<bool> SeveralEdges(size_t n, uint32_t seed) {
  std::vector<bool> walls(n, false);
  for (size_t i = 0; i < n; ++i) walls[i] = (i * 7 + seed) % 4 == 0;
  return walls;
}

std::vector<WallFamily> WallFamilies() {
  return {
      {"StarsFirstEdge", 100, [](uint32_t s) { return RandomStar(s, 5 + s % 12); }, FirstEdge,
       1e-6},
      {"StarsSeveralEdges", 100, [](uint32_t s) { return RandomStar(s, 5 + s % 12); }, SeveralEdges,
       1e-6},
      {"UserStarsFirstEdge", 100, [](uint32_t s) { return RadialStar(s, 8 + s % 60); }, FirstEdge,
       1e-6},
      {"CombsFirstEdge", 40, [](uint32_t s) { return RandomComb(s, 2 + s % 12); }, FirstEdge, 1e-6},
      {"SimpleFirstEdge", 40, [](uint32_t s) { return RandomSimple(s, 5 + s % 10); }, FirstEdge,
       1e-6},
      {"SteppedFirstEdge", 60, [](uint32_t s) { return SteppedFootprint(s, 2 + s % 8, 0).outer; },
       FirstEdge, 1e-6},
      {"StarsSeveralEdgesRoofAngle", 100, [](uint32_t s) { return RandomStar(s, 5 + s % 12); },
       SeveralEdges, 1e-6, kRoofWall},
      {"CombsFirstEdgeRoofAngle", 40, [](uint32_t s) { return RandomComb(s, 2 + s % 12); },
       FirstEdge, 1e-6, kRoofWall},
      {"SteppedFirstEdgeRoofAngle", 60,
       [](uint32_t s) { return SteppedFootprint(s, 2 + s % 8, 0).outer; }, FirstEdge, 1e-6,
       kRoofWall},
      // Several walls on stepped footprints with courtyards: two walls on one line (a column's
      // steps at both ends) send their reflex ends towards each other along it, and the node
      // where they meet lies between two walls. Every seed closes but seed 7, where a convex
      // corner reaches a split's point as the split is made and the event lands 2.4e-6 mm off
      // it along their common ray.
      {"SteppedSeveralEdgesCourtyards", 60,
       [](uint32_t s) { return SteppedFootprint(s, 2 + s % 8, s % 3).outer; }, SeveralEdges, 1e-6,
       kWall, [](uint32_t s) { return SteppedFootprint(s, 2 + s % 8, s % 3).holes; }, 1},
      // Concave outlines with several walls where a wall's end is reflex: the wall's line
      // extends beyond its edge as the wavefront rises, and its reflex end's splits and the
      // events beside it are not yet right on every outline. The counts are today's: user
      // stars of 8-67 vertices 94 of 100 close, of 20-160 vertices 79 of 100, with one or two
      // courtyards 79 of 100; random simple outlines of 20-80 vertices 34 of 60. The counts may
      // only go down. Those of 5-14 vertices all close (seed 28 has a corner of two walls).
      {"UserStarsSeveralEdges", 100, [](uint32_t s) { return RadialStar(s, 8 + s % 60); },
       SeveralEdges, 1e-6, kWall, nullptr, 6},
      {"LargeUserStarsSeveralEdges", 100, [](uint32_t s) { return RadialStar(s, 20 + s % 141); },
       SeveralEdges, 1e-6, kWall, nullptr, 21},
      {"LargeUserStarsSeveralEdgesCourtyards", 100,
       [](uint32_t s) { return RadialStar(s, 20 + s % 141); }, SeveralEdges, 1e-6, kWall,
       [](uint32_t s) {
         return RectangleHoles(s, 1 + s % 2, InscribedRadius(RadialStar(s, 20 + s % 141), {0, 0}));
       },
       21},
      {"SimpleSeveralEdges", 40, [](uint32_t s) { return RandomSimple(s, 5 + s % 10); },
       SeveralEdges, 1e-6},
      {"LargeSimpleSeveralEdges", 60, [](uint32_t s) { return RandomSimple(s, 20 + s % 61); },
       SeveralEdges, 1e-6, kWall, nullptr, 26},
  };
}

class SkeletonWallFamily : public ::testing::TestWithParam<WallFamily> {};

TEST_P(SkeletonWallFamily, FacesCloseAndTile) {
  const WallFamily& family = GetParam();
  int open = 0;
  for (uint32_t seed = 1; seed <= family.seeds; ++seed) {
    Pts outline = family.outline(seed);
    std::vector<Pts> holes = family.holes ? family.holes(seed) : std::vector<Pts>{};
    WallRun w(outline, {kDeg45}, family.walls(outline.size(), seed), family.wall, holes);
    ::testing::AssertionResult sound = FacesAreSound(w.engine(), family.tol);
    double sum = 0;
    for (size_t i = 0; i < w.engine().m_faces.size(); ++i) {
      sum += PlanArea(FaceLoop(*w.engine().m_faces[i], family.tol));
    }
    double footprint = PlanArea(outline);
    for (const Pts& hole : holes) footprint += PlanArea(hole);  // clockwise: negative
    const bool tiles = std::fabs(sum - footprint) <= 1e-9 * footprint;
    if (family.open > 0) {
      if (!w.finished || !sound || !tiles) ++open;
      continue;
    }
    EXPECT_TRUE(w.finished) << "seed " << seed;
    EXPECT_TRUE(sound) << "seed " << seed;
    EXPECT_NEAR(sum, footprint, 1e-9 * footprint) << "seed " << seed;
    if (HasFailure()) break;
  }
  EXPECT_LE(open, family.open);
}

INSTANTIATE_TEST_SUITE_P(Families, SkeletonWallFamily, ::testing::ValuesIn(WallFamilies()),
                         [](const ::testing::TestParamInfo<WallFamily>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace ormo::test
