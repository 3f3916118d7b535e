/*
 * Pins down how a planar circular arc behaves when built, edited and queried. The parameter is arc
 * length: with no reference angle, the angle at t is the sense times t divided by the radius.
 * First derivatives therefore have unit length, and on a clockwise arc the parameter grows while
 * the angle falls. Tests build an arc, edit or query it, then compare ends, range and sense, often
 * through the two helpers below. Angles are in radians, and equal start and end angles mean a full
 * circle, not an empty arc.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/tolerance.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

void ExpectPoint(const CVec2<double>& a, const CVec2<double>& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol) << "x";
  EXPECT_NEAR(a.y, b.y, tol) << "y";
}

// Compares shape and direction but neither the range nor the reference angle, so two arcs whose
// parameters differ by a whole turn would still pass. Tests that care about parameters check
// GetRange as well.
void ExpectSameArc(const CArc2d& a, const CArc2d& b) {
  ExpectPoint(a.CenterPt(), b.CenterPt());
  EXPECT_NEAR(a.Radius(), b.Radius(), 1e-12);
  EXPECT_EQ(a.ClockSign(), b.ClockSign());
  ExpectPoint(a.StartPoint(), b.StartPoint());
  ExpectPoint(a.EndPoint(), b.EndPoint());
  EXPECT_NEAR(a.Length(), b.Length(), 1e-12);
}

TEST(Arc2d, QuarterArcLengthAndUnitTangents) {
  CArc2d a({0, 0}, 2.0, 0.0, kPi / 2);
  EXPECT_EQ(a.Type(), 2);
  EXPECT_NEAR_REL(a.Length(), kPi, 1e-15);
  EXPECT_NEAR(a.StartVt().Length(), 1, 1e-15);
  EXPECT_NEAR(a.EndVt().Length(), 1, 1e-15);
  ExpectPoint(a.StartPoint(), {2, 0});
  ExpectPoint(a.EndPoint(), {0, 2});
  ExpectPoint(a.StartVt(), {0, 1});
  // Parameter 1.0 is one unit along the arc, which is angle 0.5 at radius 2. The derivative has
  // length 1 there because the parameter measures length, not angle.
  EXPECT_NEAR(a.GetFirstDer(1.0).Length(), 1, 1e-15);
  EXPECT_NEAR_REL(a.RotateAngle(), kPi / 2, 1e-15);
}

TEST(Arc2d, FullCircleFromTheAngleForm) {
  CArc2d a({0, 0}, 2.0, 0.0, 2 * kPi);
  EXPECT_EQ(a.StartT(), 0);
  // The range end is a length: radius 2 times angle 2π gives 4π.
  EXPECT_NEAR_REL(a.EndT(), 4 * kPi, 1e-15);
  EXPECT_TRUE(a.IsClosed());
  CArc2d same({0, 0}, 2.0, 1.0, 1.0);  // equal angles: the full circle
  EXPECT_NEAR_REL(same.Length(), 4 * kPi, 1e-15);
  CArc2d nearly({0, 0}, 2.0, 0.0, 2 * kPi - 1e-7);
  EXPECT_TRUE(nearly.IsClosed());  // within g_AngleEpsilon
  // A gap of 1e-3 radians leaves the arc open, while the 1e-7 gap above still counts as closed.
  CArc2d open({0, 0}, 2.0, 0.0, 2 * kPi - 1e-3);
  EXPECT_FALSE(open.IsClosed());
}

TEST(Arc2d, AngleAndIntervalFormsAgree) {
  const double a = 3.0;
  CArc2d byAngle({1, 1}, a, kPi / 2, 3 * kPi / 2, 1);
  // The interval form takes lengths where the angle form takes angles. At radius 3 the angles π/2
  // and 3π/2 become 1.5π and 4.5π.
  CArc2d byRange({1, 1}, a, CInterval<double>(kPi * a / 2, 3 * kPi * a / 2), 1);
  ExpectSameArc(byAngle, byRange);
  EXPECT_NEAR(byAngle.StartT(), kPi * a / 2, 1e-14);
  EXPECT_NEAR(byAngle.EndT(), 3 * kPi * a / 2, 1e-14);
  // Aggregate initialisation goes by position: centre, radius, range, sense. The reference angle
  // is left out and keeps its default, so reordering the record's fields would change what this
  // line means.
  CArc2d::Arc2dStru s{{1, 1}, a, {kPi * a / 2, 3 * kPi * a / 2}, 1};
  ExpectSameArc(CArc2d(s), byRange);
  // Without a sign the angle form runs counter-clockwise.
  EXPECT_EQ(CArc2d({0, 0}, 1.0, 0.0, 1.0).ClockSign(), 1);
}

TEST(Arc2d, RecordOfARotatedArcBuildsTheSameArc) {
  CArc2d a({1, 2}, 3.0, 0.5, 2.0, -1);
  a.Rotate({-4, 1}, 0.7);  // gives the arc a reference angle
  // With a zero reference angle the test would pass even if the record dropped that field, so it
  // stops here unless the rotation has really set one.
  ASSERT_NE(a.RefAngle(), 0.0);
  CArc2d::Arc2dStru s = a.GetArc2dStru();
  EXPECT_EQ(s.refAngle, a.RefAngle());
  CArc2d b(s);
  ExpectSameArc(b, a);
  // The shape check above ignores parameters, so the range is compared separately and exactly.
  EXPECT_EQ(b.GetRange(), a.GetRange());
  ExpectPoint(b.GetPoint(a.GetRange().Middle()), a.GetPoint(a.GetRange().Middle()));
}

TEST(Arc2d, ClockwiseAngleFormRunsFromStartToEnd) {
  // Clockwise from π/2 to 0 is the short way, a quarter turn of length π/2 through angle π/4.
  // Ignoring the sense would give the 3π/2 way round and put the middle point on the opposite
  // side.
  CArc2d a({0, 0}, 1.0, kPi / 2, 0.0, -1);
  EXPECT_EQ(a.ClockSign(), -1);
  ExpectPoint(a.StartPoint(), {0, 1});
  ExpectPoint(a.EndPoint(), {1, 0});
  EXPECT_NEAR_REL(a.Length(), kPi / 2, 1e-15);
  EXPECT_NEAR(a.GetCurvature(a.StartT()), -1, 1e-15);
  ExpectPoint(a.GetPoint(a.GetRange().Middle()), {std::sqrt(0.5), std::sqrt(0.5)});
}

TEST(Arc2d, CentreStartEndForm) {
  // The same three points give different arcs by sense. At radius 3, counter-clockwise is a
  // quarter turn of length 1.5π, and clockwise is three quarters, 4.5π, with its middle at angle
  // -3π/4.
  CArc2d ccw({0, 0}, {3, 0}, {0, 3}, 1);
  EXPECT_NEAR(ccw.Radius(), 3, 1e-15);
  EXPECT_NEAR_REL(ccw.Length(), 1.5 * kPi, 1e-15);
  ExpectPoint(ccw.EndPoint(), {0, 3});
  CArc2d cw({0, 0}, {3, 0}, {0, 3}, -1);
  EXPECT_NEAR_REL(cw.Length(), 4.5 * kPi, 1e-15);
  ExpectPoint(cw.EndPoint(), {0, 3});
  ExpectPoint(cw.GetPoint(cw.GetRange().Middle()), {-3 * std::sqrt(0.5), -3 * std::sqrt(0.5)});
  // Coinciding start and end points are read as a whole turn, just as equal angles are.
  CArc2d full({0, 0}, {3, 0}, {3, 0}, 1);
  EXPECT_TRUE(full.IsClosed());
}

// The mid point only has to lie on the arc, not halfway along it, and it is what selects the
// direction. The sweep is unsigned, in radians, with the direction held in sense. In MajorArc the
// points at angles 0 and π/2 are joined through π, so the arc runs clockwise for 3π/2 and meets
// mid after two thirds of the way.
struct ThreePointCase {
  const char* name;
  CVec2<double> start, end, mid;
  CVec2<double> centre;
  double radius;
  int sense;
  double sweep;
};

class ArcThreePoint : public ::testing::TestWithParam<ThreePointCase> {};

TEST_P(ArcThreePoint, CentreRadiusSense) {
  const ThreePointCase& c = GetParam();
  // The constructor takes the end before the mid point, so swapping the last two arguments would
  // describe a different arc.
  CArc2d a(c.start, c.end, c.mid);
  ASSERT_FALSE(a.IsDegenerate());
  ExpectPoint(a.CenterPt(), c.centre);
  EXPECT_NEAR(a.Radius(), c.radius, 1e-12);
  EXPECT_EQ(a.ClockSign(), c.sense);
  EXPECT_NEAR(a.RotateAngle(), c.sweep, 1e-12);
  ExpectPoint(a.StartPoint(), c.start);
  ExpectPoint(a.EndPoint(), c.end);
  // An arc going the wrong way round has the same centre, radius and ends, but mid would fall
  // outside its range. Finding mid inside the range rules that out.
  double tm = a.GetNearestT(c.mid, 1e-9);
  EXPECT_TRUE(a.GetRange().Contains(tm, 1e-12));
  ExpectPoint(a.GetPoint(tm), c.mid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcThreePoint,
    ::testing::Values(ThreePointCase{"UpperHalf", {1, 0}, {-1, 0}, {0, 1}, {0, 0}, 1, 1, kPi},
                      ThreePointCase{
                          "LowerHalfClockwise", {1, 0}, {-1, 0}, {0, -1}, {0, 0}, 1, -1, kPi},
                      ThreePointCase{"MajorArc", {5, 0}, {0, 5}, {-5, 0}, {0, 0}, 5, -1, 1.5 * kPi},
                      ThreePointCase{"Shifted",
                                     {11, 20},
                                     {10, 21},
                                     {10 + std::sqrt(0.5), 20 + std::sqrt(0.5)},
                                     {10, 20},
                                     1,
                                     1,
                                     kPi / 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Arc2d, CollinearThreePointsAreDegenerate) {
  CArc2d a({0, 0}, {2, 0}, {1, 0});
  EXPECT_TRUE(a.IsDegenerate());
  EXPECT_EQ(a.Radius(), 0);
  // No circle passes through collinear points, so the radius is set to 0. Turning a parameter into
  // an angle divides by the radius, yet evaluation must still return finite numbers here.
  EXPECT_TRUE(std::isfinite(a.GetPoint(1).x));
  CArc2d zero({0, 0}, 0.0, 0.0, 1.0);
  EXPECT_TRUE(zero.IsDegenerate());
  EXPECT_TRUE(std::isfinite(zero.GetFirstDer(0).x));
}

TEST(Arc2d, AngleOfAParameterAndSetRadius) {
  CArc2d a({0, 0}, 2.0, CInterval<double>(1, 3), 1);
  EXPECT_EQ(a.GetAngle(3), 1.5);
  CArc2d c({0, 0}, 2.0, CInterval<double>(1, 3), -1);
  EXPECT_EQ(c.GetAngle(3), -1.5);
  // Changing the radius rescales the range so that the angles stay put. Angles 0.5 to 1.5 are
  // lengths 1 to 3 at radius 2 and 2 to 6 at radius 4. Doubling is exact in binary, which is why
  // exact comparison works.
  a.SetRadius(4);
  EXPECT_EQ(a.GetRange(), CInterval<double>(2, 6));
  EXPECT_EQ(a.GetAngle(6), 1.5);
  a.SetCenterPt({1, 1});
  EXPECT_EQ(a.GetRange(), CInterval<double>(2, 6));
  ExpectPoint(a.StartPoint(), {1 + 4 * std::cos(0.5), 1 + 4 * std::sin(0.5)});
}

TEST(Arc2d, SignedCurvature) {
  EXPECT_NEAR(CArc2d({0, 0}, 4.0, 0.0, 1.0, 1).GetCurvature(0.5), 0.25, 1e-15);
  EXPECT_NEAR(CArc2d({0, 0}, 4.0, 0.0, 1.0, -1).GetCurvature(0.5), -0.25, 1e-15);
  CArc2d a({0, 0}, 4.0, 0.0, 1.0, 1);
  // The generic formula agrees with the override.
  EXPECT_NEAR(a.CCurve2d::GetCurvature(1.0), 0.25, 1e-14);
}

// Negating both the sense and the parameter leaves their product, and so the angle, unchanged. The
// range 0.5 to 4 becomes -4 to -0.5, and the old point at t is found at -t.
TEST(Arc2d, ReverseMapsTheRangeAndFlipsTheSense) {
  CArc2d a({1, 2}, 3.0, CInterval<double>(0.5, 4.0), 1);
  CArc2d r = a;
  r.Reverse();
  EXPECT_EQ(r.ClockSign(), -1);
  EXPECT_EQ(r.GetRange(), CInterval<double>(-4.0, -0.5));
  for (double t : {0.5, 1.7, 4.0}) ExpectPoint(r.GetPoint(-t), a.GetPoint(t));
  ExpectPoint(r.StartVt(), -a.EndVt());
  ExpectPoint(r.CenterPt(), a.CenterPt());
}

TEST(Arc2d, TrimAndExtendKeepTheParameters) {
  CArc2d a({0, 0}, 2.0, 0.0, kPi);
  CVec2<double> p = a.GetPoint(1.0);
  a.SetStartT(0.5);
  // The flag picks the end to extend: true moves the end, false the start. The range goes from
  // [0.5, 2π] to [0.25, 2π + 1], and parameter 1.0 still names the same point.
  a.Extend(1.0, true);
  a.Extend(0.25, false);
  EXPECT_NEAR(a.StartT(), 0.25, 1e-15);
  EXPECT_NEAR(a.EndT(), 2 * kPi + 1, 1e-14);
  ExpectPoint(a.GetPoint(1.0), p);
  a.Extend(100, true);  // stops at the full circle
  EXPECT_NEAR(a.Length(), 4 * kPi, 1e-13);
  EXPECT_NEAR(a.StartT(), 0.25, 1e-15);
}

TEST(Arc2d, ExtendAndReverseExtendCompleteTheCircle) {
  // The range is 2 to 4. Extend keeps the start and moves the end to 2 + 4π, while ReverseExtend
  // keeps the end and moves the start to 4 - 4π.
  CArc2d a({0, 0}, 2.0, 1.0, 2.0);
  CArc2d b = a, c = a;
  b.Extend();
  EXPECT_EQ(b.StartT(), a.StartT());
  EXPECT_NEAR(b.Length(), 4 * kPi, 1e-14);
  c.ReverseExtend();
  EXPECT_EQ(c.EndT(), a.EndT());
  EXPECT_NEAR(c.Length(), 4 * kPi, 1e-14);
  CArc2d d = a;
  d.DoubleExtend();
  EXPECT_EQ(d.StartT(), a.StartT());
  EXPECT_TRUE(d.IsClosed());
}

// Only the direction of the point from the centre counts, so a target off the circle is still
// accepted: (-5, 0) ends this unit arc at (-1, 0).
TEST(Arc2d, ExtendToPointGoesForward) {
  CArc2d a({0, 0}, 1.0, 0.0, kPi / 4);
  a.ExtendToPoint({-5, 0});  // angle π
  EXPECT_NEAR(a.EndT(), kPi, 1e-15);
  EXPECT_EQ(a.StartT(), 0);
  CArc2d cw({0, 0}, 1.0, 0.0, -kPi / 4, -1);
  cw.ExtendToPoint({0, 2});  // clockwise from angle 0 to π/2 is 3π/2
  EXPECT_NEAR(cw.Length(), 1.5 * kPi, 1e-14);
  ExpectPoint(cw.EndPoint(), {0, 1});
}

TEST(Arc2d, NearestParameterNearTheMiddle) {
  CArc2d a({0, 0}, 2.0, CInterval<double>(10 * kPi, 10.5 * kPi), 1);  // angles 5π … 5.25π
  // A point's angle is known only up to whole turns, and the turn nearest the middle of the range
  // is taken. The plain angle is just under π, which would give about 2π. Shifted by two turns it
  // gives just under 10π, a hair before the start.
  double t = a.GetNearestT({-3, 0.0001}, 1e-6);
  EXPECT_NEAR(t, a.StartT(), 1e-3);
  double beyond = a.GetNearestT({0, -3}, 1e-6);  // angle 3π/2 = 5.5π: past the end
  EXPECT_NEAR(beyond, 11 * kPi, 1e-12);
  // Half the circumference is 2π at radius 2, the farthest a parameter can lie from the middle
  // once the turn is chosen well. Here the distance is 0.75π.
  EXPECT_LE(std::fabs(beyond - a.GetRange().Middle()), kPi * 2);
  // From the centre every point of the circle is equally far, so there is no unique foot.
  // GetNearestT falls back to the start, and GetPerpPt reports failure instead.
  EXPECT_EQ(a.GetNearestT({0, 0}, 1e-6), a.StartT());  // the centre
  CVec2<double> foot;
  EXPECT_FALSE(a.GetPerpPt({0, 0}, foot, 1e-6));
  // The foot (0, 2) is at angle π/2, outside the arc's angles π to 1.25π, so GetPerpPt works on
  // the whole circle.
  EXPECT_TRUE(a.GetPerpPt({0, 5}, foot, 1e-6));
  ExpectPoint(foot, {0, 2});
}

TEST(Arc2d, TransformBySimilaritiesOnly) {
  CArc2d a({1, 0}, 1.0, 0.0, kPi / 2);
  CArc2d mirrored = a;
  CMatrix3<double> flipY;  // (x, y) -> (x, -y)
  flipY(1, 1) = -1;
  ASSERT_TRUE(mirrored.Transform(flipY));
  EXPECT_EQ(mirrored.ClockSign(), -1);
  ExpectPoint(mirrored.StartPoint(), {2, 0});
  ExpectPoint(mirrored.EndPoint(), {1, -1});
  CArc2d scaled = a;
  // Points are row vectors: the first two rows hold the images of the x and y axes and the third
  // the shift. The start (2, 0) goes to (5, 4 + 5) = (5, 9), and the end (1, 1) to (-2 + 5, 2 + 5)
  // = (3, 7).
  CMatrix3<double> s;  // scale 2, rotate +90°, shift (5, 5)
  s(0, 0) = 0;
  s(0, 1) = 2;
  s(1, 0) = -2;
  s(1, 1) = 0;
  s(2, 0) = 5;
  s(2, 1) = 5;
  ASSERT_TRUE(scaled.Transform(s));
  EXPECT_NEAR(scaled.Radius(), 2, 1e-15);
  EXPECT_NEAR(scaled.Length(), kPi, 1e-14);
  ExpectPoint(scaled.StartPoint(), {5, 9});
  ExpectPoint(scaled.EndPoint(), {3, 7});
  EXPECT_EQ(scaled.ClockSign(), 1);
  CArc2d stretched = a;
  CMatrix3<double> st;
  st(0, 0) = 2;
  // Stretching one axis would turn the circle into an ellipse, which this class cannot hold. The
  // call is refused and must leave the arc as it was.
  EXPECT_FALSE(stretched.Transform(st));
  ExpectSameArc(stretched, a);
}

// A positive distance moves the curve to its left, so the new radius is the old one minus sense
// times distance: 5 - 1 = 4 or 5 + 1 = 6. The swept angle is kept, so the length changes with the
// radius. An offset that would shrink the radius to 0 is refused without changing the arc.
TEST(Arc2d, OffsetChangesTheRadiusBySense) {
  CArc2d ccw({0, 0}, 5.0, 0.0, 1.0, 1);
  ASSERT_TRUE(ccw.Offset(1));  // left of a counter-clockwise arc is inward
  EXPECT_EQ(ccw.Radius(), 4);
  EXPECT_NEAR(ccw.RotateAngle(), 1, 1e-15);
  CArc2d cw({0, 0}, 5.0, 1.0, 0.0, -1);
  ASSERT_TRUE(cw.Offset(1));
  EXPECT_EQ(cw.Radius(), 6);
  CArc2d small({0, 0}, 1.0, 0.0, 1.0, 1);
  EXPECT_FALSE(small.Offset(1));
  EXPECT_EQ(small.Radius(), 1);
}

TEST(Arc2d, BoxHoldsTheAxisExtremes) {
  // The ends are (√2, -√2) and (-√2, √2). The maxima of 2 come from the axis crossings inside the
  // sweep and the minima from the ends, so a box of the ends alone would be too small.
  CArc2d a({0, 0}, 2.0, -kPi / 4, kPi / 4 + kPi / 2);  // through angle 0 and π/2
  CBox2<double> b = a.Box();
  EXPECT_NEAR(b.max.x, 2, 1e-15);
  EXPECT_NEAR(b.max.y, 2, 1e-15);
  EXPECT_NEAR(b.min.x, -std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(b.min.y, -std::sqrt(2.0), 1e-14);
  CArc2d cw({0, 0}, 1.0, kPi, 0.0, -1);  // upper half, clockwise
  EXPECT_NEAR(cw.Box().max.y, 1, 1e-15);
  EXPECT_NEAR(cw.Box().min.y, 0, 1e-15);
}

TEST(Arc2d, TangentConeIsHalfTheSweep) {
  CArc2d a({0, 0}, 1.0, 0.0, 0.01);
  CurveCone c = a.CalcCone(false);
  EXPECT_GT(c.angle, 0.001);
  // The tangent turns by the full sweep of 0.01, so a cone around the middle direction needs half
  // of it on either side.
  EXPECT_NEAR(c.angle, 0.005, 1e-15);
  EXPECT_NEAR(std::hypot(c.x, c.y), 1, 1e-15);
  EXPECT_FALSE(a.IsLine());
  CArc2d tiny({0, 0}, 1.0, 0.0, 1e-7);
  EXPECT_TRUE(tiny.IsLine());
}

TEST(Arc2d, SubdivideAndCanSubdivide) {
  CArc2d a({0, 0}, 1.0, 0.0, kPi);
  EXPECT_FALSE(a.CanSubdivide(0));
  EXPECT_FALSE(a.CanSubdivide(kPi));
  EXPECT_TRUE(a.CanSubdivide(1));
  CCurve2d* rest = a.Subdivide(1);
  // The upper piece belongs to the caller. It gets its owner before the ASSERT, which would leave
  // the test on failure.
  test::Owned<CCurve2d> releaseRest(rest);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->Type(), 2);
  EXPECT_EQ(a.EndT(), 1);
  EXPECT_EQ(rest->StartT(), 1);
  EXPECT_NEAR(rest->EndT(), kPi, 1e-15);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(Arc2d, FarAnglesAndBadLengthsStayBounded) {
  // Neighbouring doubles near 1e17 are 16 apart, so 1e17 + 1 rounds back to 1e17 and both ends
  // coincide. The box must still be non-empty and stay within the unit circle.
  CArc2d far({0, 0}, 1.0, CInterval<double>(1e17, 1e17 + 1), 1);  // angles beyond exact integers
  CBox2<double> b = far.Box();
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_LE(b.max.x, 1 + 1e-12);
  CArc2d a({0, 0}, 1.0, 0.0, 1.0);
  a.Extend(std::nan(""), true);
  EXPECT_EQ(a.GetRange(), CInterval<double>(0, 1));
  // This length is about 6e99 quarter turns, far too many to build spans for, so the conversion
  // returns null.
  CArc2d huge({0, 0}, 1.0, CInterval<double>(0, 1e100), 1);
  EXPECT_EQ(huge.NurbsCurve(), nullptr);
  CArc2d nan({0, 0}, std::nan(""), 0.0, 1.0);
  EXPECT_TRUE(nan.IsDegenerate());
  EXPECT_EQ(nan.NurbsCurve(), nullptr);
}

}  // namespace
}  // namespace ormo
