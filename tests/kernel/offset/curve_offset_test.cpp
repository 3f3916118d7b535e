// CCurve2d::Offset and Curve2dOffsetWithoutSelfIntersect.

#include <gtest/gtest.h>

#include <cmath>

#include "offset_fixtures.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/offset.h"

namespace ormo::test {
namespace {

TEST(CurveOffset, LineMovesLeftKeepingRange) {
  // The left normal of direction (1, 0) is (0, 1), so an offset of 2 raises both ends to y = 2.
  // The offset works in place, and the parameter range must survive it.
  CLine2d line(Pt(0, 0), Pt(10, 0));
  ASSERT_TRUE(line.Offset(2));
  EXPECT_VEC_NEAR(line.StartPoint(), Pt(0, 2), 1e-12);
  EXPECT_VEC_NEAR(line.EndPoint(), Pt(10, 2), 1e-12);
  EXPECT_EQ(line.GetRange(), CInterval<double>(0, 10));
}

TEST(CurveOffset, ImpossibleArcOffsetLeavesArc) {
  // Left of a counter-clockwise arc is towards its centre, so 6 would leave a radius of 5 - 6 =
  // -1. A clockwise arc has its left outside, so there -6 is the impossible distance and 2 grows
  // the radius to 7.
  CArc2d ccw(Pt(0, 0), 5, 0.0, 0.0, 1);
  EXPECT_FALSE(ccw.Offset(6));
  // The zero tolerance demands that a refused offset leaves the radius exactly as it was.
  EXPECT_NEAR(ccw.Radius(), 5, 0);
  CArc2d cw(Pt(0, 0), 5, 0.0, 0.0, -1);
  EXPECT_FALSE(cw.Offset(-6));
  EXPECT_NEAR(cw.Radius(), 5, 0);
  ASSERT_TRUE(cw.Offset(2));
  EXPECT_NEAR(cw.Radius(), 7, 1e-12);
}

// Samples of the offset lie at distance |d| from the base, beside the base point of the same
// parameter.
void ExpectOffsetOf(const CCurve2d& base, const CCurve2d& off, double d, double tol) {
  // The ranges must agree first, because the samples below compare both curves at the same t.
  EXPECT_NEAR(off.StartT(), base.StartT(), 1e-12);
  EXPECT_NEAR(off.EndT(), base.EndT(), 1e-12);
  for (int i = 0; i <= 200; ++i) {
    double t = base.StartT() + (base.EndT() - base.StartT()) * i / 200;
    Pt der = base.GetFirstDer(t);
    // Dividing by the length makes this a unit left normal whatever the speed of the parameter. At
    // (4, 0) on a counter-clockwise ellipse it is (-1, 0), so d = 0.5 expects (3.5, 0).
    Pt n = der.Perp() / der.Length();
    Pt expected = base.GetPoint(t) + n * d;
    EXPECT_VEC_NEAR(off.GetPoint(t), expected, tol) << "t = " << t;
  }
}

TEST(CurveOffset, EllipseInsideWithinTolerance) {
  // a = 4, b = 2: the smallest radius of curvature is b^2 / a = 1.
  CEllipse2d ellipse(Pt(0, 0), Pt(1, 0), 4, 2, 0.0, kPi, 1);
  Owned<CCurve2d> off(Curve2dOffsetWithoutSelfIntersect(&ellipse, 0.5));
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->Type(), kCurve2dNurbs);
  ExpectOffsetOf(ellipse, *off, 0.5, 1e-4);
}

TEST(CurveOffset, EllipseCuspGivesNull) {
  // The range spans the vertex (4, 0), where the radius of curvature is 1. Moving inwards by 1.2
  // passes it and the offset would fold back, so there is no result.
  CEllipse2d ellipse(Pt(0, 0), Pt(1, 0), 4, 2, -kPi / 4, kPi / 4, 1);
  EXPECT_EQ(Curve2dOffsetWithoutSelfIntersect(&ellipse, 1.2), nullptr);
}

TEST(CurveOffset, EllipseOutsideAndFullEllipse) {
  CEllipse2d full(Pt(0, 0), Pt(1, 0), 4, 2, 0.0, 0.0, 1);
  // A negative distance goes outwards here, which enlarges the radii of curvature. So 3 is
  // possible although it exceeds the smallest radius, 1.
  Owned<CCurve2d> off(Curve2dOffsetWithoutSelfIntersect(&full, -3));
  ASSERT_NE(off, nullptr);
  ExpectOffsetOf(full, *off, -3, 1e-4);
}

TEST(CurveOffset, NurbsCurveFollowsBase) {
  std::vector<NurbsCtrlPt2d> pts = {{0, 0, 1}, {10, 10, 1}, {20, -10, 1}, {30, 0, 1}};
  // Four equal knots at each end make this one cubic piece from (0, 0) to (30, 0).
  std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
  CNurbsCurve2d s(3, pts, knots);
  Owned<CCurve2d> off(Curve2dOffsetWithoutSelfIntersect(&s, 1));
  ASSERT_NE(off, nullptr);
  ExpectOffsetOf(s, *off, 1, 1e-4);
}

// A wall's reference curve: a C1 cubic 10 m long whose curvature jumps at its knots. Its offsets
// by a wall's half thickness hold the promised accuracy on both sides of every knot.
TEST(CurveOffset, BuildingScaleCurveWithinTheToleranceAtItsKnots) {
  const CVec2<double> points[5] = {{0, 0}, {2500, 1500}, {5000, 0}, {7500, -1000}, {10000, 500}};
  const CVec2<double> tangents[5] = {};
  const double params[5] = {0, 1, 2, 3, 4};
  CNurbsCurve2d base(5, points, tangents, params);
  ASSERT_EQ(base.CurvatureBreaks(), (std::vector<double>{1, 2, 3}));
  for (double d : {120.0, -120.0}) {
    Owned<CCurve2d> off(Curve2dOffsetWithoutSelfIntersect(&base, d));
    ASSERT_NE(off, nullptr);
    const double tol = CurveOffsetTolerance(10000 + 120);  // about 1e-5 mm
    ExpectOffsetOf(base, *off, d, tol);
    // The 201 even samples are 0.02 apart in t, so an error confined to the neighbourhood of a
    // knot could slip between them. These probes go as close as 1e-7 on either side.
    for (double knot : {1.0, 2.0, 3.0})
      for (double t : {knot - 1e-3, knot - 1e-7, knot + 1e-7, knot + 1e-3}) {
        Pt der = base.GetFirstDer(t);
        EXPECT_VEC_NEAR(off->GetPoint(t), base.GetPoint(t) + der.Perp() / der.Length() * d, tol)
            << "t = " << t;
      }
  }
}

TEST(CurveOffset, LinesAndArcsStayExact) {
  CLine2d line(Pt(0, 0), Pt(10, 0));
  Owned<CCurve2d> l(Curve2dOffsetWithoutSelfIntersect(&line, -1));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Type(), kCurve2dLine);
  EXPECT_VEC_NEAR(l->StartPoint(), Pt(0, -1), 1e-12);
  CArc2d arc(Pt(0, 0), 5, 0.0, kPi / 2, 1);
  Owned<CCurve2d> a(Curve2dOffsetWithoutSelfIntersect(&arc, 1));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Type(), kCurve2dArc);
  EXPECT_NEAR(static_cast<const CArc2d*>(a.get())->Radius(), 4, 1e-12);
  // A distance equal to the radius would shrink the arc to a point, which counts as no offset.
  // Null curves and NaN distances are likewise answered with null.
  EXPECT_EQ(Curve2dOffsetWithoutSelfIntersect(&arc, 5), nullptr);
  EXPECT_EQ(Curve2dOffsetWithoutSelfIntersect(nullptr, 1), nullptr);
  EXPECT_EQ(Curve2dOffsetWithoutSelfIntersect(&arc, std::nan("")), nullptr);
}

}  // namespace
}  // namespace ormo::test
