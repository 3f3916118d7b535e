#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "sections.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Disc;
using test::Owned;
using test::Rectangle;
using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

void ExpectSolid(const CBrepBody* body, double volume, double relTol) {
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body, volume, relTol));
}

TEST(SpiralBody, QuarterTurnByPappus) {
  const double a = 5000, theta = kPi / 2;
  GBodyBuilder builder(true, true);
  // Centred on the path: the centroid rides at radius a.
  Owned<CPolygon> centred = Rectangle(-500, -500, 500, 500);
  Owned<CBrepBody> body(
      builder.SpiralBody(centred.get(), CCoord3<double>(), a, a, theta, 0, false, nullptr));
  ExpectSolid(body.get(), 1000.0 * 1000 * a * theta, 1e-9);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->FaceCount(), 6);
  // Start cap on the X axis facing back along the turn (-Y), end cap on the Y axis.
  Vec3 p;
  EXPECT_NEAR(test::FaceNormal(*body, 0, &p).y, -1, 1e-9);
  EXPECT_NEAR(p.x, a, 1e-6);
  EXPECT_NEAR(test::FaceNormal(*body, 1, &p).x, -1, 1e-9);
  // The section's +x side points to the centre for a counter-clockwise turn, away from it for
  // a clockwise one.
  Owned<CPolygon> inside = Rectangle(0, -500, 1000, 500);
  Owned<CBrepBody> ccw(
      builder.SpiralBody(inside.get(), CCoord3<double>(), a, a, theta, 0, false, nullptr));
  ExpectSolid(ccw.get(), 1000.0 * 1000 * (a - 500) * theta, 1e-9);
  Owned<CBrepBody> cw(
      builder.SpiralBody(inside.get(), CCoord3<double>(), a, a, theta, 0, true, nullptr));
  ExpectSolid(cw.get(), 1000.0 * 1000 * (a + 500) * theta, 1e-9);
  EXPECT_LT(cw->Box().min.y, -1000);
}

TEST(SpiralBody, RisingSpiral) {
  const double a = 5000, theta = kPi / 2, rise = 1500;
  GBodyBuilder builder(true, true);
  Owned<CPolygon> centred = Rectangle(-200, -200, 200, 200);
  Owned<CBrepBody> body(
      builder.SpiralBody(centred.get(), CCoord3<double>(), a, a, theta, rise, false, nullptr));
  // A section across the path with its centroid on it: area times the path's length.
  ExpectSolid(body.get(), 400.0 * 400 * std::hypot(a * theta, rise), 1e-4);
  EXPECT_NEAR(body->Box().max.z - body->Box().min.z, rise + 400, 50);
  EXPECT_EQ(builder.SpiralBody(nullptr, CCoord3<double>(), a, a, theta, 0, false, nullptr),
            nullptr);
  EXPECT_EQ(builder.SpiralBody(centred.get(), CCoord3<double>(), 0, 0, theta, 0, false, nullptr),
            nullptr);
  EXPECT_EQ(builder.SpiralBody(centred.get(), CCoord3<double>(), a, a, 0, 0, false, nullptr),
            nullptr);
}

TEST(SpiralBody, EllipticPath) {
  // A quarter of the ellipse of radii 6000 (X) and 4000 (Y), level: a section across the path
  // with its centroid on it sweeps its area times the path's length.
  const double a = 6000, b = 4000;
  double length = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    double t = (i + 0.5) * (kPi / 2) / n;
    length += std::hypot(a * std::sin(t), b * std::cos(t)) * (kPi / 2) / n;
  }
  GBodyBuilder builder(true, true);
  Owned<CPolygon> centred = Rectangle(-200, -200, 200, 200);
  Owned<CBrepBody> body(
      builder.SpiralBody(centred.get(), CCoord3<double>(), a, b, kPi / 2, 0, false, nullptr));
  ExpectSolid(body.get(), 400.0 * 400 * length, 1e-5);
  ASSERT_TRUE(body);
  EXPECT_NEAR(body->Box().max.y, b + 200, 1);
}

TEST(SweepBody, StraightAndMitredPaths) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(-100, -100, 100, 100);
  Owned<CLine3d> run(new CLine3d({0, 0, 0}, {10000, 0, 0}));
  Owned<CBrepBody> straight(
      builder.SweepBody(square.get(), {run.get()}, {0, 0, 1}, kSweepKeepReference, nullptr));
  ExpectSolid(straight.get(), 200.0 * 200 * 10000, 1e-9);
  ASSERT_TRUE(straight);
  EXPECT_EQ(straight->FaceCount(), 6);
  Vec3 p;
  test::FaceNormal(*straight, 0, &p);
  EXPECT_NEAR(p.x, 0, 1e-6);
  // K5: x = unit(Z x t) = +Y, y = Z: the section's (100, 0) corner side is at y = +100.
  Owned<CPolygon> offside = Rectangle(0, 0, 100, 100);
  Owned<CBrepBody> placed(
      builder.SweepBody(offside.get(), {run.get()}, {0, 0, 1}, kSweepKeepReference, nullptr));
  ASSERT_TRUE(placed);
  EXPECT_NEAR(placed->Box().min.y, 0, 1e-6);
  EXPECT_NEAR(placed->Box().max.y, 100, 1e-6);
  EXPECT_NEAR(placed->Box().max.z, 100, 1e-6);
  // An L of two lines, mitred at the corner: each leg's full length at the centre line.
  Owned<CLine3d> turn(new CLine3d({10000, 0, 0}, {10000, 6000, 0}));
  Owned<CBrepBody> ell(builder.SweepBody(square.get(), {run.get(), turn.get()}, {0, 0, 1},
                                         kSweepKeepReference, nullptr));
  ExpectSolid(ell.get(), 200.0 * 200 * (10000 + 6000), 1e-9);
  ASSERT_TRUE(ell);
  EXPECT_EQ(ell->FaceCount(), 2 + 2 * 4);
  // Bad input: a broken path, a reference along the path, an empty section.
  Owned<CLine3d> apart(new CLine3d({20000, 0, 0}, {20000, 1000, 0}));
  EXPECT_EQ(builder.SweepBody(square.get(), {run.get(), apart.get()}, {0, 0, 1},
                              kSweepKeepReference, nullptr),
            nullptr);
  EXPECT_EQ(builder.SweepBody(square.get(), {run.get()}, {1, 0, 0}, kSweepKeepReference, nullptr),
            nullptr);
  Owned<CPolygon> empty(new CPolygon);
  EXPECT_EQ(builder.SweepBody(empty.get(), {run.get()}, {0, 0, 1}, kSweepKeepReference, nullptr),
            nullptr);
}

// The section keeps the angle to the reference that it has at the path's start. Placed across
// a sloping straight path it stays across it (the area times the length); placed upright on a
// level lead, it stays upright where the path then rises, so the sloping leg is the level one
// sheared upwards (the area times the plan length).
TEST(SweepBody, SectionKeepsItsAngleToTheReference) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(-50, -50, 50, 50);
  Owned<CLine3d> slope(new CLine3d({0, 0, 0}, {1000, 0, 1000}));
  Owned<CBrepBody> across(
      builder.SweepBody(square.get(), {slope.get()}, {0, 0, 1}, kSweepKeepReference, nullptr));
  ExpectSolid(across.get(), 100.0 * 100 * 1000 * std::sqrt(2.0), 1e-9);
  ASSERT_TRUE(across);
  EXPECT_NEAR(across->Box().min.z, -50 * std::sqrt(0.5), 1e-6);

  Owned<CLine3d> lead(new CLine3d({0, 0, 0}, {5000, 0, 0}));
  Owned<CLine3d> rise(new CLine3d({5000, 0, 0}, {10000, 0, 5000}));
  Owned<CBrepBody> upright(builder.SweepBody(square.get(), {lead.get(), rise.get()}, {0, 0, 1},
                                             kSweepKeepReference, nullptr));
  ExpectSolid(upright.get(), 100.0 * 100 * 10000, 1e-9);
  ASSERT_TRUE(upright);
  EXPECT_NEAR(upright->Box().max.x, 10000, 1e-6);
  EXPECT_NEAR(upright->Box().max.z, 5000 + 50, 1e-6);
}

TEST(SweepBody, PipeSectionAlongABend) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> disc = Disc(100);
  const double r = 2000;
  CArc2d quarter({0, 0}, r, CInterval<double>(0, 0.5 * kPi * r), 1);
  Owned<CLine3d> lead(new CLine3d({r, -3000, 500}, {r, 0, 500}));
  Owned<CArc3d> bend(new CArc3d({0, 0, 500}, {1, 0, 0}, {0, 1, 0}, &quarter));
  Owned<CBrepBody> pipe(builder.SweepBody(disc.get(), {lead.get(), bend.get()}, nullptr));
  // A round section across the path: its area times the path's length.
  ExpectSolid(pipe.get(), kPi * 100 * 100 * (3000 + 0.5 * kPi * r), 1e-6);
  // The head frame form: the section in the frame's XY plane.
  CCoord3<double> head({r, -3000, 500}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  Owned<CBrepBody> framed(builder.SweepBody(head, disc.get(), {lead.get()}, nullptr));
  ExpectSolid(framed.get(), kPi * 100 * 100 * 3000, 1e-6);
}

TEST(SweepShellBody, WallRisingToTheLeft) {
  // A left wall's profile: run 500 across to the left, rise 1000 up.
  Vec2 p[2] = {{0, 0}, {500, 1000}};
  Owned<CCoedgeList> profile(new CCoedgeList(p, 2));
  Owned<CLine3d> path(new CLine3d({-100, 0, 0}, {5100, 0, 0}));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> wall(
      builder.SweepShellBody(profile.get(), {path.get()}, {0, 0, 1}, kSweepKeepReference, nullptr));
  EXPECT_TRUE(test::IsShellCheckedByOcct(wall.get()));
  ASSERT_TRUE(wall);
  ASSERT_EQ(wall->FaceCount(), 1);
  EXPECT_NEAR(wall->Box().max.y, 500, 1e-6);
  EXPECT_NEAR(wall->Box().min.y, 0, 1e-6);
  // Normal = profile direction (0, 500, 1000) x path tangent (1, 0, 0) ~ (0, 1000, -500).
  Vec3 n = test::FaceNormal(*wall, 0);
  EXPECT_NEAR(n.y, 1000 / std::hypot(1000.0, 500.0), 1e-9);
  EXPECT_NEAR(n.z, -500 / std::hypot(1000.0, 500.0), 1e-9);
}

// The section's frame x = unit(r x t) is lost wherever the path runs along the reference, not
// only at its start: a path that starts level and then climbs straight up, or turns up through
// the vertical, gives no body (the sweep used to fold the section over itself there).
TEST(SweepWithReference, PathRunningAlongTheReferenceGivesNothing) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(-50, -50, 50, 50);
  Vec2 p[2] = {{0, 0}, {500, 1000}};
  Owned<CCoedgeList> profile(new CCoedgeList(p, 2));
  Owned<CLine3d> level(new CLine3d({0, 0, 0}, {1000, 0, 0}));
  Owned<CLine3d> up(new CLine3d({1000, 0, 0}, {1000, 0, 800}));
  Owned<CLine3d> on(new CLine3d({1000, 0, 800}, {2000, 0, 800}));
  const std::vector<CCurve3d*> climb = {level.get(), up.get(), on.get()};
  EXPECT_EQ(builder.SweepBody(square.get(), climb, {0, 0, 1}, kSweepKeepReference, nullptr),
            nullptr);
  EXPECT_EQ(builder.SweepShellBody(profile.get(), climb, {0, 0, 1}, kSweepKeepReference, nullptr),
            nullptr);
  // A quarter arc in the XZ plane from a level start up to the vertical.
  const double r = 1000;
  CArc2d quarter({0, 0}, r, CInterval<double>(0, 0.5 * kPi * r), 1);
  Owned<CArc3d> bend(new CArc3d({1000, 0, r}, {0, 0, -1}, {1, 0, 0}, &quarter));
  ASSERT_NEAR((bend->StartPoint() - Vec3{1000, 0, 0}).Length(), 0, 1e-9);
  ASSERT_NEAR(std::fabs(bend->EndVt().z) / bend->EndVt().Length(), 1, 1e-9);
  EXPECT_EQ(builder.SweepBody(square.get(), {level.get(), bend.get()}, {0, 0, 1},
                              kSweepKeepReference, nullptr),
            nullptr);
  // The same path with a reference across all of it still sweeps: the area times the length.
  Owned<CBrepBody> across(builder.SweepBody(square.get(), {level.get(), bend.get()}, {0, 1, 0},
                                            kSweepKeepReference, nullptr));
  ExpectSolid(across.get(), 100.0 * 100 * (1000 + 0.5 * kPi * r), 1e-6);
}

}  // namespace
}  // namespace ormo
