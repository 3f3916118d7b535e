/*
 * Checks the face-face intersector on bounded planar faces and on the side of a cylinder. Crossing
 * faces yield records of kind 0 with a space curve and its image in the parameter plane of each
 * face, and coplanar faces that overlap yield one record of kind 1. A small builder makes the
 * square faces, and the expected lengths follow from where both outlines leave the common line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "records.h"
#include "support/body_fixtures.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::FaceList;

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A face on the plane (origin, X, Y) over the parameter square [u0, u1] x [v0, v1].
CFace* SquareFace(const V3& origin, const V3& x, const V3& y, double u0, double v0, double u1,
                  double v1) {
  // The plane itself is practically unbounded, so the face's extent comes from the loop alone.
  CFace* f = new CFace(new CPlane(origin, x, y, {-1e100, 1e100}, {-1e100, 1e100}), false);
  // The corners run counter-clockwise in (u, v), and the loop becomes the face's outline.
  V2 pts[] = {V2(u0, v0), V2(u1, v0), V2(u1, v1), V2(u0, v1)};
  f->AddLoop(new CLoop(pts, 4), true);
  return f;
}

TEST(FaceFace, CrossingSquaresMeetInOneSegment) {
  // The unit square in z = 0, and a unit square in x = 0.5 reaching from z = -0.5 to 0.5 over
  // y in [0.25, 2].
  test::Owned<CFace> a(SquareFace(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 0, 0, 1, 1));
  test::Owned<CFace> b(SquareFace(V3(0.5, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 0.25, -0.5, 2, 0.5));
  CFaceFaceIntersector isect;
  FaceList list;
  isect.Intersect(a.get(), b.get(), &list.head);
  // Fatal, because the record is dereferenced right after.
  ASSERT_EQ(list.Count(), 1);
  const CFaceFaceInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  // x = 0.5, z = 0, y from 0.25 to 1.
  EXPECT_NEAR(r.curve->Length(), 0.75, 1e-9);
  V3 s = r.curve->StartPoint(), e = r.curve->EndPoint();
  // The smaller and larger y are compared because the direction of the curve is not part of the
  // expectation.
  EXPECT_NEAR(std::min(s.y, e.y), 0.25, 1e-9);
  EXPECT_NEAR(std::max(s.y, e.y), 1.0, 1e-9);
  // Mapping the parameter curves back through their surfaces must give the space curve's start and
  // end in that order, so all three run in the same direction.
  EXPECT_VEC_NEAR(a->Surface()->GetPoint(r.pcurve1->StartPoint()), s, 1e-9);
  EXPECT_VEC_NEAR(b->Surface()->GetPoint(r.pcurve2->StartPoint()), s, 1e-9);
  EXPECT_VEC_NEAR(a->Surface()->GetPoint(r.pcurve1->EndPoint()), e, 1e-9);
  EXPECT_VEC_NEAR(b->Surface()->GetPoint(r.pcurve2->EndPoint()), e, 1e-9);
}

// The carrier planes do cross, at x = 3, but the first face ends at x = 1. The trimming has to
// remove the whole line.
TEST(FaceFace, SquaresApartGiveEmptyList) {
  test::Owned<CFace> a(SquareFace(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 0, 0, 1, 1));
  test::Owned<CFace> b(SquareFace(V3(3, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 0, -0.5, 1, 0.5));
  CFaceFaceIntersector isect;
  FaceList list;
  EXPECT_EQ(isect.Intersect(a.get(), b.get(), &list.head), 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(isect.Intersect(a.get(), nullptr, &list.head), 0);
}

TEST(FaceFace, CoplanarOverlapIsAContact) {
  test::Owned<CFace> a(SquareFace(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 0, 0, 1, 1));
  // The axes are turned by 90 degrees, so this square covers x from -0.5 to 0.5 and y from 0.5 to
  // 1.5. It shares the corner region [0, 0.5] x [0.5, 1] with a, and both normals point along +z.
  test::Owned<CFace> b(SquareFace(V3(0.5, 0.5, 0), V3(0, 1, 0), V3(-1, 0, 0), 0, 0, 1, 1));
  test::Owned<CFace> c(SquareFace(V3(5, 5, 0), V3(1, 0, 0), V3(0, 1, 0), 0, 0, 1, 1));
  CFaceFaceIntersector isect;
  FaceList list;
  EXPECT_EQ(isect.Intersect(a.get(), b.get(), &list.head), 1);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->kind, 1);
  // The contact record is freed and the head set to null before the list is filled again.
  CFaceFaceIntersector::ClearFaceFaceInt(list.head);
  list.head = nullptr;
  EXPECT_EQ(isect.Intersect(a.get(), c.get(), &list.head), 0);
}

TEST(FaceFace, CylinderSideAgainstAPlaneFace) {
  test::Owned<CBrepBody> cyl(test::MakeCylinder());  // r = 1, h = 2, lateral face first
  const CFace* side = cyl->GetFace(0);
  // The square y in [-2, 2], z in [0.5, 1.5] in the plane x = 0.
  test::Owned<CFace> wall(SquareFace(V3(0, 0, 0), V3(0, 1, 0), V3(0, 0, 1), -2, 0.5, 2, 1.5));
  CFaceFaceIntersector isect;
  FaceList list;
  ASSERT_EQ(isect.Intersect(side, wall.get(), &list.head), 2);
  for (CFaceFaceInt* r = list.head; r; r = r->next) {
    ASSERT_EQ(r->kind, 0);
    EXPECT_NEAR(r->curve->Length(), 1, 1e-9);
    V3 m = r->curve->GetPoint(r->curve->GetRange().Middle());
    // The absolute value accepts the two rulings in either order.
    EXPECT_NEAR(std::fabs(m.y), 1, 1e-9);
    EXPECT_NEAR(m.z, 1, 1e-9);
    test::ExpectOnBoth(*r, *side->Surface(), *wall->Surface(), 1e-9);
  }
}

}  // namespace
}  // namespace ormo
