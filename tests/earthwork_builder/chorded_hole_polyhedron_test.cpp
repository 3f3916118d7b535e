// The polyhedron of a hole with rounded corners: a 20 x 20 square at value -1 with a 4 x 4 hole
// whose corners are rounded by r, at the hole's value v, H = 10. Each corner arc reaches the
// skeleton as 25 chords; the corners' chords all vanish within a few thousandths of the corner
// cone's apex height, r H / |v|, and the engine used to leave one of them running backwards
// (its run failed, and the loop had no polyhedron) wherever r / |v| <= 0.5.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "strip_fixtures.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

struct HoleCase {
  const char* name;
  double radius;
  double value;
};

class ChordedHolePolyhedron : public ::testing::TestWithParam<HoleCase> {};

// The hole's loop runs through the skeleton and becomes a valid shell open only along the
// hole's outline at z = 0; it rises to where the hole closes to a point, 2 H / |v| (20/3 for
// v = -3), or to H when it does not close below.
TEST_P(ChordedHolePolyhedron, IsMadeAndRisesToWhereTheHoleCloses) {
  const HoleCase& c = GetParam();
  const double height = 10;
  Owned<CPolygon> polygon(test::MakeSquare(20));
  CLoop* hole = test::MakeRoundedSquareLoop(8, 4, c.radius);
  hole->Reverse();
  polygon->AddLoop(hole);
  std::vector<double> values(4, -1.0);
  values.resize(12, c.value);
  Builder builder(CCoord3<double>(), polygon.get(), values, height, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CBrepBody> shell(access.PolyhedronOfLoop(1));
  ASSERT_TRUE(test::IsValidShell(shell.get()));

  const double closing = std::min(2 * height / std::fabs(c.value), height);
  double top = 0;
  bool openAtTheBottomOnly = true;
  for (int i = 0; i < shell->EdgeCount(); ++i) {
    const CCurve3d* curve = shell->GetEdge(i)->Curve();
    top = std::max({top, curve->StartPoint().z, curve->EndPoint().z});
    const CEdge* edge = shell->GetEdge(i);
    if (closing < height && (edge->IsSideEmpty(0) || edge->IsSideEmpty(1))) {
      openAtTheBottomOnly = openAtTheBottomOnly && std::fabs(curve->StartPoint().z) <= 1e-9 &&
                            std::fabs(curve->EndPoint().z) <= 1e-9;
    }
  }
  EXPECT_NEAR(top, closing, 1e-6 * (1 + closing));
  EXPECT_TRUE(openAtTheBottomOnly);
}

// R1V5: at a corner's apex (z 2.0055 to 2.0060) nodes lie within 1e-4 of one another, closer
// than the edge search's looser tolerances; a chord's coedge whose neighbour chord was not in
// the body yet used to take the straight edge's open edge there, and two edges were left open.
INSTANTIATE_TEST_SUITE_P(Holes, ChordedHolePolyhedron,
                         ::testing::Values(HoleCase{"R1V3", 1.0, -3.0},
                                           HoleCase{"R05V1", 0.5, -1.0},
                                           HoleCase{"R05V3", 0.5, -3.0},
                                           HoleCase{"R15V3", 1.5, -3.0},
                                           HoleCase{"R1V5", 1.0, -5.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
