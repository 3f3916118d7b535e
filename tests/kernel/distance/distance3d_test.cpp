#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

TEST(Curve3dMindist, RangeIsRespected) {
  CLine3d seg(V3(0, 0, 0), V3(10, 0, 0));
  CCurve3dMindist md(&seg, false);
  ASSERT_TRUE(md.SetQueryPoint(V3(15, 1, 0)));
  EXPECT_DOUBLE_EQ(md.GetParam(), 10);
  EXPECT_NEAR(md.GetDistance(), std::sqrt(26.0), 1e-12);
  ASSERT_TRUE(md.SetQueryPoint(V3(4, 3, 4)));
  EXPECT_DOUBLE_EQ(md.GetParam(), 4);
  EXPECT_NEAR(md.GetDistance(), 5, 1e-12);
}

TEST(Curve3dMindist, CopyOutlivesCallersCurve) {
  CLine3d* seg = new CLine3d(V3(0, 0, 0), V3(0, 0, 3));
  CCurve3dMindist md(seg, true);
  seg->Free();
  ASSERT_TRUE(md.SetQueryPoint(V3(1, 0, 1)));
  EXPECT_NEAR(md.GetPoint().z, 1, 1e-12);
}

TEST(GeometryDistance, SkewSegments) {
  CLine3d a(V3(0, 0, 0), V3(1, 0, 0));
  CLine3d b(V3(0, 1, 1), V3(0, 1, -1));
  V3 q1, q2;
  EXPECT_NEAR(GeometryDistance(&a, &b, q1, q2, 1e-6), 1.0, 1e-12);
  EXPECT_NEAR((q1 - V3(0, 0, 0)).Length(), 0, 1e-9);
  EXPECT_NEAR((q2 - V3(0, 1, 0)).Length(), 0, 1e-9);
  EXPECT_EQ(GeometryDistance(&a, static_cast<const CCurve3d*>(nullptr), q1, q2, 1e-6), -1);
}

TEST(Curve3dExtremalPoints, SegmentAndZeroDirection) {
  CLine3d seg(V3(1, 5, 2), V3(-3, 0, 7));
  ExtremalPoint lo{V3(), 1e100}, hi{V3(), -1e100};
  ASSERT_TRUE(Curve3dExtremalPoints(&seg, V3(0, 0, 1), lo, hi));
  EXPECT_DOUBLE_EQ(lo.value, 2);
  EXPECT_DOUBLE_EQ(hi.value, 7);
  EXPECT_DOUBLE_EQ(hi.point.x, -3);
  ExtremalPoint a{V3(9, 9, 9), 3}, b = a;
  EXPECT_FALSE(Curve3dExtremalPoints(&seg, V3(0, 0, 0), a, b));
  EXPECT_EQ(a.value, 3);
}

TEST(SurfaceMindist, BoundedPlane) {
  CPlane plane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), {0, 10}, {0, 5});
  CSurfaceMindist md(&plane, true);
  // Above the box: the foot.
  ASSERT_TRUE(md.SetQueryPoint(V3(3, 4, 2)));
  EXPECT_NEAR(md.GetParam().x, 3, 1e-12);
  EXPECT_NEAR(md.GetParam().y, 4, 1e-12);
  EXPECT_NEAR(md.GetDistance(), 2, 1e-12);
  // Beyond a corner: the corner.
  ASSERT_TRUE(md.SetQueryPoint(V3(13, 9, 0)));
  EXPECT_NEAR(md.GetParam().x, 10, 1e-9);
  EXPECT_NEAR(md.GetParam().y, 5, 1e-9);
  EXPECT_NEAR(md.GetDistance(), 5, 1e-9);
  // Beyond a side: on the side.
  ASSERT_TRUE(md.SetQueryPoint(V3(4, -3, 4)));
  double u, v;
  md.GetParam(u, v);
  EXPECT_NEAR(u, 4, 1e-9);
  EXPECT_NEAR(v, 0, 1e-9);
  EXPECT_NEAR(md.GetDistance(), 5, 1e-9);
}

TEST(Curve3dExtremalPoints, CircleAlongX) {
  CArc2d arc(CVec2<double>(0, 0), 2, 0.0, 2 * kPi, 1);
  CPlaneCurve3d circle(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &arc);
  ExtremalPoint first{V3(), 1e100}, second{V3(), -1e100};
  ASSERT_TRUE(Curve3dExtremalPoints(&circle, V3(1, 0, 0), first, second));
  EXPECT_VEC_NEAR(first.point, V3(-2, 0, 0), 1e-9);
  EXPECT_VEC_NEAR(second.point, V3(2, 0, 0), 1e-9);
  EXPECT_NEAR(first.value, -2, 1e-12);
  EXPECT_NEAR(second.value, 2, 1e-12);
}

TEST(Curve3dMindist, ArcInSpace) {
  CArc2d arc(CVec2<double>(0, 0), 2, 0.0, kPi / 2, 1);
  CPlaneCurve3d quarter(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), &arc);
  CCurve3dMindist md(&quarter, false);
  ASSERT_TRUE(md.SetQueryPoint(V3(3, 3, 1)));
  EXPECT_VEC_NEAR(md.GetPoint(), V3(std::sqrt(2.0), std::sqrt(2.0), 1), 1e-9);
  ASSERT_TRUE(md.SetQueryPoint(V3(5, -1, 1)));
  EXPECT_VEC_NEAR(md.GetPoint(), V3(2, 0, 1), 1e-12);
}

TEST(SurfaceMindist, CylinderAndConeWithinTheirRanges) {
  // A half cylinder r = 2 over the angles [0, π], heights [0, 3].
  CArc2d half(CVec2<double>(0, 0), 2, 0.0, kPi, 1);
  CCylinder cyl(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 3), &half);
  CSurfaceMindist md(&cyl, false);
  // Outside it at mid height over the angle π/2: the foot, u = 2·π/2.
  ASSERT_TRUE(md.SetQueryPoint(V3(0, 5, 1)));
  EXPECT_NEAR(md.GetParam().x, kPi, 1e-9);
  EXPECT_NEAR(md.GetParam().y, 1, 1e-9);
  EXPECT_NEAR(md.GetDistance(), 3, 1e-9);
  // Above it: the top circle.
  ASSERT_TRUE(md.SetQueryPoint(V3(0, 2, 7)));
  EXPECT_NEAR(md.GetParam().y, 3, 1e-9);
  EXPECT_NEAR(md.GetDistance(), 4, 1e-9);
  // Below the missing half (angle -π/2): the nearer end of the arc, at angle 0 or π.
  ASSERT_TRUE(md.SetQueryPoint(V3(0.5, -4, 1)));
  EXPECT_NEAR(md.GetParam().x, 0, 1e-9);
  EXPECT_VEC_NEAR(md.GetPoint(), V3(2, 0, 1), 1e-9);
  // A cone r = 2 at z = 0 with its apex at 4, heights [0, 2]: a point on its axis above the
  // range is nearest to the top circle of radius 1.
  CArc2d base(CVec2<double>(0, 0), 2, 0.0, 2 * kPi, 1);
  CBevel cone(CCoord3<double>(), 4.0, CInterval<double>(0, 2), &base);
  CSurfaceMindist mc(&cone, true);
  ASSERT_TRUE(mc.SetQueryPoint(V3(0, 0, 10)));
  EXPECT_NEAR(mc.GetParam().y, 2, 1e-9);
  EXPECT_NEAR(mc.GetDistance(), std::hypot(1.0, 8.0), 1e-9);
}

}  // namespace
}  // namespace ormo
