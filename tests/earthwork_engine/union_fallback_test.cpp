// The union of stepped frusta: which frusta are stacked over the kernel's stepped offset
// intervals (each case first checks the intervals it got, then the body's volume against the
// sum of the frusta's volumes computed from the polygons and heights used), the base of the
// stack, the guards against a stack with a piece missing, and the merge of close intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/owned.h"
#include "support/slope_fixtures.h"

namespace ormo {
namespace {

using test::OffsetFrustumVolume;
using test::Owned;
using V2 = CVec2<double>;
using Span = std::pair<double, double>;

std::vector<Span> SpansOf(const std::vector<COffsetInterval*>& intervals) {
  std::vector<Span> spans;
  for (const COffsetInterval* interval : intervals)
    spans.emplace_back(interval->Start(), interval->End());
  return spans;
}

// The kernel's stepped offset of a polygon at the fallback's step, held for the test.
struct SteppedOffset {
  SteppedOffset(CPolygon* polygon, const std::vector<double>& values)
      : top(StepOffset_A(polygon, values, intervals, 0.001)) {}
  SteppedOffset(const SteppedOffset&) = delete;
  SteppedOffset& operator=(const SteppedOffset&) = delete;
  ~SteppedOffset() { CleanupOffsetIntervals(intervals, top); }

  const COffsetInterval& operator[](size_t i) const { return *intervals.at(i); }
  std::vector<Span> Spans() const { return SpansOf(intervals); }

  std::vector<COffsetInterval*> intervals;
  CPolygon* top;
};

void ExpectSpans(const std::vector<Span>& got, const std::vector<Span>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << "interval " << i;
    EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << "interval " << i;
  }
}

CPolygon* Square(double x0, double y0, double side) {
  return test::LinePolygon({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

CPolygon* Square100() { return Square(0, 0, 100); }
CPolygon* Square10() { return Square(0, 0, 10); }
CPolygon* F1() { return test::GetBandFixture(1).polygon(); }
CPolygon* F5() { return test::GetBandFixture(5).polygon(); }
CPolygon* F6() { return test::GetBandFixture(6).polygon(); }

// The square [0,100]^2 with two clockwise square holes that collapse at 1/2 (side 4 about
// (50,50)) and at 3/4 (side 6 about (20,20)) under the values kTwoHolesValues.
CPolygon* TwoHoles() {
  return test::PolygonOf({test::LineLoop({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
                          test::LineLoop({{48, 48}, {48, 52}, {52, 52}, {52, 48}}),
                          test::LineLoop({{17, 17}, {17, 23}, {23, 23}, {23, 17}})});
}
const std::vector<double> kTwoHolesValues = {-1, -1, -1, -1, -4, -4, -4, -4, -4, -4, -4, -4};

// The lowest and highest height above the frame's XY plane of the ends of the body's edges.
Span HeightRange(const CBrepBody& body, const CCoord3<double>& frame) {
  Span range{1e300, -1e300};
  for (int e = 0; e < body.EdgeCount(); ++e) {
    const CCurve3d* curve = body.GetEdge(e)->Curve();
    for (const CVec3<double>& p : {curve->StartPoint(), curve->EndPoint()}) {
      const double z = frame.WorldToLocal(p).z;
      range = {std::min(range.first, z), std::max(range.second, z)};
    }
  }
  return range;
}

// ---------------------------------------------------------------------------------------------
// Stacks over the kernel's intervals

// The volume the stack should have, from the polygon, the kernel's intervals and the offset.
using ExpectedVolume = double (*)(const CPolygon& polygon, const SteppedOffset& o, double H);

struct StackCase {
  const char* name;
  CPolygon* (*polygon)();
  std::vector<double> values;
  double height;
  std::vector<Span> intervals;  // what the kernel brackets
  ExpectedVolume expected;
  double figure;     // the stack's volume as a number (mm^3)
  double figureTol;  // to its last printed digit
  double top = 1.0;  // the stack's top, a fraction of the height
};

class UnionStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(UnionStack, VolumeIsTheSumOfItsFrusta) {
  const StackCase& c = GetParam();
  Owned<CPolygon> polygon(c.polygon());
  SteppedOffset offset(polygon.get(), c.values);
  ASSERT_NE(offset.top, nullptr);
  ExpectSpans(offset.Spans(), c.intervals);
  const double expected = c.expected(*polygon, offset, c.height);
  EXPECT_NEAR(expected, c.figure, c.figureTol);

  // The stack rises along the frame's Z from its XY plane, also in a frame tilted far from the
  // origin.
  for (const CCoord3<double>& frame : {CCoord3<double>(), test::TiltedFrame()}) {
    SlopeEngine engine(nullptr);
    Owned<CBrepBody> body(engine.StepOffsetUnionFallback(frame, polygon.get(), c.values, c.height));
    EXPECT_TRUE(test::IsSolidWithVolume(body.get(), expected, 1e-9));
    ASSERT_NE(body, nullptr);
    const auto [low, high] = HeightRange(*body, frame);
    EXPECT_NEAR(low, 0.0, 1e-9);
    EXPECT_NEAR(high, c.top * c.height, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnionStack,
    ::testing::Values(
        // No event: the frustum from the square to its offset, 10/6 (4·100^2 + 2·102^2 + 400).
        StackCase{"NoInterval",
                  Square100,
                  {-1, -1, -1, -1},
                  10,
                  {},
                  [](const CPolygon& p, const SteppedOffset& o, double H) {
                    return OffsetFrustumVolume(p, *o.top, H);
                  },
                  102013.33,
                  0.005},
        // The hole collapses at 1/2: the frustum up to the interval's start polygon placed at
        // H·e0, then the one from its end polygon to the offset (the exact slope 101,986.67).
        StackCase{"HoleCollapsing",
                  F6,
                  test::GetBandFixture(6).values,
                  10,
                  {{0.4995, 0.5005}},
                  [](const CPolygon& p, const SteppedOffset& o, double H) {
                    const double e0 = o[0].End();
                    return OffsetFrustumVolume(p, *o[0].StartPolygon(), H * e0) +
                           OffsetFrustumVolume(*o[0].EndPolygon(), *o.top, H * (1 - e0));
                  },
                  101985.61,
                  0.005},
        // A connector from 0+: one frustum from the interval's end polygon on the base to the
        // offset, 190 - 10·e0 (the exact slope less the sliver below the end polygon).
        StackCase{"ConnectorAtTheBase",
                  F5,
                  test::GetBandFixture(5).values,
                  2,
                  {{0, 0.0005}},
                  [](const CPolygon&, const SteppedOffset& o, double H) {
                    return OffsetFrustumVolume(*o[0].EndPolygon(), *o.top, H);
                  },
                  189.995,
                  0.0005},
        // F1 with values and height 1.7078: the chamfer vanishes at 0.99959, in an interval
        // that ends at the top: one frustum from the polygon to its start polygon over H (the
        // exact slope is 118.80511).
        StackCase{"EventAtTheTop",
                  F1,
                  std::vector<double>(5, 1.7078),
                  1.7078,
                  {{(1 + std::sqrt(2.0) / 2) / 1.7078 - 0.0005, 1.0}},
                  [](const CPolygon& p, const SteppedOffset& o, double H) {
                    return OffsetFrustumVolume(p, *o[0].StartPolygon(), H);
                  },
                  118.8457,
                  0.00005},
        // Everything vanishes at 1/2 (the top is empty): one frustum from the square to the
        // 0.01 x 0.01 start polygon at H·e0 = 5.005 (the pyramid is 166.67).
        StackCase{"Pyramid",
                  Square10,
                  {10, 10, 10, 10},
                  10,
                  {{0.4995, 0.5005}},
                  [](const CPolygon& p, const SteppedOffset& o, double H) {
                    return OffsetFrustumVolume(p, *o[0].StartPolygon(), H * o[0].End());
                  },
                  167.0003,
                  0.00005,
                  0.5005},
        // Two holes collapsing at 1/2 and 3/4; at H = 8 no interior step is tall enough
        // (d·H <= 10): the last frustum starts at the first interval's end (the exact slope,
        // 8/6·61208 less the holes' pyramids 16·4/3 and 36·6/3, is 81,517.33).
        StackCase{"LowStepsAreSkipped",
                  TwoHoles,
                  kTwoHolesValues,
                  8,
                  {{0.4995, 0.5005}, {0.7495, 0.7505}},
                  [](const CPolygon& p, const SteppedOffset& o, double H) {
                    const double e0 = o[0].End();
                    return OffsetFrustumVolume(p, *o[0].StartPolygon(), H * e0) +
                           OffsetFrustumVolume(*o[1].EndPolygon(), *o.top, H * (1 - e0));
                  },
                  81721.83,
                  0.005},
        // At H = 80 the step between the events is 20 mm: three frusta (the exact slope is
        // 815,173.33).
        StackCase{"TallStepIsBuilt",
                  TwoHoles,
                  kTwoHolesValues,
                  80,
                  {{0.4995, 0.5005}, {0.7495, 0.7505}},
                  [](const CPolygon& p, const SteppedOffset& o, double H) {
                    const double e0 = o[0].End();
                    const double e1 = o[1].End();
                    return OffsetFrustumVolume(p, *o[0].StartPolygon(), H * e0) +
                           OffsetFrustumVolume(*o[0].EndPolygon(), *o[1].StartPolygon(),
                                               H * (e1 - e0)) +
                           OffsetFrustumVolume(*o[1].EndPolygon(), *o.top, H * (1 - e1));
                  },
                  815159.62,
                  0.005}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnionFallback, CircleMergingIntoTheOutlineThroughTheDriver) {
  // F8: the hole touches the left side at 5/8 of the height; the band engine gives up there, and
  // the union stacks the frustum below the event on the one above it (the exact region 115.8904).
  const test::BandFixture& f8 = test::GetBandFixture(8);
  Owned<CPolygon> polygon(f8.polygon());
  SteppedOffset offset(polygon.get(), f8.values);
  ExpectSpans(offset.Spans(), {{0.6245, 0.6255}});
  const double e0 = offset[0].End();
  const double expected =
      OffsetFrustumVolume(*polygon, *offset[0].StartPolygon(), f8.height * e0) +
      OffsetFrustumVolume(*offset[0].EndPolygon(), *offset.top, f8.height * (1 - e0));
  EXPECT_NEAR(expected, 115.9426, 0.00005);

  EarthworkSlopeContext context(nullptr);
  Owned<CBrepBody> body(
      context.BuildSlopeWithFallbacks(CCoord3<double>(), polygon.get(), f8.values, f8.height));
  // Above the event the cone of the arc meets the planes of the sides in curved lateral edges,
  // whose faces both volume integrations take to about 1e-8.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), expected, 1e-7));
}

TEST(UnionFallback, CircleMergingIntoTheOutlineWithOutputs) {
  // F8 with outputs: the union's body, its top face as the top polygon, and the map of every
  // input coedge to the top coedge that comes from it.
  const test::BandFixture& f8 = test::GetBandFixture(8);
  Owned<CPolygon> polygon(f8.polygon());
  EarthworkSlopeContext context(nullptr);
  test::SlopeOutputs out;
  Owned<CBrepBody> body(context.BuildSlopeWithCoedgeMap(CCoord3<double>(), polygon.get(), f8.values,
                                                        f8.height, &out.top, &out.map));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), 115.94262, 1e-6));

  // The square [2,8]^2 less the part of the disc of radius 2.5 about (3,5) right of x = 2.
  const double r = 2.5, d = 1;
  const double cap = r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
  ASSERT_NE(out.top, nullptr);
  EXPECT_NEAR(std::fabs(out.top->Area()), 36 - (kPi * r * r - cap), 1e-9);

  // The top polygon's numbering is the kernel's offset's.
  CPolygon* top = nullptr;
  std::unique_ptr<COffsetCoedgeMap> chained(
      PolygonOffset(polygon.get(), top, f8.values, kOffsetConnectSharp, 0));
  Owned<CPolygon> releaseTop(top);
  ASSERT_NE(chained, nullptr);
  ASSERT_NE(out.map, nullptr);
  const test::CoedgeRecords records = test::InitialRecords(*out.map);
  EXPECT_EQ(records, test::InitialRecords(*chained));
  ASSERT_EQ(records.size(), 2u);
  // The circle became the open arc of loop 0.
  const auto [arcLoop, arcIndex] = records[1][0];
  EXPECT_EQ(arcLoop, 0);
  const CCurve2d* arc = top->GetCurve(arcIndex, arcLoop);
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->Type(), kCurve2dArc);
  EXPECT_NEAR(static_cast<const CArc2d*>(arc)->Radius(), r, 1e-9);
  // The left side, running down from (0, 10), maps to its upper piece on x = 2.
  const auto [leftLoop, leftIndex] = records[0][3];
  const CCurve2d* left = top->GetCurve(leftIndex, leftLoop);
  ASSERT_NE(left, nullptr);
  EXPECT_NEAR(left->StartPoint().x, 2, 1e-9);
  EXPECT_NEAR(left->StartPoint().y, 8, 1e-9);
  EXPECT_NEAR(left->EndPoint().y, 5 + std::sqrt(r * r - d * d), 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Random outlines through the driver

// The exact slope's volume: the integral over the height of the area of the kernel's offset at
// each level, by Simpson's rule over 200 steps (the area is piecewise quadratic and C1).
double SlopeVolumeBySimpson(CPolygon* polygon, const std::vector<double>& values, double H) {
  const int steps = 200;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    std::vector<double> level = values;
    for (double& d : level) d *= static_cast<double>(i) / steps;
    CPolygon* offset = nullptr;
    delete PolygonOffset(polygon, offset, level, kOffsetConnectSharp, 0);
    Owned<CPolygon> releaseOffset(offset);
    if (!offset) return -1;
    sum += (i == 0 || i == steps ? 1 : i % 2 ? 4 : 2) * offset->Area();
  }
  return H * sum / (3.0 * steps);
}

// A star-shaped outline of n vertices about (50, 50), radii in [15, 50].
CPolygon* RandomStar(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> angle(0, kTwoPi), radius(15, 50);
  std::vector<double> angles(n);
  for (double& a : angles) a = angle(random);
  std::sort(angles.begin(), angles.end());
  std::vector<V2> points;
  for (const double a : angles) {
    const double r = radius(random);
    points.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
  }
  return test::LinePolygon(points);
}

// A comb of `teeth` teeth 8 wide, 6 apart and 20 to 40 high on a base 10 high, its ends running
// straight up from the base.
CPolygon* RandomComb(std::mt19937& random, int teeth) {
  std::uniform_real_distribution<double> height(20, 40);
  const double width = 8, gap = 6, length = teeth * width + (teeth - 1) * gap;
  std::vector<V2> points = {{0, 0}, {length, 0}};
  for (int k = teeth - 1; k >= 0; --k) {
    const double x0 = k * (width + gap), top = 10 + height(random);
    points.push_back({x0 + width, top});
    points.push_back({x0, top});
    if (k > 0) {
      points.push_back({x0, 10});
      points.push_back({x0 - gap, 10});
    }
  }
  return test::LinePolygon(points);
}

TEST(UnionFallback, EveryRandomOutlineGetsABody) {
  // Stars of 8 to 32 vertices shrinking and growing by 3 mm and combs whose teeth vanish or whose
  // gaps close (5 mm), 1 m high: every one gets a valid closed body from the driver, within
  // 1e-6 of the exact slope when the band engine built it and 5e-3 when the union did. (The
  // union builds no step of 10 mm or less: at a height of 10 mm it is one frustum below the
  // first event and one above the last, and off by several percent where events spread.)
  std::mt19937 random(20250);
  std::uniform_int_distribution<int> vertices(8, 32), teeth(3, 6);
  const double H = 1000;
  int byBandEngine = 0, byUnion = 0;
  for (int k = 0; k < 10; ++k) {
    const bool star = k < 7;
    Owned<CPolygon> polygon(star ? RandomStar(random, vertices(random))
                                 : RandomComb(random, teeth(random)));
    const double v = (star ? 3.0 : 5.0) * (k % 2 ? -1 : 1);
    const std::vector<double> values(polygon->CoedgeCount(), v);
    SCOPED_TRACE("outline " + std::to_string(k) + ", " + std::to_string(polygon->CoedgeCount()) +
                 " coedges, value " + std::to_string(v));
    SlopeEngine band(nullptr);
    Owned<CBrepBody> bandBody(band.TryBandEngine(CCoord3<double>(), polygon.get(), values, H));
    const bool fromBand = bandBody != nullptr;
    (fromBand ? byBandEngine : byUnion)++;

    EarthworkSlopeContext context(nullptr);
    Owned<CBrepBody> body(
        context.BuildSlopeWithFallbacks(CCoord3<double>(), polygon.get(), values, H));
    const double exact = SlopeVolumeBySimpson(polygon.get(), values, H);
    EXPECT_TRUE(test::IsSolidWithVolume(body.get(), exact, fromBand ? 1e-6 : 5e-3))
        << (fromBand ? "band engine" : "union");
    if (body)
      std::printf("outline %d (%d coedges, value %g): %s, volume off by %.1e\n", k,
                  polygon->CoedgeCount(), v, fromBand ? "band engine" : "union",
                  (BodyVolume(*body) - exact) / exact);
  }
  std::printf("random outlines: %d by the band engine, %d by the union\n", byBandEngine, byUnion);
  EXPECT_GT(byUnion, 0);
}

// The square [0,10]^2 grown by t on every side.
CPolygon* GrownSquare(double t) { return Square(-t, -t, 10 + 2 * t); }

// A one-to-one interval [s, e] between the two polygons.
COffsetInterval* Interval(double s, double e, CPolygon* start, CPolygon* end) {
  return test::HandInterval(s, e, start, end, test::OneToOneRecords(*start));
}

// Stacks on hand-made intervals over the square [0,10]^2 with all values -1 and H 10.
class HandStack : public ::testing::Test {
 protected:
  CBrepBody* Stack(std::vector<COffsetInterval*> list, double height = 10) {
    m_list = std::move(list);
    return m_engine.StackOffsetFrusta(CCoord3<double>(), m_polygon.get(), m_offset.get(), m_list,
                                      height);
  }
  ~HandStack() override { CleanupOffsetIntervals(m_list, nullptr); }

  SlopeEngine m_engine{nullptr};
  Owned<CPolygon> m_polygon{GrownSquare(0)};
  Owned<CPolygon> m_offset{GrownSquare(1)};
  std::vector<COffsetInterval*> m_list;
};

TEST_F(HandStack, OnlyIntervalFromTheBaseStillStandsOnTheBase) {
  // [0, 0.3]: no frustum below it; the one above starts at the base, not at 0.3 H, so that the
  // slope reaches its polygon.
  Owned<CBrepBody> body(Stack({Interval(0, 0.3, GrownSquare(0), GrownSquare(0.3))}));
  Owned<CPolygon> end(GrownSquare(0.3));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), OffsetFrustumVolume(*end, *m_offset, 10)));
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->Box().min.z, 0.0, 1e-9);
  EXPECT_NEAR(body->Box().max.z, 10.0, 1e-9);
}

TEST_F(HandStack, FrustumThatCannotBeBuiltLosesTheStack) {
  // The frustum below [0.3, 0.4] builds; the one above cannot (a triangle under the square
  // offset). A stack without it would end at 0.4 H and pass for the slope.
  CPolygon* triangle = test::LinePolygon({{0, 0}, {10, 0}, {5, 8}});
  EXPECT_EQ(Stack({Interval(0.3, 0.4, GrownSquare(0.3), triangle)}), nullptr);
}

TEST_F(HandStack, StepBetweenIntervalsThatCannotBeBuiltLosesTheStack) {
  // The step from the first interval's end (a square) to the second's start (a triangle), 30 mm
  // high.
  CPolygon* triangle = test::LinePolygon({{0, 0}, {10, 0}, {5, 8}});
  EXPECT_EQ(Stack({Interval(0.2, 0.21, GrownSquare(0.2), GrownSquare(0.21)),
                   Interval(0.5, 0.51, triangle, GrownSquare(0.51))},
                  100),
            nullptr);
}

TEST_F(HandStack, WithoutIntervalsTheOffsetMustBeValid) {
  Owned<CBrepBody> body(Stack({}));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), OffsetFrustumVolume(*m_polygon, *m_offset, 10)));
  Owned<CPolygon> empty(new CPolygon());
  EXPECT_EQ(m_engine.StackOffsetFrusta(CCoord3<double>(), m_polygon.get(), empty.get(), m_list, 10),
            nullptr);
  EXPECT_EQ(m_engine.StackOffsetFrusta(CCoord3<double>(), m_polygon.get(), nullptr, m_list, 10),
            nullptr);
}

TEST(UnionFallback, BadInputGivesNothing) {
  SlopeEngine engine(nullptr);
  Owned<CPolygon> square(GrownSquare(0));
  EXPECT_EQ(engine.StepOffsetUnionFallback(CCoord3<double>(), nullptr, {}, 10), nullptr);
  EXPECT_EQ(engine.StepOffsetUnionFallback(CCoord3<double>(), square.get(), {-1, -1, -1}, 10),
            nullptr);
  // A vertex on another loop's edge: the kernel refuses to offset it.
  Owned<CPolygon> touching(test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                            test::LineLoop({{5, 0}, {4, 2}, {6, 2}})}));
  EXPECT_EQ(engine.StepOffsetUnionFallback(CCoord3<double>(), touching.get(),
                                           std::vector<double>(7, -1), 5),
            nullptr);
}

TEST(BuildCompleteFrusta, PieceThatFailsLosesTheWhole) {
  // Two squares apart; the second's top is a triangle, so only the first piece builds.
  SlopeEngine engine(nullptr);
  Owned<CPolygon> bottom(test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                          test::LineLoop({{20, 0}, {30, 0}, {30, 10}, {20, 10}})}));
  Owned<CPolygon> top(test::PolygonOf({test::LineLoop({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}),
                                       test::LineLoop({{19, -1}, {31, -1}, {25, 11}})}));
  bool complete = true;
  Owned<CBrepBody> partial(
      engine.BuildFrustumBodies(CCoord3<double>(), bottom.get(), top.get(), 10, true, &complete));
  Owned<CPolygon> first(GrownSquare(0));
  Owned<CPolygon> firstTop(GrownSquare(1));
  EXPECT_TRUE(test::IsSolidWithVolume(partial.get(), OffsetFrustumVolume(*first, *firstTop, 10)));
  EXPECT_FALSE(complete);
  EXPECT_EQ(engine.BuildCompleteFrusta(CCoord3<double>(), bottom.get(), top.get(), 10), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Close intervals

// A square of the given side at the origin: the sides tell the polygons apart.
CPolygon* SideSquare(double side) { return Square(0, 0, side); }
Owned<CPolygon> SideSquareOwned(double side) { return Owned<CPolygon>(SideSquare(side)); }

// [s, e] from a square of side startSide to one of side endSide, its end map turning the
// coedges by one.
COffsetInterval* Turned(double s, double e, double startSide, double endSide) {
  return test::HandInterval(s, e, SideSquare(startSide), SideSquare(endSide),
                            {{{0, 1}, {0, 2}, {0, 3}, {0, 0}}});
}

struct IntervalList {
  std::vector<COffsetInterval*> list;
  IntervalList(std::initializer_list<COffsetInterval*> intervals) : list(intervals) {}
  IntervalList(const IntervalList&) = delete;
  IntervalList& operator=(const IntervalList&) = delete;
  ~IntervalList() { CleanupOffsetIntervals(list, nullptr); }
  std::vector<Span> Spans() const { return SpansOf(list); }
};

TEST(MergeCloseIntervals, GapBelowATauMerges) {
  SlopeEngine engine(nullptr);
  IntervalList intervals{Turned(0.2, 0.3, 1, 2), Turned(0.3005, 0.4, 3, 4)};
  engine.MergeCloseIntervals(intervals.list);
  ExpectSpans(intervals.Spans(), {{0.2, 0.4}});
  const COffsetInterval& merged = *intervals.list[0];
  // a's start polygon and b's end polygon, a's weight and a copy of each of a's maps.
  EXPECT_NEAR(merged.StartPolygon()->Area(), 1.0, 1e-12);
  EXPECT_NEAR(merged.EndPolygon()->Area(), 16.0, 1e-12);
  EXPECT_NEAR(merged.Weight(), 0.1, 1e-12);
  ASSERT_NE(merged.StartMap(), nullptr);
  ASSERT_NE(merged.EndMap(), nullptr);
  EXPECT_EQ(test::InitialRecords(*merged.StartMap()), test::OneToOneRecords(*SideSquareOwned(1)));
  EXPECT_EQ(test::InitialRecords(*merged.EndMap()),
            (test::CoedgeRecords{{{0, 1}, {0, 2}, {0, 3}, {0, 0}}}));
}

TEST(MergeCloseIntervals, GapOfTwoTausStays) {
  SlopeEngine engine(nullptr);
  COffsetInterval* a = Turned(0.2, 0.3, 1, 2);
  COffsetInterval* b = Turned(0.302, 0.4, 3, 4);
  IntervalList intervals{a, b};
  engine.MergeCloseIntervals(intervals.list);
  ASSERT_EQ(intervals.list.size(), 2u);
  EXPECT_EQ(intervals.list[0], a);
  EXPECT_EQ(intervals.list[1], b);
}

TEST(MergeCloseIntervals, EmptyPolygonAtTheGapMergesWhateverTheGap) {
  SlopeEngine engine(nullptr);
  IntervalList endEmpty{test::HandInterval(0.2, 0.3, SideSquare(1), new CPolygon(), {{}}),
                        Turned(0.6, 0.7, 3, 4)};
  engine.MergeCloseIntervals(endEmpty.list);
  ExpectSpans(endEmpty.Spans(), {{0.2, 0.7}});
  IntervalList startEmpty{Turned(0.2, 0.3, 1, 2),
                          test::HandInterval(0.6, 0.7, new CPolygon(), SideSquare(4), {})};
  engine.MergeCloseIntervals(startEmpty.list);
  ExpectSpans(startEmpty.Spans(), {{0.2, 0.7}});
}

TEST(MergeCloseIntervals, MergedIntervalIsNotComparedAgain) {
  SlopeEngine engine(nullptr);
  IntervalList intervals{Turned(0.2, 0.3, 1, 2), Turned(0.3005, 0.4, 3, 4),
                         Turned(0.4005, 0.5, 5, 6)};
  engine.MergeCloseIntervals(intervals.list);
  ExpectSpans(intervals.Spans(), {{0.2, 0.4}, {0.4005, 0.5}});
}

// The square of side 10 with its bottom side split at x = 4 (five coedges).
CPolygon* SplitSquare() { return test::LinePolygon({{0, 0}, {4, 0}, {10, 0}, {10, 10}, {0, 10}}); }
Owned<CPolygon> SplitSquareOwned() { return Owned<CPolygon>(SplitSquare()); }

TEST(MergeCloseIntervals, CurvesContinuingOnBothSidesOfAGapBecomeOne) {
  SlopeEngine engine(nullptr);
  // Across the gap between the intervals both polygons have the split side: it becomes one line
  // on both. Where only one side continues (the second gap), nothing merges.
  CPolygon* bent = test::LinePolygon({{0, 0}, {4, 1}, {10, 0}, {10, 10}, {0, 10}});
  IntervalList intervals{test::HandInterval(0.1, 0.2, SplitSquare(), SplitSquare(),
                                            test::OneToOneRecords(*SplitSquareOwned())),
                         test::HandInterval(0.4, 0.5, SplitSquare(), SplitSquare(),
                                            test::OneToOneRecords(*SplitSquareOwned())),
                         test::HandInterval(0.7, 0.8, bent, SplitSquare(),
                                            test::OneToOneRecords(*SplitSquareOwned()))};
  engine.MergeCloseIntervals(intervals.list);
  ASSERT_EQ(intervals.list.size(), 3u);
  EXPECT_EQ(intervals.list[0]->StartPolygon()->CoedgeCount(), 5);
  EXPECT_EQ(intervals.list[0]->EndPolygon()->CoedgeCount(), 4);
  EXPECT_EQ(intervals.list[1]->StartPolygon()->CoedgeCount(), 4);
  EXPECT_EQ(intervals.list[1]->EndPolygon()->CoedgeCount(), 5);
  EXPECT_EQ(intervals.list[2]->StartPolygon()->CoedgeCount(), 5);
  const CCurve2d* merged = intervals.list[0]->EndPolygon()->GetCurve(0, 0);
  EXPECT_NEAR(merged->Length(), 10.0, 1e-12);
  EXPECT_NEAR(std::fabs(intervals.list[1]->StartPolygon()->Area()), 100.0, 1e-9);
}

TEST(MergeCloseIntervals, LoopsBeyondTheLowerPolygonAreLeftAlone) {
  // The polygon above the gap has a second loop that the one below lacks.
  SlopeEngine engine(nullptr);
  CPolygon* twoLoops =
      test::PolygonOf({test::LineLoop({{0, 0}, {4, 0}, {10, 0}, {10, 10}, {0, 10}}),
                       test::LineLoop({{5, 2}, {5, 3}, {6, 3}, {6, 2}})});
  IntervalList intervals{test::HandInterval(0.1, 0.2, SplitSquare(), SplitSquare(),
                                            test::OneToOneRecords(*SplitSquareOwned())),
                         test::HandInterval(0.4, 0.5, twoLoops, SplitSquare(), {})};
  engine.MergeCloseIntervals(intervals.list);
  ASSERT_EQ(intervals.list.size(), 2u);
  EXPECT_EQ(intervals.list[1]->StartPolygon()->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_EQ(intervals.list[1]->StartPolygon()->GetLoop(1)->CoedgeCount(), 4);
  EXPECT_EQ(intervals.list[0]->EndPolygon()->LoopCount(), 1);
}

}  // namespace
}  // namespace ormo
