// Side by side with CGAL's interior straight skeleton: with every slope at 45 degrees the two
// must give the same face for every input edge (plan area and highest point). Degenerate input
// may split one CGAL node into several coincident nodes of ours, so faces are compared, not
// node lists.
//
// The seeded samples run in CI. ORMO_SKELETON_SWEEP=<seeds> runs each family with that many
// seeds instead (a local sweep; minutes for thousands).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "skeleton_cgal_oracle.h"
#include "skeleton_fixtures.h"
#include "skeleton_shapes.h"

namespace ormo::test {
namespace {

// What the faces cover: the rings' signed areas summed, the footprint less its holes (a ring
// given counter-clockwise among the holes, as the wheels' are, is swept as an island and covered
// twice).
double Footprint(const Shape& shape) {
  double area = PlanArea(shape.outer);
  for (const Pts& hole : shape.holes) area += PlanArea(hole);
  return area;
}

// Per input edge: plan area within 1e-6 of CGAL's (relative; slivers within 1e-11 of the
// footprint, the rounding of their corners) and highest point within 1e-4 mm; every face closed
// and counter-clockwise; face areas summing to the footprint within 1e-9; the run reporting
// success.
::testing::AssertionResult AgreesWithCgal(const Shape& shape) {
  SkeletonRun run;
  run.Outer(shape.outer);
  for (const Pts& hole : shape.holes) run.Inner(hole);
  const bool finished = run.Full();
  const skeleton::Engine& e = *run.engine;
  std::vector<FaceSummary> theirs = CgalFaces(shape);
  std::ostringstream out;
  out.precision(12);
  int bad = 0;
  if (!finished) {
    out << "the run reports failure; ";
    ++bad;
  }
  if (theirs.size() != e.m_faces.size()) {
    out << e.m_faces.size() << " faces, CGAL " << theirs.size() << "; ";
    ++bad;
  }
  const double footprint = Footprint(shape);
  double sum = 0;
  for (size_t i = 0; i < std::min(e.m_faces.size(), theirs.size()); ++i) {
    FaceSummary ours;
    std::vector<CVec3<double>> loop = FaceLoop(*e.m_faces[i], 1e-6);
    if (!loop.empty()) ours.area = PlanArea(loop);
    for (const ssArc& arc : e.m_faces[i]->arcs) {
      ours.top = std::max({ours.top, arc.first->point3d.z, arc.second->point3d.z});
    }
    sum += std::max(ours.area, 0.0);
    const double areaTol = std::max(1e-6 * theirs[i].area, 1e-11 * footprint);
    const bool areaOk = ours.area >= 0 && std::fabs(ours.area - theirs[i].area) <= areaTol;
    const bool topOk = std::fabs(ours.top - theirs[i].top) <= 1e-4;
    if (areaOk && topOk) continue;
    if (++bad > 4) continue;
    out << "edge " << i << ": area " << ours.area << " vs " << theirs[i].area << ", top "
        << ours.top << " vs " << theirs[i].top << "; ";
  }
  if (!(std::fabs(sum - footprint) <= 1e-9 * footprint)) {
    out << "face areas sum to " << sum << " for " << footprint << "; ";
    ++bad;
  }
  if (bad) return ::testing::AssertionFailure() << shape.name << ": " << out.str();
  return ::testing::AssertionSuccess();
}

// Seeds of one family: the CI sample, or ORMO_SKELETON_SWEEP of them.
uint32_t Seeds(uint32_t sample) {
  const char* sweep = std::getenv("ORMO_SKELETON_SWEEP");
  if (sweep && std::atoi(sweep) > 0) return static_cast<uint32_t>(std::atoi(sweep));
  return sample;
}

struct RandomFamily {
  const char* name;
  uint32_t seeds;  // the CI sample
  std::function<Shape(uint32_t seed)> make;
  bool sweeps = true;  // a local sweep runs more seeds
};

class SkeletonVersusCgal : public ::testing::TestWithParam<RandomFamily> {};

TEST_P(SkeletonVersusCgal, EverySeedAgrees) {
  const RandomFamily& family = GetParam();
  int failures = 0;
  const uint32_t seeds = family.sweeps ? Seeds(family.seeds) : family.seeds;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    ::testing::AssertionResult agrees = AgreesWithCgal(family.make(seed));
    EXPECT_TRUE(agrees);
    if (!agrees && ++failures >= 5) break;
  }
}

// Star footprints as users draw them: 8 to 128 vertices at equal angles, radii 5 to 10 m, every
// fourth with one or two rectangular courtyards.
Shape UserStar(uint32_t seed) {
  Shape shape;
  shape.name = "user star seed " + std::to_string(seed);
  shape.outer = RadialStar(seed, 8 + seed % 121);
  if (seed % 4 == 0) {
    shape.holes = RectangleHoles(seed, 1 + (seed / 4) % 2, InscribedRadius(shape.outer, {0, 0}));
  }
  return shape;
}

const RandomFamily kFamilies[] = {
    {"UserStars", 320, UserStar},
    {"SteppedFootprints", 120, [](uint32_t s) { return SteppedFootprint(s, 2 + s % 10, s % 3); }},
    {"LargeSimple", 60,
     [](uint32_t s) {
       return Shape{"simple seed " + std::to_string(s), RandomSimple(s, 20 + s % 61), {}};
     }},
    // The large random outlines whose faces the determinism test records (their size grows with
    // the seed, so a sweep leaves them as they are).
    {"RecordedLargeSimple", 6,
     [](uint32_t s) {
       return Shape{"simple seed " + std::to_string(s), RandomSimple(s, 40 + 20 * s), {}};
     },
     false},
    {"Courtyards", 12,
     [](uint32_t s) {
       const int chords = 1 << (s % 6);
       return Shape{
           "courtyard of " + std::to_string(chords) + " chords", ChordedCourtyard(chords), {}};
     }},
    // Rounded squares with their corners cut into chords as the earthwork builder cuts arcs:
    // sizes 40 mm to 40 m, corner radii 0.4 to 0.9 of the half side (the 4 mm hole at the
    // builder's slopes is skeleton_chorded_hole_test's).
    {"ChordedRoundedSquares", 16,
     [](uint32_t s) {
       const double half = 20 * std::pow(10.0, s % 4);
       const double r = half * (0.4 + 0.5 * ((s / 4) % 4) / 3);
       return Shape{"chorded rounded square seed " + std::to_string(s),
                    ChordedRoundedSquare({10, 10}, half, r),
                    {}};
     },
     false},
    // Small ones, 4 and 10 mm, corner radii 0.25 to 0.9 of the half side (0.5 to 4.5 mm): their
    // chords vanish within the queue tolerance of one another. Corners of 0.2 mm still fail.
    {"SmallChordedRoundedSquares", 6,
     [](uint32_t s) {
       const double half = s % 2 ? 2 : 5;
       const double r = half * (s <= 2 ? 0.25 : s <= 4 ? 0.5 : 0.9);
       return Shape{"small chorded rounded square seed " + std::to_string(s),
                    ChordedRoundedSquare({10, 10}, half, r),
                    {}};
     },
     false},
    {"Stars", 100,
     [](uint32_t s) {
       return Shape{"star seed " + std::to_string(s), RandomStar(s, 5 + s % 12), {}};
     }},
    {"HoledStars", 40,
     [](uint32_t s) {
       Pts outer = RandomStar(s + 1000, 6 + s % 8);
       double r = InscribedRadius(outer, {0, 0});
       return Shape{"holed star seed " + std::to_string(s), outer,
                    RandomHoles(s, 1 + s % 3, {0, 0}, r)};
     }},
    {"Combs", 40,
     [](uint32_t s) {
       return Shape{"comb seed " + std::to_string(s), RandomComb(s, 2 + s % 12), {}};
     }},
    {"Simple", 40,
     [](uint32_t s) {
       return Shape{"simple seed " + std::to_string(s), RandomSimple(s, 5 + s % 10), {}};
     }},
};

INSTANTIATE_TEST_SUITE_P(Families, SkeletonVersusCgal, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

class SkeletonDegenerateVersusCgal : public ::testing::TestWithParam<Shape> {};

TEST_P(SkeletonDegenerateVersusCgal, SameFaces) {
  const Shape& shape = GetParam();
  if (shape.name == "Star3") {
    // A three-pointed star at ratio 0.5 is a triangle with its edge midpoints as vertices:
    // all six vertices reach the incentre at once. CGAL's inexact constructions give faces of
    // unequal areas; the closed form is six equal faces reaching the inradius.
    SkeletonRun run;
    run.Outer(shape.outer);
    EXPECT_TRUE(run.Full());
    const double side = 1000 * std::sqrt(3.0);
    const double triangle = std::sqrt(3.0) / 4 * side * side;
    for (const ssFace* face : run.engine->m_faces) {
      EXPECT_NEAR(std::fabs(PlanArea(FaceLoop(*face, 1e-3))), triangle / 6, 1e-7 * triangle);
    }
    return;
  }
  EXPECT_TRUE(AgreesWithCgal(shape));
}

// Two reflex vertices of this 73-vertex outline reach each other's edges 7e-5 mm of height
// apart, closer than the queue tolerance (1e-4 mm), so the queue holds their splits equal. The
// higher came out first, cut the edge the lower one was about to reach, and the run reported
// failure; the lower split is now made first.
TEST(SkeletonCloseEventsVersusCgal, LargeSimpleSeed297Agrees) {
  EXPECT_TRUE(AgreesWithCgal(Shape{"simple seed 297", RandomSimple(297, 20 + 297 % 61), {}}));
}

// A wheel whose spoke gaps are holes (clockwise rings), as CGAL takes them: the wheels of the
// degenerate families have their gaps reversed (islands).
Shape WheelWithHoles(int spokes) {
  Shape wheel = Wheel(spokes);
  for (Pts& hole : wheel.holes) std::reverse(hole.begin(), hole.end());
  return wheel;
}

// The two corners of the hub on either side of a spoke reach each other head on, at one height
// within rounding, each at the far end of the edge the other cuts; the loop is cut at the corner
// there, and the faces agree with CGAL's.
TEST(SkeletonWheelVersusCgal, ClockwiseHolesAgree) {
  for (int spokes : {3, 4, 8}) EXPECT_TRUE(AgreesWithCgal(WheelWithHoles(spokes))) << spokes;
}

// With 16 and 128 spokes the rim also pinches at one height on every gap's axis, where four
// edges meet. CGAL's rounding breaks those ties one way or the other from gap to gap, and its
// faces lose the wheel's symmetry (so do both engines' faces on a copy moved by 1e-3 mm). Ours
// keep it: the run succeeds, every face closes on its plane and the faces tile the footprint;
// the faces of edges that the wheel's rotations and mirrors map onto each other are equal; the
// faces of the rim and of the gaps' outer sides reach where the rim pinches, c (R - d) / (1 + c)
// with c = cos(pi / 2n) and d = 0.85 R cos(3 pi / 4n) the outer side's distance from the centre,
// and those of the gaps' inner sides reach the centre, 0.3 R cos(3 pi / 4n) high.
TEST(SkeletonWheelVersusCgal, ClockwiseHolesKeepTheirSymmetry) {
  for (int spokes : {16, 128}) {
    SCOPED_TRACE(spokes);
    const Shape wheel = WheelWithHoles(spokes);
    SkeletonRun run;
    run.Outer(wheel.outer);
    for (const Pts& hole : wheel.holes) run.Inner(hole);
    ASSERT_TRUE(run.Full());
    EXPECT_TRUE(FacesAreSound(*run.engine, 1e-6));
    const std::vector<ssFace*>& faces = run.engine->m_faces;
    const size_t rim = 2 * spokes;
    ASSERT_EQ(faces.size(), rim + 4 * spokes);
    std::vector<double> area(faces.size());
    std::vector<double> top(faces.size());
    double sum = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      std::vector<CVec3<double>> loop = FaceLoop(*faces[i], 1e-6);
      ASSERT_FALSE(loop.empty()) << "face " << i;
      area[i] = PlanArea(loop);
      for (const CVec3<double>& p : loop) top[i] = std::max(top[i], p.z);
      sum += area[i];
    }
    const double footprint = Footprint(wheel);
    EXPECT_NEAR(sum, footprint, 1e-9 * footprint);
    // Classes: the rim's edges; per gap its inner side, its two radial sides, its outer side.
    auto kind = [rim](size_t i) -> int {
      return i < rim ? 0 : 1 + ((i - rim) % 4 == 3 ? 1 : (i - rim) % 4);
    };
    std::vector<double> first(5, -1);
    for (size_t i = 0; i < faces.size(); ++i) {
      double& a = first[kind(i)];
      if (a < 0) a = area[i];
      EXPECT_NEAR(area[i], a, 1e-9 * footprint) << "face " << i;
    }
    const double R = 1000;
    const double c = std::cos(kPi / (2 * spokes));
    const double d = 0.85 * R * std::cos(3 * kPi / (4 * spokes));
    const double pinch = c * (R - d) / (1 + c);
    const double centre = 0.3 * R * std::cos(3 * kPi / (4 * spokes));
    for (size_t i = 0; i < faces.size(); ++i) {
      if (kind(i) == 0 || kind(i) == 3) {
        EXPECT_NEAR(top[i], pinch, 1e-6) << "face " << i;
      } else if (kind(i) == 1) {
        EXPECT_NEAR(top[i], centre, 1e-6) << "face " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, SkeletonDegenerateVersusCgal,
                         ::testing::ValuesIn(DegenerateShapes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ormo::test
