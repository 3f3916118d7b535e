/*
 * Checks the plane NURBS curve CNurbsCurve2d: its record of degree, weighted control points and
 * knots, its fitting constructors, and the forms that lines, arcs and ellipses convert to. Conics
 * are verified against their implicit equation, since a rational form traces the same points at a
 * different speed. Other tests edit a copy and compare it with the untouched curve at matching
 * parameters. An invalid record yields a degenerate curve, whereas the static builder returns
 * null, and returned curves are held in NurbsPtr so that they are released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using NurbsPtr = test::Owned<CNurbsCurve2d>;

double Dist(const CVec2<double>& a, const CVec2<double>& b) { return (a - b).Length(); }

TEST(NurbsCurve2d, RecordIsReadDirectly) {
  std::vector<NurbsCtrlPt2d> pts = {{0, 0, 1}, {1, 2, 0.5}, {3, 0, 1}};
  // The knot count must equal points + degree + 1, here 3 + 2 + 1 = 6. Repeating each end knot
  // three times makes the curve start and end at its outer control points.
  CNurbsCurve2d c(2, pts, {0, 0, 0, 4, 4, 4});
  ASSERT_FALSE(c.IsDegenerate());
  EXPECT_EQ(c.Degree(), 2);
  EXPECT_EQ(c.CtrlPtCount(), 3);
  EXPECT_EQ(c.Knots().size(), 6u);
  EXPECT_EQ(c.CtrlPts()[1].weight, 0.5);  // not premultiplied
  EXPECT_EQ(c.CtrlPts()[1].x, 1);
  EXPECT_TRUE(c.IsRational());
  EXPECT_EQ(c.GetRange(), CInterval<double>(0, 4));
}

TEST(NurbsCurve2d, BadRecordsGiveADegenerateCurve) {
  std::vector<NurbsCtrlPt2d> pts = {{0, 0, 1}, {1, 2, 1}, {3, 0, 1}};
  EXPECT_TRUE(CNurbsCurve2d(2, pts, {0, 0, 0, 4, 4}).IsDegenerate());        // knot count
  EXPECT_TRUE(CNurbsCurve2d(2, pts, {0, 0, 0, 0, 0, 0}).IsDegenerate());     // empty range
  // The knot count fits, 3 + 3 + 1 = 7, so this record fails only because a cubic needs at least
  // four points.
  EXPECT_TRUE(CNurbsCurve2d(3, pts, {0, 0, 0, 0, 1, 1, 1}).IsDegenerate());  // too few points
  pts[1].weight = 0;
  CNurbsCurve2d zeroWeight(2, pts, {0, 0, 0, 1, 1, 1});
  EXPECT_TRUE(zeroWeight.IsDegenerate());
  // Evaluating a degenerate curve is allowed and yields the origin, so callers that must tell the
  // difference have to ask IsDegenerate.
  EXPECT_EQ(zeroWeight.GetPoint(0.5), CVec2<double>(0, 0));
  CNurbsCurve2d empty;
  EXPECT_TRUE(empty.IsDegenerate());
  EXPECT_EQ(empty.NurbsCurve(), nullptr);
  EXPECT_EQ(empty.Length(), 0);
}

TEST(NurbsCurve2d, CollinearControlPointsAreALine) {
  // All points lie on y = x. The weight 2 shifts the curve's speed along that line but cannot bend
  // it.
  CNurbsCurve2d c(3, {{0, 0, 1}, {1, 1, 1}, {3, 3, 2}, {4, 4, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_TRUE(c.IsLine());
  EXPECT_LE(c.CalcCone(false).angle, 1e-9);
  CNurbsCurve2d bent(3, {{0, 0, 1}, {1, 1, 1}, {3, 1, 1}, {4, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_FALSE(bent.IsLine());
  // The tangent turns from 45° to -45°: a cone of half-angle π/4, at most 10 % larger.
  double a = bent.CalcCone(false).angle;
  EXPECT_GE(a, kPi / 4 - 1e-12);
  EXPECT_LE(a, 1.1 * kPi / 4);
}

TEST(NurbsCurve2d, SignedCurvatureOfTheArcForm) {
  // A radius of 5 gives a curvature of 1/5 = 0.2 everywhere. The sign follows the sense of travel,
  // so the clockwise arc below must give -0.2.
  CArc2d ccw({0, 0}, 5.0, 0.0, 2.0);
  NurbsPtr n(ccw.NurbsCurve());
  ASSERT_NE(n, nullptr);
  for (double t : {0.0, 3.0, 10.0}) EXPECT_NEAR(n->GetCurvature(t), 0.2, 1e-12);
  CArc2d cw({0, 0}, 5.0, 2.0, 0.0, -1);
  NurbsPtr m(cw.NurbsCurve());
  EXPECT_NEAR(m->GetCurvature(4.0), -0.2, 1e-12);
}

TEST(NurbsCurve2d, ArcFormIsExactAndSplitIntoQuarters) {
  CArc2d full({1, 2}, 3.0, 0.0, 2 * kPi);
  NurbsPtr n(full.NurbsCurve());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Degree(), 2);
  // Four quarters of three points each share their joints: 4 * 2 + 1 = 9. The middle point of a
  // quarter has the weight cos 45°, the square root of 0.5.
  EXPECT_EQ(n->CtrlPtCount(), 9);
  EXPECT_NEAR(n->CtrlPts()[1].weight, std::sqrt(0.5), 1e-15);
  for (int i = 0; i <= 100; ++i) {
    // The samples are even in the parameter, not in the angle, so only the distance from the
    // centre is compared and not a position on the circle.
    CVec2<double> p = n->GetPoint(n->StartT() + n->GetRange().Length() * i / 100);
    EXPECT_NEAR(Dist(p, {1, 2}), 3, 1e-13);
  }
  EXPECT_NEAR_REL(n->Length(), 6 * kPi, 1e-12);
  EXPECT_TRUE(n->IsClosed());
}

TEST(NurbsCurve2d, EllipseRangeFormIsExact) {
  CEllipse2d e({0, 0}, {1, 0}, 4.0, 2.0, 0.0, kPi / 2, 1);
  NurbsPtr n(e.NurbsCurve(e.GetRange()));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->CtrlPtCount(), 3);  // one quarter: callers split it in two to get four points
  for (int i = 0; i <= 20; ++i) {
    CVec2<double> p = n->GetPoint(n->GetRange().Length() * i / 20);
    // The semi-axes are 4 and 2, so the implicit equation divides by their squares 16 and 4.
    EXPECT_NEAR(p.x * p.x / 16 + p.y * p.y / 4, 1, 1e-13);
  }
}

TEST(NurbsCurve2d, InterpolatingConstructorPassesPointsWithTangents) {
  // Points of the circle of radius 10 at parameters in arc length, tangents of any length.
  const int n = 7;
  CVec2<double> pts[n], tan[n];
  double par[n];
  for (int i = 0; i < n; ++i) {
    double a = 0.25 * i;
    // Radius times angle is the arc length, and the last parameter is 10 * 1.5 = 15, the end of
    // the range expected below.
    par[i] = 10 * a;
    pts[i] = {10 * std::cos(a), 10 * std::sin(a)};
    // The first tangent has length 1 and the others 3.7, which shows that the constructor uses
    // only their direction.
    tan[i] = CVec2<double>(-std::sin(a), std::cos(a)) * (i == 0 ? 1.0 : 3.7);
  }
  CNurbsCurve2d c(n, pts, tan, par);
  ASSERT_FALSE(c.IsDegenerate());
  EXPECT_EQ(c.Type(), 3);
  EXPECT_EQ(c.GetRange(), CInterval<double>(0, 15));
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(Dist(c.GetPoint(par[i]), pts[i]), 0, 1e-12) << i;
    CVec2<double> d = c.GetFirstDer(par[i]);
    // The divided cross product is the sine of the angle between the two vectors. It vanishes for
    // opposite vectors too, so the dot product after it rules out a reversed tangent.
    EXPECT_NEAR(d.Cross(tan[i]) / (d.Length() * tan[i].Length()), 0, 1e-12) << i;
    EXPECT_GT(d * tan[i], 0);
  }
  // Close to the circle in between.
  for (int i = 0; i <= 60; ++i) EXPECT_NEAR(c.GetPoint(0.25 * i).Length(), 10, 2e-3);
  // A single point has no span to fit, and two equal parameters give a span of no width; both end
  // in a degenerate curve.
  EXPECT_TRUE(CNurbsCurve2d(1, pts, tan, par).IsDegenerate());
  double same[2] = {1, 1};
  EXPECT_TRUE(CNurbsCurve2d(2, pts, tan, same).IsDegenerate());
}

// Two spans meeting at (1, 1) with derivatives (1, 0) before and (0, 2) after: a C0 joint keeps
// both, the C1 form the one after.
TEST(NurbsCurve2d, HermiteCubicKeepsDerivativesOnBothSidesOfAJoint) {
  const CVec2<double> points[3] = {{0, 0}, {1, 1}, {1, 3}};
  // These are the derivatives with which the curve leaves each point; the second array holds those
  // with which it arrives. They differ at the middle point only.
  const CVec2<double> after[3] = {{1, 0}, {0, 2}, {0, 2}};
  const CVec2<double> before[3] = {{9, 9}, {1, 0}, {0, 2}};  // before[0] is not read
  const double params[3] = {0, 1, 2};
  NurbsPtr joint(CNurbsCurve2d::HermiteCubic(3, points, after, params, before));
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->CtrlPtCount(), 7);  // 3 + 1 for the joint's own point + 3
  EXPECT_EQ(joint->CurvatureBreaks(), std::vector<double>{1.0});
  for (int i = 0; i < 3; ++i) EXPECT_LE(Dist(joint->GetPoint(params[i]), points[i]), 1e-14);
  // The parameter is 1 - 5e-10, just before the joint, where the arriving derivative (1, 0) must
  // still hold. At 1 itself the later span decides.
  EXPECT_LE(Dist(joint->GetFirstDer(0.5 + 0.5 * (1 - 1e-9)), {1, 0}), 1e-6);
  EXPECT_LE(Dist(joint->GetFirstDer(1.0), {0, 2}), 1e-12);
  EXPECT_LE(Dist(joint->GetFirstDer(2.0), {0, 2}), 1e-12);

  NurbsPtr smooth(CNurbsCurve2d::HermiteCubic(3, points, after, params));
  ASSERT_NE(smooth, nullptr);
  // Without arriving derivatives the joint is a double knot: four points for the first span and
  // two for the second. The point of the joint itself is then implied and not stored.
  EXPECT_EQ(smooth->CtrlPtCount(), 6);
  EXPECT_LE(Dist(smooth->GetFirstDer(1.0 - 1e-12), {0, 2}), 1e-9);

  // The builder returns null for a point that is not a number, for parameters that do not increase
  // and for fewer than two points.
  const CVec2<double> bad[3] = {{0, 0}, {std::nan(""), 1}, {1, 3}};
  EXPECT_EQ(CNurbsCurve2d::HermiteCubic(3, bad, after, params), nullptr);
  const double backwards[3] = {0, 2, 1};
  EXPECT_EQ(CNurbsCurve2d::HermiteCubic(3, points, after, backwards), nullptr);
  EXPECT_EQ(CNurbsCurve2d::HermiteCubic(1, points, after, params), nullptr);
}

// A cubic is C2 at simple knots, C1 at double ones: only the double knots can break the
// curvature.
TEST(NurbsCurve2d, CurvatureBreaksAreTheKnotsOfLowContinuity) {
  std::vector<NurbsCtrlPt2d> pts(7, {0, 0, 1});
  for (int i = 0; i < 7; ++i) pts[i] = {double(i), double(i % 2), 1};
  // Seven points of degree 3 need 11 knots. The knot 1 is simple and smooth enough, 2 is double
  // and is reported, and the end knots are not breaks.
  CNurbsCurve2d c(3, pts, {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3});
  ASSERT_FALSE(c.IsDegenerate());
  EXPECT_EQ(c.CurvatureBreaks(), std::vector<double>{2.0});
  EXPECT_TRUE(CNurbsCurve2d().CurvatureBreaks().empty());
}

TEST(NurbsCurve2d, MergeCurveG1JoinsTwoHalvesOfAnEllipse) {
  CEllipse2d e({0, 0}, {1, 0}, 6.0, 3.0, 0.0, kPi, 1);
  // Cutting at the middle of the range leaves two quarters whose parameters meet, so the merged
  // curve can keep the ellipse's own parameters.
  double mid = e.GetRange().Middle();
  NurbsPtr a(e.NurbsCurve(CInterval<double>(e.StartT(), mid)));
  NurbsPtr b(e.NurbsCurve(CInterval<double>(mid, e.EndT())));
  ASSERT_TRUE(a && b);
  // Read before the merge, which changes the first curve in place. One point is dropped because
  // both halves store the joint.
  int na = a->CtrlPtCount(), nb = b->CtrlPtCount();
  ASSERT_TRUE(a->MergeCurve_G1(b.get(), 1e-6));
  EXPECT_EQ(a->CtrlPtCount(), na + nb - 1);
  EXPECT_EQ(a->StartT(), e.StartT());
  EXPECT_NEAR(Dist(a->EndPoint(), e.EndPoint()), 0, 1e-12);
  for (int i = 0; i <= 40; ++i) {
    CVec2<double> p = a->GetPoint(a->StartT() + a->GetRange().Length() * i / 40);
    EXPECT_NEAR(p.x * p.x / 36 + p.y * p.y / 9, 1, 1e-12);
  }
  // Tangent-continuous at the joint.
  double eps = 1e-7;
  // Only the directions on the two sides are compared, because this kind of joint lets the speeds
  // differ.
  CVec2<double> l = a->GetFirstDer(mid - eps), r = a->GetFirstDer(mid + eps);
  EXPECT_NEAR(l.Cross(r) / (l.Length() * r.Length()), 0, 1e-6);
  // This piece starts at (6, 0) while the merged curve now ends at (-6, 0), so there is no common
  // point and the merge is refused.
  NurbsPtr far(e.NurbsCurve(CInterval<double>(e.StartT(), mid)));
  EXPECT_FALSE(a->MergeCurve_G1(far.get(), 1e-6));
  EXPECT_FALSE(a->MergeCurve_G1(nullptr, 1e-6));
}

TEST(NurbsCurve2d, ExtendByExtrapolationKeepsTheShape) {
  CNurbsCurve2d c(3, {{0, 0, 1}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
  CNurbsCurve2d beyond = c;
  CVec2<double> far = c.GetPoint(1.2);  // the cubic continued
  // Length accepts parameters beyond the range and follows the continued cubic. Extending by
  // exactly this length must therefore bring the end to parameter 1.2.
  double len = c.Length(1.0, 1.2);
  beyond.Extend(len, true);
  EXPECT_NEAR(beyond.EndT(), 1.2, 1e-10);
  EXPECT_NEAR(Dist(beyond.EndPoint(), far), 0, 1e-9);
  EXPECT_NEAR(Dist(beyond.GetPoint(0.5), c.GetPoint(0.5)), 0, 1e-12);
  // The extension has to keep the record consistent: knots = points + 3 + 1.
  EXPECT_EQ(static_cast<int>(beyond.Knots().size()), beyond.CtrlPtCount() + 4);
  EXPECT_EQ(beyond.Knots().back(), beyond.EndT());
  // A point beyond the end projects beyond it.
  EXPECT_GT(c.GetNearestT(far, 1e-9), 1.0);
  EXPECT_NEAR(c.GetNearestT(far, 1e-9), 1.2, 1e-7);
}

TEST(NurbsCurve2d, ReverseAndResetKnots) {
  CNurbsCurve2d c(2, {{0, 0, 1}, {1, 2, 3}, {3, 0, 1}}, {0, 0, 0, 4, 4, 4});
  CNurbsCurve2d r = c;
  r.Reverse();
  EXPECT_EQ(r.Knots().front(), -4);
  EXPECT_EQ(r.CtrlPts().front().x, 3);
  // The reversed range [-4, 0] is mapped onto [0, 1]. Parameter 0.25 stands for -3 there, which is
  // 3 on the original curve.
  ASSERT_TRUE(r.ResetKnots(0, 1));
  EXPECT_NEAR(Dist(r.GetPoint(0.25), c.GetPoint(3)), 0, 1e-14);
  // Raising the degree changes the record but neither the points nor the parameters, so the same
  // comparison must hold afterwards.
  ASSERT_TRUE(r.DegreeElevationSelf());
  EXPECT_EQ(r.Degree(), 3);
  EXPECT_NEAR(Dist(r.GetPoint(0.25), c.GetPoint(3)), 0, 1e-13);
}

TEST(NurbsCurve2d, LineFormIsDegreeOne) {
  CLine2d l({1, 1}, {0, 1}, CInterval<double>(-2, 3));
  NurbsPtr n(l.NurbsCurve());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Degree(), 1);
  // Two points of degree 1 need four knots, and doubling each end of [-2, 3] keeps the line's own
  // parameters.
  EXPECT_EQ(n->Knots(), (std::vector<double>{-2, -2, 3, 3}));
  EXPECT_NEAR(Dist(n->GetPoint(1), l.GetPoint(1)), 0, 1e-14);
  EXPECT_TRUE(n->IsLine());
  CLine2d zero({1, 1}, {1, 1});
  // A line of no length would have an empty knot range, so there is no NURBS form and the result
  // is null.
  EXPECT_EQ(zero.NurbsCurve(), nullptr);
}

}  // namespace
}  // namespace ormo
