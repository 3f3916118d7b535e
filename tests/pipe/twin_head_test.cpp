#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::CoaxialPair;
using test::LinePath;
using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A tube of the twin section: radius 5.
constexpr double kTubeArea = kPi * 5 * 5;

const CArc2d& Circle(const CurveList& loop) { return static_cast<const CArc2d&>(*loop.front()); }

// The centre of a twin circle in space.
V3 CentreInSpace(const GPipeHead& head, const CurveList& loop) {
  return head.m_pSectionPlane->GetPoint(Circle(loop).CenterPt());
}

// The lumps of a body, each released by the holder.
struct Lumps {
  std::vector<CBrepBody*> pieces;
  explicit Lumps(const CBody* body) {
    CBrepBody::DecomposedIntoConnectedBodys(static_cast<const CBrepBody*>(body), pieces);
  }
  ~Lumps() { ReleaseAll(pieces); }
};

// ---------------------------------------------------------------------------------------------
// The twin head

TEST(TwinHead, TwoTubesOfFixedSize) {
  // The path ends at (0, 0, 0) along +z (type 1); the anchor (2, 3) is the section point on
  // the path, so the section's centre stands at -(2 U + 3 V) from it.
  Owned<CCurve3d> path = LinePath({0, 0, -500}, {0, 0, 0});
  std::unique_ptr<GPipeHead> head = GPipeHead::CreateTwinHead({2, 3}, path.get(), {0, 1, 0}, 1, 7);
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->m_isTwin);
  EXPECT_FALSE(head->m_scaleBySize);
  EXPECT_TRUE(head->IsCircle());
  EXPECT_TRUE(head->m_sectionCurves.empty());
  EXPECT_EQ(head->m_sectionSize, 25);
  EXPECT_EQ(head->m_jointLength, 25);
  EXPECT_EQ(head->m_shrinkDis, 7);
  ASSERT_EQ(head->m_twinLoop0.size(), 1u);
  ASSERT_EQ(head->m_twinLoop1.size(), 1u);
  EXPECT_VEC_NEAR(Circle(head->m_twinLoop0).CenterPt(), V2(-7.5, 0), 0);
  EXPECT_VEC_NEAR(Circle(head->m_twinLoop1).CenterPt(), V2(7.5, 0), 0);
  for (const CurveList* loop : {&head->m_twinLoop0, &head->m_twinLoop1}) {
    EXPECT_EQ(Circle(*loop).Radius(), 5);
    EXPECT_TRUE(Circle(*loop).IsClosed());
  }
  EXPECT_VEC_NEAR(head->m_sectionBox.min, V2(-12.5, -5), 0);
  EXPECT_VEC_NEAR(head->m_sectionBox.max, V2(12.5, 5), 0);
  const CPlane& plane = *head->m_pSectionPlane;
  // U = refDir x tangent = y x z = x.
  EXPECT_VEC_NEAR(plane.DirU(), V3(1, 0, 0), 1e-12);
  EXPECT_VEC_NEAR(plane.DirV(), V3(0, 1, 0), 1e-12);
  EXPECT_VEC_NEAR(plane.Pos(), V3(-2, -3, 0), 1e-12);
  EXPECT_EQ(plane.GetRangeU().low, -25);
  EXPECT_EQ(plane.GetRangeU().high, 25);
  EXPECT_EQ(plane.GetRangeV().low, -10);
  EXPECT_EQ(plane.GetRangeV().high, 10);
  EXPECT_VEC_NEAR(head->m_pCenterPath->EndPoint(), V3(-2, -3, 0), 1e-12);
  // The deep copy keeps both circles.
  const GPipeHead copy(*head);
  EXPECT_NE(copy.m_twinLoop0.front().Get(), head->m_twinLoop0.front().Get());
  EXPECT_VEC_NEAR(Circle(copy.m_twinLoop1).CenterPt(), V2(7.5, 0), 0);
}

// Kept as the heads define it: Reverse turns the plane (U negated) but not the twin circles,
// so each keeps its coordinates and the two change sides in space. The pair is symmetric, and
// circle k still meets circle k of a head facing it (see TwinFitting.MainGivenFromItsFarEnd).
TEST(TwinHead, ReverseLeavesTheCirclesAlone) {
  Owned<CCurve3d> path = LinePath({0, 0, -500}, {0, 0, 0});
  std::unique_ptr<GPipeHead> head = GPipeHead::CreateTwinHead({0, 0}, path.get(), {0, 1, 0}, 1, 0);
  ASSERT_TRUE(head);
  EXPECT_VEC_NEAR(CentreInSpace(*head, head->m_twinLoop0), V3(-7.5, 0, 0), 1e-12);
  head->Reverse();
  EXPECT_EQ(head->m_connectType, 0);
  EXPECT_VEC_NEAR(Circle(head->m_twinLoop0).CenterPt(), V2(-7.5, 0), 0);
  EXPECT_VEC_NEAR(CentreInSpace(*head, head->m_twinLoop0), V3(7.5, 0, 0), 1e-12);
  EXPECT_VEC_NEAR(CentreInSpace(*head, head->m_twinLoop1), V3(-7.5, 0, 0), 1e-12);
}

// The values that make no plain head make no twin head either.
TEST(TwinHead, BadSegmentsMakeNone) {
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  Owned<CCurve3d> point = LinePath({0, 0, 0}, {0, 0, 0});
  const double nan = std::nan("");
  EXPECT_FALSE(GPipeHead::CreateTwinHead({0, 0}, nullptr, {0, 1, 0}, 0, 0));
  EXPECT_FALSE(GPipeHead::CreateTwinHead({0, 0}, point.get(), {0, 1, 0}, 0, 0));
  EXPECT_FALSE(GPipeHead::CreateTwinHead({0, 0}, path.get(), {0, 0, 1}, 0, 0));
  EXPECT_FALSE(GPipeHead::CreateTwinHead({0, 0}, path.get(), {0, 0, 0}, 0, 0));
  EXPECT_FALSE(GPipeHead::CreateTwinHead({0, 0}, path.get(), {0, 1, 0}, 4, 0));
  EXPECT_FALSE(GPipeHead::CreateTwinHead({0, 0}, path.get(), {0, 1, 0}, 2, nan));
  EXPECT_FALSE(GPipeHead::CreateTwinHead({nan, 0}, path.get(), {0, 1, 0}, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Refrigerant segments in the builder

// A refrigerant segment after a plain one is ignored (one head: no fitting); a second
// refrigerant segment is taken.
TEST(RefrigerantSegments, OnlyAfterNoneOrOtherRefrigerantOnes) {
  CoaxialPair paths(20);
  Owned<CPolygon> circle = CircleSection(25);
  GPipeBodyBuilder plainFirst;
  test::Add(plainFirst, {circle.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  plainFirst.AddRefrigerantFlowSegment({0, 0}, paths.branchPath.get(), {0, 1, 0}, 0, 0);
  EXPECT_EQ(plainFirst.CreatFlowFitting(0, false), nullptr);

  // A refrigerant segment that makes no head sets nothing: a plain head may still follow,
  // and a refrigerant one after it is ignored.
  GPipeBodyBuilder badFirst;
  badFirst.AddRefrigerantFlowSegment({0, 0}, nullptr, {0, 1, 0}, 1, 0);
  test::Add(badFirst, {circle.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  badFirst.AddRefrigerantFlowSegment({0, 0}, paths.branchPath.get(), {0, 1, 0}, 0, 0);
  EXPECT_EQ(badFirst.CreatFlowFitting(0, false), nullptr);

  // Left open as the builder defines it: a plain segment after a refrigerant one is kept, and
  // a twin head has no joint with a plain one, so the fitting is null.
  GPipeBodyBuilder mixed;
  mixed.AddRefrigerantFlowSegment({0, 0}, paths.mainPath.get(), {0, 1, 0}, 1, 0);
  test::Add(mixed, {circle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(mixed.CreatFlowFitting(0, false), nullptr);
  GPipeBodyBuilder mixedOtherWay;
  mixedOtherWay.AddRefrigerantFlowSegment({0, 0}, paths.mainPath.get(), {0, 1, 0}, 1, 0);
  mixedOtherWay.AddRefrigerantFlowSegment({0, 0}, paths.branchPath.get(), {0, 1, 0}, 0, 0);
  test::Add(mixedOtherWay, {circle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(mixedOtherWay.CreatFlowFitting(0, false), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Twin fittings

// Two twin pipes in one line, ends 20 apart: base = 2 x 25, half 25, each gives up 15; the
// fitting is two tubes of radius 5 at x = -7.5 and 7.5, 50 long: one body of two lumps, each a
// closed cylinder.
TEST(TwinFitting, StraightTubesSideBySide) {
  CoaxialPair paths(20);
  GPipeBodyBuilder builder;
  builder.AddRefrigerantFlowSegment({0, 0}, paths.mainPath.get(), {0, 1, 0}, 1, 0);
  builder.AddRefrigerantFlowSegment({0, 0}, paths.branchPath.get(), {0, 1, 0}, 0, 0);
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  EXPECT_NEAR(builder.GetShrinkDis(0), 15, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(1), 15, 1e-9);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 6, 2 * kTubeArea * 50, 1e-9}));
  Lumps lumps(body.get());
  ASSERT_EQ(lumps.pieces.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    CBrepBody* tube = lumps.pieces[k];
    EXPECT_TRUE(test::IsSolid(tube, {3, 3, kTubeArea * 50, 1e-9})) << k;
    const CBox3<double> box = tube->Box();
    EXPECT_NEAR(0.5 * (box.min.x + box.max.x), k == 0 ? -7.5 : 7.5, 1e-9) << k;
    EXPECT_NEAR(box.min.z, -15, 1e-9);
    EXPECT_NEAR(box.max.z, 35, 1e-9);
  }
}

// The main twin pipe given from its far end (type 0): its joint copy is turned round, the
// circles keep their coordinates in the turned plane, and circle k still lies where the
// branch's circle k does: the same two straight tubes.
TEST(TwinFitting, MainGivenFromItsFarEnd) {
  Owned<CCurve3d> mainPath = LinePath({0, 0, 0}, {0, 0, -500});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 20}, {0, 0, 520});
  GPipeBodyBuilder builder;
  builder.AddRefrigerantFlowSegment({0, 0}, mainPath.get(), {0, 1, 0}, 0, 0);
  builder.AddRefrigerantFlowSegment({0, 0}, branchPath.get(), {0, 1, 0}, 0, 0);
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 6, 2 * kTubeArea * 50, 1e-9}));
}

// A cubic twin elbow from +z to +x at the origin. Steps of 2.5 (a tenth of 25) on section lines
// of 25: the main section moves back to 12.5, the branch on to 12.5, then both together until
// 20 sqrt 2 > 25: both shrink distances 20. Each tube is a cubic elbow of a circle of radius 5
// about u0 = -7.5 (outside the bend) or 7.5 (inside); its slices are those of the centred one
// with the chord moved by u0, 61/80 (q - p)(a + b - (p + q)) for the chord [p, q]: V =
// 61/80 pi 5^2 (a + b - 2 u0).
TEST(TwinFitting, CubicElbow) {
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  GPipeBodyBuilder builder;
  builder.AddRefrigerantFlowSegment({0, 0}, mainPath.get(), {0, 1, 0}, 1, 0);
  builder.AddRefrigerantFlowSegment({0, 0}, branchPath.get(), {0, 1, 0}, 0, 0);
  Owned<CBody> body(builder.CreatFlowFitting(1, false));
  ASSERT_TRUE(body);
  const double a = 20, b = 20;
  EXPECT_NEAR(builder.GetShrinkDis(0), a, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(1), b, 1e-9);
  auto tube = [&](double u0) { return 61.0 / 80 * kTubeArea * (a + b - 2 * u0); };
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 6, tube(-7.5) + tube(7.5), 1e-7}));
  Lumps lumps(body.get());
  ASSERT_EQ(lumps.pieces.size(), 2u);
  EXPECT_TRUE(test::IsSolid(lumps.pieces[0], {3, 3, tube(-7.5), 1e-7}));
  EXPECT_TRUE(test::IsSolid(lumps.pieces[1], {3, 3, tube(7.5), 1e-7}));
}

// The filler of a twin main pipe: both tubes extruded between the two distances, apart.
TEST(TwinFitting, FillerOfBothTubes) {
  Owned<CCurve3d> path = LinePath({0, 0, -500}, {0, 0, 0});
  std::unique_ptr<GPipeHead> head = GPipeHead::CreateTwinHead({0, 0}, path.get(), {0, 1, 0}, 1, 0);
  ASSERT_TRUE(head);
  head->Reverse();
  Owned<CBrepBody> filler(CreateMainFiller(*head, true, 40, 60));
  EXPECT_TRUE(test::IsSolid(filler.get(), {6, 6, 2 * kTubeArea * 20, 1e-9}));
  Lumps lumps(filler.get());
  ASSERT_EQ(lumps.pieces.size(), 2u);
  for (CBrepBody* piece : lumps.pieces) {
    const CBox3<double> box = piece->Box();
    EXPECT_NEAR(std::fabs(0.5 * (box.min.x + box.max.x)), 7.5, 1e-9);
    EXPECT_NEAR(box.min.z, -60, 1e-9);
    EXPECT_NEAR(box.max.z, -40, 1e-9);
  }
}

}  // namespace
}  // namespace ormo
