// The band engine's bodies side by side with an independent reference: the slope volume from
// CGAL's straight-skeleton offset polygons (support/cgal/offset_area.h), on seeded random
// star-shaped outlines of the sizes users draw and on orthogonal combs, each offset inward and
// outward. Every body BuildSlopeBody returns must be a valid closed solid of the reference's
// volume; outlines the engine gives up on are counted (the driver's fallback covers them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/cgal/offset_area.h"
#include "support/owned.h"

namespace ormo {
namespace {

using Outline = std::vector<CVec2<double>>;
using test::Owned;

constexpr double kHeight = 10;
// The outward skeleton is built out to this distance (mm), beyond every value used.
constexpr double kOutwardReach = 60;

// A star-shaped outline in [0, 100]^2: n vertices at increasing angles about (50, 50), each
// angle jittered inside its sector and each radius between 25 and 50.
Outline RandomStar(uint32_t seed, int n) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(0.1, 0.9), radius(0.5, 1.0);
  Outline points;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * (i + jitter(random)) / n;
    const double r = 50 * radius(random);
    points.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
  }
  return points;
}

// An orthogonal comb about 100 mm wide: a base strip with `teeth` teeth of random widths, gaps
// and heights, counter-clockwise from the origin.
Outline RandomComb(uint32_t seed, int teeth) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> part(0.2, 1.0), base(0.05, 0.3);
  const double size = 100;
  std::vector<double> left, right;
  double x = 0;
  for (int i = 0; i < teeth; ++i) {
    left.push_back(x);
    x += part(random) * size / teeth;
    right.push_back(x);
    if (i + 1 < teeth) x += part(random) * size / teeth;
  }
  const double y0 = base(random) * size;
  Outline points = {{0, 0}, {x, 0}};
  for (int i = teeth - 1; i >= 0; --i) {
    const double top = y0 + part(random) * (size - y0);
    points.push_back({right[i], top});
    points.push_back({left[i], top});
    if (i > 0) {
      points.push_back({left[i], y0});
      points.push_back({right[i - 1], y0});
    }
  }
  return points;
}

enum class Family { kStar, kComb };

struct ReferenceCase {
  const char* name;
  Family family;
  int fewest, most;  // vertices of a star, teeth of a comb, spread over the seeds
  uint32_t seeds;    // seeds 1 .. seeds
};

Outline OutlineOf(const ReferenceCase& c, uint32_t seed) {
  const int size = c.fewest + static_cast<int>(seed * 7 % (c.most - c.fewest + 1));
  return c.family == Family::kStar ? RandomStar(seed + 100 * c.fewest, size)
                                   : RandomComb(seed, size);
}

class SlopeVolumeReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SlopeVolumeReferenceTest, BodiesMatchTheOffsetAreaReference) {
  const ReferenceCase& c = GetParam();
  int built = 0, gaveUp = 0;
  std::string givenUp;  // seed and direction of each outline the engine gave up on
  for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
    const Outline points = OutlineOf(c, seed);
    const test::OffsetAreaReference reference(points, kOutwardReach);
    // Half the largest inward offset: the outline has events inside the height, both ways.
    const double v = 0.5 * reference.LargestInteriorOffset();
    ASSERT_GT(v, 0) << "seed " << seed;
    for (double value : {v, -v}) {
      const Owned<CPolygon> outline(test::LinePolygon(points));
      SlopeEngine engine(nullptr);
      const Owned<CBrepBody> body(engine.BuildSlopeBody(
          CCoord3<double>(), outline.get(), std::vector<double>(points.size(), value), kHeight));
      if (!body) {
        ++gaveUp;
        givenUp += " " + std::to_string(seed) + (value > 0 ? "in" : "out");
        continue;
      }
      ++built;
      EXPECT_TRUE(test::IsSolidWithVolume(body.get(), reference.SlopeVolume(value, kHeight), 1e-6))
          << c.name << " seed " << seed << ", " << points.size() << " vertices, value " << value;
    }
  }
  std::cout << c.name << ": " << built << " bodies, the band engine gave up on " << gaveUp << " of "
            << 2 * c.seeds << (gaveUp ? " (seeds" + givenUp + ")" : "") << "\n";
  // At least half the outlines get the engine's own body, so that the comparison has bodies to
  // compare; the others go to the driver's fallback.
  EXPECT_GE(built, static_cast<int>(c.seeds)) << "gave up on" << givenUp;
}

INSTANTIATE_TEST_SUITE_P(Outlines, SlopeVolumeReferenceTest,
                         ::testing::Values(ReferenceCase{"StarsOf8To21", Family::kStar, 8, 21, 8},
                                           ReferenceCase{"StarsOf22To30", Family::kStar, 22, 30, 4},
                                           ReferenceCase{"StarsOf31To40", Family::kStar, 31, 40, 4},
                                           ReferenceCase{"StarsOf41To55", Family::kStar, 41, 55, 3},
                                           ReferenceCase{"StarsOf56To70", Family::kStar, 56, 70, 3},
                                           ReferenceCase{"CombsOf2To9Teeth", Family::kComb, 2, 9,
                                                         12}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
