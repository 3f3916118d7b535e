/*
 * Builds solids with GBodyBuilder and compares them with volumes worked out by hand: cones and
 * frusta from axis points and radii, then boxes, wedges and hexahedra from corner points. The
 * corner tests take their plan from one slanted wall, so its sides are parallel to neither x nor
 * y. Bodies that should exist go through IsSolidCheckedByOcct together with their expected volume;
 * input that encloses nothing must give null. Face indices are part of what is tested: 0 is the
 * bottom, 1 the top, and the sides follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/closed_forms.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec3 = CVec3<double>;

// Swapping the two ends together with their radii describes the same solid, so both calls must
// reach the same volume: kPi * 3000 / 3 * (1000² + 1000 * 2000 + 2000²), about 2.2e10.
TEST(TruncedConeBody, BothArgumentOrders) {
  GBodyBuilder builder(true, true);
  Vec3 a{100, 200, 300}, b{100, 200, 3300};
  Owned<CBrepBody> up(builder.TruncedConeBody(a, 1000, b, 2000));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(up.get(), test::FrustumVolume(1000, 2000, 3000), 1e-6));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->FaceCount(), 3);
  // Two end circles and one seam, where the side face meets itself.
  EXPECT_EQ(up->EdgeCount(), 3);
  EXPECT_EQ(up->GetFace(2)->Surface()->Type(), kSurfaceCone);
  EXPECT_NEAR(test::FaceNormal(*up, 0).z, -1, 1e-12);
  EXPECT_NEAR(test::FaceNormal(*up, 1).z, 1, 1e-12);
  Owned<CBrepBody> down(builder.TruncedConeBody(b, 2000, a, 1000));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(down.get(), test::FrustumVolume(1000, 2000, 3000), 1e-6));
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(TruncedConeBody, TiltedAxisAndEqualRadii) {
  GBodyBuilder builder(true, true);
  // The axis is sqrt(1000² + 2000² + 2000²) = 3000 long, so the volumes stay easy to work out
  // although the axis is parallel to no coordinate axis.
  Vec3 a{0, 0, 0}, b{1000, -2000, 2000};  // 3000 long
  Owned<CBrepBody> tilted(builder.TruncedConeBody(a, 2000, b, 500));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(tilted.get(), test::FrustumVolume(2000, 500, 3000), 1e-6));
  Owned<CBrepBody> cylinder(builder.TruncedConeBody(a, 700, b, 700));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(cylinder.get(), kPi * 700 * 700 * 3000, 1e-6));
  ASSERT_TRUE(cylinder);
  // With equal radii the side has no slope, and the builder must choose a cylinder rather than a
  // cone that does not taper.
  EXPECT_EQ(cylinder->GetFace(2)->Surface()->Type(), kSurfaceCylinder);
  // A zero radius makes a cone.
  Owned<CBrepBody> cone(builder.TruncedConeBody(a, 1200, b, 0));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(cone.get(), kPi * 1200 * 1200 * 3000 / 3, 1e-6));
}

TEST(ConeBody, VolumeAndApex) {
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> cone(builder.ConeBody({0, 0, 0}, {0, 0, 3000}, 1000));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(cone.get(), kPi * 1000 * 1000 * 3000 / 3, 1e-6));
  ASSERT_TRUE(cone);
  EXPECT_EQ(cone->FaceCount(), 2);
  // The base circle, the seam and an edge of no length at the apex. That last edge closes the side
  // face's loop in (u, v), where the apex is a whole side and not a point.
  EXPECT_EQ(cone->EdgeCount(), 3);
  EXPECT_NEAR(cone->GetEdge(2)->Curve()->Length(), 0, 1e-12);
  Owned<CBrepBody> hanging(builder.ConeBody({0, 0, 3000}, {500, 0, 0}, 1000));
  // The height is the distance between the two points, sqrt(500² + 3000²), about 3041.4, and not
  // the difference in z.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(hanging.get(),
                                         kPi * 1000 * 1000 * std::hypot(500.0, 3000.0) / 3, 1e-6));
}

TEST(Cones, BadInput) {
  GBodyBuilder builder(true, true);
  EXPECT_EQ(builder.ConeBody({0, 0, 0}, {0, 0, 0}, 1), nullptr);
  EXPECT_EQ(builder.ConeBody({0, 0, 0}, {0, 0, 1}, 0), nullptr);
  EXPECT_EQ(builder.ConeBody({0, 0, 0}, {0, 0, 1}, NAN), nullptr);
  // Coinciding ends give no axis, even though the radii are usable.
  EXPECT_EQ(builder.TruncedConeBody({0, 0, 0}, 1, {0, 0, 0}, 1), nullptr);
  EXPECT_EQ(builder.TruncedConeBody({0, 0, 0}, -1, {0, 0, 1}, 1), nullptr);
  // One zero radius is a valid cone, as tested above, but two of them leave nothing but a line.
  EXPECT_EQ(builder.TruncedConeBody({0, 0, 0}, 0, {0, 0, 1}, 0), nullptr);
}

// The corners of a straight wall 4000 long, 200 thick, along (1, 1, 0) from `start`, with the
// base line in its middle: plan points Rs, Re, Le, Ls.
struct WallPlan {
  Vec3 Rs, Re, Le, Ls;
};
// n is d turned a quarter to the left, so Ls and Le lie 100 to the left of the base line and Rs
// and Re 100 to the right. Taken as Rs, Re, Le, Ls the points run counter-clockwise seen from
// above, and the corner arrays below rely on that order.
WallPlan Plan(const Vec3& start) {
  Vec3 d{std::sqrt(0.5), std::sqrt(0.5), 0}, n{-d.y, d.x, 0};
  Vec3 ls = start + n * 100.0, le = ls + d * 4000.0;
  return {ls - n * 200.0, le - n * 200.0, le, ls};
}
// Replaces z instead of adding to it, so the height given to Plan has no effect on corners made
// this way.
Vec3 At(const Vec3& p, double z) { return {p.x, p.y, z}; }

TEST(CornerSolids, WallBox) {
  WallPlan w = Plan({5000, -3000, 0});
  // The four bottom corners come first, then the four top ones in the same order, so corner k + 4
  // stands over corner k.
  Vec3 corners[8] = {At(w.Rs, 0),    At(w.Re, 0),    At(w.Le, 0),    At(w.Ls, 0),
                     At(w.Rs, 3000), At(w.Re, 3000), At(w.Le, 3000), At(w.Ls, 3000)};
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> box(builder.AxisAlignedBox(corners));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(box.get(), 4000.0 * 200 * 3000));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->FaceCount(), 6);
  EXPECT_EQ(box->EdgeCount(), 12);
  EXPECT_NEAR(test::FaceNormal(*box, 0).z, -1, 1e-12);
  EXPECT_NEAR(test::FaceNormal(*box, 1).z, 1, 1e-12);
  // Side 2 over Rs -> Re faces right of the wall's direction.
  Vec3 right = test::FaceNormal(*box, 2);
  EXPECT_NEAR(right.x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(right.y, -std::sqrt(0.5), 1e-12);
  EXPECT_TRUE(builder.FaceTags().empty());
  // Clockwise corners give the same solid.
  Vec3 cw[8] = {corners[3], corners[2], corners[1], corners[0],
                corners[7], corners[6], corners[5], corners[4]};
  Owned<CBrepBody> again(builder.AxisAlignedBox(cw));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(again.get(), 4000.0 * 200 * 3000));
}

TEST(CornerSolids, WedgeWithOneEndOfNoHeight) {
  WallPlan w = Plan({0, 0, 0});
  GBodyBuilder builder(true, true);
  // High end at the end: a triangular prism, five faces.
  Vec3 atEnd[6] = {At(w.Rs, 0), At(w.Re, 0),    At(w.Le, 0),
                   At(w.Ls, 0), At(w.Re, 3000), At(w.Le, 3000)};
  Owned<CBrepBody> end(builder.WedgeBox(atEnd));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(end.get(), 4000.0 * 3000 / 2 * 200));
  ASSERT_TRUE(end);
  EXPECT_EQ(end->FaceCount(), 5);
  // A triangular prism has three edges on each triangle and three more joining them.
  EXPECT_EQ(end->EdgeCount(), 9);
  Vec3 atStart[6] = {At(w.Rs, 0), At(w.Re, 0),    At(w.Le, 0),
                     At(w.Ls, 0), At(w.Rs, 3000), At(w.Ls, 3000)};
  Owned<CBrepBody> start(builder.WedgeBox(atStart));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(start.get(), 4000.0 * 3000 / 2 * 200));
  EXPECT_NEAR(start->Box().max.z, 3000, 1e-9);
}

TEST(CornerSolids, HexahedronTops) {
  WallPlan w = Plan({0, 0, 500});
  GBodyBuilder builder(true, true);
  // A sloping plane top: the mean height over the plan.
  Vec3 bottom[4] = {At(w.Rs, 500), At(w.Re, 500), At(w.Le, 500), At(w.Ls, 500)};
  Vec3 sloped[4] = {At(w.Rs, 2500), At(w.Re, 3500), At(w.Le, 3500), At(w.Ls, 2500)};
  // The top corners are the first argument and the bottom ones the second, the reverse of the
  // order inside the box arrays.
  Owned<CBrepBody> body(builder.HexahedronBody(sloped, bottom));
  // Heights count from the bottom at z = 500, so they are 2000 at the start and 3000 at the end.
  // The mean of 2500 over 4000 * 200 gives 2e9.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 4000.0 * 200 * (2000 + 3000) / 2));
  ASSERT_TRUE(body);
  // Over a parallelogram four corners lie in one plane when the heights of opposite corners have
  // equal sums: here 2500 + 3500 on both diagonals.
  EXPECT_EQ(body->GetFace(1)->Surface()->Type(), kSurfacePlane);
  // A twisted top is ruled; over a parallelogram the volume is still the mean height.
  Vec3 twisted[4] = {At(w.Rs, 2500), At(w.Re, 3500), At(w.Le, 2000), At(w.Ls, 3000)};
  Owned<CBrepBody> ruled(builder.HexahedronBody(twisted, bottom));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(ruled.get(),
                                         4000.0 * 200 * (2000 + 3000 + 1500 + 2500) / 4, 1e-6));
  ASSERT_TRUE(ruled);
  EXPECT_EQ(ruled->GetFace(1)->Surface()->Type(), kSurfaceRuled);
  EXPECT_EQ(builder.HexahedronBody(nullptr, bottom), nullptr);
  Vec3 bad[4] = {At(w.Rs, NAN), At(w.Re, 1), At(w.Le, 1), At(w.Ls, 1)};
  EXPECT_EQ(builder.HexahedronBody(bad, bottom), nullptr);
}

// Corners that bound no solid give no body: every height zero, a plan that crosses itself, a
// top turned half round over its bottom.
TEST(CornerSolids, CornersBoundingNoSolid) {
  WallPlan w = Plan({0, 0, 0});
  GBodyBuilder builder(true, true);
  Vec3 flat[8] = {At(w.Rs, 0), At(w.Re, 0), At(w.Le, 0), At(w.Ls, 0),
                  At(w.Rs, 0), At(w.Re, 0), At(w.Le, 0), At(w.Ls, 0)};
  EXPECT_EQ(builder.AxisAlignedBox(flat), nullptr);
  Vec3 flatWedge[6] = {At(w.Rs, 0), At(w.Re, 0), At(w.Le, 0),
                       At(w.Ls, 0), At(w.Re, 0), At(w.Le, 0)};
  EXPECT_EQ(builder.WedgeBox(flatWedge), nullptr);
  // Re and Le have changed places on both levels, so Rs -> Le and Re -> Ls are the diagonals of
  // the plan and cross in its middle.
  Vec3 crossed[8] = {At(w.Rs, 0),    At(w.Le, 0),    At(w.Re, 0),    At(w.Ls, 0),
                     At(w.Rs, 3000), At(w.Le, 3000), At(w.Re, 3000), At(w.Ls, 3000)};
  EXPECT_EQ(builder.AxisAlignedBox(crossed), nullptr);
  Vec3 bottom[4] = {At(w.Rs, 0), At(w.Re, 0), At(w.Le, 0), At(w.Ls, 0)};
  // Each top corner stands over the opposite bottom one, so the four uprights meet in a single
  // point at half height, z = 1500.
  Vec3 turned[4] = {At(w.Le, 3000), At(w.Ls, 3000), At(w.Rs, 3000), At(w.Re, 3000)};
  EXPECT_EQ(builder.HexahedronBody(turned, bottom), nullptr);
  // Failed builds must not leave tags in the builder either.
  EXPECT_TRUE(builder.FaceTags().empty());
}

}  // namespace
}  // namespace ormo
