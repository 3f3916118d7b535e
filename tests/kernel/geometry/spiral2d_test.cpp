#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/spiral2d.h"
#include "support/checks.h"

namespace ormo {
namespace {

TEST(SpiralLine2d, IntervalFormRunsFromTheCentreToRadiusA) {
  // r0 = a, I = [-a·θ, 0], rate a/|I|: from the centre to radius a on the X axis.
  const double a = 4, theta = 1.5;
  CSpiralLine2d s(CCoord3<double>(), a, CInterval<double>(-a * theta, 0), 1, a / (a * theta));
  EXPECT_EQ(s.Type(), 5);
  EXPECT_NEAR(s.StartPoint().Length(), 0, 1e-14);
  EXPECT_NEAR((s.EndPoint() - CVec2<double>(a, 0)).Length(), 0, 1e-14);
  EXPECT_EQ(s.Radius(), a);
  EXPECT_EQ(s.RadiusCoef(), 1 / theta);
  EXPECT_EQ(s.ClockSign(), 1);
  EXPECT_EQ(s.Range(), CInterval<double>(-a * theta, 0));
}

TEST(SpiralLine2d, AngleFormStartsOnTheXAxis) {
  CCoord3<double> f({5, 5, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  CSpiralLine2d s(f, 2.0, 6.0, kPi, -1);
  EXPECT_EQ(s.GetRange(), CInterval<double>(0, 2 * kPi));
  EXPECT_NEAR((s.StartPoint() - CVec2<double>(5, 7)).Length(), 0, 1e-14);
  // Half a turn clockwise in the frame: radius 6 on the frame's -X.
  EXPECT_NEAR((s.EndPoint() - CVec2<double>(5, -1)).Length(), 0, 1e-13);
  EXPECT_NEAR(s.RadiusAt(s.EndT()), 6, 1e-14);
  EXPECT_LT(s.GetCurvature(1.0), 0);
  CSpiralLine2d::SpiralLine2dStru r = s.GetSpiralLine2dStru();
  CSpiralLine2d back(r);
  EXPECT_NEAR((back.GetPoint(3) - s.GetPoint(3)).Length(), 0, 1e-14);
}

TEST(SpiralLine2d, ZeroGrowthIsAnArc) {
  CSpiralLine2d s(CCoord3<double>(), 3.0, CInterval<double>(0, 3 * kPi), 1, 0.0);
  EXPECT_NEAR_REL(s.Length(), 3 * kPi, 1e-12);
  EXPECT_NEAR(s.GetCurvature(1), 1.0 / 3, 1e-14);
  EXPECT_NEAR(s.GetFirstDer(2).Length(), 1, 1e-15);
}

TEST(SpiralLine2d, DegenerateRadius) {
  CSpiralLine2d s(CCoord3<double>(), 0.0, CInterval<double>(0, 1), 1, 1.0);
  EXPECT_TRUE(s.IsDegenerate());
  EXPECT_TRUE(std::isfinite(s.GetPoint(0.5).x));
  EXPECT_EQ(s.NurbsCurve(), nullptr);
}

TEST(SpiralLine2d, ExtendDoesNotPassTheCentre) {
  CSpiralLine2d s(CCoord3<double>(), 4.0, CInterval<double>(-2, 0), 1, 1.0);  // centre at -4
  s.Extend(1000, false);
  EXPECT_GE(s.StartT(), -4 - 1e-12);
  EXPECT_GE(s.RadiusAt(s.StartT()), -1e-12);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(SpiralLine2d, NearestParameterStaysInTheRangeWhereItCan) {
  // Three quarters of a circle, and of a widening spiral: extended by its own length it covers
  // every point twice, yet each point of the curve answers its own parameter.
  for (double growth : {0.0, 0.05}) {
    CSpiralLine2d::SpiralLine2dStru r;
    r.startRadius = 800;
    r.endParam = 800 * 1.5 * kPi;
    r.growth = growth;
    const CSpiralLine2d s(r);
    for (double f : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
      const double t = s.EndT() * f;
      EXPECT_NEAR(s.GetNearestT(s.GetPoint(t), 1e-9), t, 1e-6) << growth << " " << f;
    }
  }
  // A point beyond the end still finds the extension.
  const CSpiralLine2d arc(CCoord3<double>(), 10.0, 10.0, kPi / 2, 1);
  EXPECT_NEAR(arc.GetNearestT(CVec2<double>(-10, 0), 1e-9), 10 * kPi, 1e-6);
}

}  // namespace
}  // namespace ormo
