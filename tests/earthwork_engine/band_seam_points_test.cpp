// Seam points of a band: where vanishing, reversed and touching coedges end their faces, on
// the band fixtures and on hand-made bands for the cases the kernel never makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::BandRun;
using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;


// A horizontal plane at height z over [-10, 10]^2 (normal +Z), and vertical planes x = c and
// y = c over [-10, 10] in the other coordinate and [-30, 30] in z.
CPlane* Horizontal(double z) {
  return new CPlane(V3{-10, -10, z}, V3{1, 0, 0}, V3{0, 1, 0}, {0, 20}, {0, 20});
}
CPlane* AtX(double x) {
  return new CPlane(V3{x, -10, -30}, V3{0, 1, 0}, V3{0, 0, 1}, {0, 20}, {0, 60});
}
CPlane* AtY(double y) {
  return new CPlane(V3{-10, y, -30}, V3{1, 0, 0}, V3{0, 0, 1}, {0, 20}, {0, 60});
}

// A polygon of one loop of the curves, in order.
CPolygon* CurvePolygon(const std::vector<CCurve2d*>& curves) {
  CLoop* loop = new CLoop();
  for (CCurve2d* curve : curves) loop->AddCurve(curve, false);
  return test::PolygonOf({loop});
}

// A band [s, e] of one hand-made interval over bottom and top (taken over), height H.
struct HandBand {
  BandRun run;
  HandBand(CPolygon* bottom, CPolygon* top, const test::CoedgeRecords& images, double s, double e,
           double H, const CCoord3<double>& frame = CCoord3<double>())
      : run(bottom->Clone(), {test::HandInterval(s, e, bottom, top, images)}, H, frame) {
    run.SelectBand(0);
  }
};

// ---------------------------------------------------------------------------------------------
// The fixtures

struct SeamCase {
  const char* name;
  int fixture;
  bool tilted;
  CoedgeKey key;
  V3 point;  // in the run's frame
};

void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.name; }

class FixtureSeamPoints : public ::testing::TestWithParam<SeamCase> {};

TEST_P(FixtureSeamPoints, WhereTheFacesMeet) {
  const SeamCase& c = GetParam();
  const CCoord3<double> frame = c.tilted ? test::TiltedFrame() : CCoord3<double>();
  BandRun run(test::GetBandFixture(c.fixture), frame);
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  ASSERT_EQ(run.engine.seamPoints.size(), 1u);
  const V3* X = run.engine.FindSeamPoint(c.key);
  ASSERT_NE(X, nullptr);
  EXPECT_VEC_NEAR(*X, frame.LocalToWorld(c.point), 1e-6);
}

// F1: the corner line x = y = 10 - z of the neighbours pierces the chamfer's plane
// x + y = 19 - sqrt(2) z at z = 1 / (2 - sqrt(2)). F2: the arc's centre at t* H = 1. F3: the
// reversed line's corner lines cross at the middle of its span, t* H = 1. F4: the corner line
// at (5, 3 - 5 sqrt(2) t, t) runs into the bottom side's plane y = z at t*.
const double kF1 = 1 / (2 - std::sqrt(2.0));
const double kF4 = 3 / (1 + 5 * std::sqrt(2.0));

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureSeamPoints,
    ::testing::Values(SeamCase{"F1", 1, false, {0, 2}, {10 - kF1, 10 - kF1, kF1}},
                      SeamCase{"F2", 2, false, {0, 2}, {9, 9, 1}},
                      SeamCase{"F3", 3, false, {0, 3}, {5, 2, 1}},
                      SeamCase{"F4", 4, false, {0, 0}, {5, kF4, kF4}},
                      SeamCase{"F1Tilted", 1, true, {0, 2}, {10 - kF1, 10 - kF1, kF1}},
                      SeamCase{"F2Tilted", 2, true, {0, 2}, {9, 9, 1}},
                      SeamCase{"F3Tilted", 3, true, {0, 3}, {5, 2, 1}},
                      SeamCase{"F4Tilted", 4, true, {0, 0}, {5, kF4, kF4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixtureSeamPoints, FixtureValues) {
  EXPECT_NEAR(10 - kF1, 8.2928932, 1e-7);
  EXPECT_NEAR(kF1, 1.7071068, 1e-7);
  EXPECT_NEAR(kF4, 0.3716980, 1e-7);
}

// ---------------------------------------------------------------------------------------------
// Touching corners

// The vertices at the starts of (0, 1) and (0, 3) both run into the splitting coedge (0, 5):
// the first in key order gives its point.
TEST(ComputeCornerSeamPoints, FirstVertexOnASplittingCoedgeWins) {
  CPolygon* bottom = test::LinePolygon({{0, 0}, {10, 0}, {12, 5}, {10, 10}, {0, 10}, {-2, 5}});
  CPolygon* top = bottom->Clone();
  const test::CoedgeRecords images = test::OneToOneRecords(*bottom);
  HandBand band(bottom, top, images, 0.2, 0.3, 10);
  BandRun& run = band.run;
  run.states[{0, 1}] = {kCornerOnSplitEdge, kEdgeKept};
  run.states[{0, 3}] = {kCornerOnSplitEdge, kEdgeKept};
  run.states[{0, 5}] = {kCornerKept, kEdgeSplit};
  run.engine.cornerPartners = {{{0, 1}, {0, 5}}, {{0, 3}, {0, 5}}};
  // Corner lines x = y = 0 (between (0, 0) and (0, 1)) and x = 5, y = 0 (between (0, 2) and
  // (0, 3)), both meeting the split coedge's plane z = 1.
  StoreSurface(run.sideSurfaces, {0, 0}, AtX(0));
  StoreSurface(run.sideSurfaces, {0, 1}, AtY(0));
  StoreSurface(run.sideSurfaces, {0, 2}, AtX(5));
  StoreSurface(run.sideSurfaces, {0, 3}, AtY(0));
  StoreSurface(run.sideSurfaces, {0, 5}, Horizontal(1));
  run.ComputeCornerSeams();
  EXPECT_TRUE(run.engine.ok);
  ASSERT_EQ(run.engine.seamPoints.size(), 1u);
  ASSERT_NE(run.engine.FindSeamPoint({0, 5}), nullptr);
  EXPECT_VEC_NEAR(*run.engine.FindSeamPoint({0, 5}), (V3{0, 0, 1}), 1e-9);
}

// A surface the step needs is missing: it gives up rather than use it.
TEST(ComputeCornerSeamPoints, MissingSurfaceClearsOk) {
  BandRun run(test::GetBandFixture(4));
  run.SelectBand(0);
  run.Classify();
  run.BuildSurfaces();
  ASSERT_TRUE(run.engine.ok);
  ASSERT_EQ(run.sideSurfaces.count({0, 3}), 1u);
  ReleaseObject(run.sideSurfaces[{0, 3}]);
  run.sideSurfaces.erase({0, 3});
  run.ComputeCornerSeams();
  EXPECT_FALSE(run.engine.ok);
  EXPECT_TRUE(run.engine.seamPoints.empty());
}

TEST(ComputeCornerSeamPoints, NoTouchingCornerChangesNothing) {
  BandRun run(test::GetBandFixture(1));
  run.SelectBand(0);
  run.Classify();
  run.BuildSurfaces();
  const auto before = run.engine.seamPoints;
  run.ComputeCornerSeams();
  EXPECT_TRUE(run.engine.ok);
  ASSERT_EQ(run.engine.seamPoints.size(), before.size());
  for (const auto& [k, p] : before) EXPECT_VEC_NEAR(run.engine.seamPoints[k], p, 0);
}

// An arc (0, 1) changing between circle and arc between neighbours on parallel planes facing
// up: with no curve of their own against the arc's surface, the middle of the gap they leave
// at the bottom; with curves, the higher of them.
TEST(ComputeCornerSeamPoints, CircleChangeBetweenParallelNeighbours) {
  for (const bool meeting : {false, true}) {
    CPolygon* bottom =
        CurvePolygon({new CLine2d(V2{1, -2}, V2{1, 0}), new CArc2d(V2{0, 0}, 1.0, 0.0, kPi, 1),
                      new CLine2d(V2{-1, 0}, V2{-1, -2}), new CLine2d(V2{-1, -2}, V2{1, -2})});
    const test::CoedgeRecords images = test::OneToOneRecords(*bottom);
    HandBand band(bottom, bottom->Clone(), images, 0.2, 0.3, 10);
    BandRun& run = band.run;
    run.states[{0, 1}] = {kCornerTouch, kEdgeCircleChange};
    StoreSurface(run.sideSurfaces, {0, 0}, Horizontal(10));
    StoreSurface(run.sideSurfaces, {0, 2}, Horizontal(20));
    StoreSurface(run.sideSurfaces, {0, 1},
                 meeting ? static_cast<CSurface*>(AtX(0)) : Horizontal(-5));
    run.ComputeCornerSeams();
    EXPECT_TRUE(run.engine.ok);
    const V3* X = run.engine.FindSeamPoint({0, 1});
    ASSERT_NE(X, nullptr) << meeting;
    if (meeting) {
      EXPECT_NEAR(X->z, 20, 1e-9);
      EXPECT_NEAR(X->x, 0, 1e-9);
    } else {
      EXPECT_VEC_NEAR(*X, (V3{0, 0, 2}), 1e-12);
    }
  }
}

TEST(HighestCornerPoint, TopOfTheCurveWhereTwoSurfacesMeet) {
  // The cylinder x^2 + y^2 = 4 from z = 0 to 10 and the plane z = 5 + x / 2 meet in an
  // ellipse whose top is (2, 0, 6).
  const CArc2d circle(V2{0, 0}, 2.0, 0.0, 2 * kPi, 1);
  Owned<CArc3d> lower(new CArc3d(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}, &circle));
  Owned<CArc3d> upper(new CArc3d(V3{0, 0, 10}, V3{1, 0, 0}, V3{0, 1, 0}, &circle));
  CSurface* cylinder = nullptr;
  CylinderBetweenArcs(CCoord3<double>(), lower.get(), upper.get(), &cylinder);
  Owned<CSurface> held(cylinder);
  ASSERT_NE(cylinder, nullptr);
  const V3 slope = V3{1, 0, 0.5} * (1 / std::sqrt(1.25));
  CPlane plane(V3{0, 0, 5}, slope, V3{0, 1, 0}, {-10, 10}, {-10, 10});
  SlopeEngine engine(nullptr);
  std::optional<V3> X;
  engine.HighestCornerPoint(cylinder, &plane, X);
  ASSERT_TRUE(X.has_value());
  EXPECT_VEC_NEAR(*X, (V3{2, 0, 6}), 1e-6);
  // Parallel planes meet in nothing: the point stays as it was.
  std::optional<V3> none;
  Owned<CPlane> a(Horizontal(1)), b(Horizontal(2));
  engine.HighestCornerPoint(a.get(), b.get(), none);
  EXPECT_FALSE(none.has_value());
}

TEST(IsCodirectionalPlanePair, SameFacingPlanesAnywhere) {
  Owned<CPlane> a(Horizontal(1)), b(Horizontal(7)), x(AtX(0));
  Owned<CPlane> down(Horizontal(3));
  down->Flip();
  EXPECT_TRUE(SlopeEngine::IsCodirectionalPlanePair(a.get(), b.get()));
  EXPECT_FALSE(SlopeEngine::IsCodirectionalPlanePair(a.get(), down.get()));
  EXPECT_FALSE(SlopeEngine::IsCodirectionalPlanePair(a.get(), x.get()));
  EXPECT_FALSE(SlopeEngine::IsCodirectionalPlanePair(a.get(), nullptr));
}

// ---------------------------------------------------------------------------------------------
// Vanishing coedges

// A half disc: the line from (-r, 0) to (r, 0), then the arc of radius r back over the top.
CPolygon* HalfDisc(double r) {
  return CurvePolygon({new CLine2d(V2{-r, 0}, V2{r, 0}), new CArc2d(V2{0, 0}, r, 0.0, kPi, 1)});
}

// The arc has radius 10 at the top of the gap below (0.2) and 6 at the band's start (0.4): it
// closes at t* = (10 * 0.4 - 6 * 0.2) / (10 - 6) = 0.7, at its centre.
TEST(ComputeVanishingSeamPoint, ShrinkingArcClosesAtItsCentre) {
  for (const CCoord3<double>& frame : {CCoord3<double>(), test::TiltedFrame()}) {
    CPolygon* below = HalfDisc(10);
    COffsetInterval* first =
        test::HandInterval(0.1, 0.2, HalfDisc(11), below, test::OneToOneRecords(*below));
    CPolygon* start = HalfDisc(6);
    CPolygon* end = test::LinePolygon({{-5, 0}, {5, 0}, {0, 3}});
    COffsetInterval* second =
        test::HandInterval(0.4, 0.5, start, end, test::ImagesWithout(*start, {{0, 1}}));
    BandRun run(HalfDisc(12), {first, second}, 10, frame);
    run.SelectBand(1);
    run.engine.ComputeVanishingSeamPoint(run.engine.workingPolygon, {0, 1});
    const V3* X = run.engine.FindSeamPoint({0, 1});
    ASSERT_NE(X, nullptr);
    EXPECT_VEC_NEAR(*X, frame.LocalToWorld(V3{0, 0, 7}), 1e-9);
  }
}

// Lines (0, 1) and (0, 2) of a pentagon both vanish: the first ends at the end of its previous
// neighbour's image, and the second, whose previous neighbour has no image, takes that point.
TEST(ComputeVanishingSeamPoint, SecondOfTwoVanishingLinesReusesTheFirstPoint) {
  CPolygon* bottom = test::LinePolygon({{0, 0}, {10, 0}, {10, 5}, {5, 8}, {0, 5}});
  CPolygon* top = test::LinePolygon({{0.5, 0.5}, {9.5, 0.5}, {0.5, 4.5}});
  const test::CoedgeRecords images = {{{0, 0}, {-1, -1}, {-1, -1}, {0, 1}, {0, 2}}};
  HandBand band(bottom, top, images, 0.4, 0.5, 10);
  SlopeEngine& engine = band.run.engine;
  engine.ComputeVanishingSeamPoint(engine.workingPolygon, {0, 1});
  engine.ComputeVanishingSeamPoint(engine.workingPolygon, {0, 2});
  ASSERT_NE(engine.FindSeamPoint({0, 1}), nullptr);
  ASSERT_NE(engine.FindSeamPoint({0, 2}), nullptr);
  EXPECT_VEC_NEAR(*engine.FindSeamPoint({0, 1}), (V3{9.5, 0.5, 5}), 1e-12);
  EXPECT_VEC_NEAR(*engine.FindSeamPoint({0, 2}), *engine.FindSeamPoint({0, 1}), 0);
}

// An arc over the top of the line pair x = -1, x = 1 that vanishes without shrinking: the
// neighbours' faces stay on their parallel planes and meet nowhere, so its face ends at the
// start of the next neighbour's image at the band's top.
TEST(ComputeVanishingSeamPoint, ArcBetweenNeighboursThatNeverMeet) {
  auto outline = [] {
    return CurvePolygon({new CLine2d(V2{-1, -5}, V2{-1, 0}),
                         new CArc2d(V2{0, 0}, 1.0, kPi, 0.0, -1), new CLine2d(V2{1, 0}, V2{1, -5}),
                         new CLine2d(V2{1, -5}, V2{-1, -5})});
  };
  CPolygon* bottom = outline();
  CPolygon* top = test::LinePolygon({{-1, -5}, {-1, 0}, {1, 0}, {1, -5}});
  const test::CoedgeRecords images = {{{0, 0}, {-1, -1}, {0, 2}, {0, 3}}};
  HandBand band(bottom, top, images, 0.4, 0.5, 10);
  SlopeEngine& engine = band.run.engine;
  ReleaseAndForget(engine.workingPolygon);
  engine.workingPolygon = outline();
  engine.ComputeVanishingSeamPoint(engine.workingPolygon, {0, 1});
  ASSERT_NE(engine.FindSeamPoint({0, 1}), nullptr);
  EXPECT_VEC_NEAR(*engine.FindSeamPoint({0, 1}), (V3{1, 0, 5}), 1e-12);
}

// A line whose only neighbour is an arc (a half disc of radius 2): its plane y = z / 10,
// continued from the working polygon, meets the arc's cylinder in a curve from the line's
// start at z = 4 up to the band's top at z = 5, where it ends.
TEST(ComputeVanishingSeamPoint, LineInALoopOfTwo) {
  auto halfDisc = [](double y) {
    const double x = std::sqrt(4 - y * y);
    const double a = std::asin(y / 2);
    return CurvePolygon(
        {new CLine2d(V2{-x, y}, V2{x, y}), new CArc2d(V2{0, 0}, 2.0, a, kPi - a, 1)});
  };
  CPolygon* bottom = halfDisc(0.4);
  CPolygon* top = halfDisc(0.5);
  const test::CoedgeRecords images = {{{-1, -1}, {0, 1}}};
  HandBand band(bottom, top, images, 0.4, 0.5, 10);
  SlopeEngine& engine = band.run.engine;
  ReleaseAndForget(engine.workingPolygon);
  engine.workingPolygon = halfDisc(0);
  engine.ComputeVanishingSeamPoint(engine.workingPolygon, {0, 0});
  ASSERT_NE(engine.FindSeamPoint({0, 0}), nullptr);
  EXPECT_VEC_NEAR(*engine.FindSeamPoint({0, 0}), (V3{-std::sqrt(4 - 0.25), 0.5, 5}), 1e-6);
}

struct SurvivorCase {
  const char* name;
  std::vector<int> survivors;  // coedges of a loop of 7 with an image
  int k;
  int expected;  // -1 for none
};

void PrintTo(const SurvivorCase& c, std::ostream* os) { *os << c.name; }

class FindNearestSurvivingCoedgeTest : public ::testing::TestWithParam<SurvivorCase> {};

TEST_P(FindNearestSurvivingCoedgeTest, NearestByIndexNotCyclic) {
  const SurvivorCase& c = GetParam();
  CPolygon* bottom = test::LinePolygon({{0, 0}, {4, -1}, {8, 0}, {9, 4}, {6, 8}, {2, 8}, {-1, 4}});
  test::CoedgeRecords images(1, std::vector<std::pair<int, int>>(7, {-1, -1}));
  for (size_t i = 0; i < c.survivors.size(); ++i) images[0][c.survivors[i]] = {0, int(i)};
  std::vector<CVec2<double>> points;
  for (size_t i = 0; i < std::max<size_t>(c.survivors.size(), 3); ++i)
    points.push_back({std::cos(2 * kPi * i / 8), std::sin(2 * kPi * i / 8)});
  std::unique_ptr<COffsetInterval> interval(
      test::HandInterval(0.2, 0.3, bottom, test::LinePolygon(points), images));
  CoedgeKey out = kNoCoedge;
  const bool found =
      FindNearestSurvivingCoedge(interval.get(), interval->StartPolygon(), {0, c.k}, &out);
  EXPECT_EQ(found, c.expected >= 0);
  if (found) {
    EXPECT_EQ(out, (CoedgeKey{0, c.expected}));
  }
}

INSTANTIATE_TEST_SUITE_P(Survivors, FindNearestSurvivingCoedgeTest,
                         ::testing::Values(SurvivorCase{"TieGoesAbove", {1, 5}, 3, 5},
                                           SurvivorCase{"OnlyBelow", {1}, 3, 1},
                                           SurvivorCase{"OnlyAbove", {6}, 3, 6},
                                           SurvivorCase{"NearerBelow", {2, 5}, 3, 2},
                                           SurvivorCase{"NotCyclic", {0, 6}, 5, 6},
                                           SurvivorCase{"NoneElse", {3}, 3, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Reversed lines

// The line (0, 1) from (5, 0) to (6, 0) comes back reversed from (6.5, 0) to (3.5, 0), its
// plane y = 0 between. Its neighbours' images at x = 4 and x = 7 lean outwards, so its corner
// curves, from (5, 0, 4) towards (4, 0, 6) and from (6, 0, 4) towards (7, 0, 6), do not meet
// (the straight corners from each bottom end to the same top end would). With a missing image
// before it there are no corners to follow.
struct ReversedBand : HandBand {
  explicit ReversedBand(bool prevImage)
      : HandBand(
            CurvePolygon({new CLine2d(V2{5, -5}, V2{5, 0}), new CLine2d(V2{5, 0}, V2{6, 0}),
                          new CLine2d(V2{6, 0}, V2{6, -5}), new CLine2d(V2{6, -5}, V2{5, -5})}),
            CurvePolygon({new CLine2d(V2{4, -5}, V2{4, 0}), new CLine2d(V2{6.5, 0}, V2{3.5, 0}),
                          new CLine2d(V2{7, 0}, V2{7, -5}), new CLine2d(V2{7, -5}, V2{4, -5})}),
            {{prevImage ? std::pair{0, 0} : std::pair{-1, -1}, {0, 1}, {0, 2}, {0, 3}}}, 0.4, 0.6,
            10) {}
};

TEST(ComputeReversedLineSeamPoint, CornersThatDoNotMeetRecordNothing) {
  ReversedBand band(true);
  SlopeEngine& engine = band.run.engine;
  engine.ComputeReversedLineSeamPoint({0, 1});
  EXPECT_TRUE(engine.ok);
  EXPECT_EQ(engine.FindSeamPoint({0, 1}), nullptr);
}

// Without a seam point the side surfaces give up instead of building the face to a made-up
// point.
TEST(ComputeReversedLineSeamPoint, SideSurfacesNeedTheSeamPoint) {
  ReversedBand band(true);
  BandRun& run = band.run;
  run.states[{0, 1}] = {kCornerKept, kEdgeReversed};
  run.BuildSurfaces();
  EXPECT_FALSE(run.engine.ok);
  EXPECT_EQ(run.sideSurfaces.count({0, 1}), 0u);
  EXPECT_EQ(run.extraSurfaces.count({0, 1}), 0u);
  EXPECT_TRUE(run.engine.seamPoints.empty());
}

TEST(ComputeReversedLineSeamPoint, NeighbourWithoutImageClearsOk) {
  ReversedBand band(false);
  SlopeEngine& engine = band.run.engine;
  engine.ComputeReversedLineSeamPoint({0, 1});
  EXPECT_FALSE(engine.ok);
  EXPECT_EQ(engine.FindSeamPoint({0, 1}), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Planes lengthened to a height

struct ExtendCase {
  const char* name;
  V3 v;             // the plane's v direction (unit); origin at height 1, v range [0, 2]
  double z;         // the height to reach
  double expected;  // the v range's end afterwards
};

void PrintTo(const ExtendCase& c, std::ostream* os) { *os << c.name; }

class ExtendPlaneToHeightTest : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(ExtendPlaneToHeightTest, OnlyARisingPlaneThatFallsShort) {
  const ExtendCase& c = GetParam();
  for (const CCoord3<double>& frame : {CCoord3<double>(), test::TiltedFrame()}) {
    const V3 o = frame.LocalToWorld(V3{0, 0, 1});
    const V3 x = frame.X;
    const V3 y = frame.Y * c.v.y + frame.Z * c.v.z;
    CSurface* plane = new CPlane(o, x, y, {0, 1}, {0, 2});
    Owned<CSurface> held(plane);
    ExtendPlaneToHeight(frame, &plane, c.z);
    EXPECT_EQ(plane, held.get());
    EXPECT_NEAR(plane->StartV(), 0, 1e-12);
    EXPECT_NEAR(plane->EndV(), c.expected, 1e-9);
  }
}

// Rising by 0.8 per unit of v from height 1: 2 units reach 2.6, and height 5 needs
// (5 - 1) / 0.8 = 5.
INSTANTIATE_TEST_SUITE_P(
    Planes, ExtendPlaneToHeightTest,
    ::testing::Values(ExtendCase{"RisingShort", {0, 0.6, 0.8}, 5, 5},
                      ExtendCase{"RisingFarEnough", {0, 0.6, 0.8}, 2, 2},
                      ExtendCase{"Falling", {0, 0.6, -0.8}, 5, 2},
                      ExtendCase{"Horizontal", {0, 1, 0}, 5, 2},
                      // Level within the angle tolerance: not stretched to reach 5.
                      ExtendCase{"NearlyLevel", {0, 1, 1e-9}, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtendPlaneToHeight, NullOrNoPlaneIsLeftAlone) {
  ExtendPlaneToHeight(CCoord3<double>(), nullptr, 5);
  CSurface* none = nullptr;
  ExtendPlaneToHeight(CCoord3<double>(), &none, 5);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace ormo
