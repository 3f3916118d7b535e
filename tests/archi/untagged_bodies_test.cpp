/*
 * Builds one body with each method in a table, on a builder that already holds tags for another
 * body, and checks that the builder's tag map comes out unchanged. Each case wraps its call in a
 * function from the builder to a raw body pointer, so a single test serves methods with quite
 * different arguments. The test makes a pile first, copies the map, runs the case and then
 * compares. That order matters, since the copy is the record of the earlier state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using test::Owned;
using test::TaggedBody;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

Owned<CPolygon> Box2(double x0, double y0, double x1, double y1) {
  // Counter-clockwise from (x0, y0) as long as x0 < x1 and y0 < y1, as in the calls below.
  const V2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

// A frame at o whose Z axis leans from the vertical by tilt towards +x.
CCoord3<double> Tilted(const V3& o, double tilt) {
  // The axes stay orthonormal and right-handed for any tilt: X cross Y is (sin, 0, cos), which is
  // Z. A tilt of 0.3 gives a Z of about (0.296, 0, 0.955).
  return CCoord3<double>(o, {std::cos(tilt), 0, -std::sin(tilt)}, {0, 1, 0},
                         {std::sin(tilt), 0, std::cos(tilt)});
}

// One call of a method that records no face tags; it returns its body.
struct UntaggedCase {
  const char* name;
  std::function<CBody*(GArchiBodyBuilder&)> build;
};

class UntaggedBody : public ::testing::TestWithParam<UntaggedCase> {};

// The columns, the window, the thickness body, the terrain body and the beams record no tags:
// the tags that an earlier call left in the map stay as they were, and the new body has none.
TEST_P(UntaggedBody, LeavesAnEarlierCallsTags) {
  GArchiBodyBuilder builder;
  TaggedBody pile{builder, builder.CylindricalPile(CCoord3<double>(), 800, 1200, 3000, 150)};
  ASSERT_TRUE(pile.body);
  // A copy, not a reference, or the comparison after the build would set the map against itself.
  const FaceTagMap before = builder.FaceTags();
  // Without an entry here, a method that wrongly cleared the map would still pass.
  ASSERT_EQ(before.size(), 1u);
  Owned<CBody> body(GetParam().build(builder));
  // A null body would make the count check below pass without proving anything.
  ASSERT_TRUE(body);
  EXPECT_EQ(builder.FaceTags(), before);
  EXPECT_EQ(builder.FaceTags().count(body.get()), 0u);
  // A method that suppresses tagging or sets a helper while it works has to undo both before it
  // returns.
  EXPECT_FALSE(builder.IsTagSuppressed());
  EXPECT_EQ(builder.Helper(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, UntaggedBody,
    ::testing::Values(
        UntaggedCase{"UniformColumn",
                     [](GArchiBodyBuilder& b) {
                       Owned<CPolygon> s = Box2(-200, -150, 200, 150);
                       return b.UniformColumn(Tilted({0, 0, 0}, 0.3), s.get(), 3000);
                     }},
        UntaggedCase{"VerticalRoundColumn",
                     [](GArchiBodyBuilder& b) {
                       return b.VariantCircleColumn(CCoord3<double>(), 200, 100, 3000);
                     }},
        UntaggedCase{"TiltedRoundColumn",
                     [](GArchiBodyBuilder& b) {
                       return b.VariantCircleColumn(Tilted({0, 0, 0}, 0.3), 300, 200, 3000);
                     }},
        UntaggedCase{"EllipseColumn",
                     [](GArchiBodyBuilder& b) {
                       return b.VariantEllipseColumn(CCoord3<double>(), 400, 250, 300, 200, 2400);
                     }},
        UntaggedCase{
            "RectangleColumn",
            [](GArchiBodyBuilder& b) {
              V2 corners[] = {{-200, -150}, {200, -150}, {200, 150}, {-200, 150}};
              return b.VariantRectangleColunm(Tilted({0, 0, 0}, 0.3), corners, corners, 3000);
            }},
        UntaggedCase{"ThicknessBody",
                     [](GArchiBodyBuilder& b) {
                       Owned<CPolygon> outline = Box2(0, 0, 4000, 3000);
                       CPlane plane(V3{0, 0, 100}, V3{1, 0, 0}, V3{0, 1, 0}, {-1e100, 1e100},
                                    {-1e100, 1e100});
                       // The body starts on the plane and goes 200 along its normal, from z = 100
                       // to z = 300.
                       double offsets[] = {0, 200};
                       return b.ThicknessBody({0, 0}, outline.get(), &plane, offsets, nullptr);
                     }},
        UntaggedCase{"WindowBody",
                     [](GArchiBodyBuilder& b) {
                       const CArc2d arc({0, 0}, 5000, 0.0, kPi / 2, 1);
                       Owned<CPolygon> section = Box2(-400, 0, 400, 1200);
                       // The point is the arc's end, (0, 5000) in plan, so it lies on the
                       // reference surface as side 0 requires. The opening spans 800 / 5000 = 0.16
                       // radians, half of it past the arc's end.
                       return b.WindowBody(CCoord3<double>(), &arc, 100, 200, section.get(),
                                           V3{0, 5000, 900}, 0);
                     }},
        UntaggedCase{"LandBody",
                     [](GArchiBodyBuilder& b) {
                       Owned<CNurbsSurface> s(new CNurbsSurface(1, 1, 2, 2));
                       // The four points share z = 50, so the patch is a level 400 by 300
                       // rectangle.
                       s->SetCtrlPt(0, 0, {0, 0, 50, 1});
                       s->SetCtrlPt(1, 0, {400, 0, 50, 1});
                       s->SetCtrlPt(0, 1, {0, 300, 50, 1});
                       s->SetCtrlPt(1, 1, {400, 300, 50, 1});
                       return b.CreateLandBody(s.get(), -100, 0.01);
                     }},
        UntaggedCase{"CircleBeam",
                     [](GArchiBodyBuilder& b) {
                       // Equal radii make this ellipse a circle; the next case calls the same
                       // method with 10000 and 5000.
                       const CEllipse2d arc({0, 0}, {1, 0}, 5000, 5000, 0, kPi / 2, 1);
                       Owned<CPolygon> section = Box2(-200, 0, 200, 600);
                       return b.EllipseBeam(section.get(), &arc, 0, 1000);
                     }},
        UntaggedCase{"EllipseBeam",
                     [](GArchiBodyBuilder& b) {
                       const CEllipse2d arc({0, 0}, {1, 0}, 10000, 5000, 0, kPi / 2, 1);
                       Owned<CPolygon> section = Box2(-300, 0, 300, 500);
                       return b.EllipseBeam(section.get(), &arc, 0, 1000);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
