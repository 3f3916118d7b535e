#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

// The pile's volume: the stadium prism of height H + R less what the fillet cuts away, a
// quarter-disc corner of area R^2 (1 - pi / 4) swept along the two straight sides and round the
// two ends at the radius of its centroid, a - x_c from the ends' axes (Pappus).
double PileVolume(double W, double L, double H, double R) {
  const double a = W / 2;
  const double corner = R * R * (1 - kPi / 4);
  const double centroid = R * (10 - 3 * kPi) / (12 - 3 * kPi);  // from the side wall
  return (kPi * a * a + 2 * a * L) * (H + R) - corner * (2 * L + 2 * kPi * (a - centroid));
}

const std::vector<int> kPileTags = {2, 4, 4, 4, 4, 4, 4, 4, 4, 1};

using test::TaggedBody;

struct PileCase {
  const char* name;
  double W, L, H, R;
};

class Pile : public ::testing::TestWithParam<PileCase> {};

TEST_P(Pile, TenFacesTwentyEdges) {
  const PileCase& c = GetParam();
  GArchiBodyBuilder builder;
  TaggedBody pile{builder, builder.CylindricalPile(CCoord3<double>(), c.W, c.L, c.H, c.R)};
  ASSERT_TRUE(pile.body);
  EXPECT_TRUE(test::IsSolid(pile.body, {10, 20, PileVolume(c.W, c.L, c.H, c.R)}));
  ASSERT_EQ(builder.FaceTags().size(), 1u);
  EXPECT_EQ(builder.FaceTags().at(pile.body), kPileTags);
  // Box x in [-(a + b), a + b], y in [-a, a], z in [0, H + R].
  const CBox3<double> box = pile.body->Box();
  const double a = c.W / 2, b = c.L / 2;
  EXPECT_NEAR(box.min.x, -(a + b), 1e-9);
  EXPECT_NEAR(box.max.x, a + b, 1e-9);
  EXPECT_NEAR(box.min.y, -a, 1e-9);
  EXPECT_NEAR(box.max.y, a, 1e-9);
  EXPECT_NEAR(box.min.z, 0, 1e-9);
  EXPECT_NEAR(box.max.z, c.H + c.R, 1e-9);
  // The top face is the full stadium at H + R, the bottom the stadium inset by R at 0.
  const CBrepBody* brep = static_cast<const CBrepBody*>(pile.body);
  const CPlane* top = static_cast<const CPlane*>(brep->GetFace(0)->Surface());
  const CPlane* bottom = static_cast<const CPlane*>(brep->GetFace(9)->Surface());
  EXPECT_NEAR(top->Pos().z, c.H + c.R, 1e-12);
  EXPECT_NEAR(bottom->Pos().z, 0, 1e-12);
  EXPECT_NEAR_REL(std::fabs(brep->GetFace(0)->Area()), kPi * a * a + 2 * a * c.L, 1e-12);
  const double inset = a - c.R;
  EXPECT_NEAR_REL(std::fabs(brep->GetFace(9)->Area()), kPi * inset * inset + 2 * inset * c.L,
                  1e-12);
}

INSTANTIATE_TEST_SUITE_P(Piles, Pile,
                         ::testing::Values(PileCase{"Unit", 2, 3, 4, 0.5},
                                           PileCase{"Building", 800, 1200, 6000, 150},
                                           PileCase{"ThinFillet", 800, 400, 3000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pile, ClosedFormForTheUnitCase) {
  // W 2, L 3, H 4, R 0.5: (pi + 6) 4.5 - 0.25 (1 - pi / 4) (6 + 2 pi (1 - x_c)).
  EXPECT_NEAR(PileVolume(2, 3, 4, 0.5), 40.51582, 1e-5);
}

TEST(Pile, PlacedByTheFrame) {
  GArchiBodyBuilder builder;
  // Turned by 30 degrees about z and moved.
  const double t = kPi / 6;
  const CCoord3<double> frame({1e5, -2e5, 300}, {std::cos(t), std::sin(t), 0},
                              {-std::sin(t), std::cos(t), 0}, {0, 0, 1});
  TaggedBody pile{builder, builder.CylindricalPile(frame, 800, 1200, 6000, 150)};
  ASSERT_TRUE(pile.body);
  EXPECT_TRUE(test::IsSolid(pile.body, {10, 20, PileVolume(800, 1200, 6000, 150)}));
  const CBox3<double> box = pile.body->Box();
  EXPECT_NEAR(box.min.z, 300, 1e-6);
  EXPECT_NEAR(box.max.z, 300 + 6150, 1e-6);
  // The top face's centre is the frame's origin lifted by H + R.
  const CPlane* top =
      static_cast<const CPlane*>(static_cast<const CBrepBody*>(pile.body)->GetFace(0)->Surface());
  EXPECT_NEAR((top->Pos() - V3{1e5, -2e5, 300 + 6150}).Length(), 0, 1e-6);
}

TEST(Pile, WidthMustExceedTheFillet) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  // W - 2R comes out at 1e-12 up to rounding; with R = 0.25 it rounds to just below.
  EXPECT_EQ(builder.CylindricalPile(CCoord3<double>(), 2 * 0.25 + 1e-12, 3, 4, 0.25), nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Last().code, 2);
  EXPECT_EQ(log.Last().subCode, 2);
  EXPECT_EQ(builder.CylindricalPile(CCoord3<double>(), 0.5, 3, 4, 0.5), nullptr);
  EXPECT_EQ(builder.CylindricalPile(CCoord3<double>(), std::nan(""), 3, 4, 0.5), nullptr);
  EXPECT_EQ(log.Records().size(), 3u);
  log.Clear();
  TaggedBody pile{builder, builder.CylindricalPile(CCoord3<double>(), 2 * 0.5 + 1e-6, 3, 4, 0.5)};
  EXPECT_TRUE(pile.body);
  EXPECT_TRUE(log.Records().empty());
}

// Without straight sides (L = 0) the side planes and six edges have no length and the check
// refuses the body: null, no error code, and no tags left under the released body.
TEST(Pile, RefusedBodyLeavesNoTags) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  TaggedBody earlier{builder, builder.CylindricalPile(CCoord3<double>(), 2, 3, 4, 0.5)};
  ASSERT_TRUE(earlier.body);
  EXPECT_EQ(builder.CylindricalPile(CCoord3<double>(), 800, 0, 3000, 100), nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_TRUE(log.Records().empty());
}

TEST(Pile, TagsOfTheLatestCallOnly) {
  GArchiBodyBuilder builder;
  TaggedBody first{builder, builder.CylindricalPile(CCoord3<double>(), 2, 3, 4, 0.5)};
  TaggedBody second{builder, builder.CylindricalPile(CCoord3<double>(), 3, 3, 4, 0.5)};
  ASSERT_TRUE(first.body);
  ASSERT_TRUE(second.body);
  EXPECT_EQ(builder.FaceTags().size(), 1u);
  EXPECT_EQ(builder.FaceTags().count(second.body), 1u);
}

}  // namespace
}  // namespace ormo
