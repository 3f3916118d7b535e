// A hole with rounded corners as the earthwork builder hands it to the engine: the hole's ring
// counter-clockwise (its wavefront moves into the hole), each corner arc cut into 25 chords that
// crowd toward the arc's ends, every record at the slope atan(H / |v|) of the hole's value v,
// chords carrying their arc, collinear mode 1, a full run up to H.
//
// The chords of a small corner all vanish within a few thousandths of the corner's collapse
// height, many of them closer together than the queue tells apart. Taken out of order, an edge
// could lose both neighbours to events above its own collapse and stay in the wavefront running
// backwards: the corner's middle chord face then doubled back and ran on up to H, and the run
// reported failure (hole 4 x 4, r = 1, v = -3; and wherever r / |v| <= 0.5).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "skeleton_cgal_oracle.h"
#include "skeleton_fixtures.h"

namespace ormo::test {
namespace {

constexpr double kTop = 10;  // the body's height H
constexpr double kHalf = 2;  // the hole is 4 x 4
const CVec2<double> kCentre{10, 10};

struct ChordedHole {
  const char* name;
  double value;   // the hole's value: the slope is atan(H / |value|)
  double radius;  // corner radius
};

void PrintTo(const ChordedHole& c, std::ostream* os) { *os << c.name; }

// The engine run on one hole, its records made as the builder makes them.
class HoleRun {
 public:
  explicit HoleRun(const ChordedHole& hole)
      : pts(ChordedRoundedSquare(kCentre, kHalf, hole.radius)) {
    const CVec2<double> centres[4] = {
        {kCentre.x + kHalf - hole.radius, kCentre.y - kHalf + hole.radius},
        {kCentre.x + kHalf - hole.radius, kCentre.y + kHalf - hole.radius},
        {kCentre.x - kHalf + hole.radius, kCentre.y + kHalf - hole.radius},
        {kCentre.x - kHalf + hole.radius, kCentre.y - kHalf + hole.radius}};
    for (int k = 0; k < 4; ++k) {
      const double start = -kPi / 2 + k * kPi / 2;
      arcs[k] = new CArc2d(centres[k], hole.radius, start, start + kPi / 2, 1);
    }
    tan = kTop / std::fabs(hole.value);
    std::vector<tLine*>* ring = NewRing(pts, {std::atan(tan)});
    for (size_t i = 0; i < ring->size(); ++i) {
      tLine* record = (*ring)[i];
      record->loopIndex = 1;
      if (IsChord(i)) {
        // A counter-clockwise arc in the hole's counter-clockwise ring bulges to the right of
        // its chord: the builder marks its chords not convex.
        record->curve = record->outlineCurve = arcs[i / (kChordsPerArc + 1)];
        record->arcConvex = false;
      }
    }
    run.rings.push_back(ring);
    run.skel->SetCollinearMode(1);
    run.skel->AddOuterPolygon(ring);
  }
  ~HoleRun() {
    run.skel.reset();
    for (CArc2d* arc : arcs) arc->Free();
  }
  HoleRun(const HoleRun&) = delete;
  HoleRun& operator=(const HoleRun&) = delete;

  static bool IsChord(size_t i) { return i % (kChordsPerArc + 1) != 0; }

  // The highest point of face i.
  double Top(size_t i) const {
    double top = 0;
    for (const ssArc& arc : run.engine->m_faces[i]->arcs) {
      top = std::max({top, arc.first->point3d.z, arc.second->point3d.z});
    }
    return top;
  }

  Pts pts;
  CArc2d* arcs[4] = {};
  double tan = 1;
  SkeletonRun run;
};

// How far the chords stand inside their arc at most: the sagitta of the widest (middle) chord.
double ChordSagitta(double r) {
  const auto end = [](int i) { return (std::sin(2 * (i * (kPi / 50) - kPi / 4)) + 1) / 2; };
  const double span = (end(kChordsPerArc / 2 + 1) - end(kChordsPerArc / 2)) * kPi / 2;
  return r * (1 - std::cos(span / 2));
}

class SkeletonChordedHole : public ::testing::TestWithParam<ChordedHole> {};

// The run finishes; the faces close on their planes and tile the hole. Each corner's chords
// end where the corner's cone has its apex, r tan(angle), up to the chords' offset inside the
// arc (a corner of two lines moving in along the diagonal reaches a line s nearer sqrt(2) /
// (sqrt(2)
// - 1) s later); the straight edges' faces reach where the hole closes to a point, 2 tan(angle),
// or stop at H. Face by face the plan and the highest point agree with CGAL's skeleton of the
// same ring (heights tan(angle) times its distances) wherever the face closes below H.
TEST_P(SkeletonChordedHole, ClosesAtTheClosedFormHeights) {
  const ChordedHole& hole = GetParam();
  HoleRun h(hole);
  ASSERT_TRUE(h.run.Full(kTop)) << DescribeFaces(*h.run.engine);
  const skeleton::Engine& e = *h.run.engine;
  ASSERT_EQ(e.m_faces.size(), h.pts.size());
  // The engine's own plane tolerance here, 1e-6 (1 + H + diagonal): where the corner's chords
  // vanish within its distance tolerance of one another, it joins them in one node.
  EXPECT_TRUE(FacesAreSound(e, 1e-5));

  // A hole that closes below H is covered by the faces.
  const double footprint = PlanArea(h.pts);
  if (kHalf * h.tan < kTop) {
    double sum = 0;
    for (const ssFace* face : e.m_faces) sum += PlanArea(FaceLoop(*face, 1e-6));
    EXPECT_NEAR(sum, footprint, 1e-9 * footprint);
  }

  const double apex = hole.radius * h.tan;
  const double chordReach = std::sqrt(2.0) / (std::sqrt(2.0) - 1) * ChordSagitta(hole.radius);
  const double closing = std::min(kHalf * h.tan, kTop);
  for (size_t k = 0; k < 4; ++k) {
    double top = 0;
    for (size_t j = 1; j <= kChordsPerArc; ++j)
      top = std::max(top, h.Top(k * (kChordsPerArc + 1) + j));
    EXPECT_GE(top, apex - 1e-9) << "corner " << k;
    EXPECT_LE(top, apex + h.tan * chordReach) << "corner " << k;
    EXPECT_NEAR(h.Top(k * (kChordsPerArc + 1)), closing, 1e-6 * (1 + closing)) << "edge " << k;
  }

  const std::vector<FaceSummary> theirs = CgalFaces(Shape{hole.name, h.pts, {}});
  ASSERT_EQ(theirs.size(), e.m_faces.size());
  for (size_t i = 0; i < theirs.size(); ++i) {
    if (!(theirs[i].top * h.tan < kTop)) continue;
    const double area = PlanArea(FaceLoop(*e.m_faces[i], 1e-6));
    EXPECT_NEAR(area, theirs[i].area, 1e-6 * footprint) << "face " << i;
    EXPECT_NEAR(h.Top(i), theirs[i].top * h.tan, 1e-4 * (1 + h.Top(i))) << "face " << i;
  }
}

// The fixture (r = 1, v = -3: the corner cones end at 10/3, the hole closes at 20/3)
// and the scan of values and radii around it where the corners close below H: r / |v| from 1
// down to 1/16. In the smaller corners (the last four, collapsing at r tan(angle) <= 1) the
// chords vanish within about 1e-3 of height, dozens of events closer together than the queue
// tells apart; the nodes a cascade of them makes first have events lying lower than the one
// that started it by more than the queue tolerance, and those are made first too.
const ChordedHole kHoles[] = {
    {"R1V3", -3, 1.0},    {"R05V1", -1, 0.5},   {"R1V2", -2, 1.0},     {"R15V3", -3, 1.5},
    {"R05V2", -2, 0.5},   {"R05V3", -3, 0.5},   {"R05V4", -4, 0.5},    {"R1V4", -4, 1.0},
    {"R1V5", -5, 1.0},    {"R1V8", -8, 1.0},    {"R15V5", -5, 1.5},    {"R15V2", -2, 1.5},
    {"R025V1", -1, 0.25}, {"R025V2", -2, 0.25}, {"R05V05", -0.5, 0.5}, {"R025V3", -3, 0.25},
    {"R01V1", -1, 0.1},   {"R05V5", -5, 0.5},   {"R05V8", -8, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Scan, SkeletonChordedHole, ::testing::ValuesIn(kHoles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
