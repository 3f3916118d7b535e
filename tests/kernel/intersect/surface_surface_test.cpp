/*
 * Checks plane against plane intersection, the trimming of its result to bounded planes, and the
 * reference counting of the curves a result record holds. The plane tests build two planes, pass
 * them to Intersect with the head of a SurfList, and read the first record: kind 0 carries a curve
 * with a pcurve for either plane, kind 1 marks coincident planes and has no curve. TrimBounds
 * works on the list an earlier Intersect filled, so that call has to come first and succeed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "records.h"

namespace ormo {
namespace {

using test::SurfList;

using V3 = CVec3<double>;
using V2 = CVec2<double>;

// Built from a point and a normal only: the caller gives no parameter ranges, so no box of the
// test's own cuts the line.
CPlane UnboundedPlane(const V3& p, const V3& n) {
  CPlane plane;
  plane.Create(p, n);
  return plane;
}

TEST(PlanePlane, BoundedPlanesMeetInSegment) {
  // The ranges count along each plane's own axes. Here v runs along y over [-1, 4], while in x0 it
  // is u that runs along y, over [-5, 2].
  CPlane z0(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), {-2, 3}, {-1, 4});
  CPlane x0(V3(0, 0, 0), V3(0, 1, 0), V3(0, 0, 1), {-5, 2}, {-1, 1});
  CSurfSurfIntersector isect;
  SurfList list;
  EXPECT_EQ(isect.Intersect(&z0, &x0, &list.head), 1);
  ASSERT_EQ(list.Count(), 1);
  const CSurfSurfInt& r = *list.head;
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.curve->Type(), kCurve3dLine);
  EXPECT_EQ(r.pcurve1->Type(), kCurve2dLine);
  EXPECT_EQ(r.pcurve2->Type(), kCurve2dLine);
  // The y axis from y = -1 to y = 2 (the common part of both boxes), along N1 x N2 = +y.
  EXPECT_NEAR(r.curve->Length(), 3, 1e-12);
  EXPECT_NEAR(r.curve->StartPoint().y, -1, 1e-12);
  EXPECT_NEAR(r.curve->EndPoint().y, 2, 1e-12);
  test::ExpectOnBoth(r, z0, x0, g_DistEpsilon);
}

TEST(PlanePlane, UnboundedPlanesGiveFiniteLine) {
  CPlane a = UnboundedPlane(V3(1000, 2000, 3), V3(0, 0, 1));
  // The normal is deliberately not of unit length. The plane is x + y = 3000, so the line at z = 3
  // runs along (1, -1, 0) / sqrt(2), and either sign of d.x below is accepted.
  CPlane b = UnboundedPlane(V3(1000, 2000, 3), V3(1, 1, 0));
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&a, &b, &list.head), 1);
  const CSurfSurfInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  EXPECT_TRUE(std::isfinite(r.curve->Length()));
  // Parameter 0 must fall on the point both planes were created from, not somewhere far along the
  // line.
  V3 mid = r.curve->GetPoint(0.0);
  EXPECT_NEAR(mid.z, 3, 1e-9);
  EXPECT_NEAR(mid.x + mid.y, 3000, 1e-9);
  EXPECT_NEAR((mid - V3(1000, 2000, 3)).Length(), 0, 1e-9);
  CVec3<double> d = r.curve->GetFirstDer(0.0);
  EXPECT_NEAR(std::fabs(d.x), std::sqrt(0.5), 1e-12);
  test::ExpectOnBoth(r, a, b, g_DistEpsilon);
}

TEST(PlanePlane, ParallelAndCoincidentPlanes) {
  CPlane a = UnboundedPlane(V3(0, 0, 0), V3(0, 0, 1));
  CPlane b = UnboundedPlane(V3(0, 0, 1), V3(0, 0, 1));
  // Coincident with a despite another base point and an opposite normal: both are z = 0.
  CPlane c = UnboundedPlane(V3(5, 5, 0), V3(0, 0, -1));
  CSurfSurfIntersector isect;
  SurfList list;
  EXPECT_EQ(isect.Intersect(&a, &b, &list.head), 0);
  EXPECT_EQ(list.head, nullptr);
  // The list can be used again because the parallel pair left its head null.
  EXPECT_EQ(isect.Intersect(&a, &c, &list.head), 1);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->kind, 1);
  EXPECT_EQ(list.head->curve, nullptr);
}

TEST(PlanePlane, BoxesApartGiveNothing) {
  CPlane z0(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), {0, 1}, {0, 1});
  // The carriers do cross, at x = 5, but z0 ends at x = 1.
  CPlane x5(V3(5, 0, 0), V3(0, 1, 0), V3(0, 0, 1), {-1, 1}, {-1, 1});
  CSurfSurfIntersector isect;
  SurfList list;
  EXPECT_EQ(isect.Intersect(&z0, &x5, &list.head), 0);
  EXPECT_EQ(list.head, nullptr);
}

TEST(TrimBounds, CutsLineToBothRangesOrFails) {
  CPlane a = UnboundedPlane(V3(0, 0, 0), V3(0, 0, 1));
  CPlane b = UnboundedPlane(V3(0, 0, 0), V3(1, 0, 0));
  CSurfSurfIntersector isect;
  SurfList list;
  ASSERT_EQ(isect.Intersect(&a, &b, &list.head), 1);
  // The same carriers with bounded boxes: z = 0 over y in [1, 8], x = 0 over y in [-3, 5].
  CPlane za(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), {-1, 1}, {1, 8});
  CPlane xb(V3(0, 0, 0), V3(0, 1, 0), V3(0, 0, 1), {-3, 5}, {-1, 1});
  // Trimming replaces the long line in place: [1, 8] and [-3, 5] share y from 1 to 5, hence the
  // length of 4.
  ASSERT_TRUE(isect.TrimBounds(&za, &xb, &list.head));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_NEAR(list.head->curve->Length(), 4, 1e-9);
  // The direction of the trimmed line is left open, so the ends are compared as smaller and larger
  // y.
  double y0 = list.head->curve->StartPoint().y, y1 = list.head->curve->EndPoint().y;
  EXPECT_NEAR(std::min(y0, y1), 1, 1e-9);
  EXPECT_NEAR(std::max(y0, y1), 5, 1e-9);
  test::ExpectOnBoth(*list.head, za, xb, g_DistEpsilon);
  // Boxes whose y ranges do not overlap.
  CPlane xc(V3(0, 0, 0), V3(0, 1, 0), V3(0, 0, 1), {-9, -5}, {-1, 1});
  // A failed trim also has to empty the list, so no stale curve is left for the caller.
  EXPECT_FALSE(isect.TrimBounds(&za, &xc, &list.head));
  EXPECT_EQ(list.head, nullptr);
}

// Two bounded planes folded along a common edge of their boxes (the sides of a slope meeting at
// a corner), at random orientations far from the origin: they meet along the whole edge, and
// trimming keeps it whole, though rounding puts the line a hair outside one box or the other.
TEST(PlanePlane, PlanesFoldedAlongACommonEdgeMeetAlongAllOfIt) {
  // The fixed seed repeats the same planes on every run, so the index printed on failure
  // identifies the case.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  auto direction = [&] {
    V3 d(unit(random), unit(random), unit(random));
    return d * (1 / d.Length());
  };
  int checked = 0;
  for (int i = 0; i < 200; ++i) {
    const V3 origin = V3(1e4, -2e3, 300) + V3(unit(random), unit(random), unit(random)) * 100;
    const V3 d = direction();
    V3 a = direction(), b = direction();
    // Taking away the part along d leaves a and b square to the fold, so both planes contain d.
    a = a - d * (a * d);
    b = b - d * (b * d);
    // Skips directions almost along d, which leave too short a remainder to normalise well, and
    // pairs so close to parallel that the planes hardly cross.
    if (a.Length() < 0.1 || b.Length() < 0.1 || (a ^ b).Length() < 0.1) continue;
    a = a * (1 / a.Length());
    b = b * (1 / b.Length());
    const double length = 0.002 + 10 * std::fabs(unit(random));
    // With the same origin and the same u axis, the fold is v = 0 in both planes, the very border
    // of both boxes. That is where rounding decides whether the line counts as inside.
    CPlane pa(origin, d, a, {0, length}, {0, 2});
    CPlane pb(origin, d, b, {0, length}, {0, 3});
    CSurfSurfIntersector isect;
    SurfList list;
    ASSERT_EQ(isect.Intersect(&pa, &pb, &list.head), 1) << i;
    ASSERT_EQ(list.head->kind, 0) << i;
    EXPECT_NEAR(list.head->curve->Length(), length, 1e-9) << i;
    ASSERT_TRUE(isect.TrimBounds(&pa, &pb, &list.head)) << i;
    ASSERT_EQ(list.Count(), 1) << i;
    const V3 s = list.head->curve->StartPoint(), e = list.head->curve->EndPoint();
    const V3 end = origin + d * length;
    // The line may run either way along the fold, so the better of the two pairings of ends is
    // measured.
    EXPECT_LE(std::min((s - origin).Length() + (e - end).Length(),
                       (s - end).Length() + (e - origin).Length()),
              1e-9)
        << i;
    test::ExpectOnBoth(*list.head, pa, pb, g_DistEpsilon);
    ++checked;
  }
  // Keeps the test from passing emptily if the filter above were to skip most of the 200 draws.
  EXPECT_GT(checked, 100);
}

TEST(SurfSurfInt, SetCurvesTakesReferences) {
  CLine3d* c3 = new CLine3d(V3(0, 0, 0), V3(1, 0, 0));
  CLine2d* p1 = new CLine2d(V2(0, 0), V2(1, 0));
  CSurfSurfInt* r = new CSurfSurfInt;
  EXPECT_EQ(r->curve, nullptr);
  EXPECT_EQ(r->next, nullptr);
  r->SetCurves(c3, p1, nullptr);
  // A second holder (an edge, say) keeps the curve after the record is cleared.
  c3->Ref();
  // The count of 1 afterwards is the reference taken just above, so clearing must give up the
  // record's hold on the curve and nothing more.
  CSurfSurfIntersector::ClearSurfSurfInt(r);
  EXPECT_EQ(c3->RefCount(), 1);
  EXPECT_NEAR(c3->Length(), 1, 1e-12);
  c3->Unref();
}

}  // namespace
}  // namespace ormo
