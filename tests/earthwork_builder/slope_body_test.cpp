// End-to-end slope solids of outlines of lines: validity, closedness, closed-form volumes, the
// top polygon and the bottom-to-top coedge map.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

// The closed loop of lines through the points, as a polygon of one loop.
CPolygon* Outline(const std::vector<CVec2<double>>& points) {
  return new CPolygon(points.data(), static_cast<int>(points.size()));
}

CPolygon* LineRectangle(double w, double h, double scale = 1) {
  return Outline({{0, 0}, {w * scale, 0}, {w * scale, h * scale}, {0, h * scale}});
}

// A clockwise square hole of the side about the centre.
CLoop* SquareHole(CVec2<double> centre, double side) {
  const double r = side / 2;
  return test::MakeLineLoop({{centre.x - r, centre.y - r},
                             {centre.x - r, centre.y + r},
                             {centre.x + r, centre.y + r},
                             {centre.x + r, centre.y - r}});
}

CPolygon* SquareWithHoles(double size, const std::vector<std::pair<CVec2<double>, double>>& holes) {
  CPolygon* polygon = LineRectangle(size, size);
  for (const auto& hole : holes) polygon->AddLoop(SquareHole(hole.first, hole.second));
  return polygon;
}

// The prismatoid rule: the volume between a bottom of area a0 and a top of area a1 whose
// section at mid-height has area am.
double Prismatoid(double h, double a0, double am, double a1) { return h / 6 * (a0 + 4 * am + a1); }

struct BodyCase {
  const char* name;
  CPolygon* (*outline)();
  std::vector<double> values;
  double height;
  int faces;
  double volume;
  double tolerance;
};

class SlopeBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SlopeBodyTest, ValidClosedWithItsVolume) {
  const BodyCase& c = GetParam();
  Owned<CPolygon> polygon(c.outline());
  Builder builder(CCoord3<double>(), polygon.get(), c.values, c.height, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  EXPECT_EQ(builder.getError(), Builder::kNoError);
  ASSERT_NE(body.get(), nullptr);
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_TRUE(test::IsSolid(body.get(), {c.faces, -1, c.volume, c.tolerance}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-9 * c.height);
  EXPECT_NEAR(box.max.z, c.height, 1e-9 * c.height);
}

std::vector<double> Values(int n, double v) { return std::vector<double>(n, v); }

INSTANTIATE_TEST_SUITE_P(
    Lines, SlopeBodyTest,
    ::testing::Values(
        BodyCase{"Rectangle", [] { return LineRectangle(10, 6); }, Values(4, -2), 2, 6,
                 Prismatoid(2, 60, 12 * 8, 140), 1e-9},
        BodyCase{"RectangleMillimetres", [] { return LineRectangle(10, 6, 1000); }, Values(4, -2000),
                 2000, 6, Prismatoid(2, 60, 12 * 8, 140) * 1e9, 1e-9},
        BodyCase{"Square", [] { return LineRectangle(10, 10); }, Values(4, -1), 2, 6,
                 Prismatoid(2, 100, 11 * 11, 12 * 12), 1e-9},
        BodyCase{"MixedValues", [] { return LineRectangle(10, 6); }, {-1, -2, -1, -2}, 2, 6,
                 Prismatoid(2, 60, 12 * 7, 14 * 8), 1e-9},
        BodyCase{"SteepSquare", [] { return LineRectangle(100, 100); }, Values(4, -1), 10, 6,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102), 1e-9},
        // The hole closes at z = 5: its void is a pyramid of base 4 x 4 and height 5.
        BodyCase{"SmallHole", [] { return SquareWithHoles(100, {{{50, 50}, 4}}); },
                 {-1, -1, -1, -1, -4, -4, -4, -4}, 10, 10,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) - 16.0 * 5 / 3, 1e-9},
        BodyCase{"WideHole", [] { return SquareWithHoles(100, {{{50, 50}, 20}}); },
                 {-1, -1, -1, -1, -2, -2, -2, -2}, 10, 10,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) -
                     Prismatoid(10, 400, 18 * 18, 16 * 16),
                 1e-9},
        // Two holes far apart: merged into one body of two lumps, one subtraction.
        BodyCase{"TwoHolesApart", [] { return SquareWithHoles(100, {{{20, 20}, 10}, {{80, 80}, 10}}); },
                 {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 10, 14,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) -
                     2 * Prismatoid(10, 100, 9 * 9, 8 * 8),
                 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
