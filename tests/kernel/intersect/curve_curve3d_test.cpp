/*
 * Checks the 3D curve intersector on three line pairs: carriers that cross, skew lines, and
 * collinear segments that overlap. Each test compares the returned count with the list and then
 * the parameters or points of the first record.
 */
#include <gtest/gtest.h>

#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "records.h"

namespace ormo {
namespace {

using test::List3;

using V3 = CVec3<double>;

// Here b has direction (0, 0.5, 0.75), so it reaches (1, 2, 3) at four times its original length.
// Neither segment contains the crossing before it is extended.
TEST(CurveCurve3d, ExtendedLinesMeetAtPoint) {
  // Two short segments whose carriers cross at (1, 2, 3), extended by 1e100 at both ends.
  CLine3d a(V3(0, 2, 3), V3(0.5, 2, 3));
  CLine3d b(V3(1, 0, 0), V3(1, 0.5, 0.75));
  // The second argument selects the end to extend, so both calls are needed to open both sides.
  for (CLine3d* l : {&a, &b}) {
    l->Extend(1e100, true);
    l->Extend(1e100, false);
  }
  CCurvCurvIntersector isect;
  List3 list;
  EXPECT_EQ(isect.Intersect(&a, &b, &list.head), 1);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->kind, 0);
  EXPECT_NEAR(list.head->point1.x, 1, 1e-9);
  EXPECT_NEAR(list.head->point1.y, 2, 1e-9);
  EXPECT_NEAR(list.head->point1.z, 3, 1e-9);
  // Extending the start does not move parameter zero: x = 1 is still one unit from the original
  // start of a.
  EXPECT_NEAR(list.head->t1, 1.0, 1e-9);
  EXPECT_NEAR((list.head->point2 - V3(1, 2, 3)).Length(), 0, 1e-9);
}

// Here a lies on the x axis and b is vertical through (0, 1, 0), so they come no closer than 1.
TEST(CurveCurve3d, SkewLinesDoNotMeet) {
  CLine3d a(V3(0, 0, 0), V3(1, 0, 0));
  CLine3d b(V3(0, 1, 1), V3(0, 1, -1));
  CCurvCurvIntersector isect;
  List3 list;
  EXPECT_EQ(isect.Intersect(&a, &b, &list.head), 0);
  EXPECT_EQ(list.head, nullptr);
}

// The segments share x from 5 to 10, reported as one record that follows a.
TEST(CurveCurve3d, CollinearSegmentsOverlap) {
  CLine3d a(V3(0, 0, 0), V3(10, 0, 0));
  CLine3d b(V3(15, 0, 0), V3(5, 0, 0));
  CCurvCurvIntersector isect;
  List3 list;
  EXPECT_EQ(isect.Intersect(&a, &b, &list.head), 1);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->kind, 1);
  EXPECT_NEAR(list.head->t1, 5, 1e-12);
  EXPECT_NEAR(list.head->t1End, 10, 1e-12);
  // b runs the other way: its parameter falls along the overlap.
  EXPECT_NEAR(list.head->t2, 10, 1e-12);
  EXPECT_NEAR(list.head->t2End, 5, 1e-12);
}

}  // namespace
}  // namespace ormo
