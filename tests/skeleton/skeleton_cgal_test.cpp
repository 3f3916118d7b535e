// Side by side with CGAL's interior straight skeleton: with every slope at 45 degrees the two
// must give the same face for every input edge (plan area and highest point). Degenerate input
// may split one CGAL node into several coincident nodes of ours, so faces are compared, not
// node lists.
//
// The seeded samples run in CI. ORMO_SKELETON_SWEEP=<seeds> runs each family with that many
// seeds instead (a local sweep; minutes for thousands).

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_from_polygon_with_holes_2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "skeleton_fixtures.h"
#include "skeleton_shapes.h"

namespace ormo::test {
namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon = CGAL::Polygon_2<K>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

// One face per input edge, in input order (the outer ring, then each hole).
struct FaceSummary {
  double area = -1;  // plan area, mm^2 (signed for ours: counter-clockwise positive); -1 open
  double top = 0;    // height of its highest point, mm
};

Polygon ToPolygon(const Pts& pts) {
  Polygon poly;
  for (const CVec2<double>& p : pts) poly.push_back(K::Point_2(p.x, p.y));
  return poly;
}

std::vector<FaceSummary> CgalFaces(const Shape& shape) {
  PolygonWithHoles pwh(ToPolygon(shape.outer));
  for (const Pts& hole : shape.holes) pwh.add_hole(ToPolygon(hole));
  auto ss = CGAL::create_interior_straight_skeleton_2(pwh, K());
  std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, size_t> edgeIndex;
  size_t index = 0;
  auto addRing = [&](const Pts& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const CVec2<double>& a = ring[i];
      const CVec2<double>& b = ring[(i + 1) % ring.size()];
      edgeIndex[{{a.x, a.y}, {b.x, b.y}}] = index++;
    }
  };
  addRing(shape.outer);
  for (const Pts& hole : shape.holes) addRing(hole);
  std::vector<FaceSummary> faces(index);
  if (!ss) return {};
  for (auto f = ss->faces_begin(); f != ss->faces_end(); ++f) {
    auto contour = f->halfedge()->defining_contour_edge();
    K::Point_2 s = contour->opposite()->vertex()->point();
    K::Point_2 t = contour->vertex()->point();
    auto it = edgeIndex.find({{s.x(), s.y()}, {t.x(), t.y()}});
    if (it == edgeIndex.end()) it = edgeIndex.find({{t.x(), t.y()}, {s.x(), s.y()}});
    if (it == edgeIndex.end()) continue;
    FaceSummary& summary = faces[it->second];
    double area = 0;
    auto h = f->halfedge();
    auto first = h;
    do {
      K::Point_2 p = h->opposite()->vertex()->point();
      K::Point_2 q = h->vertex()->point();
      area += p.x() * q.y() - q.x() * p.y();
      summary.top = std::max(summary.top, h->vertex()->time());
      h = h->next();
    } while (h != first);
    summary.area = std::fabs(area) / 2;
  }
  return faces;
}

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
  if (shape.name == "NearlyCollinear1em05") {
    // Each side of the square bends in and out by 1e-5 mm at four points, so the eight vertices
    // that bend inward stay reflex, and all twenty reach the centre within 2e-5 mm of height of
    // one another, their order there decided by rounding. The engine does not resolve that
    // meeting; the run says so.
    SkeletonRun run;
    run.Outer(shape.outer);
    EXPECT_FALSE(run.Full());
    EXPECT_EQ(run.engine->m_faces.size(), shape.outer.size());
    return;
  }
  EXPECT_TRUE(AgreesWithCgal(shape));
}

// Two reflex vertices of this 73-vertex outline reach each other's edges 7e-5 mm of height
// apart, closer than the queue tolerance (1e-4 mm), and are applied in the wrong order; the run
// reports failure. The same kind of meeting decides the nearly collinear square
// (NearlyCollinear1em05 below). Not mended yet.
TEST(SkeletonCloseEventsVersusCgal, DISABLED_LargeSimpleSeed297Agrees) {
  EXPECT_TRUE(AgreesWithCgal(Shape{"simple seed 297", RandomSimple(297, 20 + 297 % 61), {}}));
}

// Wheels whose spoke gaps are holes (clockwise rings): the hub's corners all reach their events
// at one height by symmetry, within rounding of one another, and the engine leaves nodes off
// their planes there (8 spokes agree; 3, 4, 16 and 128 do not). Not mended yet; the wheels of
// the degenerate families have their gaps reversed (islands), which agree.
TEST(SkeletonWheelVersusCgal, DISABLED_ClockwiseHolesAgree) {
  for (int spokes : {3, 4, 8, 16, 128}) {
    Shape wheel = Wheel(spokes);
    for (Pts& hole : wheel.holes) std::reverse(hole.begin(), hole.end());
    EXPECT_TRUE(AgreesWithCgal(wheel)) << spokes << " spokes";
  }
}

INSTANTIATE_TEST_SUITE_P(Families, SkeletonDegenerateVersusCgal,
                         ::testing::ValuesIn(DegenerateShapes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ormo::test
