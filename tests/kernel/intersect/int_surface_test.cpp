/*
 * Checks the prepared surface wrapper that the intersectors work on, in its two services: sample
 * parameters for a grid and the curves along the four sides of the parameter range. The wrapper is
 * built from a plane, a cylinder or a cone, queried, and released at the end of each test, after
 * the last use of its boundary curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A flat patch needs no inner samples, so the sets hold only the range ends, in sorted order and
// exactly equal to the values given.
TEST(IntSurface, PlaneSamplesAndBoundaries) {
  CPlane plane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), {0, 2}, {0, 1});
  CIntSurface* w = buildIntSurface(&plane);
  ASSERT_NE(w, nullptr);
  std::set<double> u, v;
  ASSERT_TRUE(w->GetSampleParams(0.01, kPi / 24, u, v));
  EXPECT_EQ(u, (std::set<double>{0, 2}));
  EXPECT_EQ(v, (std::set<double>{0, 1}));
  struct Side {
    int k;
    V3 from, to;
  };
  // Sides 0 and 2 lie at the lowest and highest v, sides 1 and 3 at the lowest and highest u. Each
  // runs towards the growing parameter, and an index past 3 gives null.
  for (Side s : {Side{0, V3(0, 0, 0), V3(2, 0, 0)}, Side{1, V3(0, 0, 0), V3(0, 1, 0)},
                 Side{2, V3(0, 1, 0), V3(2, 1, 0)}, Side{3, V3(2, 0, 0), V3(2, 1, 0)}}) {
    CIntCurve3d* b = w->BoundaryCurve(s.k);
    ASSERT_NE(b, nullptr);
    EXPECT_VEC_NEAR(b->GetCurve()->StartPoint(), s.from, 1e-12);
    EXPECT_VEC_NEAR(b->GetCurve()->EndPoint(), s.to, 1e-12);
  }
  EXPECT_EQ(w->BoundaryCurve(4), nullptr);
  // No grid meets a tolerance that is not a positive finite number; the sets stay as they were.
  for (double bad : {0.0, -0.01, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(w->GetSampleParams(bad, kPi / 24, u, v)) << bad;
    EXPECT_FALSE(w->GetSampleParams(0.01, bad, u, v)) << bad;
  }
  EXPECT_EQ(u, (std::set<double>{0, 2}));
  w->Release(1);
  EXPECT_EQ(buildIntSurface(nullptr), nullptr);
}

// The distance tolerance of 1.0 is loose for a circle of radius 1, so the angle tolerance decides
// the step: 2π divided by π/24 is 48 steps, or 49 samples. Along v the surface is straight, and
// the two ends are enough.
TEST(IntSurface, CylinderSamplesFollowTheAngleTolerance) {
  CArc2d base(V2(0, 0), 1, 0.0, 2 * kPi, 1);
  CCylinder cyl(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 2), &base);
  CIntSurface* w = buildIntSurface(&cyl);
  std::set<double> u, v;
  ASSERT_TRUE(w->GetSampleParams(1.0, kPi / 24, u, v));
  EXPECT_GE(u.size(), 49u);  // at least 48 steps of π/24 around the circle
  EXPECT_EQ(*u.begin(), 0);
  EXPECT_NEAR(*u.rbegin(), 2 * kPi, 1e-12);
  EXPECT_EQ(v, (std::set<double>{0, 2}));
  // Neighbouring samples turn by no more than the tolerance.
  double prev = *u.begin();
  for (double x : u) {
    EXPECT_LE(x - prev, kPi / 24 + 1e-12);
    prev = x;
  }
  // Side 0 is the full base circle of length 2π, held as a plane curve, and side 1 is the straight
  // ruling at u = 0 from z = 0 to z = 2.
  CIntCurve3d* bottom = w->BoundaryCurve(0);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetCurve()->Type(), kCurve3dPlaneCurve);
  EXPECT_NEAR(bottom->GetCurve()->Length(), 2 * kPi, 1e-9);
  CIntCurve3d* left = w->BoundaryCurve(1);
  EXPECT_EQ(left->GetCurve()->Type(), kCurve3dLine);
  EXPECT_VEC_NEAR(left->GetCurve()->EndPoint(), V3(1, 0, 2), 1e-12);
  w->Release(1);
}

// The cone has radius 2 at z = 0 and its apex at z = 6, so at the upper limit z = 3 the radius is
// 2·(1 - 3/6) = 1. That gives a circle of length 2π starting at (1, 0, 3).
TEST(IntSurface, ConeTopBoundaryIsTheShrunkCircle) {
  CArc2d base(V2(0, 0), 2, 0.0, 2 * kPi, 1);
  CBevel cone(CCoord3<double>(), 6.0, CInterval<double>(0, 3), &base);
  CIntSurface* w = buildIntSurface(&cone);
  CIntCurve3d* top = w->BoundaryCurve(2);
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(top->GetCurve()->Length(), 2 * kPi * 1, 1e-9);
  EXPECT_VEC_NEAR(top->GetCurve()->StartPoint(), V3(1, 0, 3), 1e-12);
  w->Release(1);
}

}  // namespace
}  // namespace ormo
