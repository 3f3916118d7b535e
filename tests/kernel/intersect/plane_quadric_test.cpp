/*
 * Checks the records the surface intersector returns where a plane meets a cone or a cylinder:
 * circles, straight rulings, a lone apex point or nothing. Each test builds both surfaces, passes
 * them to Intersect with the head of an empty list, and asserts the count before it reads a
 * record, as an empty result has no head to read. Operand order matters throughout, because
 * pcurve1 lies on the first surface and pcurve2 on the second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "records.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::SurfList;

using V2 = CVec2<double>;
using V3 = CVec3<double>;

CPlane PlaneThrough(const V3& p, const V3& n) {
  CPlane plane;
  plane.Create(p, n);
  return plane;
}

// The cone of radius 2 at z = 0 with its apex at z = 6, v in [0, 5].
CBevel Cone() {
  CArc2d base(V2(0, 0), 2, 0.0, 2 * kPi, 1);
  // The radius shrinks linearly towards the apex, so at height z it is 2 * (1 - z / 6): 1 at z = 3
  // and 1/3 at the top of the range, v = 5.
  return CBevel(CCoord3<double>(), 6.0, CInterval<double>(0, 5), &base);
}

// The cylinder of radius 1 about the z axis, v in [0, 2].
CCylinder Cylinder() {
  CArc2d base(V2(0, 0), 1, 0.0, 2 * kPi, 1);
  return CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 2),
                   &base);
}

TEST(PlaneQuadric, HorizontalCutOfConeIsCircle) {
  CPlane plane = PlaneThrough(V3(0, 0, 3), V3(0, 0, 1));
  CBevel cone = Cone();
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cone, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  // The type checks have to end the test on failure, because the static_casts below are valid only
  // for a plane curve over an arc.
  ASSERT_EQ(r.curve->Type(), kCurve3dPlaneCurve);
  const auto* circle = static_cast<const CPlaneCurve3d*>(r.curve);
  ASSERT_EQ(circle->GetCurve2d()->Type(), kCurve2dArc);
  EXPECT_NEAR(static_cast<const CArc2d*>(circle->GetCurve2d())->Radius(), 1, 1e-12);
  EXPECT_NEAR(r.curve->StartPoint().z, 3, 1e-12);
  ASSERT_EQ(r.pcurve2->Type(), kCurve2dLine);
  EXPECT_NEAR(r.pcurve2->StartPoint().y, 3, 1e-12);
  EXPECT_NEAR(r.pcurve2->EndPoint().y, 3, 1e-12);
  EXPECT_NEAR(r.pcurve2->StartPoint().x, 0, 1e-12);
  // u is arc length along the base circle of radius 2, so a full turn gives 4 * pi although the
  // cut itself is only 2 * pi long.
  EXPECT_NEAR(r.pcurve2->EndPoint().x, 2 * kPi * 2, 1e-12);
  ASSERT_EQ(r.pcurve1->Type(), kCurve2dArc);
  test::ExpectOnBoth(r, plane, cone, g_DistEpsilon);
  // The operands the other way round swap the pcurves.
  SurfList swapped;
  ASSERT_EQ(isect.Intersect(&cone, &plane, &swapped.head), 1);
  EXPECT_EQ(swapped.head->pcurve1->Type(), kCurve2dLine);
  EXPECT_EQ(swapped.head->pcurve2->Type(), kCurve2dArc);
}

TEST(PlaneQuadric, CutsOutsideTheHeightRangeMiss) {
  // The height 5.5 lies below the apex at 6 but above the end of the v range at 5, so it is the
  // range that makes this a miss.
  CPlane plane = PlaneThrough(V3(0, 0, 5.5), V3(0, 0, 1));
  CBevel cone = Cone();
  CSurfSurfIntersector isect;
  SurfList list;
  EXPECT_EQ(isect.Intersect(&plane, &cone, &list.head), 0);
}

TEST(PlaneQuadric, HorizontalCutOfCylinderIsCircle) {
  // The normal points down here, and the cut must still be one full circle of length 2 * pi.
  CPlane plane = PlaneThrough(V3(0, 0, 1.5), V3(0, 0, -1));
  CCylinder cyl = Cylinder();
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cyl, &list.head), 1);
  EXPECT_EQ(list.head->curve->Type(), kCurve3dPlaneCurve);
  EXPECT_NEAR(list.head->curve->Length(), 2 * kPi, 1e-9);
  test::ExpectOnBoth(*list.head, plane, cyl, g_DistEpsilon);
}

TEST(PlaneQuadric, VerticalPlaneThroughAxisGivesTwoRulings) {
  CPlane plane = PlaneThrough(V3(0, 0, 0), V3(0, 1, 0));
  CCylinder cyl = Cylinder();
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cyl, &list.head), 2);
  for (CSurfSurfInt* r = list.head; r; r = r->next) {
    EXPECT_EQ(r->curve->Type(), kCurve3dLine);
    EXPECT_NEAR(r->curve->Length(), 2, 1e-12);
    EXPECT_NEAR(std::fabs(r->curve->StartPoint().x), 1, 1e-12);
    test::ExpectOnBoth(*r, plane, cyl, g_DistEpsilon);
  }
  // Equal lengths: the record with the smaller start point (by x) comes first.
  EXPECT_LT(list.head->curve->StartPoint().x, list.head->next->curve->StartPoint().x);
}

TEST(PlaneQuadric, TangentPlaneTouchesCylinderAlongARuling) {
  CPlane plane = PlaneThrough(V3(1, 0, 0), V3(1, 0, 0));
  CCylinder cyl = Cylinder();
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cyl, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.curve->Type(), kCurve3dLine);
  EXPECT_VEC_NEAR(r.curve->StartPoint(), V3(1, 0, 0), 1e-12);
  EXPECT_VEC_NEAR(r.curve->EndPoint(), V3(1, 0, 2), 1e-12);
  EXPECT_EQ(r.pcurve2->Type(), kCurve2dLine);
  EXPECT_NEAR(r.pcurve2->StartPoint().x, 0, 1e-12);  // u = 0 at angle 0
  test::ExpectOnBoth(r, plane, cyl, g_DistEpsilon);
}

TEST(PlaneQuadric, TangentPlaneTouchesConeAlongARuling) {
  // The plane through the apex (0, 0, 6) and the base point (2, 0, 0) with normal in the xz
  // plane: it touches the cone along the ruling over angle 0.
  V3 ruling = V3(2, 0, 0) - V3(0, 0, 6);
  // The ruling is (2, 0, -6) and its cross product with the y axis is (6, 0, 2), perpendicular
  // both to the ruling and to the base circle's tangent at (2, 0, 0).
  V3 normal = ruling ^ V3(0, 1, 0);
  CPlane plane = PlaneThrough(V3(0, 0, 6), normal);
  CBevel cone = Cone();
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cone, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.curve->Type(), kCurve3dLine);
  EXPECT_VEC_NEAR(r.curve->StartPoint(), V3(2, 0, 0), 1e-9);
  EXPECT_VEC_NEAR(r.curve->EndPoint(), cone.GetPoint(0, 5), 1e-9);
  test::ExpectOnBoth(r, plane, cone, g_DistEpsilon);
}

TEST(PlaneQuadric, PlaneThroughApexMissingTheConeTouchesTheApexOnly) {
  // A horizontal-ish plane through the apex (the cone's v range reaches it here).
  CArc2d base(V2(0, 0), 2, 0.0, 2 * kPi, 1);
  CBevel cone(CCoord3<double>(), 6.0, CInterval<double>(0, 6), &base);
  // The plane drops 0.1 per unit of x while the cone's side drops 3 per unit of radius, so below
  // the apex the plane stays outside the cone.
  CPlane plane = PlaneThrough(V3(0, 0, 6), V3(0.1, 0, 1));
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cone, &list.head), 1);
  // A record of kind 2 is a single point, so the position is read from point and not from a curve.
  EXPECT_EQ(list.head->kind, 2);
  EXPECT_VEC_NEAR(list.head->point, V3(0, 0, 6), 1e-12);
}

}  // namespace
}  // namespace ormo
