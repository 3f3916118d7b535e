// PolygonOffset: one signed distance per coedge, the offset polygon and its coedge map.

#include <gtest/gtest.h>

#include <cmath>

#include "offset_fixtures.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::test {
namespace {

struct Offsetted {
  Owned<CPolygon> out;
  std::unique_ptr<COffsetCoedgeMap> map;
};

Offsetted Offset(const CPolygon& p, const std::vector<double>& d, double tol = 1e-4) {
  CPolygon* out = nullptr;
  Offsetted r;
  r.map.reset(PolygonOffset(const_cast<CPolygon*>(&p), out, d, kOffsetConnectSharp, tol));
  r.out.reset(out);
  return r;
}

const std::vector<Pt> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PolygonOffset, SquareShrinksByPositiveDistance) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare)});
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(
      PolygonOffset(p.get(), out, 1.0, kOffsetConnectSharp, 1e-4));
  Owned<CPolygon> owned(out);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(LoopIs(*out, 0, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
  EXPECT_NEAR(out->Area(), 8.0 * 8.0, 1e-9);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Image(*map, 0, c), CoedgeIndexStru(0, c));
    EXPECT_EQ(Init(*map, 0, c), CoedgeIndexStru(0, c));
  }
  // The vector form gives the same.
  Offsetted v = Offset(*p, {1, 1, 1, 1});
  ASSERT_NE(v.out, nullptr);
  EXPECT_TRUE(LoopIs(*v.out, 0, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
}

TEST(PolygonOffset, SquareGrowsByNegativeDistance) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare)});
  Offsetted r = Offset(*p, {-1, -1, -1, -1});
  ASSERT_NE(r.out, nullptr);
  EXPECT_TRUE(LoopIs(*r.out, 0, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
  EXPECT_NEAR(r.out->Area(), 12.0 * 12.0, 1e-9);
  EXPECT_TRUE(r.out->IsValid(0x101F));
}

TEST(PolygonOffset, OneEdgeMovesOutward) {
  // The right side of a rectangle moves out by 1; the others stay.
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 5}, {0, 5}})});
  Offsetted r = Offset(*p, {0, -1, 0, 0});
  ASSERT_NE(r.out, nullptr);
  EXPECT_TRUE(LoopIs(*r.out, 0, {{0, 0}, {11, 0}, {11, 5}, {0, 5}}));
}

struct CircleCase {
  const char* name;
  int sense;
  double distance;
  double radius;
};

class CircleOffsetTest : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleOffsetTest, ConcentricRadius) {
  const CircleCase& c = GetParam();
  Owned<CPolygon> p = MakePolygon({Circle({0, 0}, 5, c.sense)});
  Offsetted r = Offset(*p, {c.distance});
  ASSERT_NE(r.out, nullptr);
  ASSERT_EQ(r.out->LoopCount(), 1);
  ASSERT_EQ(r.out->GetLoop(0)->CoedgeCount(), 1);
  const CCurve2d* curve = r.out->GetCurve(0, 0);
  ASSERT_EQ(curve->Type(), kCurve2dArc);
  const CArc2d* arc = static_cast<const CArc2d*>(curve);
  EXPECT_NEAR(arc->Radius(), c.radius, 1e-12);
  EXPECT_EQ(arc->ClockSign(), c.sense);
  EXPECT_TRUE(arc->IsClosed());
  EXPECT_VEC_NEAR(arc->CenterPt(), Pt(0, 0), 1e-12);
  // The curve's own offset agrees.
  Owned<CArc2d> same(static_cast<CArc2d*>(p->GetCurve(0, 0)->Clone()));
  ASSERT_TRUE(same->Offset(c.distance));
  EXPECT_NEAR(same->Radius(), c.radius, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Circles, CircleOffsetTest,
                         ::testing::Values(CircleCase{"CounterClockwiseInward", 1, 2, 3},
                                           CircleCase{"CounterClockwiseOutward", 1, -2, 7},
                                           CircleCase{"ClockwiseGrows", -1, 2, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A circle of radius 5000 made of equal arcs, one distance per arc: arcs with equal distances
// stay joined, arcs with different ones are joined by radial connectors, so the region is the
// sum of the sectors, each arc's sweep / 2 times its new radius squared.
struct ArcCircleCase {
  const char* name;
  std::vector<double> distances;  // one per arc; the arcs share the circle equally
};

class ArcCircleTest : public ::testing::TestWithParam<ArcCircleCase> {};

TEST_P(ArcCircleTest, SectorsOfTheNewRadii) {
  const ArcCircleCase& c = GetParam();
  const double r = 5000;
  const int n = static_cast<int>(c.distances.size());
  std::vector<std::shared_ptr<CCurve2d>> arcs;
  for (int k = 0; k < n; ++k) arcs.push_back(ArcOf({0, 0}, r, 2 * kPi * k / n, 2 * kPi / n, 1));
  Owned<CPolygon> p = MakePolygon({Curves(arcs)});
  ASSERT_TRUE(p->IsValid(0x101F));
  double area = 0;
  int connectors = 0;
  for (int k = 0; k < n; ++k) {
    area += kPi / n * (r - c.distances[k]) * (r - c.distances[k]);
    if (c.distances[k] != c.distances[(k + 1) % n]) ++connectors;
  }
  Offsetted o = Offset(*p, c.distances);
  ASSERT_NE(o.out, nullptr);
  ASSERT_EQ(o.out->LoopCount(), 1);
  EXPECT_EQ(o.out->CoedgeCount(), n + connectors);
  EXPECT_NEAR(o.out->Area(), area, 1e-6 * area);
  EXPECT_TRUE(o.out->IsValid(0x101F));
  IntervalList intervals;
  Owned<CPolygon> stepped(StepOffset_A(p.get(), c.distances, intervals.list, 0.001));
  ASSERT_NE(stepped, nullptr);
  EXPECT_NEAR(stepped->Area(), area, 1e-6 * area);
}

INSTANTIATE_TEST_SUITE_P(Circles, ArcCircleTest,
                         ::testing::Values(ArcCircleCase{"TwoHalvesEqual", {1000, 1000}},
                                           ArcCircleCase{"TwoHalvesApart", {1000, 2000}},
                                           ArcCircleCase{"TwoHalvesGrowing", {1000, -1000}},
                                           ArcCircleCase{"ThirdsOneStill", {0, 1000, 1000}},
                                           ArcCircleCase{"QuartersAlternating",
                                                         {500, 1500, 500, 1500}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hole of six arcs about (3000, 0) in a square, every other arc closing at the centre while
// the others stay: the sectors left meet only at the centre. Whatever the kernel makes of it,
// it hands out no polygon that is not valid.
TEST(PolygonOffset, SectorsMeetingAtAPointGiveNoInvalidPolygon) {
  std::vector<std::shared_ptr<CCurve2d>> arcs;
  for (int k = 0; k < 6; ++k) arcs.push_back(ArcOf({3000, 0}, 5000, -kPi / 3 * k, kPi / 3, -1));
  Owned<CPolygon> p = MakePolygon(
      {Lines({{-10000, -10000}, {10000, -10000}, {10000, 10000}, {-10000, 10000}}), Curves(arcs)});
  ASSERT_TRUE(p->IsValid(0x101F));
  std::vector<double> d = {0, 0, 0, 0, -2000, -6000, -2000, -6000, -2000, -6000};
  Offsetted o = Offset(*p, d);
  if (o.out) {
    EXPECT_TRUE(o.out->IsValid(0x101F));
  }
  IntervalList intervals;
  Owned<CPolygon> stepped(StepOffset_A(p.get(), d, intervals.list, 0.001));
  if (stepped) {
    EXPECT_TRUE(stepped->IsEmpty() || stepped->IsValid(0x101F));
    for (const COffsetInterval* iv : intervals.list) {
      EXPECT_TRUE(iv->EndPolygon()->IsEmpty() || iv->EndPolygon()->IsValid(0x101F));
    }
  } else {
    EXPECT_TRUE(intervals.list.empty());
  }
}

TEST(PolygonOffset, CollapsedChamferLeavesSquareAndComposedMap) {
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}})});
  Offsetted r = Offset(*p, {3, 3, 3, 3, 3});
  ASSERT_NE(r.out, nullptr);
  EXPECT_TRUE(LoopIs(*r.out, 0, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}));
  EXPECT_NEAR(r.out->Area(), 16, 1e-9);
  EXPECT_EQ(Image(*r.map, 0, 0), CoedgeIndexStru(0, 0));
  EXPECT_EQ(Image(*r.map, 0, 1), CoedgeIndexStru(0, 1));
  EXPECT_EQ(Image(*r.map, 0, 2), CoedgeIndexStru(-1, -1));
  EXPECT_EQ(Image(*r.map, 0, 3), CoedgeIndexStru(0, 2));
  EXPECT_EQ(Image(*r.map, 0, 4), CoedgeIndexStru(0, 3));
  EXPECT_EQ(Init(*r.map, 0, 2), CoedgeIndexStru(0, 3));
}

TEST(PolygonOffset, OuterGrowsAndHoleShrinksWithOneSign) {
  // The roof's convention on a polygon with a clockwise hole: -1 on every loop moves every edge
  // away from the region's inside.
  Owned<CPolygon> p = MakePolygon({Lines(kSquare), Lines({{3, 3}, {3, 7}, {7, 7}, {7, 3}})});
  Offsetted r = Offset(*p, std::vector<double>(8, -1));
  ASSERT_NE(r.out, nullptr);
  ASSERT_EQ(r.out->LoopCount(), 2);
  EXPECT_TRUE(LoopIs(*r.out, 0, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
  EXPECT_TRUE(LoopIs(*r.out, 1, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}));
  EXPECT_NEAR(r.out->Area(), 144 - 4, 1e-9);
}

TEST(PolygonOffset, AllZeroDistancesCopyWithIdentityMap) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare), Circle({5, 5}, 1, -1)});
  Offsetted r = Offset(*p, std::vector<double>(5, 0.0));
  ASSERT_NE(r.out, nullptr);
  ASSERT_EQ(r.out->LoopCount(), 2);
  EXPECT_TRUE(LoopIs(*r.out, 0, kSquare));
  EXPECT_NE(r.out->GetCurve(0, 0), p->GetCurve(0, 0));
  EXPECT_EQ(Image(*r.map, 1, 0), CoedgeIndexStru(1, 0));
  EXPECT_EQ(Init(*r.map, 0, 3), CoedgeIndexStru(0, 3));
}

TEST(PolygonOffset, ScalarFormSlightEnlargementEnclosesInput) {
  // A small negative distance on a polygon with an arc: the result encloses the input.
  Owned<CPolygon> p = MakePolygon({Curves({LineOf({0, 0}, {10, 0}), LineOf({10, 0}, {10, 5}),
                                           ArcOf({5, 5}, 5, 0, kPi, 1), LineOf({0, 5}, {0, 0})})});
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(
      PolygonOffset(p.get(), out, -10 * g_DistEpsilon, kOffsetConnectSharp, 1e-4));
  Owned<CPolygon> owned(out);
  ASSERT_NE(out, nullptr);
  EXPECT_GT(out->Area(), p->Area());
  EXPECT_NEAR(out->Area(), p->Area(), 1e-3);
  EXPECT_EQ(out->CoedgeCount(), 4);
}

// Inputs that fail: null result, out null, the input unchanged.
TEST(PolygonOffset, FailuresGiveNull) {
  Owned<CPolygon> square = MakePolygon({Lines(kSquare)});
  CPolygon* out = reinterpret_cast<CPolygon*>(0x1);
  EXPECT_EQ(PolygonOffset(nullptr, out, 1.0, kOffsetConnectSharp, 1e-4), nullptr);
  EXPECT_EQ(out, nullptr);
  // Distance count differs from the coedge count.
  EXPECT_EQ(
      PolygonOffset(square.get(), out, std::vector<double>{1, 1, 1}, kOffsetConnectSharp, 1e-4),
      nullptr);
  EXPECT_EQ(out, nullptr);
  // Unknown connect option.
  EXPECT_EQ(PolygonOffset(square.get(), out, 1.0, static_cast<OffsetConnectOption>(1), 1e-4),
            nullptr);
  // A non-finite distance.
  EXPECT_EQ(PolygonOffset(square.get(), out, std::nan(""), kOffsetConnectSharp, 1e-4), nullptr);
  // A curve that is neither line nor arc.
  Owned<CPolygon> ellipse(new CPolygon());
  ellipse->AddCurve(new CEllipse2d({0, 0}, {1, 0}, 4, 2, 0.0, 0.0, 1), ellipse->AddLoop(), false);
  EXPECT_EQ(PolygonOffset(ellipse.get(), out, 1.0, kOffsetConnectSharp, 1e-4), nullptr);
  // A self-crossing outline and a vertex on another coedge.
  Owned<CPolygon> bowtie = MakePolygon({Lines({{0, 0}, {10, 10}, {10, 0}, {0, 10}})});
  EXPECT_EQ(PolygonOffset(bowtie.get(), out, 1.0, kOffsetConnectSharp, 1e-4), nullptr);
  Owned<CPolygon> touch = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 10}, {5, 0.00001}, {0, 10}})});
  EXPECT_EQ(PolygonOffset(touch.get(), out, 1.0, kOffsetConnectSharp, 1e-4), nullptr);
  // The input is untouched.
  EXPECT_TRUE(LoopIs(*square, 0, kSquare));
}

TEST(PolygonOffset, ResultSharesNoCurveWithInput) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare)});
  Offsetted r = Offset(*p, {1, 1, 1, 1});
  ASSERT_NE(r.out, nullptr);
  for (int c = 0; c < 4; ++c) EXPECT_NE(r.out->GetCurve(c, 0), p->GetCurve(c, 0));
  // Releasing the input first leaves the result intact.
  p.reset();
  EXPECT_TRUE(LoopIs(*r.out, 0, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
}

}  // namespace
}  // namespace ormo::test
