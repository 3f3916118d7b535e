/*
 * Checks the nearest point on a bounded 2D curve through CCurve2dMindist: SetQueryPoint does the
 * search, then GetParam, GetDistance and GetPoint read its result. Tables of NearCase rows drive a
 * segment and a quarter arc, with queries whose foot lies inside the range or must fall back to an
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/line2d.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;

struct NearCase {
  const char* name;
  V2 query;
  double t;         // expected parameter
  double distance;  // expected distance
};

class SegmentMindist : public ::testing::TestWithParam<NearCase> {};

TEST_P(SegmentMindist, NearestWithinRange) {
  CLine2d seg(V2(0, 0), V2(10, 0));
  CCurve2dMindist md(&seg, false);
  ASSERT_TRUE(md.SetQueryPoint(GetParam().query));
  // md.GetParam() is the curve parameter found; the bare GetParam() is the current table row from
  // GoogleTest.
  EXPECT_NEAR(md.GetParam(), GetParam().t, 1e-12);
  EXPECT_NEAR(md.GetDistance(), GetParam().distance, 1e-12);
  EXPECT_NEAR((md.GetPoint() - seg.GetPoint(GetParam().t)).Length(), 0, 1e-12);
}

// (15, 1) projects to 15, past the end, so the answer stays at t = 10 with distance √(5² + 1²) =
// √26. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Queries, SegmentMindist,
                         ::testing::Values(NearCase{"BeyondEnd", V2(15, 1), 10, std::sqrt(26.0)},
                                           NearCase{"BeforeStart", V2(-3, -4), 0, 5},
                                           NearCase{"Above", V2(4, 2), 4, 2},
                                           NearCase{"OnIt", V2(7, 0), 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class QuarterArcMindist : public ::testing::TestWithParam<NearCase> {};

TEST_P(QuarterArcMindist, NearestWithinRange) {
  // The quarter circle r = 2 from (2, 0) to (0, 2), range [0, π].
  CArc2d arc(V2(0, 0), 2, 0.0, kPi / 2, 1);
  CCurve2dMindist md(&arc, true);
  ASSERT_TRUE(md.SetQueryPoint(GetParam().query));
  EXPECT_NEAR(md.GetParam(), GetParam().t, 1e-12);
  EXPECT_NEAR(md.GetDistance(), GetParam().distance, 1e-12);
}

// The parameter is angle times radius: the diagonal at π/4 gives 2·π/4 = π/2. From the centre
// every point of the arc is 2 away, and the tie is expected to go to the start, t = 0.
INSTANTIATE_TEST_SUITE_P(
    Queries, QuarterArcMindist,
    ::testing::Values(NearCase{"OutsideOnDiagonal", V2(3, 3), kPi / 2, 3 * std::sqrt(2.0) - 2},
                      NearCase{"InsideOnDiagonal", V2(1, 1), kPi / 2, 2 - std::sqrt(2.0)},
                      NearCase{"BeyondStart", V2(3, -1), 0, std::sqrt(2.0)},
                      NearCase{"BeyondEnd", V2(-2, 2), kPi, 2}, NearCase{"Centre", V2(0, 0), 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Curve2dMindist, NullCurveAndBadPoint) {
  CCurve2dMindist none(nullptr, true);
  EXPECT_FALSE(none.SetQueryPoint(V2(1, 1)));
  CLine2d seg(V2(0, 0), V2(1, 0));
  CCurve2dMindist md(&seg, false);
  EXPECT_FALSE(md.SetQueryPoint(V2(std::nan(""), 0)));
  // No query has succeeded on md, so its distance must read as infinite and not as a usable
  // number.
  EXPECT_TRUE(std::isinf(md.GetDistance()));
}

}  // namespace
}  // namespace ormo
