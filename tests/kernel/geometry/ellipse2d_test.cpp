/*
 * Checks a planar ellipse curve whose parameter is the ellipse angle times the first radius:
 * points, nearest parameter, curvature, length, extension, transformation and degenerate input.
 * Each test builds its own curves from a centre, an axis direction, two radii, two angles and an
 * orientation flag, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/ellipse2d.h"
#include "support/checks.h"

namespace ormo {
namespace {

TEST(Ellipse2d, ParameterIsTheEllipseAngleTimesA) {
  const double a = 3, b = 2;
  CEllipse2d e({1, 1}, {1, 0}, a, b, 0.0, 2 * kPi, 1);
  EXPECT_EQ(e.Type(), 4);
  EXPECT_EQ(e.Radius(), a);
  EXPECT_EQ(e.Orientation(), 1);
  EXPECT_EQ(e.GetRange(), CInterval<double>(0, 2 * kPi * a));
  EXPECT_TRUE(e.IsClosed());
  for (double theta : {0.0, 0.4, 1.5, 3.0, 5.5}) {
    CVec2<double> p{1 + a * std::cos(theta), 1 + b * std::sin(theta)};
    EXPECT_NEAR((e.GetPoint(a * theta) - p).Length(), 0, 1e-14);
    EXPECT_NEAR(e.GetNearestT(p, 1e-9), a * theta, 1e-9) << theta;
  }
}

TEST(Ellipse2d, OrientationAndCurvature) {
  CEllipse2d ccw({0, 0}, {1, 0}, 4.0, 2.0, 0.0, kPi, 1);
  // At the vertex on the first axis the curvature is a/b², at the other vertex b/a².
  EXPECT_NEAR(ccw.GetCurvature(0), 4.0 / 4.0, 1e-14);
  // The parameter is the angle times a, so the second vertex, at angle π/2, lies at t = 4 * π/2.
  EXPECT_NEAR(ccw.GetCurvature(4.0 * kPi / 2), 2.0 / 16.0, 1e-14);
  CEllipse2d cw({0, 0}, {1, 0}, 4.0, 2.0, 0.0, -kPi, 7);  // any value but 1 is clockwise
  EXPECT_EQ(cw.Orientation(), -1);
  EXPECT_NEAR(cw.GetCurvature(cw.StartT()), -1, 1e-14);
  EXPECT_NEAR((cw.GetPoint(cw.GetRange().Middle()) - CVec2<double>(0, -2)).Length(), 0, 1e-14);
}

TEST(Ellipse2d, RotatedAxisAndCircleLength) {
  // The axis (0, 2) is not of unit length; only its direction counts, as the start at (0, 5) and
  // not (0, 10) shows.
  CEllipse2d e({0, 0}, {0, 2}, 5.0, 1.0, 0.0, kPi / 2, 1);
  EXPECT_NEAR((e.StartPoint() - CVec2<double>(0, 5)).Length(), 0, 1e-14);
  EXPECT_NEAR((e.EndPoint() - CVec2<double>(-1, 0)).Length(), 0, 1e-14);
  CEllipse2d circle({0, 0}, {1, 0}, 2.0, 2.0, 0.0, 2 * kPi, 1);
  EXPECT_NEAR_REL(circle.Length(), 4 * kPi, 1e-12);
  // Perimeter of the ellipse a = 5, b = 1 (complete elliptic integral): 21.010044...
  CEllipse2d full({0, 0}, {1, 0}, 5.0, 1.0, 0.0, 2 * kPi, 1);
  EXPECT_NEAR(full.Length(), 21.0100445396890, 1e-9);
}

TEST(Ellipse2d, ExtendStopsAtTheFullTurnAndSimilarities) {
  CEllipse2d e({0, 0}, {1, 0}, 4.0, 2.0, 0.0, kPi, 1);
  e.Extend(1000, true);
  EXPECT_NEAR(e.GetRange().Length(), 8 * kPi, 1e-12);
  CEllipse2d s({0, 0}, {1, 0}, 4.0, 2.0, 0.0, kPi, 1);
  CMatrix3<double> stretch;
  stretch(0, 0) = 2;
  // A stretch along one axis is refused, and the radii checked below, 2 * 4 and 2 * 2, show that
  // the refused call left the curve as it was.
  EXPECT_FALSE(s.Transform(stretch));
  CMatrix3<double> scale;
  scale(0, 0) = 2;
  scale(1, 1) = 2;
  ASSERT_TRUE(s.Transform(scale));
  EXPECT_EQ(s.MajorRadius(), 8);
  EXPECT_EQ(s.MinorRadius(), 4);
  // The end angle stays π while t scales with a, from 4π to 8π.
  EXPECT_NEAR(s.EndT(), 8 * kPi, 1e-14);
}

TEST(Ellipse2d, DegenerateAxes) {
  EXPECT_TRUE(CEllipse2d({0, 0}, {0, 0}, 1.0, 1.0, 0.0, 1.0, 1).IsDegenerate());
  EXPECT_TRUE(CEllipse2d({0, 0}, {1, 0}, 0.0, 1.0, 0.0, 1.0, 1).IsDegenerate());
  CEllipse2d bad({0, 0}, {1, 0}, -1.0, 1.0, 0.0, 1.0, 1);
  EXPECT_TRUE(bad.IsDegenerate());
  EXPECT_TRUE(std::isfinite(bad.GetFirstDer(0.5).x));
}

}  // namespace
}  // namespace ormo
