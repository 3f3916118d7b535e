#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The messages, in the GBK code page.
const std::string kInvalidInput = "\xca\xe4\xc8\xeb\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
const std::string kArcOffsetFailed =
    "\xd4\xb2\xbb\xa1\xc7\xbd\xc7\xfa\xcf\xdf\xb5\xc8\xbe\xe0\xb4\xed\xce\xf3";
const std::string kWallFaceDegenerate =
    "\xc7\xbd\xc3\xe6\xb2\xe0\xc3\xe6\xcd\xcb\xbb\xaf\xa3\xac\xd4\xec\xd0\xcd\xca\xa7\xb0\xdc";

Owned<CPolygon> Box2(double x0, double y0, double x1, double y1) {
  const V2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

// ---------------------------------------------------------------------------------------------
// ThicknessBody

TEST(ThicknessBody, AlongTheNormal) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> outline = Box2(0, 0, 4000, 3000);
  CPlane plane(V3{0, 0, 100}, V3{1, 0, 0}, V3{0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  double offsets[] = {200, 500};
  Owned<CBody> body(builder.ThicknessBody({1000, 500}, outline.get(), &plane, offsets, nullptr));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 4000.0 * 3000.0 * 300.0, 1e-9}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 300, 1e-9);
  EXPECT_NEAR(box.max.z, 600, 1e-9);
  EXPECT_NEAR(box.min.x, 1000, 1e-9);
  EXPECT_NEAR(box.min.y, 500, 1e-9);
}

TEST(ThicknessBody, DirectionAgainstTheNormal) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> outline = Box2(0, 0, 4000, 3000);
  CPlane plane(V3{0, 0, 100}, V3{1, 0, 0}, V3{0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  double offsets[] = {200, 500};
  V3 down{0, 0, -1};
  Owned<CBody> body(builder.ThicknessBody({0, 0}, outline.get(), &plane, offsets, &down));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 4000.0 * 3000.0 * 300.0, 1e-9}));
  // Between 0.2 v and 0.5 v from the plane, on its far side.
  EXPECT_NEAR(body->Box().min.z, 100 - 500, 1e-9);
  EXPECT_NEAR(body->Box().max.z, 100 - 200, 1e-9);
}

TEST(ThicknessBody, ObliqueDirectionOnTheNormalsSide) {
  // A unit direction leaning 30 degrees from the normal towards +y: the slab is the outline's
  // prism sheared along it, from 0.2 v to 0.5 v off the plane, its height 0.3 cos 30.
  GArchiBodyBuilder builder;
  Owned<CPolygon> outline = Box2(0, 0, 4000, 3000);
  CPlane plane(V3{0, 0, 100}, V3{1, 0, 0}, V3{0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  double offsets[] = {200, 500};
  const double t = kPi / 6;
  V3 along{0, std::sin(t), std::cos(t)};
  Owned<CBody> body(builder.ThicknessBody({0, 0}, outline.get(), &plane, offsets, &along));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 4000.0 * 3000.0 * 300.0 * std::cos(t), 1e-9}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 100 + 200 * std::cos(t), 1e-9);
  EXPECT_NEAR(box.max.z, 100 + 500 * std::cos(t), 1e-9);
  EXPECT_NEAR(box.min.y, 200 * std::sin(t), 1e-9);
  EXPECT_NEAR(box.max.y, 3000 + 500 * std::sin(t), 1e-9);
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 4000, 1e-9);
  // The caller's direction and offsets are left as they were.
  EXPECT_EQ(along, (V3{0, std::sin(t), std::cos(t)}));
  EXPECT_EQ(offsets[0], 200);
  EXPECT_EQ(offsets[1], 500);
}

TEST(ThicknessBody, InclinedPlane) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> outline = Box2(0, 0, 4000, 3000);
  // A roof plane rising 30 degrees towards +y; the plan outline projects onto it along its
  // normal, which shrinks the area by cos 30.
  const double t = kPi / 6;
  CPlane plane(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, std::cos(t), std::sin(t)}, {-1e100, 1e100},
               {-1e100, 1e100});
  double offsets[] = {0, 250};
  Owned<CBody> body(builder.ThicknessBody({0, 0}, outline.get(), &plane, offsets, nullptr));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 4000.0 * 3000.0 * std::cos(t) * 250.0, 1e-9}));
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(ThicknessBody, Refused) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> outline = Box2(0, 0, 4000, 3000);
  CPlane plane;
  double offsets[] = {200, 500};
  const CArc2d circle({0, 0}, 1000, 0.0, 2 * kPi, 1);
  CCylinder cylinder(V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}, V3{0, 0, 0}, {0, 1000}, &circle);
  EXPECT_EQ(builder.ThicknessBody({0, 0}, outline.get(), nullptr, offsets, nullptr), nullptr);
  EXPECT_EQ(builder.ThicknessBody({0, 0}, outline.get(), &cylinder, offsets, nullptr), nullptr);
  EXPECT_EQ(builder.ThicknessBody({0, 0}, outline.get(), &plane, nullptr, nullptr), nullptr);
  EXPECT_EQ(builder.ThicknessBody({0, 0}, nullptr, &plane, offsets, nullptr), nullptr);
  // A vertical plane: the plan outline projects onto a line.
  CPlane wall(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 0, 1}, {-1e100, 1e100}, {-1e100, 1e100});
  EXPECT_EQ(builder.ThicknessBody({0, 0}, outline.get(), &wall, offsets, nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------
// WindowBody

// A wall on the quarter circle of radius 5000 about the origin, counter-clockwise from the +x
// axis; its faces at offsets 100 (inside, radius 4900) and 100 - 200 (outside, radius 5100).
// The same arc run clockwise has its left, and so the face at d1, outside (radius 5100).
struct WindowCase {
  const char* name;
  int side;       // 0: the point lies on the reference surface, 1: on the face at d1
  double radius;  // of the surface the point lies on
  bool clockwise = false;
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, AnnularSectorOpening) {
  const WindowCase& c = GetParam();
  GArchiBodyBuilder builder;
  CArc2d arc({0, 0}, 5000, 0.0, kPi / 2, 1);
  if (c.clockwise) arc.Reverse();
  // 800 wide along the arc on the placement surface, 1200 high, from 900 above the floor.
  Owned<CPolygon> section = Box2(-400, 0, 400, 1200);
  const double angle = kPi / 5;
  const V3 point{c.radius * std::cos(angle), c.radius * std::sin(angle), 900};
  Owned<CBody> body(
      builder.WindowBody(CCoord3<double>(), &arc, 100, 200, section.get(), point, c.side));
  ASSERT_TRUE(body);
  const double sweep = 800 / c.radius;
  EXPECT_TRUE(test::IsSolid(body.get(),
                            {6, 12, 1200 * sweep * std::fabs(4900.0 * 4900 - 5100.0 * 5100) / 2}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 900, 1e-6);
  EXPECT_NEAR(box.max.z, 2100, 1e-6);
  // The opening spans the section's width about the placement point's angle.
  const CBrepBody* brep = static_cast<const CBrepBody*>(body.get());
  double lowest = 10, highest = -10;
  for (int e = 0; e < brep->EdgeCount(); ++e)
    for (const V3& p :
         {brep->GetEdge(e)->Curve()->StartPoint(), brep->GetEdge(e)->Curve()->EndPoint()}) {
      lowest = std::min(lowest, std::atan2(p.y, p.x));
      highest = std::max(highest, std::atan2(p.y, p.x));
    }
  EXPECT_NEAR(lowest, angle - sweep / 2, 1e-9);
  EXPECT_NEAR(highest, angle + sweep / 2, 1e-9);
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_EQ(builder.Helper(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sides, Window,
                         ::testing::Values(WindowCase{"OnTheReference", 0, 5000},
                                           WindowCase{"OnTheFirstFace", 1, 4900},
                                           WindowCase{"ClockwiseOnTheReference", 0, 5000, true},
                                           WindowCase{"ClockwiseOnTheFirstFace", 1, 5100, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An arched window (a half circle on the rectangle, its arc turned into a NURBS curve for the
// ruled construction) in a wall whose frame is turned and moved; the point lies on the face at
// d1, radius 4900.
TEST(Window, ArchedSectionInAMovedFrame) {
  GArchiBodyBuilder builder;
  const double turn = 0.7;
  const CCoord3<double> frame({1000, -2000, 300}, {std::cos(turn), std::sin(turn), 0},
                              {-std::sin(turn), std::cos(turn), 0}, {0, 0, 1});
  const CArc2d arc({0, 0}, 5000, 0.0, kPi / 2, 1);
  Owned<CPolygon> section(new CPolygon);
  CLoop* loop = section->GetLoop(section->AddLoop());
  loop->AddCurve(new CLine2d({-400, 0}, {400, 0}), false);
  loop->AddCurve(new CLine2d({400, 0}, {400, 1200}), false);
  loop->AddCurve(new CArc2d({0, 1200}, 400, {0, 400 * kPi}, 1), false);
  loop->AddCurve(new CLine2d({-400, 1200}, {-400, 0}), false);
  const double angle = kPi / 5;
  const V3 point = frame.LocalToWorld(V3{4900 * std::cos(angle), 4900 * std::sin(angle), 900});
  Owned<CBody> body(builder.WindowBody(frame, &arc, 100, 200, section.get(), point, 1));
  ASSERT_TRUE(body);
  const double area = 800.0 * 1200 + kPi * 400 * 400 / 2;  // on the surface of radius 4900
  EXPECT_TRUE(test::IsSolid(
      body.get(), {6, 12, area / 4900 * std::fabs(4900.0 * 4900 - 5100.0 * 5100) / 2, 1e-6}));
  EXPECT_NEAR(body->Box().min.z, 300 + 900, 1e-6);
  EXPECT_NEAR(body->Box().max.z, 300 + 900 + 1600, 1e-6);
  // The caller's section keeps its arc.
  EXPECT_EQ(section->GetLoop(0)->GetCurve(2)->Type(), kCurve2dArc);
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(Window, SectionOnceRoundTheWallIsRefused) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  const CArc2d arc({0, 0}, 5000, 0.0, kPi / 2, 1);
  const V3 point{0, 5000, 900};
  // 2 pi 5000 = 31416 along the reference surface.
  Owned<CPolygon> once = Box2(-15708, 0, 15708, 1200);
  EXPECT_EQ(builder.WindowBody(CCoord3<double>(), &arc, 100, 200, once.get(), point, 0), nullptr);
  Owned<CPolygon> more = Box2(-40000, 0, 40000, 1200);
  EXPECT_EQ(builder.WindowBody(CCoord3<double>(), &arc, 100, 200, more.get(), point, 0), nullptr);
  EXPECT_TRUE(log.Records().empty());
  // Just short of once round, the opening closes to a ring but for a slit.
  Owned<CPolygon> almost = Box2(-15000, 0, 15000, 1200);
  Owned<CBody> body(builder.WindowBody(CCoord3<double>(), &arc, 100, 200, almost.get(), point, 0));
  EXPECT_TRUE(test::IsSolid(
      body.get(), {6, 12, 1200 * (30000.0 / 5000) * std::fabs(4900.0 * 4900 - 5100.0 * 5100) / 2}));
}

struct WindowErrorCase {
  const char* name;
  bool nullArc;
  bool nullSection;
  bool crossedSection;
  double d1, d2;
  int side;
  int code;
  const std::string* message;
};

class WindowError : public ::testing::TestWithParam<WindowErrorCase> {};

TEST_P(WindowError, CodeAndMessage) {
  const WindowErrorCase& c = GetParam();
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  const CArc2d arc({0, 0}, 5000, 0.0, kPi / 2, 1);
  Owned<CPolygon> section = Box2(-400, 0, 400, 1200);
  const V2 bowTie[] = {{-400, 0}, {400, 1200}, {400, 0}, {-400, 1200}};
  Owned<CPolygon> crossed(new CPolygon(bowTie, 4));
  const CPolygon* used = c.nullSection ? nullptr : c.crossedSection ? crossed.get() : section.get();
  const double d2 = c.d2 < 0 ? builder.GetDistEpsilon() : c.d2;
  EXPECT_EQ(builder.WindowBody(CCoord3<double>(), c.nullArc ? nullptr : &arc, c.d1, d2, used,
                               V3{0, 5000, 900}, c.side),
            nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Last().code, c.code);
  EXPECT_EQ(log.Last().message, *c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, WindowError,
    ::testing::Values(
        WindowErrorCase{"NullArc", true, false, false, 100, 200, 0, 2, &kInvalidInput},
        WindowErrorCase{"NullSection", false, true, false, 100, 200, 0, 2, &kInvalidInput},
        WindowErrorCase{"CrossedSection", false, false, true, 100, 200, 0, 2, &kInvalidInput},
        // d2 equal to the builder's distance tolerance (-1 stands for it).
        WindowErrorCase{"DepthAtTheTolerance", false, false, false, 100, -1, 0, 2, &kInvalidInput},
        WindowErrorCase{"SideTwo", false, false, false, 100, 200, 2, 2, &kInvalidInput},
        WindowErrorCase{"SideMinusOne", false, false, false, 100, 200, -1, 2, &kInvalidInput},
        // Offsetting the circle of radius 5000 by 6000 towards its centre collapses it.
        WindowErrorCase{"OffsetCollapses", false, false, false, 6000, 200, 0, 3, &kArcOffsetFailed},
        // The first face's radius 0.05 lies below 1e5 times the distance tolerance.
        WindowErrorCase{"FaceTooSmall", false, false, false, 5000 - 0.05, 200, 0, 3,
                        &kWallFaceDegenerate}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
