// The stepped offset intervals of the working polygon: the retry at a finer step, the images of
// coedges through an interval, the index map's advance and the alignment of circle seams.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/engine_test_access.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Owned;

// Deletes the intervals and releases the offset polygon of an engine at the end of a test.
struct OffsetResults {
  SlopeEngine& engine;
  ~OffsetResults() { engine.ReleaseOffsetResults(); }
};

// ---------------------------------------------------------------------------------------------
// HasSeparatedIntervals

struct SeparationCase {
  const char* name;
  std::vector<std::pair<double, double>> intervals;
  bool separated;
};

class HasSeparatedIntervalsTest : public ::testing::TestWithParam<SeparationCase> {};

TEST_P(HasSeparatedIntervalsTest, TouchingPairsFail) {
  std::vector<COffsetInterval*> intervals;
  for (const auto& [s, e] : GetParam().intervals) intervals.push_back(test::SquareInterval(s, e));
  EXPECT_EQ(HasSeparatedIntervals(intervals), GetParam().separated);
  CleanupOffsetIntervals(intervals, nullptr);
}

// The test is on the square of the length tolerance: a gap of 1e-11 (above 1e-12) counts.
INSTANTIATE_TEST_SUITE_P(
    Lists, HasSeparatedIntervalsTest,
    ::testing::Values(
        SeparationCase{"None", {}, true}, SeparationCase{"One", {{0.2, 0.4}}, true},
        SeparationCase{"Touching", {{0, 0.4}, {0.4, 1}}, false},
        SeparationCase{"Apart", {{0, 0.4}, {0.5, 1}}, true},
        SeparationCase{"ApartByMoreThanTheSquaredTolerance", {{0, 0.4}, {0.4 + 1e-11, 1}}, true},
        SeparationCase{"SecondPairTouching", {{0, 0.2}, {0.3, 0.5}, {0.5, 0.6}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// ComputeOffsetIntervals

// A stepped offset that records the step tolerances it is asked for and gives two intervals,
// touching on the first `touchingCalls` calls and apart afterwards.
std::vector<double> g_stepTolerances;
size_t g_touchingCalls = 0;

CPolygon* RecordingStepOffset(CPolygon* polygon, const std::vector<double>&,
                              std::vector<COffsetInterval*>& intervals, double stepTolerance) {
  g_stepTolerances.push_back(stepTolerance);
  const bool touching = g_stepTolerances.size() <= g_touchingCalls;
  intervals.push_back(test::SquareInterval(0, 0.4));
  intervals.push_back(test::SquareInterval(touching ? 0.4 : 0.5, 1));
  return polygon->Clone();
}

struct RetryCase {
  const char* name;
  size_t touchingCalls;
  std::vector<double> stepTolerances;  // asked for, in order
  bool ok;
  double secondStart;
};

class ComputeOffsetIntervalsRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(ComputeOffsetIntervalsRetry, FinerStepWhenIntervalsTouch) {
  const RetryCase& c = GetParam();
  g_stepTolerances.clear();
  g_touchingCalls = c.touchingCalls;
  SlopeEngine engine(nullptr);
  SlopeEngineTestAccess::SetStepOffset(engine, &RecordingStepOffset);
  Owned<CPolygon> polygon(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  engine.workingPolygon = polygon.get();
  engine.slopes = {1, 1, 1, 1};
  engine.ok = true;
  OffsetResults release{engine};
  engine.ComputeOffsetIntervals();
  engine.workingPolygon = nullptr;

  EXPECT_EQ(g_stepTolerances, c.stepTolerances);
  EXPECT_EQ(engine.ok, c.ok);
  // The last results stay, also when they still touch (earlier ones were released: ASan).
  ASSERT_EQ(engine.intervals.size(), 2u);
  EXPECT_EQ(engine.intervals[1]->Start(), c.secondStart);
  EXPECT_NE(engine.offsetPolygon, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ComputeOffsetIntervalsRetry,
    ::testing::Values(RetryCase{"ApartAtOnce", 0, {0.001}, true, 0.5},
                      RetryCase{"ApartAfterTheRetry", 1, {0.001, 0.0001}, true, 0.5},
                      RetryCase{"StillTouching", 2, {0.001, 0.0001}, false, 0.4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputeOffsetIntervals, KernelOffsetWithAnEvent) {
  // A rectangle with a chamfered corner: the chamfer, 5 sqrt(2) long between two corners of
  // 135 degrees, shortens by 2 tan(pi / 8) per mm of offset and vanishes at about 8.5 mm of 15.
  SlopeEngine engine(nullptr);
  Owned<CPolygon> polygon(test::LinePolygon({{0, 0}, {100, 0}, {100, 55}, {95, 60}, {0, 60}}));
  engine.workingPolygon = polygon.get();
  engine.slopes = {15, 15, 15, 15, 15};
  engine.ok = true;
  OffsetResults release{engine};
  engine.ComputeOffsetIntervals();
  engine.workingPolygon = nullptr;
  EXPECT_TRUE(engine.ok);
  ASSERT_FALSE(engine.intervals.empty());
  EXPECT_TRUE(HasSeparatedIntervals(engine.intervals));
  ASSERT_NE(engine.offsetPolygon, nullptr);
  EXPECT_EQ(engine.offsetPolygon->CoedgeCount(), 4);
  const double vanishing = 5 * std::sqrt(2.0) / (2 * std::tan(kPi / 8)) / 15;
  EXPECT_LT(engine.intervals[0]->Start(), vanishing);
  EXPECT_GT(engine.intervals[0]->End(), vanishing);
}

// ---------------------------------------------------------------------------------------------
// Images through an interval

// An interval over the unit square whose start map says that start coedge 1 comes from coedge 3
// of the polygon below, and whose end map sends coedge 3 to coedge 2 and coedge 0 nowhere.
COffsetInterval* ShuffledInterval(double s) {
  COffsetInterval* interval = test::SquareInterval(s, 0.9);
  interval->StartMap()->SetInitCoedge(0, 1, {0, 3});
  interval->EndMap()->SetCOffsetCoedge(0, 3, {0, 2});
  interval->EndMap()->SetCOffsetCoedge(0, 0, kNoCoedge);
  return interval;
}

TEST(IntervalImage, ThroughTheStartMapAboveTheBase) {
  std::vector<COffsetInterval*> intervals = {ShuffledInterval(0.3)};
  CoedgeKey image;
  EXPECT_TRUE(IntervalImage(*intervals[0], {0, 1}, image));
  EXPECT_EQ(image, CoedgeKey(0, 2));
  // Exactly at the tolerance the interval does not start at the base.
  std::vector<COffsetInterval*> atTolerance = {ShuffledInterval(g_DistEpsilon)};
  EXPECT_TRUE(IntervalImage(*atTolerance[0], {0, 1}, image));
  EXPECT_EQ(image, CoedgeKey(0, 2));
  CleanupOffsetIntervals(intervals, nullptr);
  CleanupOffsetIntervals(atTolerance, nullptr);
}

TEST(IntervalImage, AtTheBaseTheStartPolygonIsTheBase) {
  std::vector<COffsetInterval*> intervals = {ShuffledInterval(0.0)};
  CoedgeKey image;
  EXPECT_TRUE(IntervalImage(*intervals[0], {0, 1}, image));
  EXPECT_EQ(image, CoedgeKey(0, 1));
  EXPECT_FALSE(IntervalImage(*intervals[0], {0, 0}, image));
  EXPECT_EQ(image, kNoCoedge);
  EXPECT_FALSE(IntervalImage(*intervals[0], {2, 0}, image));
  CleanupOffsetIntervals(intervals, nullptr);
}

// ---------------------------------------------------------------------------------------------
// AdvanceIndexMap

TEST(AdvanceIndexMap, EachEntryMovesOnce) {
  COffsetCoedgeMap endMap;
  endMap.Resize({3, 2}, {3, 1});
  endMap.SetCOffsetCoedge(0, 0, {0, 1});  // 0 -> 1 and 1 -> 2: (0, 0) must not reach (0, 2)
  endMap.SetCOffsetCoedge(0, 1, {0, 2});
  endMap.SetCOffsetCoedge(0, 2, {1, 0});
  endMap.SetCOffsetCoedge(1, 0, {0, 0});  // (1, 1) vanishes: its record stays (-1, -1)
  CoedgeKeyMap map = {{{0, 0}, {0, 0}}, {{0, 1}, {0, 1}}, {{0, 2}, {0, 2}},
                      {{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}, {{2, 0}, kNoCoedge}};
  SlopeEngine::AdvanceIndexMap(map, endMap);
  const CoedgeKeyMap expected = {{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}},    {{0, 2}, {1, 0}},
                                 {{1, 0}, {0, 0}}, {{1, 1}, kNoCoedge}, {{2, 0}, kNoCoedge}};
  EXPECT_EQ(map, expected);
}

// ---------------------------------------------------------------------------------------------
// AlignIntervalSeams

CVec2<double> OnCircle(double radius, double angle) {
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

const CCurve2d* OnlyCurve(const CPolygon* polygon) { return polygon->GetCurve(0, 0); }

TEST(AlignIntervalSeams, FullCirclesFollowTheSeamBelowThemAcrossTheGap) {
  // A circle of radius 10 (seam at angle 0) shrinks to 8 inside the interval (seam at 1 rad) and
  // to 5 at the full height (seam at 2 rad).
  SlopeEngine engine(nullptr);
  CPolygon* start = test::PolygonOf({test::CircleLoop({0, 0}, 10, 0.0)});
  CPolygon* end = test::PolygonOf({test::CircleLoop({0, 0}, 8, 1.0)});
  auto* startMap = new COffsetCoedgeMap();
  startMap->InitOneToOneMap(start);
  auto* endMap = new COffsetCoedgeMap();
  endMap->InitOneToOneMap(end);
  engine.intervals = {test::IntervalOf(0.2, 0.4, start, end, startMap, endMap)};
  engine.offsetPolygon = test::PolygonOf({test::CircleLoop({0, 0}, 5, 2.0)});
  OffsetResults release{engine};

  engine.AlignIntervalSeams();
  const CCurve2d* inside = OnlyCurve(end);
  EXPECT_VEC_NEAR(inside->StartPoint(), OnCircle(8, 0), 1e-9);
  EXPECT_NEAR(inside->Length(), 2 * kPi * 8, 1e-9);
  const CCurve2d* top = OnlyCurve(engine.offsetPolygon);
  EXPECT_VEC_NEAR(top->StartPoint(), OnCircle(5, 0), 1e-9);
  EXPECT_NEAR(top->Length(), 2 * kPi * 5, 1e-9);
}

TEST(AlignIntervalSeams, CircleClosingAnArcStartsAtTheArcsGap) {
  // An arc of radius 10 over the angles [0, 4] (closed by its chord) becomes a full circle of
  // radius 8 whose seam lies at 1 rad; the chord vanishes.
  SlopeEngine engine(nullptr);
  CLoop* loop = new CLoop();
  loop->AddCurve(new CArc2d(CVec2<double>{0, 0}, 10.0, 0.0, 4.0, 1), false);
  loop->AddCurve(new CLine2d(OnCircle(10, 4.0), OnCircle(10, 0.0)), false);
  CPolygon* start = test::PolygonOf({loop});
  CPolygon* end = test::PolygonOf({test::CircleLoop({0, 0}, 8, 1.0)});
  auto* startMap = new COffsetCoedgeMap();
  startMap->InitOneToOneMap(start);
  auto* endMap = new COffsetCoedgeMap();
  endMap->Resize(start, end);
  endMap->SetCOffsetCoedge(0, 0, {0, 0});
  engine.intervals = {test::IntervalOf(0.0, 1.0, start, end, startMap, endMap)};
  OffsetResults release{engine};

  engine.AlignIntervalSeams();
  // The arc's ends meet in the middle of its gap, at angle (4 + 2 pi) / 2.
  const CCurve2d* circle = OnlyCurve(end);
  EXPECT_VEC_NEAR(circle->StartPoint(), OnCircle(8, 2.0 + kPi), 1e-9);
  EXPECT_NEAR(circle->Length(), 2 * kPi * 8, 1e-9);
}

}  // namespace
}  // namespace ormo
