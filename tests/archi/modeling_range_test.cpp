// The modeling range (ormo/frame.h): each creating method builds a sound body at the range's
// limits, sizes of up to 10 km placed up to 100 km from the origin, and returns null just beyond
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "archi/outline_fixtures.h"
#include "ormo/archi_builder.h"
#include "ormo/column_cap.h"
#include "ormo/door_path.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// Just inside the limits, and beyond them: each call below makes its largest size (a length,
// an extent, a radius) the size it is given and places itself the given distance from the
// origin, its body reaching no farther than twice the largest size beyond that.
constexpr double kSize = 0.99 * kModelSizeLimit;
// Leaves room for the body itself: with limits of 10 km and 100 km, in millimetres, this is 80 km,
// so a part 9.9 km long starting here ends at 89.9 km. Placed at the coordinate limit itself, a
// sound body would run out of the range and the first half of the test would fail.
constexpr double kFar = kModelCoordinateLimit - 2 * kModelSizeLimit;
// The 2 percent must outlast what a case takes off its size: the free-form wall has a chord of
// 0.999 size, and 1.02 * 0.999 = 1.019 is still beyond the limit. A margin below 0.1 percent would
// let that chord slip back inside.
constexpr double kTooLarge = 1.02 * kModelSizeLimit;
// Some cases build from far back towards the origin. The straight wall then starts at 102 - 9.9 =
// 92.1 km, inside the range, and it is its other end at 102 km that must cause the null.
constexpr double kTooFar = 1.02 * kModelCoordinateLimit;

// The radius of a quarter circle of the given length.
constexpr double QuarterRadius(double length) { return 2 * length / kPi; }

// Axes stay parallel to the world's, so a case can keep its section or curve in small local
// coordinates and let the frame alone carry the distance.
CCoord3<double> At(const V3& origin) {
  return CCoord3<double>(origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

// A flat terrain patch from (x0, y0) w wide and deep at height z.
CNurbsSurface* Patch(double x0, double y0, double w, double z) {
  // Two control points each way at degree 1 make a bilinear patch, here a level square. The caller
  // owns the surface; the terrain case hands it to an Owned.
  CNurbsSurface* s = new CNurbsSurface(1, 1, 2, 2);
  // The fourth coordinate is the weight; equal weights of 1 keep the patch non-rational, so x, y
  // and z are the plain position.
  s->SetCtrlPt(0, 0, {x0, y0, z, 1});
  s->SetCtrlPt(1, 0, {x0 + w, y0, z, 1});
  s->SetCtrlPt(0, 1, {x0, y0 + w, z, 1});
  s->SetCtrlPt(1, 1, {x0 + w, y0 + w, z, 1});
  return s;
}

// One call at the limits: size is the largest length of the call (or kTooLarge), far its
// distance from the origin (or kTooFar).
struct RangeCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold nothing
  // but letters, digits and underscores, or GoogleTest rejects the suite.
  const char* name;
  // Must place its largest length at size and its position at far, because the test calls it three
  // times with different pairs. It hands the body to the caller and frees its own sections and
  // curves before returning.
  std::function<CBody*(GArchiBodyBuilder&, double size, double far)> call;
  // Expected answer of IsShell: false for a closed solid, true for an open surface. WallShell is
  // the one case that sets it.
  bool shell = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// Holds no state: the test makes its own builders, so the cases cannot influence each other.
class ModelingRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ModelingRangeTest, SoundAtTheLimitsAndNullBeyond) {
  const RangeCase& c = GetParam();
  {
    // The inner block ends the life of this builder and its body before the refusals are tried on
    // a fresh builder, so nothing from the successful call can affect them.
    GArchiBodyBuilder builder;
    CBody* body = c.call(builder, kSize, kFar);
    // Declared ahead of the assertion because ASSERT_NE returns from the test on failure; the
    // cleanup then still runs. The builder goes in with the body, so it must outlive this object,
    // which the order of declaration ensures.
    test::TaggedBody releaseBody{builder, body};
    // Has to be fatal: the checks below dereference the body.
    ASSERT_NE(body, nullptr);
    test::BrepOf brep(body);
    EXPECT_TRUE(brep->IsValid(0x101F));
    EXPECT_EQ(brep->IsShell(), c.shell);
    std::string report;
    // A second opinion from Open CASCADE besides the kernel's own IsValid; the report is printed
    // when the check fails.
    EXPECT_TRUE(CheckWithOcct(*body, &report)) << report;
  }
  GArchiBodyBuilder builder;
  // One limit is crossed at a time. Size and place both beyond would give null even if one of the
  // two checks were gone.
  EXPECT_EQ(c.call(builder, kTooLarge, kFar), nullptr) << "a size beyond the range";
  EXPECT_EQ(c.call(builder, kSize, kTooFar), nullptr) << "a place beyond the range";
}

// A wall 3 m high along the curve, its reference line in the middle.
CBody* Wall(GArchiBodyBuilder& b, CCurve2d* curve, double lean, double endTop) {
  // Takes over the curve that the caller made with new, so a case can pass a temporary; it is
  // freed on return, after the wall has been built.
  Owned<CCurve2d> owned(curve);
  // The start of the wall runs from 0 to 3000 and its end from 0 to endTop, so 3000 gives a level
  // top and 3500 one that climbs 500 along the curve.
  return b.WallBody(curve, 120, 240, lean, 0, 3000, 0, endTop);
}

// A case for a new creating method belongs in this list. Cases differ in which dimension takes the
// size, and in whether the distance goes into a frame, a plane or the curve's own points.
INSTANTIATE_TEST_SUITE_P(CreatingMethods, ModelingRangeTest,
                         ::testing::
                             Values(
                                 RangeCase{"UniformColumn",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             Owned<CPolygon> section(
                                                 test::RectangleOutline(0, 0, size, 400));
                                             // The last argument is an elevation in world
                                             // coordinates, not a height: the frame stands at z =
                                             // far, so far + 3000 makes a column of 3000. A bare
                                             // 3000 would ask for one some 80 km long.
                                             return b.UniformColumn(At({far, -far, far}),
                                                                    section.get(), far + 3000);
                                           }},
                                 RangeCase{"VariantCircleColumn",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // Here the radius takes the size, so the foot is 19.8
                                             // km across and must still be accepted. The frame
                                             // lies at z = -far, hence the top at 3000 - far, 3000
                                             // above it.
                                             return b.VariantCircleColumn(At({far, far, -far}),
                                                                          size, 300, 3000 - far);
                                           }},
                                 RangeCase{"TallVariantEllipseColumn",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // Puts the size into the height instead: the radii
                                             // stay at a few hundred while the top lies 9.9 km
                                             // above the frame.
                                             return b.VariantEllipseColumn(At({-far, far, far}),
                                                                           400, 300, 200, 150,
                                                                           far + size);
                                           }},
                                 RangeCase{
                                     "VariantRectangleColunm",
                                     [](GArchiBodyBuilder& b, double size, double far) {
                                       V2 bottom[4] = {{0, 0}, {size, 0}, {size, 500}, {0, 500}};
                                       // The top is the bottom drawn in by 100 on each side, in
                                       // the same corner order, so corner i of one belongs to
                                       // corner i of the other and the sides do not twist.
                                       V2 top[4] = {{100, 100},
                                                    {size - 100, 100},
                                                    {size - 100, 400},
                                                    {100, 400}};
                                       return b.VariantRectangleColunm(At({far, far, far}), bottom,
                                                                       top, far + 4000);
                                     }},
                                 RangeCase{"ThicknessBody",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // The second side is half the first, so the size is
                                             // reached in one direction alone.
                                             Owned<CPolygon> outline(
                                                 test::RectangleOutline(0, 0, size, size / 2));
                                             // The parameter ranges of 1e100 make the plane
                                             // practically unbounded, so its own edges cannot cut
                                             // the outline. Its z carries the elevation, while the
                                             // plan offset goes in as the first argument of the
                                             // call.
                                             CPlane plane(V3{0, 0, far}, V3{1, 0, 0}, V3{0, 1, 0},
                                                          {-1e100, 1e100}, {-1e100, 1e100});
                                             double offsets[2] = {0, 300};
                                             return b.ThicknessBody({far, -far}, outline.get(),
                                                                    &plane, offsets, nullptr);
                                           }},
                                 RangeCase{"WindowInAnArcWallOfTheLargestRadius",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             const double r = size;
                                             // An eighth of a circle is 0.785 r long, about 7.8 km
                                             // here, so the radius and not the arc length is what
                                             // meets the limit. The arc is local; the frame moves
                                             // it to far.
                                             CArc2d arc(V2{0, 0}, r, 0.0, kPi / 4, 1);
                                             Owned<CPolygon> section(
                                                 test::RectangleOutline(-400, 0, 400, 1200));
                                             // The point is in world coordinates, so it repeats
                                             // the frame's offset. At 36 degrees it lies on the
                                             // arc, which spans 0 to 45 degrees, clear of both
                                             // ends.
                                             const V3 point{far + r * std::cos(kPi / 5),
                                                            far + r * std::sin(kPi / 5), far + 900};
                                             return b.WindowBody(At({far, far, far}), &arc, 100,
                                                                 200, section.get(), point, 0);
                                           }},
                                 RangeCase{"TerrainOfTheLargestSize",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             Owned<CNurbsSurface> s(
                                                 Patch(far, -far, size, far - 1000));
                                             // The base is a world elevation too: far - 5000 lies
                                             // 4000 below the patch at far - 1000.
                                             return b.CreateLandBody(s.get(), far - 5000, 0.01);
                                           }},
                                 RangeCase{"CylindricalPile",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // The 800 and the size - 800 add up to exactly size,
                                             // so their sum and neither part alone is what crosses
                                             // the limit in the kTooLarge call.
                                             return b.CylindricalPile(At({-far, -far, -far}), 800,
                                                                      size - 800, 20000, 150);
                                           }},
                                 RangeCase{
                                     "EllipseBeam",
                                     [](GArchiBodyBuilder& b, double size, double far) {
                                       // Turns the limit on length into a radius: 2 * 9.9 / pi is
                                       // about 6.3 km, and a quarter turn of that is 9.9 km again.
                                       // Equal half axes make the ellipse a circle, for which this
                                       // formula is exact.
                                       const double r = QuarterRadius(size);
                                       CEllipse2d arc({far, far}, {1, 0}, r, r, 0.0, kPi / 2, 1);
                                       Owned<CPolygon> section(
                                           test::RectangleOutline(-100, 0, 100, 300));
                                       return b.EllipseBeam(section.get(), &arc, far, far + 3000);
                                     }},
                                 RangeCase{"StraightWallOfTheLargestLength",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // Runs up to far rather than on from it, so the whole
                                             // line lies between 70.1 and 80 km. The lean and the
                                             // higher end bring in the leaning and sloping of a
                                             // wall at full length.
                                             return Wall(
                                                 b,
                                                 new CLine2d(V2{far - size, -far}, V2{far, -far}),
                                                 0.1, 3500);
                                           }},
                                 RangeCase{"LevelArcWall",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // The counterpart of the next case: same arc, but
                                             // upright and level. Together they separate a failure
                                             // of the arc at this distance from one of the leaning
                                             // or sloping faces.
                                             return Wall(
                                                 b,
                                                 new CArc2d(V2{far, far}, QuarterRadius(size), 0.0,
                                                            kPi / 2, 1),
                                                 0, 3000);
                                           }},
                                 RangeCase{"LeaningSlopedArcWall",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             return Wall(
                                                 b,
                                                 new CArc2d(V2{far, far}, QuarterRadius(size), 0.0,
                                                            kPi / 2, 1),
                                                 0.1, 3500);
                                           }},
                                 RangeCase{"FreeFormWall",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // A chord of 0.999 size bulging 20 m: some 0.9993 size
                                             // long.
                                             const V2 points[3] = {
                                                 {far - 0.999 * size, far},
                                                 {far - 0.4995 * size, far + 20000},
                                                 {far, far}};
                                             // The empty braces set all three tangents to zero.
                                             const V2 tangents[3] = {};
                                             const double params[3] = {0, 1, 2};
                                             return Wall(
                                                 b, new CNurbsCurve2d(3, points, tangents, params),
                                                 0, 3000);
                                           }},
                                 RangeCase{"CutArcWall",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // Planes tilting little across the wall: along a
                                             // quarter of this radius they stand up to 0.29 R off
                                             // the chord they pass through.
                                             CArc2d arc(V2{0, 0}, QuarterRadius(size), 0.0, kPi / 2,
                                                        1);
                                             // As normals, (0, 0.002, 1) falls 2 in z per 1000 in
                                             // y and (0, -0.001, 1) rises 1. Over the 6.3 km that
                                             // the quarter spans in y this comes to about 12.6 m
                                             // and 6.3 m, several times the wall's height, though
                                             // the tilts look negligible.
                                             return b.WallBody(At({far, far, far}), &arc, 120, 240,
                                                               0, 3000, 3500, 0, false, false,
                                                               V3{0, 0.002, 1}, V3{0, -0.001, 1});
                                           }},
                                 RangeCase{
                                     "WallShell",
                                     [](GArchiBodyBuilder& b, double size, double far) {
                                       // The centre is the local origin and the frame passed below
                                       // moves it, unlike the arc walls above, whose centre itself
                                       // lies at far.
                                       CArc2d arc(V2{0, 0}, QuarterRadius(size), 0.0, kPi / 2, 1);
                                       return b.WallShell(&arc, 0, 3000, At({far, far, far}));
                                     },
                                     true},
                                 RangeCase{"StraightFlight",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // The footprint is in world coordinates and ends at x
                                             // = far; its elevation comes from the ground plane,
                                             // which therefore sits at z = far.
                                             Owned<CPolygon> footprint(test::RectangleOutline(
                                                 far - size, far, far, far + 1200));
                                             CPlane ground(V3{0, 0, far}, V3{1, 0, 0}, V3{0, 1, 0},
                                                           {-1e100, 1e100}, {-1e100, 1e100});
                                             return b.TrapezoidFlight(footprint.get(), &ground, 150,
                                                                      175, 1750, 0, true, false);
                                           }},
                                 RangeCase{"SpiralFlight",
                                           [](GArchiBodyBuilder& b, double size, double far) {
                                             // As with the pile, 1200 and size - 1200 add up to
                                             // size. The turn is kept to 22.5 degrees, and the two
                                             // elevations are 1000 apart.
                                             return b.SpiralFlight(
                                                 {far, -far}, 1200, 150, size - 1200, size - 1200,
                                                 kPi / 8, far, far + 1000, false, 200, false, true);
                                           }},
                                 RangeCase{"ColumnCap",
                                           [](GArchiBodyBuilder&, double size, double far) {
                                             // Centred on zero because sections are relative to
                                             // the cap's position and must surround it; half the
                                             // size to each side gives a square with sides of
                                             // exactly size.
                                             Owned<CPolygon> lower(test::RectangleOutline(
                                                 -size / 2, -size / 2, size / 2, size / 2));
                                             Owned<CPolygon> upper(test::RectangleOutline(
                                                 -size / 3, -size / 3, size / 3, size / 3));
                                             // Layer elevations are in world coordinates and
                                             // ascend, 1000 apart; the position given to the call
                                             // moves the sections in plan alone.
                                             GColumnCapBuilder::GLayer layers[2] = {
                                                 {far, lower.get()}, {far + 1000, upper.get()}};
                                             return GColumnCapBuilder::CreateBody(
                                                 layers, 2, {far, -far}, nullptr, 0);
                                           }},
                                 RangeCase{"DoorPath",
                                           [](GArchiBodyBuilder&, double size, double far) {
                                             // The width is the radius of the swing, so a quarter
                                             // turn sweeps a slice that reaches size in two
                                             // directions from the hinge at far.
                                             GDoorPathBodyBuilder::CDoorInfo door{{far, far, far},
                                                                                  {size, 0, 0},
                                                                                  {0, 0, 2100},
                                                                                  1,
                                                                                  kPi / 2};
                                             // The call is static, as is the cap's, which is why
                                             // these two cases leave the builder parameter
                                             // unnamed.
                                             return GDoorPathBodyBuilder::CreatePathBody(&door, 1);
                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
