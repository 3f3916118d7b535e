/*
 * Checks intersections between pairs of cones and cylinders whose axes are all parallel to z, so
 * that each expected circle or ruling can be worked out by hand. The two helpers build full-turn
 * surfaces from a radius, a position and a height range. Each test then asserts the record count
 * before reading the list, and passes the surfaces to ExpectOnBoth in the order given to
 * Intersect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane_curve3d.h"
#include "records.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::SurfList;

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The radius at height z above origin is r * (1 - z / h), so a negative h puts the apex below the
// base and the cone widens upwards.
CBevel ConeAt(const V3& origin, double r, double h, double v0, double v1) {
  CArc2d base(V2(0, 0), r, 0.0, 2 * kPi, 1);
  CCoord3<double> frame(origin, V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1));
  return CBevel(frame, h, CInterval<double>(v0, v1), &base);
}

CCylinder CylinderAt(const V2& centre, double r, double v0, double v1) {
  CArc2d base(centre, r, 0.0, 2 * kPi, 1);
  return CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(v0, v1),
                   &base);
}

TEST(QuadricPairs, CoaxialConesCrossInOneCircle) {
  CBevel a = ConeAt(V3(0, 0, 0), 2, 4, 0, 3);     // radius 2 - z/2
  CBevel b = ConeAt(V3(0, 0, 0), 0.5, -1, 0, 3);  // radius 0.5 + z/2
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&a, &b, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  ASSERT_EQ(r.curve->Type(), kCurve3dPlaneCurve);
  // The radii agree where 2 - z/2 = 0.5 + z/2, at z = 1.5, which gives the circle radius 1.25.
  EXPECT_NEAR(r.curve->StartPoint().z, 1.5, 1e-12);
  EXPECT_NEAR(r.curve->Length(), 2 * kPi * 1.25, 1e-9);
  test::ExpectOnBoth(r, a, b, 1e-9);
}

TEST(QuadricPairs, CoaxialCylinderAndConeAndCoincidentSurfaces) {
  CCylinder c = CylinderAt(V2(0, 0), 1, 0, 5);
  CBevel cone = ConeAt(V3(0, 0, 0), 2, 4, 0, 3);  // radius 1 at z = 2
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&c, &cone, &list.head), 1);
  EXPECT_NEAR(list.head->curve->StartPoint().z, 2, 1e-12);
  test::ExpectOnBoth(*list.head, c, cone, 1e-9);
  // Same axis and radius, with heights [0, 5] and [2, 7] overlapping in [2, 5]: the shared area
  // comes back as one record of kind 1, not as a curve.
  CCylinder same = CylinderAt(V2(0, 0), 1, 2, 7);
  SurfList contact;
  ASSERT_EQ(isect.Intersect(&c, &same, &contact.head), 1);
  EXPECT_EQ(contact.head->kind, 1);
}

TEST(QuadricPairs, ParallelCylindersMeetInRulings) {
  CCylinder a = CylinderAt(V2(0, 0), 1, 0, 2);
  CCylinder b = CylinderAt(V2(1, 0), 1, 1, 3);
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&a, &b, &list.head), 2);
  for (CSurfSurfInt* r = list.head; r; r = r->next) {
    EXPECT_EQ(r->curve->Type(), kCurve3dLine);
    EXPECT_NEAR(r->curve->Length(), 1, 1e-12);  // the common heights [1, 2]
    // Unit circles with centres 1 apart cross at x = 0.5, y = +-sqrt(3)/2, so both rulings share
    // this x.
    EXPECT_NEAR(r->curve->StartPoint().x, 0.5, 1e-12);
    test::ExpectOnBoth(*r, a, b, 1e-9);
  }
  // Tangent from inside: one ruling at (2, 0).
  CCylinder c = CylinderAt(V2(1, 0), 1, 0, 2);
  CCylinder d = CylinderAt(V2(0, 0), 2, 0, 2);
  SurfList touch;
  ASSERT_EQ(isect.Intersect(&c, &d, &touch.head), 1);
  EXPECT_VEC_NEAR(touch.head->curve->StartPoint(), V3(2, 0, 0), 1e-9);
  test::ExpectOnBoth(*touch.head, c, d, 1e-9);
}

TEST(QuadricPairs, ConesOfTangentArcsShareARuling) {
  // Arcs tangent at (2, 0): r = 2 about the origin and r = 1 about (1, 0), each with a cone
  // rising inward at 45 degrees (apexes at heights 2 and 1).
  CBevel a = ConeAt(V3(0, 0, 0), 2, 2, 0, 0.8);
  // At height z the radii are 2 - z and 1 - z, and their difference stays equal to the centre
  // distance 1, so the circles touch at x = 2 - z on every level. At the range end, 0.8, that is x
  // = 1.2.
  CBevel b = ConeAt(V3(1, 0, 0), 1, 1, 0, 0.8);
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_GE(isect.Intersect(&a, &b, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  ASSERT_EQ(r.curve->Type(), kCurve3dLine);
  // The ends are sorted by z so that the check holds whichever way the curve runs.
  V3 lo =
      r.curve->StartPoint().z < r.curve->EndPoint().z ? r.curve->StartPoint() : r.curve->EndPoint();
  V3 hi =
      r.curve->StartPoint().z < r.curve->EndPoint().z ? r.curve->EndPoint() : r.curve->StartPoint();
  EXPECT_VEC_NEAR(lo, V3(2, 0, 0), 1e-9);
  EXPECT_VEC_NEAR(hi, V3(1.2, 0, 0.8), 1e-9);
  test::ExpectOnBoth(r, a, b, 1e-9);
}

}  // namespace
}  // namespace ormo
