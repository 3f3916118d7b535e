// Slope solids of outlines whose corners are rounded by tangent fillets, against the offset-area
// reference (CGAL's offset polygons of the outline with each fillet chorded finely): the volume
// is the integral over the height of the area between the outer loop grown outward and the hole
// shrunk inward. The builder's arc faces must be exact cones.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "fillet_outline.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "strip_fixtures.h"
#include "support/cgal/offset_area.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Points = std::vector<CVec2<double>>;
using test::Fillet;
using test::Filleted;
using test::Owned;

// A seeded polygon about (100, 100): n corners at jittered angles; concave members alternate
// between two radii.
Points Corners(unsigned seed, int n, bool concave) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-0.25, 0.25);
  Points points;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * (i + jitter(random)) / n;
    const double radius = concave && i % 2 == 1 ? 55.0 : 80.0;
    points.push_back({100 + radius * std::cos(a), 100 + radius * std::sin(a)});
  }
  return points;
}

struct FamilyCase {
  const char* name;
  unsigned seed;
  int corners;
  bool concave;
  bool withHole;
};

class FilletReferenceTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FilletReferenceTest, ArcFacesAreConesAndTheVolumeIsTheReferences) {
  const FamilyCase& c = GetParam();
  constexpr double kValue = -4;  // the outline grows by 4 over the height
  constexpr double kHoleValue = -2;
  constexpr double kHeight = 10;
  constexpr double kRadius = 8;  // a reflex fillet narrows to 4 at the top
  const Filleted outer = Fillet(Corners(c.seed, c.corners, c.concave), kRadius, 40);
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(outer.loop);
  std::vector<double> values(static_cast<std::size_t>(outer.loop->CoedgeCount()), kValue);
  Filleted hole;
  if (c.withHole) {
    // A rounded square hole 20 wide about the centre, corners shrinking from 5 to 3.
    hole = Fillet({{90, 90}, {110, 90}, {110, 110}, {90, 110}}, 5, 40);
    hole.loop->Reverse();
    polygon->AddLoop(hole.loop);
    values.resize(values.size() + static_cast<std::size_t>(hole.loop->CoedgeCount()), kHoleValue);
  }
  GEarthworkSlopeBuilder builder(CCoord3<double>(), polygon.get(), values, kHeight, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();

  const test::OffsetAreaReference outerReference(outer.chorded, -kValue + 1);
  double volume = outerReference.SlopeVolume(kValue, kHeight, 129);
  if (c.withHole) {
    const test::OffsetAreaReference holeReference(hole.chorded);
    volume -= holeReference.SlopeVolume(-kHoleValue, kHeight, 129);
  }
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-5}));
  int cones = 0;
  for (int i = 0; i < body->FaceCount(); ++i) {
    const CSurface* s = body->GetFace(i)->Surface();
    if (s->Type() != kSurfaceCone) {
      EXPECT_EQ(s->Type(), kSurfacePlane) << i;
      continue;
    }
    double r = 0;
    double apex = 0;
    EXPECT_TRUE(static_cast<const CBevel*>(s)->IsCircular(r, apex)) << i;
    ++cones;
  }
  EXPECT_EQ(cones, c.corners + (c.withHole ? 4 : 0));
}

INSTANTIATE_TEST_SUITE_P(Families, FilletReferenceTest,
                         ::testing::Values(FamilyCase{"ConvexPentagon", 11, 5, false, false},
                                           FamilyCase{"ConvexHexagon", 12, 6, false, false},
                                           FamilyCase{"ConvexOctagon", 13, 8, false, false},
                                           FamilyCase{"ConvexHexagonWithHole", 14, 6, false, true},
                                           FamilyCase{"ConcaveStar", 21, 10, true, false},
                                           FamilyCase{"ConcaveStarWithHole", 22, 10, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
