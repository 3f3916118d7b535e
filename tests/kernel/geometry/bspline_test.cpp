/*
 * Checks the spline functions that work directly on a plain record of degree, dimension, knots and
 * one flat array of control values. Operations such as knot insertion, trimming and degree
 * elevation edit the record in place and return false when they refuse. Their tests therefore copy
 * a sample, change the copy and compare both at equal parameters. Rational curves are kept in
 * homogeneous form, with the weight as the last coordinate, and need dividing by it before they
 * are read as points.
 */
#include "geometry/bspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ormo::bspline {
namespace {

// A cubic plane spline with one double and one single interior knot.
Spline Sample() {
  Spline s;
  s.degree = 3;
  s.dim = 2;
  // Eleven knots less degree 3 less 1 leave seven control points of two numbers each, hence 14
  // values in ctrl. The end knots appear degree + 1 = 4 times, so the curve starts and ends on its
  // outer control points.
  s.knots = {0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4};
  s.ctrl = {0, 0, 1, 2, 3, 3, 4, 0, 6, -1, 7, 2, 9, 2};
  return s;
}

// The rational quarter circle (weights 1, √½, 1) in homogeneous form.
Spline QuarterCircle() {
  double w = std::sqrt(0.5);
  Spline s;
  s.degree = 2;
  // The weight counts as a dimension. The middle triple (w, w, w) is the point (1, 1) multiplied
  // by its weight √½.
  s.dim = 3;
  s.knots = {0, 0, 0, 1, 1, 1};
  s.ctrl = {1, 0, 1, w, w, w, 0, 1, 1};
  return s;
}

// The result is laid out by derivative order: dim values for the point, then dim for the first
// derivative, and so on. In the plane, element 2 + c is the first derivative of coordinate c and 4
// + c the second.
std::vector<double> Point(const Spline& s, double u, int nders = 0) {
  std::vector<double> out((nders + 1) * s.dim);
  Evaluate(s, u, nders, out.data());
  return out;
}

// Compares at equal parameters, not just as shapes, so a change of parameterisation fails too. The
// 41 samples include both ends.
void ExpectSameCurve(const Spline& a, const Spline& b, double u0, double u1, double tol) {
  for (int i = 0; i <= 40; ++i) {
    double u = u0 + (u1 - u0) * i / 40;
    std::vector<double> pa = Point(a, u), pb = Point(b, u);
    for (int c = 0; c < a.dim; ++c) EXPECT_NEAR(pa[c], pb[c], tol) << "u " << u << " c " << c;
  }
}

TEST(BSpline, ValidityAndEnds) {
  Spline s = Sample();
  ASSERT_TRUE(IsValid(s));
  EXPECT_EQ(Point(s, 0), (std::vector<double>{0, 0}));
  EXPECT_EQ(Point(s, 4), (std::vector<double>{9, 2}));
  Spline bad = s;
  bad.knots[5] = 0.5;  // decreasing
  EXPECT_FALSE(IsValid(bad));
  bad = s;
  // Thirteen values no longer make seven points of two coordinates, so the counts disagree with
  // the knots.
  bad.ctrl.pop_back();
  EXPECT_FALSE(IsValid(bad));
}

TEST(BSpline, BasisFunctionsSumToOneAndDerivativesToZero) {
  Spline s = Sample();
  // The last two values lie outside [0, 4]. There the end spans' polynomials are continued, and
  // the sums hold for them as well.
  for (double u : {0.0, 0.3, 1.0, 1.7, 2.0, 3.9, 4.0, -1.0, 5.0}) {
    int span = FindSpan(s, u);
    double d[4 * 4];
    // The output has one row of four basis functions per derivative order, from 0 to 3. The
    // tolerances below loosen as the order rises.
    BasisDerivs(s.knots, 3, span, u, 3, d);
    double s0 = 0, s1 = 0, s2 = 0;
    for (int j = 0; j < 4; ++j) s0 += d[j], s1 += d[4 + j], s2 += d[8 + j];
    EXPECT_NEAR(s0, 1, 1e-14) << u;
    EXPECT_NEAR(s1, 0, 1e-12) << u;
    EXPECT_NEAR(s2, 0, 1e-11) << u;
  }
}

TEST(BSpline, DerivativesMatchDifferences) {
  Spline s = Sample();
  // The samples avoid the knots: at the double knot 2 a cubic is sure to have only a continuous
  // first derivative, so a second difference across it need not match.
  for (double u : {0.4, 1.5, 3.0}) {
    std::vector<double> d = Point(s, u, 2);
    const double h = 1e-5;
    std::vector<double> a = Point(s, u - h), b = Point(s, u + h);
    for (int c = 0; c < 2; ++c) {
      EXPECT_NEAR(d[2 + c], (b[c] - a[c]) / (2 * h), 1e-8);
      // Dividing by h² = 1e-10 magnifies rounding errors near 1e-16 to about 1e-6, hence the much
      // looser tolerance than for the first derivative.
      EXPECT_NEAR(d[4 + c], (b[c] - 2 * d[c] + a[c]) / (h * h), 1e-4);
    }
  }
}

TEST(BSpline, RationalQuarterCircleIsExact) {
  Spline s = QuarterCircle();
  for (double u : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    std::vector<double> h = Point(s, u, 2);
    double c[6];
    // Each order gives two Cartesian values, so three orders fill c. Differentiating x/w involves
    // the derivatives of w, so dividing the homogeneous derivatives by the weight would not be
    // enough.
    ASSERT_TRUE(ToCartesian(h.data(), 3, 2, c));
    EXPECT_NEAR(std::hypot(c[0], c[1]), 1, 1e-15);
    EXPECT_NEAR(c[0] * c[2] + c[1] * c[3], 0, 1e-14);  // tangent ⟂ radius
  }
}

TEST(BSpline, KnotInsertionKeepsTheCurve) {
  Spline s = Sample(), r = s;
  ASSERT_TRUE(InsertKnot(r, 0.5, 2));
  // Knot 2 is already double, so one more brings it to the degree, 3. Together with the two copies
  // of 0.5 this adds three knots and three control points.
  ASSERT_TRUE(InsertKnot(r, 2, 1));
  EXPECT_EQ(r.Count(), s.Count() + 3);
  ExpectSameCurve(s, r, 0, 4, 1e-14);
  EXPECT_FALSE(InsertKnot(r, 2, 1));  // multiplicity would exceed the degree
  EXPECT_FALSE(InsertKnot(r, 4, 1));  // not inside
}

TEST(BSpline, SplitAndTrimKeepParameters) {
  Spline s = Sample(), low, high;
  ASSERT_TRUE(Split(s, 1.3, low, high));
  EXPECT_EQ(low.Start(), 0);
  EXPECT_EQ(low.End(), 1.3);
  EXPECT_EQ(high.Start(), 1.3);
  ExpectSameCurve(s, low, 0, 1.3, 1e-13);
  ExpectSameCurve(s, high, 1.3, 4, 1e-13);
  Spline t = s;
  ASSERT_TRUE(Trim(t, 0.5, 3.5));
  ExpectSameCurve(s, t, 0.5, 3.5, 1e-13);
}

TEST(BSpline, ExtensionContinuesTheEndPieces) {
  Spline s = Sample(), e = s;
  // Trim also accepts a range wider than the spline and then extends it, continuing the end
  // polynomials.
  ASSERT_TRUE(Trim(e, -1, 6));
  ExpectSameCurve(s, e, -1, 6, 1e-11);  // s extrapolates outside [0, 4]
  EXPECT_EQ(e.Start(), -1);
  EXPECT_EQ(e.End(), 6);
  Spline c = QuarterCircle();
  // The relation x² + y² = w² holds as a polynomial identity, so it survives past the end of the
  // range and the extension stays on the circle.
  ASSERT_TRUE(Trim(c, 0, 1.2));
  std::vector<double> h = Point(c, 1.2);
  EXPECT_NEAR(std::hypot(h[0] / h[2], h[1] / h[2]), 1, 1e-13);  // still on the circle
}

TEST(BSpline, DegreeElevationKeepsTheCurve) {
  Spline s = Sample(), e = s;
  ASSERT_TRUE(ElevateDegree(e, 2));
  EXPECT_EQ(e.degree, 5);
  // Raising the degree by 2 must add two copies of each distinct knot to keep the same smoothness
  // there: the double knot becomes 4-fold and the end knots go from 4 to 6.
  EXPECT_EQ(Multiplicity(e.knots, 2), 4);
  EXPECT_EQ(Multiplicity(e.knots, 0), 6);
  ExpectSameCurve(s, e, 0, 4, 1e-12);
  Spline c = QuarterCircle(), ce = c;
  ASSERT_TRUE(ElevateDegree(ce, 1));
  ExpectSameCurve(c, ce, 0, 1, 1e-14);
}

TEST(BSpline, ReverseAndReparameterise) {
  Spline s = Sample(), r = s;
  Reverse(r);
  EXPECT_EQ(r.Start(), -4);
  EXPECT_EQ(r.End(), 0);
  for (double u : {0.0, 1.1, 2.5, 4.0}) {
    std::vector<double> a = Point(s, u), b = Point(r, -u);
    EXPECT_NEAR(a[0], b[0], 1e-14);
    EXPECT_NEAR(a[1], b[1], 1e-14);
  }
  Spline q = s;
  ASSERT_TRUE(Reparameterise(q, 10, 12));
  // The map from [0, 4] to [10, 12] is linear, so parameter 3 goes to 10 + 2 * 3/4 = 11.5.
  std::vector<double> a = Point(s, 3), b = Point(q, 11.5);
  EXPECT_NEAR(a[0], b[0], 1e-14);
}

TEST(BSpline, CompatibleSplinesShareDegreeAndKnots) {
  Spline a = Sample(), b = QuarterCircle();
  // Make b plane-like (drop the weight) of degree 2.
  b.dim = 2;
  b.ctrl = {0, 0, 5, 5, 10, 0};
  Spline ma = a, mb = b;
  ASSERT_TRUE(MakeCompatible(ma, mb));
  EXPECT_EQ(ma.degree, mb.degree);
  EXPECT_EQ(ma.knots, mb.knots);
  EXPECT_EQ(ma.Count(), mb.Count());
  for (int i = 0; i <= 20; ++i) {
    double u = i / 20.0;
    // The matched splines run over [0, 1], so the first one, originally on [0, 4], is read at 4u.
    // The second already had that range.
    std::vector<double> pa = Point(a, 4 * u), qa = Point(ma, u);
    std::vector<double> pb = Point(b, u), qb = Point(mb, u);
    EXPECT_NEAR(pa[0], qa[0], 1e-12);
    EXPECT_NEAR(pb[1], qb[1], 1e-12);
  }
}

TEST(BSpline, JoinMatchesSpeedAndPoint) {
  Spline a = Sample();
  Spline b;
  b.degree = 2;
  b.dim = 2;
  b.knots = {0, 0, 0, 1, 1, 1};
  b.ctrl = {9, 2, 12, 2, 12, 5};
  // The first curve arrives with speed 3 * (9 - 7) / (4 - 2) = 3 and the second leaves with 2 *
  // (12 - 9) / 1 = 6, so b cannot keep its unit range if the speeds are to match. The final
  // parameter is therefore read from End, while the joint stays at 4.
  ASSERT_TRUE(Join(a, b, 1e-9, false));
  EXPECT_EQ(a.degree, 3);
  EXPECT_EQ(a.Start(), 0);
  std::vector<double> e = Point(a, a.End());
  EXPECT_NEAR(e[0], 12, 1e-12);
  EXPECT_NEAR(e[1], 5, 1e-12);
  std::vector<double> j = Point(a, 4);
  EXPECT_NEAR(j[0], 9, 1e-12);
  Spline far = b;
  // The start now lies 91 away from the end of the sample, far beyond the tolerance, so the join
  // is refused.
  far.ctrl[0] = 100;
  Spline s = Sample();
  EXPECT_FALSE(Join(s, far, 1e-6, false));
}

TEST(BSpline, InterpolationPassesThroughThePoints) {
  std::vector<double> u = {0, 1, 2.5, 3, 5};
  std::vector<double> p = {0, 0, 1, 1, 2, 0, 3, -1, 5, 0};
  Spline s;
  ASSERT_TRUE(Interpolate(3, 2, u, p, s));
  for (size_t i = 0; i < u.size(); ++i) {
    std::vector<double> q = Point(s, u[i]);
    EXPECT_NEAR(q[0], p[2 * i], 1e-13);
    EXPECT_NEAR(q[1], p[2 * i + 1], 1e-13);
  }
  Spline two;
  // Two points cannot determine a cubic, so the degree drops to 1 instead of the call failing.
  // Repeated parameters, tried next, do make it fail.
  ASSERT_TRUE(Interpolate(3, 2, {0, 1}, {0, 0, 1, 1}, two));
  EXPECT_EQ(two.degree, 1);
  EXPECT_FALSE(Interpolate(3, 2, {0, 0}, {0, 0, 1, 1}, two));
}

TEST(BSpline, HermiteCubicMatchesPointsAndDerivatives) {
  std::vector<double> u = {0, 1, 3};
  std::vector<double> p = {0, 0, 1, 1, 3, 0};
  // These are derivatives with respect to u, not scaled to each interval. The intervals have
  // lengths 1 and 2, so a missing scale factor would show.
  std::vector<double> d = {1, 0, 1, 1, 0, -2};
  Spline s;
  ASSERT_TRUE(HermiteCubic(2, u, p, d, s));
  for (size_t i = 0; i < u.size(); ++i) {
    std::vector<double> q = Point(s, u[i], 1);
    EXPECT_NEAR(q[0], p[2 * i], 1e-14);
    EXPECT_NEAR(q[1], p[2 * i + 1], 1e-14);
    EXPECT_NEAR(q[2], d[2 * i], 1e-13);
    EXPECT_NEAR(q[3], d[2 * i + 1], 1e-13);
  }
}

}  // namespace
}  // namespace ormo::bspline
