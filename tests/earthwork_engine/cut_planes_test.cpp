// Trimming planes: the side of a curve against a line, the corner checks, and which supporting
// lines of the outer loop give a plane, on the band fixtures and on hand-made intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// ---------------------------------------------------------------------------------------------
// Side of a curve against a line

struct SideCase {
  const char* name;
  CCurve2d* (*curve)();
  int side;
};

class CurveSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(CurveSide, AgainstTheXAxis) {
  // The line runs from (0, 0) to (10, 0): its left is +y, and its carrier is unbounded.
  const CLine2d line(V2{0, 0}, V2{10, 0});
  Owned<CCurve2d> curve(GetParam().curve());
  EXPECT_EQ(ClassifyCurveSide(curve.get(), &line), GetParam().side);
}

CCurve2d* Segment(V2 a, V2 b) { return new CLine2d(a, b); }

INSTANTIATE_TEST_SUITE_P(
    Curves, CurveSide,
    ::testing::Values(
        SideCase{"LeftSegment",
                 [] {
                   return Segment({0, 1}, {10, 2});
                 },
                 kCurveSideLeft},
        SideCase{"RightSegment",
                 [] {
                   return Segment({0, -1}, {5, -3});
                 },
                 kCurveSideRight},
        SideCase{"OnTheLine",
                 [] {
                   return Segment({2, 0}, {5, 0});
                 },
                 kCurveSideOn},
        SideCase{"OnTheCarrierBeyondTheLine",
                 [] {
                   return Segment({20, 0}, {30, 0});
                 },
                 kCurveSideOn},
        SideCase{"Crossing",
                 [] {
                   return Segment({5, -1}, {5, 1});
                 },
                 kCurveSideCrossing},
        // A neighbour touches the line at the corner they share: it counts as its side.
        SideCase{"TouchingAtItsStartLeft",
                 [] {
                   return Segment({10, 0}, {10, 5});
                 },
                 kCurveSideLeft},
        SideCase{"TouchingAtItsEndLeft",
                 [] {
                   return Segment({3, 4}, {0, 0});
                 },
                 kCurveSideLeft},
        SideCase{"TouchingAtItsStartRight",
                 [] {
                   return Segment({10, 0}, {12, -3});
                 },
                 kCurveSideRight},
        // Below the line between its two crossings.
        SideCase{"ArcCrossingTwice",
                 [] {
                   return static_cast<CCurve2d*>(new CArc2d({5, 0.5}, 1, kPi, 2 * kPi, 1));
                 },
                 kCurveSideCrossing},
        SideCase{"ArcTangentFromAbove",
                 [] {
                   return static_cast<CCurve2d*>(new CArc2d({5, 1}, 1, kPi, 2 * kPi, 1));
                 },
                 kCurveSideLeft},
        // From (9, 0) below the line and back up across it at (11, 0).
        SideCase{"ArcStartingOnTheLineDippingBelow",
                 [] {
                   return static_cast<CCurve2d*>(
                       new CArc2d({10, 1}, std::sqrt(2.0), -0.75 * kPi, 0.25 * kPi, 1));
                 },
                 kCurveSideCrossing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveSide, NothingToJudge) {
  const CLine2d line(V2{0, 0}, V2{10, 0});
  EXPECT_EQ(ClassifyCurveSide(nullptr, &line), kCurveSideUnknown);
  Owned<CCurve2d> segment(Segment({0, 1}, {1, 1}));
  EXPECT_EQ(ClassifyCurveSide(segment.get(), nullptr), kCurveSideUnknown);
}

// ---------------------------------------------------------------------------------------------
// Band fixtures

class FixturePlanes : public ::testing::TestWithParam<int> {};

TEST_P(FixturePlanes, NoneWhereTheTopNeighboursStayInside) {
  test::BandRun run(test::GetBandFixture(GetParam()));
  SlopeEngine& engine = run.engine;
  ASSERT_TRUE(engine.ok);
  ASSERT_FALSE(engine.intervals.empty());
  engine.CollectCutPlanes();
  EXPECT_TRUE(engine.cutPlanes.empty());
  // Every corner that can be judged has both top neighbours of its top line on its left.
  std::vector<int> supporting;
  FindSupportingLines(engine.workingPolygon->GetLoop(0), supporting);
  for (const int i : supporting) {
    bool neighboursOnLeft = false;
    CoedgeKey top;
    if (!engine.CheckCutCorner({0, i}, neighboursOnLeft) || !engine.ChainedCounterpart({0, i}, top))
      continue;
    if (PolygonCurve(engine.offsetPolygon, top)->Type() != kCurve2dLine) continue;
    EXPECT_TRUE(neighboursOnLeft) << "coedge " << i;
  }
  engine.ReleaseCutPlanes();
}

INSTANTIATE_TEST_SUITE_P(F, FixturePlanes, ::testing::Range(1, 10),
                         [](const auto& info) { return "F" + std::to_string(info.param); });

TEST(CheckCutCorner, ReversedLineAndItsNeighbours) {
  // F3: the line (0,3) comes back reversed; neither it nor the lines beside it pass.
  test::BandRun run(test::GetBandFixture(3));
  ASSERT_EQ(run.engine.intervals.size(), 1u);
  for (const int i : {2, 3, 4}) {
    bool neighboursOnLeft = false;
    EXPECT_FALSE(run.engine.CheckCutCorner({0, i}, neighboursOnLeft)) << "coedge " << i;
  }
  bool neighboursOnLeft = false;
  EXPECT_TRUE(run.engine.CheckCutCorner({0, 0}, neighboursOnLeft));
  EXPECT_TRUE(neighboursOnLeft);
}

TEST(CollectCutPlanes, NoneWithoutIntervals) {
  SlopeEngine engine(nullptr);
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  engine.workingPolygon = square.get();
  engine.offsetPolygon = square.get();
  engine.slopes = {1, 1, 1, 1};
  engine.height = 1;
  engine.CollectCutPlanes();
  EXPECT_TRUE(engine.cutPlanes.empty());
  engine.workingPolygon = engine.offsetPolygon = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hand-made intervals

// The square [0,10]^2 as its bottom.
CPolygon* SquareOutline() { return test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// A top loop over the square: the line (1,1) -> (9,1) over the bottom side, an arc about (10, 2)
// that dips below that line's carrier and comes back up across it at (11, 1), then lines back
// to (1, 1).
CLoop* CrossingTopLoop() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d(V2{1, 1}, V2{9, 1}), false);
  loop->AddCurve(new CArc2d({10, 2}, std::sqrt(2.0), -0.75 * kPi, 0.25 * kPi, 1), false);
  loop->AddCurve(new CLine2d(V2{11, 3}, V2{1, 9}), false);
  loop->AddCurve(new CLine2d(V2{1, 9}, V2{1, 1}), false);
  return loop;
}

// A small counter-clockwise triangle whose first side runs along +x at y = 20.
CLoop* DecoyLoop() { return test::LineLoop({{20, 20}, {30, 20}, {25, 25}}); }

struct HandCase {
  const char* name;
  CCoord3<double> (*frame)();
};

class HandPlanes : public ::testing::TestWithParam<HandCase> {
 protected:
  // A run over working with one interval [0.4, 0.6] to end (its records given), the offset a
  // copy of end.
  static test::BandRun* Run(CPolygon* working, CPolygon* end, const test::CoedgeRecords& images,
                            const CCoord3<double>& frame, double height) {
    CPolygon* offset = end->Clone();
    auto* run =
        new test::BandRun(working, {test::HandInterval(0.4, 0.6, working->Clone(), end, images)},
                          height, frame, offset);
    run->engine.slopes.assign(working->CoedgeCount(), -1);
    return run;
  }
  // The plane contains the bottom line from a to b and the top line from c to d (points in the
  // frame, the top ones at height h), has a unit normal and the inside point on its negative
  // side.
  static void ExpectPlaneThrough(const CPlane* plane, const CCoord3<double>& frame, V2 a, V2 b,
                                 V2 c, V2 d, double h, V2 inside) {
    ASSERT_NE(plane, nullptr);
    double A = 0, B = 0, C = 0, D = 0;
    plane->GetCoef(A, B, C, D);
    EXPECT_NEAR(std::sqrt(A * A + B * B + C * C), 1.0, 1e-12);
    const auto distance = [&](V2 p, double z) {
      const V3 q = frame.LocalToWorld(V3{p.x, p.y, z});
      return A * q.x + B * q.y + C * q.z + D;
    };
    for (const V2& p : {a, b}) EXPECT_NEAR(distance(p, 0), 0.0, 1e-9);
    for (const V2& p : {c, d}) EXPECT_NEAR(distance(p, h), 0.0, 1e-9);
    EXPECT_LT(distance(inside, 0), 0.0);
  }
};

// The top polygons over the square, with the records of its coedges.
struct TopLayout {
  const char* name;
  CPolygon* (*top)();
  test::CoedgeRecords images;
};

TEST_P(HandPlanes, ArcNeighbourCrossingTheTopLine) {
  // Only the bottom side gets a plane: the left side's top neighbours stay on its left, the
  // right side rises to an arc and the back side to a line of another direction. Where the
  // outer loop splits, the bottom side's top line is coedge 0 of loop 1, while loop 0 holds a
  // line of the same direction elsewhere: the plane goes through the top line itself.
  const std::vector<TopLayout> layouts = {
      {"OneLoop",
       [] { return test::PolygonOf({CrossingTopLoop()}); },
       {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}},
      {"TopLineInAnotherLoop",
       [] {
         return test::PolygonOf({DecoyLoop(), CrossingTopLoop()});
       },
       {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}},
  };
  const CCoord3<double> frame = GetParam().frame();
  for (const TopLayout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::unique_ptr<test::BandRun> run(Run(SquareOutline(), layout.top(), layout.images, frame, 4));
    SlopeEngine& engine = run->engine;
    engine.CollectCutPlanes();
    ASSERT_EQ(engine.cutPlanes.size(), 1u);
    ExpectPlaneThrough(engine.cutPlanes[0], frame, {0, 0}, {10, 0}, {1, 1}, {9, 1}, 4, {5, 5});
    engine.ReleaseCutPlanes();
  }
}

TEST_P(HandPlanes, InnerLoopsNeverGivePlanes) {
  // The crossing configuration as loop 1 (a second outline beside a plain square): nothing.
  const CCoord3<double> frame = GetParam().frame();
  CPolygon* working = test::PolygonOf({test::LineLoop({{-30, 0}, {-20, 0}, {-20, 10}, {-30, 10}}),
                                       test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}})});
  CPolygon* end = test::PolygonOf(
      {test::LineLoop({{-29, 1}, {-21, 1}, {-21, 9}, {-29, 9}}), CrossingTopLoop()});
  std::unique_ptr<test::BandRun> run(
      Run(working, end, {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}}, frame,
          4));
  run->engine.CollectCutPlanes();
  EXPECT_TRUE(run->engine.cutPlanes.empty());
}

CCoord3<double> Identity() { return CCoord3<double>(); }

INSTANTIATE_TEST_SUITE_P(Frames, HandPlanes,
                         ::testing::Values(HandCase{"Upright", Identity},
                                           HandCase{"Tilted", test::TiltedFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckCutCorner, LevelEdgeBeforeAWideningOneWhoseSuccessorMovedOn) {
  // Coedge 0 keeps its value 0, coedge 1 widens (-1) and its top counterpart lies one place on
  // (a coedge was inserted between them at the top): the corner was rebuilt, no plane.
  CPolygon* top = test::LinePolygon({{0, 0}, {10, 0}, {10.5, 0.5}, {10.5, 10}, {0, 10}});
  std::unique_ptr<test::BandRun> run(new test::BandRun(
      SquareOutline(),
      {test::HandInterval(0.4, 0.6, SquareOutline(), top, {{{0, 0}, {0, 2}, {0, 3}, {0, 4}}})}, 4,
      CCoord3<double>(), top->Clone()));
  SlopeEngine& engine = run->engine;
  engine.slopes = {0, -1, 0, 0};
  bool neighboursOnLeft = false;
  EXPECT_FALSE(engine.CheckCutCorner({0, 0}, neighboursOnLeft));
  // The same corner with a level successor passes.
  engine.slopes = {0, 0, 0, 0};
  EXPECT_TRUE(engine.CheckCutCorner({0, 0}, neighboursOnLeft));
  // With the successor in its place it passes too.
  std::unique_ptr<test::BandRun> kept(
      new test::BandRun(SquareOutline(),
                        {test::HandInterval(0.4, 0.6, SquareOutline(), SquareOutline(),
                                            {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}})},
                        4, CCoord3<double>(), SquareOutline()));
  kept->engine.slopes = {0, -1, 0, 0};
  EXPECT_TRUE(kept->engine.CheckCutCorner({0, 0}, neighboursOnLeft));
}

TEST(CheckCutCorner, CoedgeWithoutCounterpart) {
  std::unique_ptr<test::BandRun> run(
      new test::BandRun(SquareOutline(),
                        {test::HandInterval(0.4, 0.6, SquareOutline(), SquareOutline(),
                                            {{{0, 0}, {-1, -1}, {0, 2}, {0, 3}}})},
                        4, CCoord3<double>(), SquareOutline()));
  run->engine.slopes = {1, 1, 1, 1};
  bool neighboursOnLeft = false;
  // Coedge 1 is the successor of 0 and the predecessor of 2.
  EXPECT_FALSE(run->engine.CheckCutCorner({0, 0}, neighboursOnLeft));
  EXPECT_FALSE(run->engine.CheckCutCorner({0, 2}, neighboursOnLeft));
  EXPECT_TRUE(run->engine.CheckCutCorner({0, 3}, neighboursOnLeft));
  EXPECT_FALSE(run->engine.CheckCutCorner({0, 7}, neighboursOnLeft));
}

}  // namespace
}  // namespace ormo
