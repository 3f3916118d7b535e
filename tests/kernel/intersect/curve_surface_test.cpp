/*
 * Checks the curve-surface intersector with lines against planes, cylinders and a cone, and with a
 * circle against a cylinder. A hit record carries the curve parameter, the surface parameters and
 * the point, while a curve lying in the surface gives a single record with a start and an end
 * parameter. The tests also pin down that bounds of both the curve and the surface are respected,
 * that hits come in curve order, and that the distance tolerance can be changed per intersector.
 * Surfaces are built either by small helpers or in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "records.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::CurveSurfaceList;

using V3 = CVec3<double>;

using test::Owned;

// Returns a plane the caller owns. Only a point and a normal are given, so the in-plane axes are
// chosen by Create and a test cannot assume which u and v a point has.
CPlane* PlaneThrough(const V3& point, const V3& normal) {
  CPlane* p = new CPlane;
  p->Create(point, normal);
  return p;
}

TEST(CurveSurface, UnboundedLineMeetsPlane) {
  // The ±1e100 interval makes the line practically endless; the two points only set its origin and
  // direction.
  Owned<CLine3d> line(new CLine3d(V3(0, 0, 0), V3(0, 0, 1), CInterval<double>(-1e100, 1e100)));
  Owned<CPlane> plane(PlaneThrough(V3(0, 0, 2), V3(0, 0, 1)));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), &list.head), 1);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->kind, 0);
  EXPECT_NEAR(list.head->t, 2.0, 1e-12);
  // The expected u and v are asked from the plane itself, since its axes were not given.
  CVec2<double> uv = plane->GetProjectivePoint(V3(0, 0, 2));
  EXPECT_NEAR(list.head->u, uv.x, 1e-12);
  EXPECT_NEAR(list.head->v, uv.y, 1e-12);
  EXPECT_NEAR(list.head->point.z, 2.0, 1e-12);
}

// The overlap covers the whole segment, from 0 to its length √125, about 11.18.
TEST(CurveSurface, LineInPlaneIsOneOverlap) {
  Owned<CLine3d> line(new CLine3d(V3(0, 0, 1), V3(10, 5, 1)));
  Owned<CPlane> plane(PlaneThrough(V3(0, 0, 1), V3(0, 0, 1)));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), &list.head), 1);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->kind, 1);
  EXPECT_NEAR(list.head->t, 0.0, 1e-12);
  EXPECT_NEAR(list.head->tEnd, line->Length(), 1e-12);
}

TEST(CurveSurface, BoundedPlaneExcludesCarrierHit) {
  // The segment crosses z = 0 at (5, 5, 0), outside the plane's box [0, 1] x [0, 1].
  Owned<CLine3d> line(new CLine3d(V3(5, 5, -1), V3(5, 5, 1)));
  // Origin (0, 0, 0) with axes X and Y makes u and v equal to x and y, so the hits below can be
  // read off directly.
  Owned<CPlane> plane(new CPlane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(0, 1),
                                 CInterval<double>(0, 1)));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), &list.head), 0);
  EXPECT_EQ(list.head, nullptr);
  // The same line through the box hits.
  Owned<CLine3d> inside(new CLine3d(V3(0.5, 0.25, -1), V3(0.5, 0.25, 1)));
  // The list can be reused because the call before left it empty, with nothing to free.
  EXPECT_EQ(isect.Intersect(inside.get(), plane.get(), &list.head), 1);
  EXPECT_NEAR(list.head->u, 0.5, 1e-12);
  EXPECT_NEAR(list.head->v, 0.25, 1e-12);
}

// The segment stops 0.1 below the plane z = 2, which is a miss by default and a hit once the
// tolerance is 0.2.
TEST(CurveSurface, SegmentEndingShortOfPlaneMissesIt) {
  Owned<CLine3d> line(new CLine3d(V3(0, 0, 0), V3(0, 0, 1.9)));
  Owned<CPlane> plane(PlaneThrough(V3(0, 0, 2), V3(0, 0, 1)));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), &list.head), 0);
  // Within the distance tolerance of the end it counts, at the end parameter.
  isect.SetDistEpsilon(0.2);
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), &list.head), 1);
  // The reported parameter is the segment's own end, 1.9, and not the 2 where its carrier would
  // meet the plane.
  EXPECT_DOUBLE_EQ(list.head->t, 1.9);
}

// A parallel line at distance 1 has no meeting. A null curve, surface or result pointer gives zero
// as well.
TEST(CurveSurface, ParallelLineOffPlaneAndNullInput) {
  Owned<CLine3d> line(new CLine3d(V3(0, 0, 1), V3(10, 0, 1)));
  Owned<CPlane> plane(PlaneThrough(V3(0, 0, 0), V3(0, 0, 1)));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), &list.head), 0);
  EXPECT_EQ(isect.Intersect(nullptr, plane.get(), &list.head), 0);
  EXPECT_EQ(isect.Intersect(line.get(), nullptr, &list.head), 0);
  EXPECT_EQ(isect.Intersect(line.get(), plane.get(), nullptr), 0);
}

TEST(CurveSurface, TolerancesDefaultToGlobals) {
  CCurvSurfIntersector a;
  // Exact comparison is right here, as the defaults are the global values themselves and not
  // computed ones.
  EXPECT_EQ(a.m_distEpsilon, g_DistEpsilon);
  EXPECT_EQ(a.m_angleEpsilon, g_AngleEpsilon);
  EXPECT_EQ(a.m_parallelEpsilon, g_ParallelEpsilon);
  a.SetDistEpsilon(0.5);
  EXPECT_EQ(a.GetDistEpsilon(), 0.5);
}

// A cylinder of radius 1 about the z axis with heights 0 to 2. On radius 1 the parameter u equals
// the angle, starting at (1, 0), and v is the height.
CCylinder UnitCylinder() {
  CArc2d base(CVec2<double>(0, 0), 1, 0.0, 2 * kPi, 1);
  return CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 2),
                   &base);
}

// The line enters at x = -1, two units from its start at x = -3, and leaves at x = 1, four units
// from it.
TEST(CurveSurface, LineThroughCylinderHitsTwiceInCurveOrder) {
  CCylinder cyl = UnitCylinder();
  CLine3d line(V3(-3, 0, 1), V3(3, 0, 1));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  // The count has to be fatal, because the next lines follow the next pointer of the first record.
  ASSERT_EQ(isect.Intersect(&line, &cyl, &list.head), 2);
  CCurvSurfInt* a = list.head;
  CCurvSurfInt* b = a->next;
  EXPECT_NEAR(a->t, 2, 1e-12);
  EXPECT_NEAR(b->t, 4, 1e-12);
  EXPECT_NEAR(a->point.x, -1, 1e-12);
  EXPECT_NEAR(a->u, kPi, 1e-12);  // angle π on the unit circle
  EXPECT_NEAR(a->v, 1, 1e-12);
  // The second hit lies on the seam, where u could be 0 or 2π; the test expects 0.
  EXPECT_NEAR(b->u, 0, 1e-12);
  // The reversed line meets the same points in the other order.
  CLine3d back(V3(3, 0, 1), V3(-3, 0, 1));
  CurveSurfaceList list2;
  ASSERT_EQ(isect.Intersect(&back, &cyl, &list2.head), 2);
  EXPECT_NEAR(list2.head->point.x, 1, 1e-12);
}

TEST(CurveSurface, LineAboveCylinderHeightsMissesAndRulingOverlaps) {
  CCylinder cyl = UnitCylinder();
  CLine3d above(V3(-3, 0, 3), V3(3, 0, 3));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(&above, &cyl, &list.head), 0);
  // This line lies on the cylinder wall and starts at z = -5, so it enters the height range at t =
  // 5 and leaves at t = 7.
  CLine3d ruling(V3(0, 1, -5), V3(0, 1, 5));
  ASSERT_EQ(isect.Intersect(&ruling, &cyl, &list.head), 1);
  EXPECT_EQ(list.head->kind, 1);
  EXPECT_NEAR(list.head->t, 5, 1e-12);
  EXPECT_NEAR(list.head->tEnd, 7, 1e-12);
  // A tangent touches the wall at (1, 0, 1) only and must give one record, not two nearly equal
  // ones. The looser 1e-6 allows for the position along the line being poorly determined at a
  // touch.
  CLine3d tangent(V3(1, -4, 1), V3(1, 4, 1));
  CurveSurfaceList touch;
  ASSERT_EQ(isect.Intersect(&tangent, &cyl, &touch.head), 1);
  EXPECT_NEAR(touch.head->point.y, 0, 1e-6);
}

TEST(CurveSurface, LineThroughCone) {
  CArc2d base(CVec2<double>(0, 0), 2, 0.0, 2 * kPi, 1);
  // The radius shrinks from 2 at z = 0 to nothing at the apex z = 6, so it is 2·(1 - 3/6) = 1 at z
  // = 3, where the second line crosses.
  CBevel cone(CCoord3<double>(), 6.0, CInterval<double>(0, 5), &base);
  CLine3d axis(V3(0, 0, -1), V3(0, 0, 10));
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  EXPECT_EQ(isect.Intersect(&axis, &cone, &list.head), 0);  // the apex lies above the range
  CLine3d across(V3(-5, 0, 3), V3(5, 0, 3));
  ASSERT_EQ(isect.Intersect(&across, &cone, &list.head), 2);
  EXPECT_NEAR(list.head->point.x, -1, 1e-12);
  EXPECT_NEAR(list.head->next->point.x, 1, 1e-12);
  EXPECT_NEAR(list.head->v, 3, 1e-12);
}

// Subtracting the two circle equations gives x = -0.25, so they cross at y = ±0.97 or so.
TEST(CurveSurface, CircleAgainstCylinder) {
  // The circle r = 2 about (1.5, 0, 1) in the plane z = 1 crosses the unit cylinder twice.
  CCylinder cyl = UnitCylinder();
  CArc2d arc(CVec2<double>(1.5, 0), 2, 0.0, 2 * kPi, 1);
  CPlaneCurve3d circle(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), &arc);
  CCurvSurfIntersector isect;
  CurveSurfaceList list;
  ASSERT_EQ(isect.Intersect(&circle, &cyl, &list.head), 2);
  // Starts below any parameter the circle has, so the first comparison passes.
  double last = -1e300;
  for (CCurvSurfInt* r = list.head; r; r = r->next) {
    EXPECT_EQ(r->kind, 0);
    EXPECT_GT(r->t, last);  // in curve order
    last = r->t;
    EXPECT_NEAR((cyl.GetPoint(r->u, r->v) - r->point).Length(), 0, 1e-6);
    // The point must match the curve far more closely than the surface, 1e-12 against 1e-6.
    EXPECT_NEAR((circle.GetPoint(r->t) - r->point).Length(), 0, 1e-12);
    EXPECT_NEAR(r->v, 1, 1e-6);
  }
}

}  // namespace
}  // namespace ormo
