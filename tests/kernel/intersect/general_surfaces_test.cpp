/*
 * Checks surface-surface intersection where the result is a general curve: an ellipse, the loops
 * of two crossing cylinders, and a cone cut by an off-axis cylinder. Curve records are tested for
 * lying on both surfaces within ten times the global distance tolerance. Where the exact result is
 * known its length and points are compared too; elsewhere the tests allow the solver to split a
 * loop into several pieces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "records.h"

namespace ormo {
namespace {

using test::SurfList;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A full cylinder of radius r along z, with v measured from origin. The arguments are reordered
// here, as the constructor takes the axes before the origin.
CCylinder CylinderAbout(const V3& origin, const V3& x, const V3& y, const V3& z, double r,
                        double v0, double v1) {
  CArc2d base(V2(0, 0), r, 0.0, 2 * kPi, 1);
  return CCylinder(x, y, z, origin, CInterval<double>(v0, v1), &base);
}

TEST(GeneralSurfaces, ObliquePlaneCutsCylinderInAnEllipse) {
  // The cut satisfies z = -y and so stays within z from -1 to 1. Heights from -5 to 5 leave the
  // ellipse whole, which is why one record is expected.
  CCylinder cyl = CylinderAbout(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 1, -5, 5);
  CPlane plane;
  plane.Create(V3(0, 0, 0), V3(0, 1, 1));  // 45 degrees: semi-axes 1 and √2
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&plane, &cyl, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  test::ExpectOnBoth(r, plane, cyl, 10 * g_DistEpsilon);
  // The ellipse of semi-axes 1 and √2: Ramanujan's perimeter.
  double a = std::sqrt(2.0), b = 1, h = (a - b) * (a - b) / ((a + b) * (a + b));
  // With h about 0.0294 this gives a perimeter of about 7.6404.
  double perimeter = kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
  EXPECT_NEAR(r.curve->Length(), perimeter, 1e-5);
  // Seventeen evenly spaced points, both ends included, are held against the cylinder equation and
  // the plane equation y + z = 0.
  for (int i = 0; i <= 16; ++i) {
    V3 p = r.curve->GetPoint(r.curve->StartT() + i * (r.curve->EndT() - r.curve->StartT()) / 16);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-6);
    EXPECT_NEAR(p.y + p.z, 0, 1e-6);
  }
}

TEST(GeneralSurfaces, CrossingCylinders) {
  CCylinder a = CylinderAbout(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 1, -3, 3);
  // This thinner cylinder runs along the x axis from x = -3 to 3. Its radius 0.5 is less than 1,
  // so it passes right through the other and makes a loop near x = 1 and one near x = -1.
  CCylinder b = CylinderAbout(V3(-3, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 0, 0), 0.5, 0, 6);
  CSurfSurfIntersector isect;
  SurfList list;
  // Two closed loops where b enters and leaves a, which the solver may cut at the seams: every
  // piece ends where another begins.
  ASSERT_GE(isect.Intersect(&a, &b, &list.head), 2);
  std::vector<V3> ends;
  // Larger than any length here, so the first record passes the order check.
  double last = 1e300;
  for (CSurfSurfInt* r = list.head; r; r = r->next) {
    ASSERT_EQ(r->kind, 0);
    // Curve records by decreasing length.
    EXPECT_LE(r->curve->Length(), last + 1e-12);
    last = r->curve->Length();
    test::ExpectOnBoth(*r, a, b, 10 * g_DistEpsilon);
    ends.push_back(r->curve->StartPoint());
    ends.push_back(r->curve->EndPoint());
  }
  // Looks for a different entry at the same place for each end. A loop returned in one piece also
  // passes, because its start and end are separate entries that coincide.
  for (size_t i = 0; i < ends.size(); ++i) {
    int matches = 0;
    for (size_t j = 0; j < ends.size(); ++j)
      if (j != i && (ends[i] - ends[j]).Length() < 1e-6) ++matches;
    EXPECT_GE(matches, 1) << "end " << i;
  }
}

// The cone's radius at height z is 2 - z/2, and the cylinder wall lies between 0.5 and 1.5 from
// the cone's axis. They therefore meet at heights from 1 to 3, up to the cone's upper limit. The
// number of pieces is left open.
TEST(GeneralSurfaces, ConeAndCylinderOffAxis) {
  CArc2d base(V2(0, 0), 2, 0.0, 2 * kPi, 1);
  CBevel cone(CCoord3<double>(), 4.0, CInterval<double>(0, 3), &base);
  CCylinder cyl = CylinderAbout(V3(1, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 0.5, -1, 4);
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_GE(isect.Intersect(&cone, &cyl, &list.head), 1);
  for (CSurfSurfInt* r = list.head; r; r = r->next)
    if (r->kind == 0) test::ExpectOnBoth(*r, cone, cyl, 10 * g_DistEpsilon);
}

}  // namespace
}  // namespace ormo
