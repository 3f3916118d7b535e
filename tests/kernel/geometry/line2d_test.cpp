/*
 * Checks the plane line class CLine2d, which behaves as a base point, a unit direction and a
 * parameter interval, with a parameter being the signed distance from the base point. Lines are
 * built either from two points or from a point, a direction and an interval. Several tests edit
 * one line in sequence, so later expectations depend on the edits above them. Results that are
 * representable in binary are compared exactly, while results that pass through a root, a division
 * or a rotation get a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ormo/kernel/line2d.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

TEST(Line2d, SegmentIsParameterisedByLength) {
  CLine2d l({1, 2}, {4, 6});  // 3-4-5
  EXPECT_EQ(l.Type(), 1);
  EXPECT_EQ(l.StartT(), 0);
  EXPECT_EQ(l.EndT(), 5);
  EXPECT_EQ(l.Length(), 5);
  EXPECT_EQ(l.ApprLength(), 5);
  EXPECT_EQ(l.Pos(), CVec2<double>(1, 2));
  // 3/5 and 4/5 have no exact binary form, so the direction needs a tolerance, while the length 5
  // of the 3-4-5 triangle comes out exact.
  EXPECT_NEAR(l.Dir().x, 0.6, 1e-15);
  EXPECT_NEAR(l.Dir().y, 0.8, 1e-15);
  EXPECT_NEAR((l.EndPoint() - CVec2<double>(4, 6)).Length(), 0, 1e-14);
  EXPECT_NEAR(l.GetFirstDer(2.5).Length(), 1, 1e-15);
  EXPECT_EQ(l.GetCurvature(1), 0);
  EXPECT_FALSE(l.IsClosed());
  EXPECT_TRUE(l.IsLine());
  EXPECT_EQ(l.CalcCone(false).angle, 0);
}

TEST(Line2d, PointDirectionIntervalForm) {
  // The second argument is a direction here, not an end point, and its length 2 is normalised
  // away. The start therefore lies at 0 - 1 = -1 on Y, not at -2.
  CLine2d l({0, 0}, {0, 2}, CInterval<double>(-1, 4));
  EXPECT_EQ(l.Dir(), CVec2<double>(0, 1));
  EXPECT_EQ(l.StartPoint(), CVec2<double>(0, -1));
  EXPECT_EQ(l.EndPoint(), CVec2<double>(0, 4));
  EXPECT_EQ(l.GetNearestT({3, 2}, 1e-6), 2);
}

TEST(Line2d, NearestParameterOnTheUnboundedCarrier) {
  CLine2d l({0, 0}, {10, 0});
  // The foot is not clamped to the range [0, 10]: callers see a value below 0 or above the length
  // when the point projects outside the segment.
  EXPECT_LT(l.GetNearestT({-3, 1}, 1e-6), 0);
  EXPECT_EQ(l.GetNearestT({-3, 1}, 1e-6), -3);
  EXPECT_GT(l.GetNearestT({13, -1}, 1e-6), l.Length());
  CVec2<double> foot;
  EXPECT_TRUE(l.GetPerpPt({4, 5}, foot, 1e-6));
  EXPECT_EQ(foot, CVec2<double>(4, 0));
}

TEST(Line2d, ZeroLengthIsLegal) {
  CLine2d l({2, 3}, {2, 3});
  // Two equal points give a usable line with a zero direction, so evaluation at 7 still returns
  // the base point. Offset has no normal to move along and returns false.
  EXPECT_FALSE(l.IsDegenerate());
  EXPECT_EQ(l.Length(), 0);
  EXPECT_EQ(l.Dir(), CVec2<double>(0, 0));
  EXPECT_EQ(l.GetPoint(7), CVec2<double>(2, 3));
  EXPECT_EQ(l.StartVt(), CVec2<double>(0, 0));
  EXPECT_FALSE(l.Offset(1));
  EXPECT_FALSE(l.IsClosed());
  // With an explicit interval a zero direction is an error instead: the range claims a length of 1
  // that the direction cannot produce.
  CLine2d zeroDir({0, 0}, {0, 0}, CInterval<double>(0, 1));
  EXPECT_TRUE(zeroDir.IsDegenerate());
}

TEST(Line2d, ReverseKeepsPointsAndBasePoint) {
  CLine2d l({1, 1}, {1, 0}, CInterval<double>(2, 5));
  CLine2d r = l;
  // Reversal negates both the direction and the range, so [2, 5] becomes [-5, -2] and the point
  // once at t is now at -t. The base point need not move.
  r.Reverse();
  EXPECT_EQ(r.StartT(), -5);
  EXPECT_EQ(r.EndT(), -2);
  EXPECT_EQ(r.Pos(), l.Pos());
  for (double t : {2.0, 3.5, 5.0}) EXPECT_EQ(r.GetPoint(-t), l.GetPoint(t));
  EXPECT_EQ(r.StartVt(), -l.EndVt());
}

TEST(Line2d, TrimAndExtendKeepTheOrigin) {
  CLine2d l({0, 0}, {10, 0});
  CVec2<double> p = l.GetPoint(4);
  l.SetStartT(2);
  // The flag picks the end: true moves the end from 10 to 13, false below moves the start from 2
  // to 1. Parameters of existing points stay valid because the base point is untouched.
  l.Extend(3, true);
  l.Extend(1, false);
  EXPECT_EQ(l.GetRange(), CInterval<double>(1, 13));
  EXPECT_EQ(l.GetPoint(4), p);
  l.SetRangeMax(20);
  EXPECT_EQ(l.EndT(), 20);
  // The bounds are huge but finite, so even the squares taken for a diagonal, around 1e200, stay
  // below the overflow limit of a double.
  l.DoubleExtend();
  EXPECT_EQ(l.GetRange(), CInterval<double>(-1e100, 1e100));
  EXPECT_EQ(l.Length(), 2e100);
  CBox2<double> b = l.Box();
  EXPECT_TRUE(std::isfinite(b.min.x) && std::isfinite(b.max.x));
  EXPECT_TRUE(std::isfinite(b.Diagonal()));
}

TEST(Line2d, SetStartPtKeepsTheEnd) {
  CLine2d l({0, 0}, {10, 0});
  l.SetStartPt({4, 0});  // on the carrier: nothing else moves
  EXPECT_EQ(l.GetRange(), CInterval<double>(4, 10));
  EXPECT_EQ(l.Pos(), CVec2<double>(0, 0));
  // This point is off the carrier, so the line turns about its end (10, 0). The end keeps
  // parameter 10 and the new length is 5, which puts the start at parameter 5 and forces the base
  // point to move.
  l.SetStartPt({10, -5});
  EXPECT_NEAR((l.StartPoint() - CVec2<double>(10, -5)).Length(), 0, 1e-14);
  EXPECT_NEAR((l.EndPoint() - CVec2<double>(10, 0)).Length(), 0, 1e-14);
  EXPECT_EQ(l.EndT(), 10);
  EXPECT_NEAR(l.Length(), 5, 1e-14);
}

TEST(Line2d, CalPtPositionSides) {
  CLine2d l({0, 0}, {1, 0});
  // The sign is 1 on the left of the direction and -1 on the right. The tested points lie at x =
  // 5, past the segment's end at 1, so it is the carrier that decides.
  EXPECT_EQ(l.CalPtPosition({5, 1}, 1e-6), 1);
  EXPECT_EQ(l.CalPtPosition({5, -1}, 1e-6), -1);
  EXPECT_EQ(l.CalPtPosition({5, 1e-7}, 1e-6), 0);
  EXPECT_EQ(l.CalPtPosition({-5, 0}, 0), 0);
}

TEST(Line2d, SubdivideKeepSides) {
  CLine2d l({0, 0}, {10, 0});
  EXPECT_FALSE(l.CanSubdivide(0));
  EXPECT_FALSE(l.CanSubdivide(10));
  // A cut closer to an end than the tolerance would leave a piece of almost no length, so it is
  // refused like the end itself.
  EXPECT_FALSE(l.CanSubdivide(1e-7));
  EXPECT_FALSE(l.CanSubdivide(11));
  EXPECT_TRUE(l.CanSubdivide(3));
  // Without a side flag the line keeps the lower part and the upper part comes back as a new
  // curve, which the caller has to release.
  test::Owned<CCurve2d> rest(l.Subdivide(3));
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(l.GetRange(), CInterval<double>(0, 3));
  EXPECT_EQ(rest->GetRange(), CInterval<double>(3, 10));
  EXPECT_EQ(rest->GetPoint(5), CVec2<double>(5, 0));
  CLine2d a({0, 0}, {10, 0}), b = a;
  // With a flag the line itself is trimmed to the chosen side: true keeps [0, 4], false keeps [4,
  // 10].
  a.Subdivide(4, true);
  b.Subdivide(4, false);
  EXPECT_EQ(a.GetRange(), CInterval<double>(0, 4));
  EXPECT_EQ(b.GetRange(), CInterval<double>(4, 10));
  EXPECT_EQ(a.Subdivide(20), nullptr);
}

TEST(Line2d, OffsetMovesLeft) {
  CLine2d l({0, 0}, {10, 0});
  EXPECT_TRUE(l.Offset(2));
  EXPECT_EQ(l.StartPoint(), CVec2<double>(0, 2));
  // Offsets add up: 2 to the left, then 5 to the right, leaves the line at y = -3.
  EXPECT_TRUE(l.Offset(-5));
  EXPECT_EQ(l.EndPoint(), CVec2<double>(10, -3));
  EXPECT_EQ(l.GetRange(), CInterval<double>(0, 10));
}

TEST(Line2d, OffsetByNoNumberLeavesTheLine) {
  CLine2d l({0, 0}, {10, 0});
  // A refused offset must leave both ends as they were, since a single non-finite coordinate would
  // spoil later results.
  for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(l.Offset(d)) << d;
    EXPECT_EQ(l.StartPoint(), CVec2<double>(0, 0));
    EXPECT_EQ(l.EndPoint(), CVec2<double>(10, 0));
  }
}

TEST(Line2d, TransformScalesParameters) {
  CLine2d l({1, 0}, {2, 0});
  // Points multiply as row vectors, so the shift sits in the third row. The direction stays a unit
  // vector, hence the factor 3 goes into the range: [0, 1] becomes [0, 3].
  CMatrix3<double> m;  // uniform scale 3 then a shift (0, 5)
  m(0, 0) = 3;
  m(1, 1) = 3;
  m(2, 1) = 5;
  ASSERT_TRUE(l.Transform(m));
  EXPECT_EQ(l.GetRange(), CInterval<double>(0, 3));
  EXPECT_EQ(l.StartPoint(), CVec2<double>(3, 5));
  EXPECT_EQ(l.EndPoint(), CVec2<double>(6, 5));
  CMatrix3<double> projective;
  // An entry in the last column makes the divisor depend on x. Such a map is refused and the line
  // keeps the result of the previous transform.
  projective(0, 2) = 1;
  EXPECT_FALSE(l.Transform(projective));
  EXPECT_EQ(l.StartPoint(), CVec2<double>(3, 5));
}

TEST(Line2d, RotateResetCoordinateAndOverTurn) {
  CLine2d l({1, 0}, {2, 0});
  // The quarter turn about the origin takes (1, 0) to (0, 1) and (2, 0) to (0, 2), up to the
  // rounding of the sine and cosine.
  l.Rotate({0, 0}, kPi / 2);
  EXPECT_NEAR((l.StartPoint() - CVec2<double>(0, 1)).Length(), 0, 1e-15);
  EXPECT_NEAR((l.EndPoint() - CVec2<double>(0, 2)).Length(), 0, 1e-15);
  // The frame at (0, 1) with X = +Y: the start is its origin, the end (1, 0).
  l.ResetCoordinate({0, 1}, {0, 1});
  EXPECT_NEAR(l.StartPoint().Length(), 0, 1e-15);
  EXPECT_NEAR((l.EndPoint() - CVec2<double>(1, 0)).Length(), 0, 1e-15);
  EXPECT_EQ(l.GetRange(), CInterval<double>(0, 1));
  l.OverTurn(true);  // mirrored, then reversed: runs from (-1, 0) to the origin
  EXPECT_NEAR((l.StartPoint() - CVec2<double>(-1, 0)).Length(), 0, 1e-15);
  EXPECT_NEAR(l.EndPoint().Length(), 0, 1e-15);
}

}  // namespace
}  // namespace ormo
