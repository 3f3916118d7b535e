// Roofs at the sizes users give: regular polygons up to 256 sides and random star outlines of
// 22 to 70 vertices, 10 m across, against the closed form V = A·v of a slab of one slope.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/body_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;

const double kThickness = 200;  // mm
// The vertical offset of the underside at 30°, truncated to 1e-5 mm.
const double kOffset = -1e-5 * static_cast<double>(FaceOffsetUnits(kThickness, std::cos(kPi / 6)));

CBrepBody* BuildRoof(const CPolygon* footprint, int mode, double fascia, int* error) {
  int n = footprint->CoedgeCount();
  std::vector<int> ids;
  for (int i = 0; i < n; ++i) ids.push_back(i + 1);
  CRoofBuilder builder(CCoord3<double>(), footprint, std::vector<double>(n, kPi / 6),
                       std::vector<double>(n, 0.0), kThickness, mode, fascia, ids);
  CBrepBody* body = builder.CreateRoof();
  *error = builder.getError();
  return body;
}

class RoofRegular : public ::testing::TestWithParam<int> {};

// Every face meets the others at the centre: n slopes, n undersides, n walls.
TEST_P(RoofRegular, HipRoofOverRegularPolygon) {
  int n = GetParam();
  std::vector<CVec2<double>> points;
  for (int i = 0; i < n; ++i)
    points.emplace_back(10000 * std::cos(kTwoPi * i / n), 10000 * std::sin(kTwoPi * i / n));
  Owned<CPolygon> footprint(roof_test::Outline(points));
  int error = 0;
  Owned<CBrepBody> body(BuildRoof(footprint.get(), 0, 0, &error));
  ASSERT_NE(body, nullptr) << error;
  double area = 0.5 * n * 1e8 * std::sin(kTwoPi / n);
  EXPECT_TRUE(test::IsSolid(body.get(), {3 * n, 5 * n, area * kOffset, 1e-7}));
}

INSTANTIATE_TEST_SUITE_P(Sides, RoofRegular, ::testing::Values(16, 64, 200, 256, 512));

struct StarCase {
  int vertices;
  unsigned seed;
};

class RoofStar : public ::testing::TestWithParam<StarCase> {
 protected:
  Owned<CPolygon> MakeStar() {
    std::mt19937 rng(GetParam().seed);
    std::uniform_real_distribution<double> radius(6000, 10000);
    int n = GetParam().vertices;
    std::vector<CVec2<double>> points;
    for (int i = 0; i < n; ++i) {
      double r = radius(rng), a = kTwoPi * i / n;
      points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return Owned<CPolygon>(roof_test::Outline(points));
  }
};

TEST_P(RoofStar, PlumbSlabIsAreaTimesOffset) {
  Owned<CPolygon> footprint = MakeStar();
  int error = 0;
  Owned<CBrepBody> body(BuildRoof(footprint.get(), 0, 0, &error));
  ASSERT_NE(body, nullptr) << error;
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, footprint->Area() * kOffset, 1e-7}));
}

// The other cut modes remove material under the eaves: valid closed solids lighter than the
// plumb slab, the zero-fascia one lightest.
TEST_P(RoofStar, OtherModesAreValidAndLighter) {
  Owned<CPolygon> footprint = MakeStar();
  double plumb = footprint->Area() * kOffset;
  double previous = plumb;
  for (auto [mode, fascia] : {std::pair{1, 100.0}, std::pair{1, 0.0}}) {
    int error = 0;
    Owned<CBrepBody> body(BuildRoof(footprint.get(), mode, fascia, &error));
    ASSERT_NE(body, nullptr) << "mode " << mode << " fascia " << fascia << ": " << error;
    EXPECT_TRUE(test::IsValidClosedSolid(*body));
    EXPECT_LT(body->Volume(), previous);
    previous = body->Volume();
  }
  int error = 0;
  Owned<CBrepBody> square(BuildRoof(footprint.get(), 2, 100, &error));
  ASSERT_NE(square, nullptr) << error;
  EXPECT_TRUE(test::IsValidClosedSolid(*square));
}

INSTANTIATE_TEST_SUITE_P(Outlines, RoofStar,
                         ::testing::Values(StarCase{22, 7}, StarCase{30, 11}, StarCase{48, 5},
                                           StarCase{70, 3}),
                         [](const auto& info) {
                           return std::to_string(info.param.vertices) + "_" +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace ormo
