// The small operations of the slope engine: roots, unions, input checks and splits, plane cuts
// and the clean-up of stepped-offset results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/position.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

// ---------------------------------------------------------------------------------------------
// SolveQuadratic

struct QuadraticCase {
  // Becomes the suffix of the generated test's name, so it must be unique within the suite and
  // hold just letters, digits and underscores.
  const char* name;
  double a, b, c;
  // The expected return value: -1 when neither x^2 nor x has a coefficient, else the number of
  // roots. A double root counts as 2 and fills both slots.
  int count;
  double roots[2];  // ascending; only the first `count` are checked
};

class SolveQuadraticTest : public ::testing::TestWithParam<QuadraticCase> {};

TEST_P(SolveQuadraticTest, RootsAscending) {
  const QuadraticCase& q = GetParam();
  // 99 is a root of none of the cases, so a slot that still holds it was not written.
  double roots[2] = {99.0, 99.0};
  // A wrong count ends the test here, since the loops below use the expected count to tell root
  // slots from untouched ones.
  ASSERT_EQ(SolveQuadratic(q.a, q.b, q.c, roots), q.count);
  for (int i = 0; i < q.count; ++i) EXPECT_DOUBLE_EQ(roots[i], q.roots[i]) << "root " << i;
  // Nothing is written beyond the roots reported.
  for (int i = q.count < 0 ? 0 : q.count; i < 2; ++i) EXPECT_EQ(roots[i], 99.0);
}

// NegativeLeading guards the order: for -x^2 + 3x - 2 the discriminant is 1, and (-3 - 1) / -2 = 2
// comes before (-3 + 1) / -2 = 1. Taking the minus sign first would therefore give the roots in
// descending order.
INSTANTIATE_TEST_SUITE_P(Equations, SolveQuadraticTest,
                         ::testing::Values(QuadraticCase{"Degenerate", 0, 0, 3, -1, {0, 0}},
                                           QuadraticCase{"Linear", 0, 2, 4, 1, {-2, 0}},
                                           QuadraticCase{"NoLinearTerm", 1, 0, -4, 2, {-2, 2}},
                                           QuadraticCase{"TwoRoots", 1, -3, 2, 2, {1, 2}},
                                           QuadraticCase{"NegativeLeading", -1, 3, -2, 2, {1, 2}},
                                           QuadraticCase{"DoubleRoot", 1, 2, 1, 2, {-1, -1}},
                                           QuadraticCase{"NoRealRoot", 1, 0, 1, 0, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// UniteBodies

// A body that counts its releases.
class CountedBody : public CBrepBody {
 public:
  // The counter is borrowed, so the int must outlive the body.
  CountedBody(const CBrepBody& body, int* frees) : CBrepBody(body), m_frees(frees) {}
  void Free() override {
    // Counted before the base call, so that m_frees is not read once the base has released the
    // body.
    ++*m_frees;
    CBrepBody::Free();
  }

 private:
  int* m_frees;
};

// The plain cube is released on return. The caller owns the counted copy, and just that copy's
// releases reach the counter.
CBrepBody* CountedCube(int* frees, CVec3<double> origin, double size) {
  Owned<CBrepBody> cube(test::MakeCube(test::EdgeBinding::kAfterLoops, origin, size));
  return new CountedBody(*cube, frees);
}

TEST(UniteBodies, OneBodyGivesACopyAndReleasesIt) {
  int frees = 0;
  std::vector<CBrepBody*> bodies = {CountedCube(&frees, {0, 0, 0}, 10)};
  // Kept for comparing addresses: after the union this body has been released and must not be
  // dereferenced.
  const CBrepBody* original = bodies[0];
  Owned<CBrepBody> united(UniteBodies(bodies));
  EXPECT_EQ(frees, 1);
  ASSERT_NE(united.get(), nullptr);
  EXPECT_NE(united.get(), original);
  EXPECT_TRUE(test::IsSolidWithVolume(united.get(), 1000.0));
}

TEST(UniteBodies, EmptyListGivesNull) {
  std::vector<CBrepBody*> bodies;
  EXPECT_EQ(UniteBodies(bodies), nullptr);
}

// The first two cubes share the slab x = 5 to 10, which is 500 of their 2000. A union that merely
// gathered the bodies would measure 3000 instead of 2500.
TEST(UniteBodies, OverlappingCubesInOrder) {
  int frees = 0;
  std::vector<CBrepBody*> bodies = {CountedCube(&frees, {0, 0, 0}, 10),
                                    CountedCube(&frees, {5, 0, 0}, 10),
                                    CountedCube(&frees, {30, 0, 0}, 10)};
  Owned<CBrepBody> united(UniteBodies(bodies));
  EXPECT_EQ(frees, 3);
  // Two overlapping cubes 15 x 10 x 10 and one apart.
  EXPECT_TRUE(test::IsSolidWithVolume(united.get(), 15.0 * 10 * 10 + 1000.0));
}

TEST(UniteBodies, FailedUnionEndsWithNull) {
  int frees = 0;
  // A cube without its bottom is no solid: the kernel refuses to unite it.
  CBrepBody* open = CountedCube(&frees, {5, 0, 0}, 10);
  // The open cube sits in the middle of the list, so the union fails with one operand still to
  // come.
  open->EraseFace(0);
  std::vector<CBrepBody*> bodies = {CountedCube(&frees, {0, 0, 0}, 10), open,
                                    CountedCube(&frees, {30, 0, 0}, 10)};
  // Carried on as a missing operand, the failure would come back as the last cube alone.
  EXPECT_EQ(UniteBodies(bodies), nullptr);
  // The operands are released on failure too. The test holds no owner for them, so a body skipped
  // here would leak.
  EXPECT_EQ(frees, 3);
}

// ---------------------------------------------------------------------------------------------
// Input checks and splits

CPolygon* WithLoopOf(CCurve2d* curve) {
  // Ownership passes along the chain: the loop takes the curve, the polygon takes the loop, and
  // the caller releases the polygon alone.
  CLoop* loop = new CLoop();
  loop->AddCurve(curve, false);
  return test::PolygonOf({loop});
}

TEST(IsLineArcPolygon, LinesAndArcsPass) {
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(EarthworkSlopeContext::IsLineArcPolygon(square.get()));
  Owned<CPolygon> circle(WithLoopOf(new CArc2d()));
  EXPECT_TRUE(EarthworkSlopeContext::IsLineArcPolygon(circle.get()));
}

// With no curve present there is none of a wrong kind, so the check passes; it does not ask for a
// usable outline.
TEST(IsLineArcPolygon, NoLoopsAndEmptyLoopsPass) {
  Owned<CPolygon> none(new CPolygon());
  EXPECT_TRUE(EarthworkSlopeContext::IsLineArcPolygon(none.get()));
  Owned<CPolygon> emptyLoop(test::PolygonOf({new CLoop()}));
  EXPECT_TRUE(EarthworkSlopeContext::IsLineArcPolygon(emptyLoop.get()));
}

TEST(IsLineArcPolygon, OtherCurvesFail) {
  Owned<CPolygon> ellipse(WithLoopOf(new CEllipse2d()));
  EXPECT_FALSE(EarthworkSlopeContext::IsLineArcPolygon(ellipse.get()));
  // One ellipse among lines, in a second loop.
  Owned<CPolygon> mixed(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // The first loop is all lines, so a check that stopped after one loop would accept this polygon.
  CLoop* loop = new CLoop();
  loop->AddCurve(new CEllipse2d(), false);
  mixed->AddLoop(loop, true);
  EXPECT_FALSE(EarthworkSlopeContext::IsLineArcPolygon(mixed.get()));
  // A null polygon fails, unlike a polygon without loops.
  EXPECT_FALSE(EarthworkSlopeContext::IsLineArcPolygon(nullptr));
}

TEST(SplitIntoOrientedLoops, HoleTurnedCounterClockwise) {
  Owned<CPolygon> polygon(
      test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                       test::LineLoop({{2, 2}, {2, 4}, {4, 4}, {4, 2}})}));  // clockwise hole
  std::vector<CPolygon*> loops;
  std::vector<bool> kept;
  EarthworkSlopeContext::SplitIntoOrientedLoops(polygon.get(), loops, kept);
  // The loop below indexes areas, which has two entries, by the position in loops.
  ASSERT_EQ(loops.size(), 2u);
  // One flag per loop, in the polygon's order: true where the loop kept its direction, false where
  // it was turned.
  EXPECT_EQ(kept, (std::vector<bool>{true, false}));
  const double areas[2] = {100.0, 4.0};
  for (size_t i = 0; i < loops.size(); ++i) {
    // The single-loop polygons belong to the caller, so each is released at the end of its pass.
    Owned<CPolygon> single(loops[i]);
    ASSERT_EQ(single->LoopCount(), 1);
    EXPECT_EQ(single->GetLoop(0)->ClockSign(), kCounterClockwise);
    EXPECT_DOUBLE_EQ(single->Area(), areas[i]);
  }
  // The caller's polygon is untouched.
  EXPECT_EQ(polygon->GetLoop(1)->ClockSign(), kClockwise);
}

// ---------------------------------------------------------------------------------------------
// CutBodyByPlane

struct CutCase {
  const char* name;
  double level;          // the plane z = level
  CVec3<double> normal;  // (0, 0, +-1)
  bool keepSide;
  double volume;  // of the part kept; 0 for none
};

class CutBodyByPlaneTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutBodyByPlaneTest, KeepsTheSideAsked) {
  const CutCase& c = GetParam();
  // The context works on this map through a pointer, so the map is declared first and outlives it.
  FaceTagMap tags;
  EarthworkSlopeContext context(&tags);
  CBrepBody* body = test::MakeCube(test::EdgeBinding::kAfterLoops, {0, 0, 0}, 10);
  // One tag for each of the cube's six faces.
  tags[body] = {1, 2, 4, 4, 4, 4};
  // The call replaces the pointer in body, so the old address is saved to look up its tags. The
  // entry has to go even in EverythingBelow, where the whole cube remains.
  const CBrepBody* original = body;
  CPlane plane;
  plane.Create({0, 0, c.level}, c.normal);
  context.CutBodyByPlane(body, &plane, c.keepSide);
  // Ownership is taken after the cut. An owner made earlier would release the original cube a
  // second time.
  Owned<CBrepBody> kept(body);
  // The released body's tags went with it.
  EXPECT_EQ(tags.count(const_cast<CBrepBody*>(original)), 0u);
  if (c.volume == 0) {
    EXPECT_EQ(body, nullptr);
    return;
  }
  // The plane z = 4 leaves 10 x 10 x 6 = 600 above and 10 x 10 x 4 = 400 below.
  EXPECT_TRUE(test::IsSolidWithVolume(body, c.volume, 1e-6));
}

// keepSide == up keeps the normal's side, so for a horizontal plane keepSide true keeps the part
// above it whichever way its normal points.
INSTANTIATE_TEST_SUITE_P(Cube, CutBodyByPlaneTest,
                         ::testing::Values(CutCase{"UpNormalKeepAbove", 4, {0, 0, 1}, true, 600},
                                           CutCase{"UpNormalKeepBelow", 4, {0, 0, 1}, false, 400},
                                           CutCase{"DownNormalKeepAbove", 4, {0, 0, -1}, true, 600},
                                           CutCase{
                                               "DownNormalKeepBelow", 4, {0, 0, -1}, false, 400},
                                           CutCase{"NothingAbove", 20, {0, 0, 1}, true, 0},
                                           CutCase{"EverythingBelow", 20, {0, 0, 1}, false, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutBodyByPlane, NullInputLeavesTheBody) {
  EarthworkSlopeContext context(nullptr);
  CBrepBody* body = test::MakeCube();
  const CBrepBody* original = body;
  context.CutBodyByPlane(body, nullptr, true);
  // Without a plane the call neither releases nor replaces the cube, so the test still has to
  // release it.
  Owned<CBrepBody> kept(body);
  EXPECT_EQ(body, original);
  // The call takes the pointer by reference, so a null body has to be passed as a variable.
  CBrepBody* none = nullptr;
  CPlane plane;
  context.CutBodyByPlane(none, &plane, true);
  EXPECT_EQ(none, nullptr);
}

// ---------------------------------------------------------------------------------------------
// CleanupOffsetIntervals

class CountedPolygon : public CPolygon {
 public:
  explicit CountedPolygon(int* frees) : m_frees(frees) {}
  void Free() override {
    ++*m_frees;
    CPolygon::Free();
  }

 private:
  int* m_frees;
};

// Clean-up takes over both the intervals and the polygon, which is why the test has no owner for
// either.
TEST(CleanupOffsetIntervals, DeletesEveryIntervalAndReleasesTheObjectOnce) {
  int frees = 0;
  std::vector<COffsetInterval*> intervals = {
      test::SquareInterval(0, 0.2), test::SquareInterval(0.4, 0.6), test::SquareInterval(0.8, 1)};
  CleanupOffsetIntervals(intervals, new CountedPolygon(&frees));
  EXPECT_EQ(intervals.size(), 3u);
  // The entries are set to null while the list keeps its length; this is what lets a second run
  // pass over them.
  for (const COffsetInterval* interval : intervals) EXPECT_EQ(interval, nullptr);
  EXPECT_EQ(frees, 1);
  // A second run (a guard firing after an explicit clean-up) deletes nothing twice.
  CleanupOffsetIntervals(intervals, nullptr);
  EXPECT_EQ(intervals.size(), 3u);
}

TEST(CleanupOffsetIntervals, AcceptsNullObjectAndEmptyList) {
  std::vector<COffsetInterval*> intervals = {test::SquareInterval(0.1, 0.3)};
  // A missing object must not stop the intervals from being deleted.
  CleanupOffsetIntervals(intervals, nullptr);
  EXPECT_EQ(intervals[0], nullptr);
  std::vector<COffsetInterval*> none;
  CleanupOffsetIntervals(none, nullptr);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace ormo
