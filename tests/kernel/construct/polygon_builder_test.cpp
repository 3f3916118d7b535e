/*
 * Checks GPolygonBuilder::CreatePolygon, which widens a plane curve into a closed band: the first
 * distance is laid off to the left of the curve's direction, the second to the right. An open
 * curve must give one loop and a full circle two, while unusable input must give null. Results go
 * straight into a PolygonPtr, which owns the band for the rest of the test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using PolygonPtr = test::Owned<CPolygon>;

// The tolerance is absolute because several expected coordinates are 0, where a relative one would
// allow no error at all.
void ExpectPoint(const CVec2<double>& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(PolygonBuilder, LineBandIsOneCounterClockwiseLoop) {
  CLine2d line({0, 0}, {10000, 0});
  PolygonPtr band(GPolygonBuilder::CreatePolygon(&line, 1000, 2000));
  ASSERT_TRUE(band);
  ASSERT_EQ(band->LoopCount(), 1);
  CLoop* loop = band->GetLoop(0);
  ASSERT_EQ(loop->CoedgeCount(), 4);
  // The loop starts on the right side at the line's start, follows the line, and comes back along
  // the left side, so y runs from -2000 to 1000 and the width is 3000.
  ExpectPoint(loop->GetCurve(0)->StartPoint(), 0, -2000);
  ExpectPoint(loop->GetCurve(1)->StartPoint(), 10000, -2000);
  ExpectPoint(loop->GetCurve(2)->StartPoint(), 10000, 1000);
  ExpectPoint(loop->GetCurve(3)->StartPoint(), 0, 1000);
  EXPECT_EQ(loop->ClockSign(), 1);
  EXPECT_NEAR_REL(band->Area(), 10000.0 * 3000.0, 1e-12);
  EXPECT_TRUE(band->IsValid(0x101F));
}

TEST(PolygonBuilder, FullCircleGivesOuterThenInnerLoop) {
  const double r = 5000;
  for (int sign : {1, -1}) {
    CArc2d circle({0, 0}, r, CInterval<double>(0, 2 * kPi * r), sign);
    PolygonPtr band(GPolygonBuilder::CreatePolygon(&circle, 1000, 2000));
    ASSERT_TRUE(band) << sign;
    ASSERT_EQ(band->LoopCount(), 2);
    // Left of a counter-clockwise circle is its inside; of a clockwise one, its outside.
    double outer = sign > 0 ? r + 2000 : r + 1000;
    // With r = 5000 the radii are 7000 and 4000 for sign 1, and 6000 and 3000 for sign -1.
    double inner = sign > 0 ? r - 1000 : r - 2000;
    EXPECT_NEAR_REL(band->GetLoop(0)->Area(), kPi * outer * outer, 1e-12);
    // The hole runs clockwise, so its area counts as negative and the two loop areas add up to the
    // ring's.
    EXPECT_NEAR_REL(band->GetLoop(1)->Area(), -kPi * inner * inner, 1e-12);
    EXPECT_TRUE(band->IsValid(0x101F));
  }
}

TEST(PolygonBuilder, ArcBandArea) {
  // A quarter arc of radius 5000, counter-clockwise: the annulus sector between 4000 and 7000.
  const double r = 5000;
  // The interval is measured in arc length, not in radians: a quarter turn ends at 0.5 * kPi *
  // 5000, about 7854.
  CArc2d arc({0, 0}, r, CInterval<double>(0, 0.5 * kPi * r), 1);
  PolygonPtr band(GPolygonBuilder::CreatePolygon(&arc, 1000, 2000));
  ASSERT_TRUE(band);
  EXPECT_NEAR_REL(band->Area(), 0.25 * kPi * (7000.0 * 7000.0 - 4000.0 * 4000.0), 1e-12);
  EXPECT_TRUE(band->IsValid(0x101F));
}

TEST(PolygonBuilder, Failures) {
  CLine2d line({0, 0}, {10000, 0});
  EXPECT_EQ(GPolygonBuilder::CreatePolygon(nullptr, 1, 1), nullptr);
  EXPECT_EQ(GPolygonBuilder::CreatePolygon(&line, 0, 0), nullptr);
  // The distances 1 and -1 put both sides on the same offset line, so the width is 1 + (-1) = 0,
  // as useless as two zeros.
  EXPECT_EQ(GPolygonBuilder::CreatePolygon(&line, 1, -1), nullptr);
  EXPECT_EQ(GPolygonBuilder::CreatePolygon(&line, std::nan(""), 1), nullptr);
  // A counter-clockwise circle cannot be offset inwards past its centre.
  CArc2d circle({0, 0}, 5000, CInterval<double>(0, 2 * kPi * 5000), 1);
  // The inner radius would be 5000 - 6000 = -1000.
  EXPECT_EQ(GPolygonBuilder::CreatePolygon(&circle, 6000, 1000), nullptr);
}

}  // namespace
}  // namespace ormo
