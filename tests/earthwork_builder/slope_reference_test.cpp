// Slope solids of non-convex outlines of lines against the offset-area reference: the volume is
// the integral over the height of the area between the outer loop offset outward and the holes
// offset inward (each hole taken counter-clockwise), both from CGAL's offset polygons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "support/cgal/offset_area.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Outline = std::vector<CVec2<double>>;
using test::Owned;

Outline LShape() { return {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}; }

// Five teeth 10 wide, rising 60 above a spine 20 high, 10 apart: 20 vertices. The notches
// close over as the outline grows.
Outline Comb() {
  Outline points{{0, 0}, {90, 0}};
  for (int t = 4; t >= 0; --t) {
    const double x = 20.0 * t;
    points.push_back({x + 10, 80});
    points.push_back({x, 80});
    if (t > 0) {
      points.push_back({x, 20});
      points.push_back({x - 10, 20});
    }
  }
  return points;
}

// A star of 12 points, radii 60 and 30 about (70, 70).
Outline Star() {
  Outline points;
  for (int i = 0; i < 24; ++i) {
    const double r = i % 2 == 0 ? 60 : 30;
    const double a = kPi * i / 12;
    points.push_back({70 + r * std::cos(a), 70 + r * std::sin(a)});
  }
  return points;
}

// A square hole, counter-clockwise (as the reference takes it).
Outline Hole(CVec2<double> corner, double side) {
  return {corner,
          {corner.x + side, corner.y},
          {corner.x + side, corner.y + side},
          {corner.x, corner.y + side}};
}

struct ReferenceCase {
  const char* name;
  Outline (*outline)();
  bool withHole;
  CVec2<double> holeCorner;
  double holeSide;
};

class SlopeReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SlopeReferenceTest, VolumeIsTheIntegralOfTheOffsetAreas) {
  const ReferenceCase& c = GetParam();
  constexpr double kValue = -10;     // the outline grows by 10 over the height
  constexpr double kHoleValue = -2;  // the hole shrinks by 2
  constexpr double kHeight = 10;
  const Outline outer = c.outline();
  Owned<CPolygon> polygon(new CPolygon(outer.data(), static_cast<int>(outer.size())));
  std::vector<double> values(outer.size(), kValue);
  Outline hole;
  if (c.withHole) {
    hole = Hole(c.holeCorner, c.holeSide);
    Outline clockwise(hole.rbegin(), hole.rend());
    polygon->AddLoop(test::MakeLineLoop(clockwise));
    values.insert(values.end(), hole.size(), kHoleValue);
  }
  GEarthworkSlopeBuilder builder(CCoord3<double>(), polygon.get(), values, kHeight, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();

  const test::OffsetAreaReference outerReference(outer, -kValue + 1);
  double volume = outerReference.SlopeVolume(kValue, kHeight, 129);
  if (c.withHole) {
    const test::OffsetAreaReference holeReference(hole);
    volume -= holeReference.SlopeVolume(-kHoleValue, kHeight, 129);
  }
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-5}));
}

INSTANTIATE_TEST_SUITE_P(Outlines, SlopeReferenceTest,
                         ::testing::Values(ReferenceCase{"L", LShape, false, {}, 0},
                                           ReferenceCase{"LWithHole", LShape, true, {10, 10}, 15},
                                           ReferenceCase{"Comb", Comb, false, {}, 0},
                                           ReferenceCase{"CombWithHole", Comb, true, {30, 5}, 8},
                                           ReferenceCase{"Star", Star, false, {}, 0},
                                           ReferenceCase{"StarWithHole", Star, true, {60, 60}, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
