// Cubic Hermite fits of exact curves: over the whole range, and between given parameters where
// the curve is smooth only piece by piece.
#include "geometry/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ormo::geom {
namespace {

// A plane curve that is a cubic on either side of t = b but with a different third derivative:
// C2 at b, as a spline fitted through an intersection is at its knots. Far from the origin, as
// a curve in the parameters of a face at building size.
struct TwoCubics {
  double b;
  void operator()(double t, double* p, double* d) const {
    const double s = t - b;
    const double k = s < 0 ? 1.0 : -3.0;
    p[0] = 40000 + 1000 * t;
    p[1] = 20000 + 500 * t * t + k * 700 * s * s * s;
    d[0] = 1000;
    d[1] = 1000 * t + k * 2100 * s * s;
  }
};

FitError Distance() {
  return
      [](double, const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); };
}

double Deviation(const TwoCubics& curve, const bspline::Spline& fit, double t0, double t1) {
  double worst = 0;
  for (int i = 0; i <= 997; ++i) {
    const double t = t0 + (t1 - t0) * i / 997;
    double p[2], d[2], q[2];
    curve(t, p, d);
    bspline::Evaluate(fit, t, 0, q);
    worst = std::fmax(worst, std::hypot(p[0] - q[0], p[1] - q[1]));
  }
  return worst;
}

// With a joint on the break each side is one cubic: the first pieces already reproduce it. Equal
// pieces straddle the break and converge only as h^3: 64 times as many for 1e-6 of a curve 1000
// long.
TEST(FitCubicBetween, AJointOnTheBreakFitsEachSmoothPieceWithFewPieces) {
  const TwoCubics curve{0.3141};
  bspline::Spline between;
  ASSERT_TRUE(FitCubicBetween(2, curve, {0, curve.b, 1}, 1e-6, 8, Distance(), between));
  EXPECT_LE(between.Count(), 2 * 10);
  EXPECT_LE(Deviation(curve, between, 0, 1), 1e-6);
  EXPECT_DOUBLE_EQ(between.Start(), 0);
  EXPECT_DOUBLE_EQ(between.End(), 1);

  bspline::Spline equal;
  ASSERT_TRUE(FitCubic(2, curve, 0, 1, 1e-6, 8, Distance(), equal));
  EXPECT_GT(equal.Count(), 50 * between.Count());
}

// The ends alone give exactly the fit over the whole range.
TEST(FitCubicBetween, TheEndsAloneGiveTheFitOverTheRange) {
  const TwoCubics curve{0.3141};
  bspline::Spline whole;
  bspline::Spline between;
  ASSERT_TRUE(FitCubic(2, curve, -0.5, 1.5, 1e-3, 8, Distance(), whole));
  ASSERT_TRUE(FitCubicBetween(2, curve, {-0.5, 1.5}, 1e-3, 8, Distance(), between));
  EXPECT_EQ(whole.knots, between.knots);
  EXPECT_EQ(whole.ctrl, between.ctrl);
}

// Breaks that do not increase, fewer than two, or no tolerance give no fit.
TEST(FitCubicBetween, BreaksThatDoNotIncreaseAreRefused) {
  const TwoCubics curve{0.5};
  bspline::Spline fit;
  EXPECT_FALSE(FitCubicBetween(2, curve, {0, 0.5, 0.5, 1}, 1e-3, 8, Distance(), fit));
  EXPECT_FALSE(FitCubicBetween(2, curve, {0, 0.7, 0.5, 1}, 1e-3, 8, Distance(), fit));
  EXPECT_FALSE(FitCubicBetween(2, curve, {0}, 1e-3, 8, Distance(), fit));
  EXPECT_FALSE(FitCubicBetween(2, curve, {0, NAN, 1}, 1e-3, 8, Distance(), fit));
  EXPECT_FALSE(FitCubicBetween(2, curve, {0, 1}, 0, 8, Distance(), fit));
}

}  // namespace
}  // namespace ormo::geom
