// A wall's left offset and thickness as the caller gives them (perpendicular to the leaning
// faces): one check of the thickness for every curve and both entry points, and the arc wall's
// apex test answered alike before and while building.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;

// ---------------------------------------------------------------------------------------------
// The thickness

struct ThicknessCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  bool cut;  // through the cut form, its top cut by a plane tilted across the wall
};

class WallThicknessCheck : public ::testing::TestWithParam<ThicknessCase> {};

CBody* BuildWall(GArchiBodyBuilder& builder, const ThicknessCase& c, CCurve2d* curve,
                 double thickness, double lean) {
  if (!c.cut) return builder.WallBody(curve, 0.1, thickness, lean, 0, 3, 0, 3);
  return builder.WallBody(CCoord3<double>(), curve, 0.1, thickness, lean, 3, 3, 0, false, true,
                          {0, 0.2, 1}, {0, 0, 1});
}

// Upright and leaning, a thickness that is no positive size gives no wall and leaves no tags,
// whichever builder the curve would reach; a positive one gives a valid solid.
TEST_P(WallThicknessCheck, NoPositiveSizeNoWall) {
  const ThicknessCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  for (double lean : {0.0, 0.3}) {
    for (double thickness : {-0.2, 0.0, 0.5 * g_DistEpsilon}) {
      EXPECT_EQ(BuildWall(builder, c, curve.get(), thickness, lean), nullptr)
          << "thickness " << thickness << ", lean " << lean;
      EXPECT_TRUE(builder.FaceTags().empty());
    }
    CBody* wall = BuildWall(builder, c, curve.get(), 0.2, lean);
    test::TaggedBody releaseWall{builder, wall};
    ASSERT_NE(wall, nullptr) << "lean " << lean;
    EXPECT_TRUE(test::BrepOf(wall)->IsValid(0x101F)) << "lean " << lean;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallThicknessCheck,
    ::testing::Values(ThicknessCase{"Line",
                                    [] {
                                      return new CLine2d(V2{0, 0}, V2{5, 0});
                                    },
                                    false},
                      ThicknessCase{"Arc",
                                    [] {
                                      return new CArc2d(V2{0, 0}, 5.0, 0.0, 1.0, 1);
                                    },
                                    false},
                      ThicknessCase{
                          "Ellipse",
                          [] {
                            return new CEllipse2d(V2{0, 0}, V2{1, 0}, 8.0, 5.0, 0.0, 1.0, 1);
                          },
                          false},
                      ThicknessCase{"FreeForm",
                                    [] {
                                      const V2 points[3] = {{0, 0}, {2, 0.3}, {4, 0}};
                                      const V2 tangents[3] = {};
                                      const double params[3] = {0, 1, 2};
                                      return new CNurbsCurve2d(3, points, tangents, params);
                                    },
                                    false},
                      ThicknessCase{"CutLine",
                                    [] {
                                      return new CLine2d(V2{0, 0}, V2{5, 0});
                                    },
                                    true},
                      ThicknessCase{"CutArc",
                                    [] {
                                      return new CArc2d(V2{0, 0}, 5.0, 0.0, 1.0, 1);
                                    },
                                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The apex of a wall leaning toward its centre

struct ApexCase {
  const char* name;
  int sense;  // the arc's clock sign; the wall leans toward the centre
  double leftOffset, thickness;
};

class ArcWallApex : public ::testing::TestWithParam<ApexCase> {};

// Radius 2, lean 0.5 toward the centre. In the plan the sides lie at r - s k l and
// r - s k (l - t), k = 1 / cos(lean); the inner one's cone has its apex tan(pi/2 - 0.5) times
// its radius above the base. CanBuildArcWall answers as WallBody builds, a little below and
// just above the apex.
TEST_P(ArcWallApex, CanBuildAnswersAsTheBuilderBuilds) {
  const ApexCase& c = GetParam();
  const double r = 2, lean = 0.5 * c.sense, k = 1 / std::cos(lean);
  Owned<CArc2d> arc(new CArc2d(V2{0, 0}, r, 0.0, c.sense * 1.0, c.sense));
  const double inner =
      std::min(r - c.sense * k * c.leftOffset, r - c.sense * k * (c.leftOffset - c.thickness));
  const double apex = std::tan(kPi / 2 - 0.5) * inner;
  GArchiBodyBuilder builder;
  for (double height : {apex - 0.05, apex + 1e-3}) {
    const bool below = height < apex;
    EXPECT_EQ(GArchiBodyBuilder::CanBuildArcWall(arc.get(), c.leftOffset, c.thickness, lean, 0,
                                                 height, 0, height),
              below)
        << "height " << height << ", apex " << apex;
    CBody* wall =
        builder.WallBody(arc.get(), c.leftOffset, c.thickness, lean, 0, height, 0, height);
    test::TaggedBody releaseWall{builder, wall};
    EXPECT_EQ(wall != nullptr, below) << "height " << height << ", apex " << apex;
  }
}

INSTANTIATE_TEST_SUITE_P(Walls, ArcWallApex,
                         ::testing::Values(ApexCase{"CounterClockwiseLeftOfTheCurve", 1, 0.1, 0.2},
                                           ApexCase{"CounterClockwiseAcrossTheCurve", 1, -0.3, 0.5},
                                           ApexCase{"ClockwiseLeftOfTheCurve", -1, 0.5, 0.2},
                                           ApexCase{"ClockwiseAcrossTheCurve", -1, 0.1, 0.9}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
