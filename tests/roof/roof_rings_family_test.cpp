// Star-shaped outlines with lowered edges, end to end. A lowered edge moves inward before the
// skeleton run (its slope rises from z = 0 on the moved edge), and neighbours moved by
// different distances may close over a short edge: at the eave level z = 0 that edge has no
// length left, so the skeleton there has no face for it and the roof would lose the edge's
// slope; the ring offset refuses such footprints with kOffsetPolygon. Every other footprint
// builds, and uniform slopes in mode 0 give V = A·v.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;

const double kAngle45 = kPi / 4;
const double v45 = 0.28284;  // the underside's vertical offset at 45° (t = 0.2), to 1e-5 mm

// A small linear congruential generator: the same outlines on every standard library.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : m_state(seed) {}
  double Uniform(double lo, double hi) {
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(m_state >> 11) / 9007199254740992.0;
  }
  int Below(int n) { return static_cast<int>(Uniform(0, n)); }

 private:
  uint64_t m_state;
};

struct StarRoof {
  std::vector<CVec2<double>> points;  // counter-clockwise
  std::vector<double> heights;        // one per edge p[i] -> p[i + 1]
};

// 6 to 35 vertices at increasing polar angles about the origin (each step within [0.5, 1.5]
// of the even one) at radii in [14, 20] mm; edge heights from {0, -0.25, ..., -1}.
StarRoof RandomStar(Lcg& rng) {
  StarRoof s;
  int n = 6 + rng.Below(30);
  std::vector<double> steps;
  double total = 0;
  for (int i = 0; i < n; ++i) total += steps.emplace_back(rng.Uniform(0.5, 1.5));
  double t = 0;
  for (int i = 0; i < n; ++i) {
    double r = rng.Uniform(14, 20);
    s.points.emplace_back(r * std::cos(t), r * std::sin(t));
    t += kTwoPi * steps[i] / total;
  }
  for (int i = 0; i < n; ++i) s.heights.push_back(-0.25 * rng.Below(5));
  return s;
}

std::vector<StarRoof> Family() {
  Lcg rng(20261228);
  std::vector<StarRoof> family;
  for (int k = 0; k < 40; ++k) family.push_back(RandomStar(rng));
  return family;
}

double Area(const std::vector<CVec2<double>>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += p[i].Cross(p[(i + 1) % p.size()]) / 2;
  return a;
}

// An independent look at the inward move: every edge's line moved to its left by
// -height / tan 45°, consecutive lines meeting at their crossing (no events). The signed
// length of each moved edge along its footprint edge is linear in the fraction t of the move,
// so the first t at which one reaches 0 is where an edge first shrinks away; infinity when
// none does by t = 1.
double CollapseFraction(const StarRoof& s) {
  int n = static_cast<int>(s.points.size());
  auto at = [&](int i) { return s.points[(i % n + n) % n]; };
  auto distance = [&](int i) { return -s.heights[(i % n + n) % n] / std::tan(kAngle45); };
  std::vector<CVec2<double>> moved(n);
  for (int i = 0; i < n; ++i) {
    CVec2<double> a = at(i) - at(i - 1), b = at(i + 1) - at(i);
    CVec2<double> na = CVec2<double>(-a.y, a.x) * (distance(i - 1) / std::hypot(a.x, a.y));
    CVec2<double> nb = CVec2<double>(-b.y, b.x) * (distance(i) / std::hypot(b.x, b.y));
    CVec2<double> pa = at(i) + na, pb = at(i) + nb;
    moved[i] = pa + a * ((pb - pa).Cross(b) / a.Cross(b));
  }
  double first = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    CVec2<double> e = at(i + 1) - at(i);
    double length = e.Dot(e) / std::hypot(e.x, e.y);
    double end = (moved[(i + 1) % n] - moved[i]).Dot(e) / std::hypot(e.x, e.y);
    if (end < 0) first = std::fmin(first, length / (length - end));
  }
  return first;
}

// A builder for the star at 45° with its heights, and its result.
struct StarRun {
  explicit StarRun(const StarRoof& s) : footprint(roof_test::Outline(s.points)) {
    roof_test::RoofInput in;
    in.angle = kAngle45;
    in.heights = s.heights;
    builder = roof_test::MakeBuilder(footprint.get(), in);
    body.reset(builder->CreateRoof());
  }
  Owned<CPolygon> footprint;
  std::unique_ptr<CRoofBuilder> builder;
  Owned<CBrepBody> body;
};

// The slab over the star: valid and closed, V = A·v, one slope and one underside per edge,
// every edge named.
void ExpectSlab(const StarRoof& s, const std::string& what) {
  int n = static_cast<int>(s.points.size());
  StarRun run(s);
  const auto& builder = run.builder;
  const auto& body = run.body;
  ASSERT_NE(body, nullptr) << what << ": error " << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, Area(s.points) * v45, 1e-6})) << what;
  EXPECT_EQ(roof_test::CountFaces(body.get(), RoofFaceSlope), n) << what;
  EXPECT_EQ(roof_test::CountFaces(body.get(), RoofFaceBottom), n) << what;
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), n)) << what;
}

// No body, and the run stopped in the ring offset.
void ExpectOffsetRefused(const StarRoof& s, const std::string& what) {
  StarRun run(s);
  EXPECT_EQ(run.body, nullptr) << what;
  EXPECT_EQ(run.builder->getError(), CRoofBuilder::kOffsetPolygon) << what;
}

std::string Name(int k, const StarRoof& s) {
  return "star " + std::to_string(k) + " (" + std::to_string(s.points.size()) + " edges)";
}

// Each star builds exactly when no edge shrinks away in the inward move; the others stop in
// the ring offset with kOffsetPolygon, before the skeleton runs.
TEST(RoofRingsFamily, StarsBuildUnlessAnEdgeShrinksAway) {
  std::vector<StarRoof> family = Family();
  int built = 0, refused = 0;
  for (int k = 0; k < static_cast<int>(family.size()); ++k) {
    const StarRoof& s = family[k];
    if (CollapseFraction(s) > 1) {
      ++built;
      ExpectSlab(s, Name(k, s));
      continue;
    }
    ++refused;
    ExpectOffsetRefused(s, Name(k, s));
  }
  EXPECT_EQ(built, 13);
  EXPECT_EQ(refused, 27);
}

// The same outlines flat at the eave (all heights 0: no offset) all build.
TEST(RoofRingsFamily, StarsWithoutHeightsBuild) {
  std::vector<StarRoof> family = Family();
  for (int k = 0; k < static_cast<int>(family.size()); ++k) {
    StarRoof s = family[k];
    s.heights.assign(s.points.size(), 0.0);
    ExpectSlab(s, Name(k, s));
  }
}

// The 10 x 6 rectangle with its corner at the origin cut by a chamfer from (a, 0) to (0, a)
// (edge 4), the bottom and the left edge lowered by 1 at 45°: at the eave they have moved in to
// y = 1 and x = 1, which meet at (1, 1), and the chamfer x + y = a keeps a length there only
// when a > 2. A chamfer of a = 1.5 is closed over (kOffsetPolygon); one of a = 3 builds.
TEST(RoofRingsFamily, ChamferBetweenLoweredEdges) {
  for (double a : {1.5, 3.0}) {
    StarRoof s{{{a, 0}, {10, 0}, {10, 6}, {0, 6}, {0, a}}, {-1, 0, 0, -1, 0}};
    ASSERT_EQ(CollapseFraction(s) > 1, a > 2) << a;
    if (a > 2)
      ExpectSlab(s, "chamfer " + std::to_string(a));
    else
      ExpectOffsetRefused(s, "chamfer " + std::to_string(a));
  }
}

// The smallest turn, in radians, at a reflex corner of the outline (infinity without one).
double FlattestReflexTurn(const std::vector<CVec2<double>>& p) {
  int n = static_cast<int>(p.size());
  double flattest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    CVec2<double> a = p[i] - p[(i + n - 1) % n], b = p[(i + 1) % n] - p[i];
    double turn = std::atan2(a.Cross(b), a.Dot(b));
    if (turn < 0) flattest = std::fmin(flattest, -turn);
  }
  return flattest;
}

// Star 12 turns by 0.15° at a reflex corner, where a lowered neighbour's eave must run on for
// millimetres to meet the height step (the test below); stars 3, 22 and 38 turn by 0.47° to
// 0.72° at theirs.
const int kFlatReflexStar = 12;

// The refused stars lowered by half of the depth at which their first edge shrinks away: every
// edge keeps a length at the eave and the slab builds. The refusal is the collapse, not the
// outline or the mix of depths.
TEST(RoofRingsFamily, StarsLoweredShortOfTheCollapseBuild) {
  std::vector<StarRoof> family = Family();
  int tried = 0;
  for (int k = 0; k < static_cast<int>(family.size()); ++k) {
    StarRoof s = family[k];
    double t = CollapseFraction(s);
    if (t > 1) continue;
    ++tried;
    for (double& h : s.heights) h *= 0.5 * t;
    ExpectSlab(s, Name(k, s) + " lowered by " + std::to_string(0.5 * t));
  }
  EXPECT_EQ(tried, 27);
}

// Star 12 has a reflex corner of 0.15° between edges 11 and 12. With one of them lowered, the
// ring offset moves the corner millimetres along the other edge, so the lowered eave must run on
// that far to meet the height step's wall through its neighbour's eave: further than the
// general join's extension reaches. Each edge alone, and both at different depths, build.
TEST(RoofRingsFamily, LoweringBesideANearlyStraightReflexCorner) {
  StarRoof s = Family()[kFlatReflexStar];
  ASSERT_LT(FlattestReflexTurn(s.points), kPi / 1000);
  struct Depths {
    double h11, h12;
  };
  for (Depths d : {Depths{-0.01, 0}, Depths{-0.003, 0}, Depths{0, -0.01}, Depths{0, -0.003},
                   Depths{0, -0.012}, Depths{-0.005, -0.01}, Depths{-0.01, -0.005}}) {
    s.heights.assign(s.points.size(), 0.0);
    s.heights[11] = d.h11;
    s.heights[12] = d.h12;
    ASSERT_GT(CollapseFraction(s), 1) << d.h11 << ", " << d.h12;
    ExpectSlab(
        s, "star 12, edges 11 and 12 at " + std::to_string(d.h11) + ", " + std::to_string(d.h12));
  }
}

}  // namespace
}  // namespace ormo
