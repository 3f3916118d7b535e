// Sloped arc roofs in the square eave cut and among mixed slopes: the cone carried on into the
// underside, the walls and the eave cut.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using roof_test::MakeBuilder;
using roof_test::RectangleWithArcs;
using roof_test::RoofInput;
using test::Owned;

struct ArcModeCase {
  const char* name;
  bool convex, concave;
  int mode;
  double arcAngle;  // the arc's slope; the others are 30°
};

class RoofArcModes : public ::testing::TestWithParam<ArcModeCase> {};

TEST_P(RoofArcModes, DISABLED_Builds) {
  const ArcModeCase& c = GetParam();
  Owned<CPolygon> footprint(RectangleWithArcs(c.convex, c.concave));
  RoofInput in;
  in.mode = c.mode;
  in.fascia = c.mode == 2 ? 0.3 : 0;
  in.angles = {kPi / 6, c.convex ? c.arcAngle : kPi / 6, kPi / 6,
               c.concave ? c.arcAngle : kPi / 6};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, -1, 1e-6}));
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, RoofArcModes,
    ::testing::Values(ArcModeCase{"squareConvex", true, false, 2, kPi / 6},
                      ArcModeCase{"squareConcave", false, true, 2, kPi / 6},
                      ArcModeCase{"mixedConvex", true, false, 0, kPi / 4},
                      ArcModeCase{"mixedConcave", false, true, 0, kPi / 4}),
    [](const ::testing::TestParamInfo<ArcModeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
