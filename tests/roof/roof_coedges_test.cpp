// Making consecutive coedges meet, and the curve tests.

#include <gtest/gtest.h>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "roof_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

CCoedge* Coedge(CCurve2d* curve) { return new CCoedge(curve, false); }

double Distance(const CVec2<double>& a, const CVec2<double>& b) { return (a - b).Length(); }

class RoofCoedges : public ::testing::Test {
 protected:
  Owned<CPolygon> footprint{roof_test::Rectangle(10, 6)};
  std::unique_ptr<CRoofBuilder> builder =
      roof_test::MakeBuilder(footprint.get(), roof_test::RoofInput());
};

// Two lines at a right angle, gap g at the corner: both are extended by g + 0.0001 and then
// trimmed to the corner.
TEST_F(RoofCoedges, RightAngleGapIsClosedAtTheCorner) {
  const double g = 0.5;
  Owned<CCoedge> a(Coedge(new CLine2d(CVec2<double>(0, 0), CVec2<double>(10 - g, 0))));
  Owned<CCoedge> b(Coedge(new CLine2d(CVec2<double>(10, g), CVec2<double>(10, 5))));
  EXPECT_NEAR(ExtendLengthOf(a->Curve(), b->Curve()), std::sqrt(2 * g * g) + 0.0001, 1e-12);
  EXPECT_TRUE(CRoofBuilderTestAccess::connectCoes(*builder, a.get(), b.get(), true));
  EXPECT_NEAR(Distance(a->Curve()->EndPoint(), CVec2<double>(10, 0)), 0, 1e-9);
  EXPECT_NEAR(Distance(b->Curve()->StartPoint(), CVec2<double>(10, 0)), 0, 1e-9);
}

// Parallel lines g apart never cross: connectCoes leaves both extended by 100 g + 0.0001,
// the copying form leaves them as they were.
TEST_F(RoofCoedges, ParallelLinesFail) {
  const double g = 0.01;
  auto make = [&](Owned<CCoedge>& a, Owned<CCoedge>& b) {
    a.reset(Coedge(new CLine2d(CVec2<double>(0, 0), CVec2<double>(5, 0))));
    b.reset(Coedge(new CLine2d(CVec2<double>(5, g), CVec2<double>(10, g))));
  };
  Owned<CCoedge> a, b;
  make(a, b);
  double e = ExtendLengthOf(a->Curve(), b->Curve());
  EXPECT_NEAR(e, 100 * g + 0.0001, 1e-12);
  EXPECT_FALSE(CRoofBuilderTestAccess::connectCoes(*builder, a.get(), b.get(), true));
  EXPECT_NEAR(a->Curve()->Length(), 5 + e, 1e-12);
  EXPECT_NEAR(b->Curve()->Length(), 5 + e, 1e-12);
  make(a, b);
  CRoofOffsetShell shell;
  EXPECT_FALSE(shell.connectCoesByCurveInt(a.get(), b.get(), true));
  EXPECT_NEAR(a->Curve()->Length(), 5, 1e-12);
  EXPECT_NEAR(b->Curve()->Length(), 5, 1e-12);
}

// A line through a circle crosses it twice. Flag true takes the crossing nearest the line's
// end, flag false the one nearest the arc's start.
TEST_F(RoofCoedges, LineCrossingArcTwice) {
  auto arc = [] {  // the upper half circle about the origin, from (3, 0) to (-3, 0)
    return new CArc2d(CVec2<double>(0, 0), 3.0, 0.0, kPi, 1);
  };
  Owned<CCoedge> a(Coedge(new CLine2d(CVec2<double>(-5, 1), CVec2<double>(5, 1))));
  Owned<CCoedge> b(Coedge(arc()));
  ASSERT_TRUE(CRoofBuilderTestAccess::connectCoes(*builder, a.get(), b.get(), true));
  EXPECT_GT(a->Curve()->EndPoint().x, 0);
  EXPECT_NEAR(Distance(a->Curve()->EndPoint(), b->Curve()->StartPoint()), 0, 1e-9);
  Owned<CCoedge> c(Coedge(new CLine2d(CVec2<double>(5, 1), CVec2<double>(-5, 1))));
  Owned<CCoedge> d(Coedge(arc()));
  ASSERT_TRUE(CRoofBuilderTestAccess::connectCoes(*builder, c.get(), d.get(), false));
  EXPECT_GT(c->Curve()->EndPoint().x, 0);  // the crossing nearest the arc's start (3, 0)
  Owned<CCoedge> e(Coedge(new CLine2d(CVec2<double>(5, 1), CVec2<double>(-5, 1))));
  Owned<CCoedge> f(Coedge(arc()));
  ASSERT_TRUE(CRoofBuilderTestAccess::connectCoes(*builder, e.get(), f.get(), true));
  EXPECT_LT(e->Curve()->EndPoint().x, 0);  // the crossing nearest the line's end (-5, 1)
}

TEST(RoofCurveTests, PointOnLine) {
  Owned<CLine2d> line(new CLine2d(CVec2<double>(0, 0), CVec2<double>(10, 0)));
  EXPECT_TRUE(isPointOnCurve2d(CVec2<double>(10, 0), line.get(), 1e-4));
  EXPECT_FALSE(isPointOnCurve2d(CVec2<double>(5, 0.002), line.get(), 1e-4));
  EXPECT_TRUE(isPointOnCurve2d(CVec2<double>(5, 0.0005), line.get(), 1e-4));
  EXPECT_FALSE(isPointOnCurve2d(CVec2<double>(11, 0), line.get(), 1e-4));
}

// A zero-length curve has no length to measure the distance against: the distance itself
// is tested.
TEST(RoofCurveTests, PointOnZeroLengthLine) {
  Owned<CLine2d> dot(new CLine2d(CVec2<double>(2, 2), CVec2<double>(2, 2)));
  EXPECT_TRUE(isPointOnCurve2d(CVec2<double>(2, 2), dot.get(), 1e-4));
  EXPECT_FALSE(isPointOnCurve2d(CVec2<double>(2, 2.01), dot.get(), 1e-4));
}

TEST(RoofCurveTests, TouchingCurvesNeedNoExtension) {
  Owned<CLine2d> a(new CLine2d(CVec2<double>(0, 0), CVec2<double>(5, 0)));
  Owned<CLine2d> b(new CLine2d(CVec2<double>(5, 0), CVec2<double>(5, 5)));
  EXPECT_EQ(CalcExtendLength(a.get(), b.get()), 1e-12);
}

TEST(RoofCurveTests, TurnsAndDirections) {
  Owned<CLine2d> a(new CLine2d(CVec2<double>(0, 0), CVec2<double>(5, 0)));
  Owned<CLine2d> left(new CLine2d(CVec2<double>(5, 0), CVec2<double>(5, 5)));
  Owned<CLine2d> right(new CLine2d(CVec2<double>(5, 0), CVec2<double>(5, -5)));
  Owned<CLine2d> back(new CLine2d(CVec2<double>(5, 0), CVec2<double>(0, 0)));
  EXPECT_TRUE(isLeftTurn(a.get(), left.get()));
  EXPECT_FALSE(isLeftTurn(a.get(), right.get()));
  EXPECT_FALSE(isSameDirection(a.get(), back.get()));
  EXPECT_TRUE(isSameDirection(a.get(), a.get()));
}

// The middle curve of three, running against its neighbours, is reversed; they are not.
TEST(RoofCurveTests, CorrectCurveDirectionReversesTheMiddle) {
  Owned<CLine2d> prev(new CLine2d(CVec2<double>(0, 0), CVec2<double>(5, 0)));
  Owned<CLine2d> cur(new CLine2d(CVec2<double>(5, 5), CVec2<double>(5, 0)));
  Owned<CLine2d> next(new CLine2d(CVec2<double>(5, 5), CVec2<double>(0, 5)));
  ASSERT_TRUE(correctCurveDirection(prev.get(), cur.get(), next.get()));
  EXPECT_NEAR(Distance(cur->StartPoint(), CVec2<double>(5, 0)), 0, 1e-12);
  EXPECT_NEAR(Distance(prev->EndPoint(), CVec2<double>(5, 0)), 0, 1e-12);
}

TEST_F(RoofCoedges, ConnectLoopClosesATriangle) {
  Owned<CLoop> loop(new CLoop);
  loop->AddCurve(new CLine2d(CVec2<double>(0, 0), CVec2<double>(9, 0)), false);
  loop->AddCurve(new CLine2d(CVec2<double>(10, 1), CVec2<double>(5, 6)), false);
  loop->AddCurve(new CLine2d(CVec2<double>(5, 6), CVec2<double>(0, 0)), false);
  EXPECT_TRUE(CRoofBuilderTestAccess::connectLoop(*builder, loop.get()));
  EXPECT_TRUE(loop->IsClosed());
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

class RoofCoedgeVariants : public ::testing::Test {
 protected:
  Owned<CPolygon> footprint{roof_test::Rectangle(10, 6)};
  std::unique_ptr<CRoofBuilder> builder =
      roof_test::MakeBuilder(footprint.get(), roof_test::RoofInput());
};

// Touching curves are intersected anyway and trimmed at the shared point; curves that do not
// reach each other fail (no extension).
TEST_F(RoofCoedgeVariants, MinTWithoutMeetingTest) {
  Owned<CCoedge> a(new CCoedge(new CLine2d(CVec2<double>(0, 0), CVec2<double>(6, 0)), false));
  Owned<CCoedge> b(new CCoedge(new CLine2d(CVec2<double>(5, -1), CVec2<double>(5, 4)), false));
  EXPECT_TRUE(CRoofBuilderTestAccess::connectCoesMinT(*builder, a.get(), b.get()));
  EXPECT_NEAR((a->Curve()->EndPoint() - CVec2<double>(5, 0)).Length(), 0, 1e-12);
  EXPECT_NEAR((b->Curve()->StartPoint() - CVec2<double>(5, 0)).Length(), 0, 1e-12);
  Owned<CCoedge> c(new CCoedge(new CLine2d(CVec2<double>(0, 0), CVec2<double>(4, 0)), false));
  EXPECT_FALSE(CRoofBuilderTestAccess::connectCoesMinT(*builder, c.get(), b.get()));
}

// The fixed curve's end is carried onto the other curve, lengthening it when it falls short.
TEST_F(RoofCoedgeVariants, FixedCoedgeStays) {
  Owned<CCoedge> a(new CCoedge(new CLine2d(CVec2<double>(0, 0), CVec2<double>(3, 0)), false));
  Owned<CCoedge> b(new CCoedge(new CLine2d(CVec2<double>(5, 0), CVec2<double>(9, 0)), false));
  EXPECT_TRUE(CRoofBuilderTestAccess::connectCoesByFixedCoe(*builder, a.get(), b.get(), true));
  EXPECT_NEAR((a->Curve()->EndPoint() - CVec2<double>(3, 0)).Length(), 0, 1e-12);
  EXPECT_NEAR((b->Curve()->StartPoint() - CVec2<double>(3, 0)).Length(), 0, 1e-9);
  Owned<CCoedge> off(new CCoedge(new CLine2d(CVec2<double>(5, 1), CVec2<double>(9, 1)), false));
  EXPECT_FALSE(CRoofBuilderTestAccess::connectCoesByFixedCoe(*builder, a.get(), off.get(), true));
}

}  // namespace
}  // namespace ormo
