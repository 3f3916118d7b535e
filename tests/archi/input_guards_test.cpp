// The smallest inputs that show each guard of the builders against input that used to give a
// body that was no solid, no body at all, or a silent default: repeated corners, sections
// beside the cap's axis, negative counts and thicknesses, right-angled slopes, tolerances that
// are not numbers, door swings of nearly a full turn; and the inputs that the methods accept
// as their documented behaviour (a round column hanging below its origin, any start edge).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "archi/outline_fixtures.h"
#include "ormo/archi_builder.h"
#include "ormo/column_cap.h"
#include "ormo/door_path.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/closed_forms.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// Four corners with (300, -300) twice bound no prism: code 2 and null, as corners that cross.
TEST(ColumnGuards, RepeatedCornerBoundsNoPrism) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  V2 bottom[4] = {{-300, -300}, {300, -300}, {300, -300}, {-300, 300}};
  V2 top[4] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
  EXPECT_EQ(builder.VariantRectangleColunm(CCoord3<double>(), bottom, top, 3000), nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Last().code, 2);
  // Moved apart by more than the distance tolerance the corners bound a column again.
  bottom[2] = {300, 300};
  Owned<CBody> column(builder.VariantRectangleColunm(CCoord3<double>(), bottom, top, 3000));
  EXPECT_TRUE(test::IsSolid(column.get(), {6, 12, 3000.0 / 3 * (360000 + 160000 + 240000)}));
}

// On a vertical axis a top below the origin hangs the frustum from the origin down to the top
// elevation, r1 at the origin and r2 at the top; at the origin's elevation there is no column.
TEST(ColumnGuards, RoundColumnBelowItsOriginHangsDown) {
  GArchiBodyBuilder builder;
  const CCoord3<double> frame(V3{100, 200, 3000}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  Owned<CBody> column(builder.VariantCircleColumn(frame, 300, 200, 0));
  ASSERT_TRUE(column);
  EXPECT_TRUE(test::IsSolid(column.get(), {-1, -1, test::FrustumVolume(300, 200, 3000)}));
  EXPECT_NEAR(column->Box().min.z, 0, 1e-9);
  EXPECT_NEAR(column->Box().max.z, 3000, 1e-9);
  EXPECT_EQ(builder.VariantCircleColumn(frame, 300, 200, 3000), nullptr);
}

// A section that does not surround the cap's position (the square 100..700 beside the origin)
// has rays from the position that miss it: null; so does a negative clip count.
TEST(ColumnCapGuards, SectionBesideThePositionAndNegativeClipCount) {
  Owned<CPolygon> beside(test::RectangleOutline(100, 100, 700, 700)),
      lower(test::RectangleOutline(-300, -300, 300, 300)),
      upper(test::RectangleOutline(-400, -400, 400, 400));
  GColumnCapBuilder::GLayer layers[2] = {{0, lower.get()}, {500, beside.get()}};
  EXPECT_EQ(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullptr, 0), nullptr);
  layers[1].section = upper.get();
  CPolygon* clip[1] = {upper.get()};
  EXPECT_EQ(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, clip, -1), nullptr);
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, clip, 0));
  const double a0 = 600.0 * 600, a1 = 800.0 * 800;
  EXPECT_TRUE(test::IsSolid(cap.get(), {6, 12, 500.0 / 3 * (a0 + a1 + std::sqrt(a0 * a1))}));
}

// A wall of negative or zero thickness would put its right face on the left of its left face:
// null, whatever the curve.
struct ThicknessCase {
  const char* name;
  std::function<CCurve2d*()> curve;
};

class WallThickness : public ::testing::TestWithParam<ThicknessCase> {};

TEST_P(WallThickness, NotPositiveGivesNoWall) {
  Owned<CCurve2d> curve(GetParam().curve());
  GArchiBodyBuilder builder;
  for (double thickness : {-240.0, 0.0, 0.5 * g_DistEpsilon}) {
    EXPECT_EQ(builder.WallBody(curve.get(), 120, thickness, 0, 0, 3000, 0, 3000), nullptr)
        << thickness;
    EXPECT_TRUE(builder.FaceTags().empty());
  }
  CBody* wall = builder.WallBody(curve.get(), 120, 240, 0, 0, 3000, 0, 3000);
  test::TaggedBody releaseWall{builder, wall};
  EXPECT_TRUE(test::IsSolid(wall, {6, 12, BodyVolume(*wall), 1e-9}));
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallThickness,
    ::testing::Values(ThicknessCase{"Line",
                                    [] {
                                      return new CLine2d(V2{0, 0}, V2{5000, 0});
                                    }},
                      ThicknessCase{"Arc",
                                    [] {
                                      return new CArc2d(V2{0, 0}, 5000, 0.0, kPi / 2, 1);
                                    }},
                      ThicknessCase{"FreeForm",
                                    [] {
                                      const V2 points[3] = {{0, 0}, {1000, 150}, {2000, 0}};
                                      const V2 tangents[3] = {};
                                      const double params[3] = {0, 1, 2};
                                      return new CNurbsCurve2d(3, points, tangents, params);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A bevel of a right angle lies flat (beyond it the surface turns over): no shell, where such
// a slope used to give a body without faces. 1e12 rad is no slope of a wall either.
TEST(WallShellGuards, BevelOfARightAngleOrMoreGivesNoShell) {
  GArchiBodyBuilder builder;
  CLine2d line(V2{0, 0}, V2{4000, 0});
  for (double angle : {kPi / 2, -kPi / 2, 2.0, 1e12})
    EXPECT_EQ(builder.WallShell(&line, 0, 0, 3000, 3000, angle, CCoord3<double>()), nullptr)
        << angle;
  Owned<CBody> shell(builder.WallShell(&line, 0, 0, 3000, 3000, 1.2, CCoord3<double>()));
  EXPECT_TRUE(test::IsExpectedShell(shell.get(), 1));
}

// The grid factor is the sampler's: a factor that is not a positive finite number leaves no
// grid to build on, where a default grid used to stand in for it.
TEST(TerrainGuards, GridFactorMustBeAPositiveNumber) {
  Owned<CNurbsSurface> patch(new CNurbsSurface(1, 1, 2, 2));
  patch->SetCtrlPt(0, 0, {0, 0, 50, 1});
  patch->SetCtrlPt(1, 0, {4000, 0, 80, 1});
  patch->SetCtrlPt(0, 1, {0, 3000, 60, 1});
  patch->SetCtrlPt(1, 1, {4000, 3000, 50, 1});
  GArchiBodyBuilder builder;
  for (double factor : {std::nan(""), 0.0, -0.01, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(builder.CreateLandBody(patch.get(), -100, factor), nullptr) << factor;
  Owned<CBody> land(builder.CreateLandBody(patch.get(), -100, 0.01));
  EXPECT_TRUE(land);
}

// Any start edge is a choice of the table the header states: on a footprint whose only
// parallel pair is edges 0 and 2, every value but 2 builds from edge 0.
TEST(FlightGuards, StartEdgesOutsideTheLoopBuildFromEdgeZero) {
  const V2 corners[4] = {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}};
  CPolygon footprint(corners, 4);
  CPlane ground(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  GArchiBodyBuilder builder;
  CBody* reference = builder.TrapezoidFlight(&footprint, &ground, 150, 175, 1750, 0, true, false);
  test::TaggedBody releaseReference{builder, reference};
  ASSERT_TRUE(reference);
  const double volume = BodyVolume(*reference);
  const CBox3<double> box = reference->Box();
  for (int startEdge : {-1, 1, 3, 4, INT_MAX, INT_MIN}) {
    CBody* flight =
        builder.TrapezoidFlight(&footprint, &ground, 150, 175, 1750, startEdge, true, false);
    test::TaggedBody releaseFlight{builder, flight};
    ASSERT_TRUE(flight) << startEdge;
    EXPECT_NEAR(BodyVolume(*flight), volume, 1e-9 * volume) << startEdge;
    EXPECT_EQ(flight->Box().min, box.min) << startEdge;
    EXPECT_EQ(flight->Box().max, box.max) << startEdge;
  }
}

// A swing of 2 pi - 1e-9 brings the open leaf within 1e-6 of the closed one: no solid, the
// door is left out. A swing a little shorter still gives its slice.
TEST(DoorGuards, SwingOfNearlyAFullTurnIsLeftOut) {
  GDoorPathBodyBuilder::CDoorInfo door{{0, 0, 0}, {1000, 0, 0}, {0, 0, 2000}, 1, 2 * kPi - 1e-9};
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(&door, 1), nullptr);
  GDoorPathBodyBuilder::CDoorInfo doors[2] = {
      door, {{3000, 0, 0}, {1000, 0, 0}, {0, 0, 2000}, -1, kPi / 2}};
  Owned<CBody> path(GDoorPathBodyBuilder::CreatePathBody(doors, 2));
  EXPECT_TRUE(test::IsSolid(path.get(), {-1, -1, kPi / 4 * 1000 * 1000 * 2000}));
  door.angle = 2 * kPi - 0.01;
  Owned<CBody> wide(GDoorPathBodyBuilder::CreatePathBody(&door, 1));
  EXPECT_TRUE(test::IsSolid(wide.get(), {-1, -1, (2 * kPi - 0.01) / 2 * 1000 * 1000 * 2000}));
}

}  // namespace
}  // namespace ormo
