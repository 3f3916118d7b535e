// The events of a band's coedges on the band fixtures, the bands that the classification
// refuses, and the seams of full circles from band to band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::BandRun;
using V2 = CVec2<double>;
using V3 = CVec3<double>;
using States = std::map<CoedgeKey, std::pair<int, int>>;  // (cornerKind, edgeKind)


std::string KeyText(const CoedgeKey& k) {
  return "(" + std::to_string(k.first) + "," + std::to_string(k.second) + ")";
}

// ---------------------------------------------------------------------------------------------
// The fixtures

struct ClassificationCase {
  const char* name;
  int fixture;
  States special;  // every other coedge of the band's bottom is (0, 0)
  CoedgeKeyMap cornerPartners = {};
  std::map<CoedgeKey, std::pair<CoedgeKey, CoedgeKey>> splitPieces = {};
  CoedgeKeyMap touchPartners = {};
  std::vector<int> collapsingLoops = {};
};

void PrintTo(const ClassificationCase& c, std::ostream* os) { *os << c.name; }

class BandClassification : public ::testing::TestWithParam<ClassificationCase> {};

TEST_P(BandClassification, EventsOfTheBand) {
  const ClassificationCase& c = GetParam();
  BandRun run(test::GetBandFixture(c.fixture));
  ASSERT_TRUE(run.engine.ok);
  ASSERT_EQ(run.engine.intervals.size(), 1u);
  run.SelectBand(0);
  run.Classify();
  ASSERT_TRUE(run.engine.ok);

  const CPolygon* bottom = run.Bottom();
  size_t count = 0;
  for (int l = 0; l < bottom->LoopCount(); ++l)
    for (int j = 0; j < bottom->GetLoop(l)->CoedgeCount(); ++j) {
      const CoedgeKey k{l, j};
      ++count;
      ASSERT_EQ(run.states.count(k), 1u) << KeyText(k);
      const auto special = c.special.find(k);
      const std::pair<int, int> expected =
          special == c.special.end() ? std::pair<int, int>{0, 0} : special->second;
      EXPECT_EQ(run.states[k].cornerKind, expected.first) << KeyText(k);
      EXPECT_EQ(run.states[k].edgeKind, expected.second) << KeyText(k);
    }
  EXPECT_EQ(run.states.size(), count);
  EXPECT_EQ(run.engine.cornerPartners, c.cornerPartners);
  EXPECT_EQ(run.engine.splitPieces, c.splitPieces);
  EXPECT_EQ(run.engine.touchPartners, c.touchPartners);
  for (int l = 0; l < bottom->LoopCount(); ++l) {
    const bool collapsing =
        std::find(c.collapsingLoops.begin(), c.collapsingLoops.end(), l) != c.collapsingLoops.end();
    EXPECT_EQ(run.engine.IsCollapsingLoop(run.states, l), collapsing) << "loop " << l;
  }
}

const States kVanishedHole = {
    {{1, 0}, {-1, 1}}, {{1, 1}, {-1, 1}}, {{1, 2}, {-1, 1}}, {{1, 3}, {-1, 1}}};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BandClassification,
    ::testing::Values(
        // The vanishing coedge and the one after it lose their start corners.
        ClassificationCase{"F1ChamferVanishes", 1, {{{0, 2}, {-1, 1}}, {{0, 3}, {-1, 0}}}},
        ClassificationCase{"F2ArcCloses", 2, {{{0, 2}, {-1, 1}}, {{0, 3}, {-1, 0}}}},
        ClassificationCase{"F3LineReverses", 3, {{{0, 3}, {0, 2}}}},
        // The vertex at (5, 3) runs into the bottom edge, which splits (pieces in the order
        // along it); the vertex sits at an end of its own neighbours, so no touch partner.
        ClassificationCase{"F4VertexSplitsAnEdge",
                           4,
                           {{{0, 4}, {2, 0}}, {{0, 0}, {0, 3}}},
                           {{{0, 4}, {0, 0}}},
                           {{{0, 0}, {{0, 0}, {1, 0}}}}},
        // The connector inserted at (5, 0) is top coedge (0, 1).
        ClassificationCase{"F5ConnectorInserted", 5, {{{0, 1}, {1, 0}}}, {{{0, 1}, {0, 1}}}},
        ClassificationCase{"F6HoleCollapses", 6, kVanishedHole, {}, {}, {}, {1}},
        ClassificationCase{"F7CircleCloses", 7, {{{1, 0}, {-1, 1}}}, {}, {}, {}, {1}},
        // The circle opens where it touches the left side, which splits into an upper and a
        // lower piece beside it.
        ClassificationCase{"F8CircleTouchesASide",
                           8,
                           {{{1, 0}, {4, 6}}, {{0, 3}, {0, 3}}},
                           {},
                           {{{0, 3}, {{0, 3}, {0, 5}}}},
                           {{{0, 3}, {1, 0}}}},
        // A loop of one full circle whose image is itself: its own image lies between.
        ClassificationCase{"F9HoleInACircle",
                           9,
                           {{{0, 0}, {-1, 0}},
                            {{1, 0}, {-1, 1}},
                            {{1, 1}, {-1, 1}},
                            {{1, 2}, {-1, 1}},
                            {{1, 3}, {-1, 1}}},
                           {},
                           {},
                           {},
                           {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The kernel inserts only lines: the partner of an inserted corner has no source coedge.
TEST(BandClassification, InsertedCornerPartnerIsALineWithoutSource) {
  BandRun run(test::GetBandFixture(5));
  run.SelectBand(0);
  run.Classify();
  ASSERT_EQ(run.engine.cornerPartners.count({0, 1}), 1u);
  const CoedgeKey partner = run.engine.cornerPartners[{0, 1}];
  ASSERT_NE(run.TopCurve(partner), nullptr);
  EXPECT_EQ(run.TopCurve(partner)->Type(), kCurve2dLine);
  CoedgeKey band;
  EXPECT_FALSE(IntervalBandCoedge(*run.engine.currentInterval, partner, band));
  EXPECT_EQ(band, kNoCoedge);
}

// The circle of F8 starts opposite the point where it opens (its seam at (3.5, 5)): its start
// tangent and its image's are nearly opposite, which is no reversal for a full circle.
TEST(BandClassification, CircleChangeWhateverItsSeam) {
  BandRun run(test::GetBandFixture(8));
  run.SelectBand(0);
  const V2 bottom = run.BottomCurve({1, 0})->StartVt();
  const V2 top = run.TopCurve({0, 4})->StartVt();
  ASSERT_LE((bottom + top).SquareLength(), 0.010000000000000002);
  run.Classify();
  EXPECT_TRUE(run.engine.ok);
  EXPECT_EQ((run.states[{1, 0}].edgeKind), kEdgeCircleChange);
}

// ---------------------------------------------------------------------------------------------
// Bands the classification refuses (hand-made intervals: the kernel never makes them)

// The F2 outline, or with its arc replaced by the line from (10, 9) to (9, 10).
CPolygon* F2Outline(bool lineAtTwo) {
  CPolygon* outline = test::GetBandFixture(2).polygon();
  if (lineAtTwo) outline->GetLoop(0)->GetCoedge(2)->SetCurve(new CLine2d(V2{10, 9}, V2{9, 10}));
  return outline;
}

struct RefusalCase {
  const char* name;
  double s;
  bool lineAtTwo;  // the bottom's coedge (0, 2) a line rather than F2's arc
  // The top polygon from the bottom one, and the images of the bottom coedges.
  std::function<CPolygon*(const CPolygon&)> top;
  std::function<test::CoedgeRecords(const CPolygon&)> images;
  bool ok;
  int edgeKind = 0;  // of (0, 2) when ok stays set
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class BandRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BandRefusal, OkFlag) {
  const RefusalCase& c = GetParam();
  CPolygon* bottom = F2Outline(c.lineAtTwo);
  CPolygon* top = c.top(*bottom);
  const test::CoedgeRecords images = c.images(*bottom);
  CPolygon* working = bottom->Clone();
  BandRun run(working, {test::HandInterval(c.s, c.s + 0.1, bottom, top, images)}, 2);
  run.SelectBand(0);
  run.Classify();
  EXPECT_EQ(run.engine.ok, c.ok);
  if (c.ok) {
    EXPECT_EQ((run.states[{0, 2}].edgeKind), c.edgeKind);
  }
}

CPolygon* SameOutline(const CPolygon& p) { return p.Clone(); }

test::CoedgeRecords OneToOne(const CPolygon& p) { return test::OneToOneRecords(p); }

test::CoedgeRecords WithoutTwo(const CPolygon& p) { return test::ImagesWithout(p, {{0, 2}}); }

// The bottom with coedge (0, 2) replaced by a new curve.
std::function<CPolygon*(const CPolygon&)> Replacing(std::function<CCurve2d*()> curve) {
  return [curve](const CPolygon& p) {
    CPolygon* top = p.Clone();
    top->GetLoop(0)->GetCoedge(2)->SetCurve(curve());
    return top;
  };
}

// A line of direction -d turned by angle, for the bottom line of direction d = (-1, 1)/sqrt 2.
CCurve2d* BackwardLine(double angle) {
  const V2 d = V2{-1, 1} * (1 / std::sqrt(2.0));
  const V2 back{-d.x * std::cos(angle) + d.y * std::sin(angle),
                -d.x * std::sin(angle) - d.y * std::cos(angle)};
  return new CLine2d(V2{9.5, 9.5}, V2{9.5, 9.5} + back);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, BandRefusal,
    ::testing::Values(
        // Nothing can vanish in a band on the working polygon: s within 1e-12 of 0.
        RefusalCase{"VanishingAtTheBase", 0, false, &SameOutline, &WithoutTwo, false},
        RefusalCase{"VanishingAtTheBaseWithinTolerance", 1e-12, false, &SameOutline, &WithoutTwo,
                    false},
        RefusalCase{"VanishingAboveTheBase", 2e-12, false, &SameOutline, &WithoutTwo, true, 1},
        // The arc (counter-clockwise from (10, 9), tangent (0, 1)) against a clockwise arc
        // from (10, 9): an arc never reverses.
        RefusalCase{"ReversedArc", 0.2, false, Replacing([] {
                      return new CArc2d(V2{9, 9}, 1.0, 0.0, -kPi / 2, -1);
                    }),
                    &OneToOne, false},
        // Opposite lines: exactly (a reversed line), and turned by 1e-3 rad (a squared sum of
        // the tangents of about 1e-6, above 1e-8).
        RefusalCase{"ReversedLine", 0.2, true, Replacing([] { return BackwardLine(0); }), &OneToOne,
                    true, 2},
        RefusalCase{"NearlyOppositeLines", 0.2, true, Replacing([] { return BackwardLine(1e-3); }),
                    &OneToOne, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A line that keeps its direction and grows by 20%: refused when its image lies in another
// loop, an ordinary coedge when it stays in its own.
TEST(BandRefusal, StretchedLineIntoAnotherLoop) {
  for (const bool otherLoop : {true, false}) {
    CPolygon* bottom = test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    CPolygon* top = test::LinePolygon({{-1, 0}, {11, 0}, {10, 10}, {0, 10}});
    test::CoedgeRecords images = test::OneToOneRecords(*bottom);
    if (otherLoop) {
      top->AddLoop(test::LineLoop({{-1, -20}, {11, -20}, {11, -10}, {-1, -10}}), true);
      images[0][0] = {1, 0};
    }
    BandRun run(bottom->Clone(), {test::HandInterval(0.2, 0.3, bottom, top, images)}, 2);
    run.SelectBand(0);
    run.Classify();
    EXPECT_EQ(run.engine.ok, !otherLoop);
    if (!otherLoop) {
      EXPECT_EQ((run.states[{0, 0}].edgeKind), kEdgeKept);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Circle seams

double StartAngle(const CCurve2d* curve) {
  const CArc2d* arc = static_cast<const CArc2d*>(curve);
  return std::atan2(arc->StartPoint().y - arc->CenterPt().y,
                    arc->StartPoint().x - arc->CenterPt().x);
}

// Moves the seam of the full circle on the coedge by angle.
void TurnSeam(CCoedge* coedge, double angle) {
  const CArc2d* arc = static_cast<const CArc2d*>(coedge->Curve());
  StartCircleAt(coedge, arc->StartT() + angle * arc->Radius());
}

TEST(AlignCircleSeams, FullCircleSeamsFollowTheBand) {
  BandRun run(test::GetBandFixture(9));
  run.SelectBand(0);
  run.Classify();
  ASSERT_TRUE(run.engine.ok);
  CCoedge* top = run.Top()->GetLoop(0)->GetCoedge(0);
  CCoedge* above = run.engine.offsetPolygon->GetLoop(0)->GetCoedge(0);
  TurnSeam(top, 0.7);
  TurnSeam(above, -1.1);
  const double bottom = StartAngle(run.BottomCurve({0, 0}));
  ASSERT_GT(std::fabs(StartAngle(top->Curve()) - bottom), 0.5);

  run.engine.AlignCircleSeams(run.states);
  EXPECT_NEAR(StartAngle(top->Curve()), bottom, 1e-9);
  EXPECT_NEAR(StartAngle(above->Curve()), bottom, 1e-9);
  EXPECT_TRUE(top->Curve()->IsClosed());
  EXPECT_NEAR(top->Curve()->Length(), 2 * kPi * 50.5005, 1e-6);
}

// An arc of a two-coedge loop whose ends meet in the band: its full-circle image starts at the
// seam point.
TEST(AlignCircleSeams, CircleFormedInTheBandStartsAtItsSeamPoint) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CArc2d(V2{0, 0}, 5.0, kPi / 6, 11 * kPi / 6, 1), false);
  loop->AddCurve(new CLine2d(V2{5 * std::cos(kPi / 6), -5 * std::sin(kPi / 6)},
                             V2{5 * std::cos(kPi / 6), 5 * std::sin(kPi / 6)}),
                 false);
  CPolygon* bottom = test::PolygonOf({loop});
  CPolygon* top = test::PolygonOf({test::CircleLoop({0, 0}, 4.9, kPi / 2)});
  const test::CoedgeRecords images = {{{0, 0}, {-1, -1}}};
  const CCoord3<double> frame = test::TiltedFrame();
  BandRun run(bottom->Clone(), {test::HandInterval(0.2, 0.3, bottom, top, images)}, 10, frame);
  run.SelectBand(0);
  run.states[{0, 0}] = {kCornerTouch, kEdgeCircleChange};
  run.engine.RecordSeamPoint({0, 0}, frame.LocalToWorld(V3{3, 0, 2.5}));
  run.engine.AlignCircleSeams(run.states);
  EXPECT_VEC_NEAR(run.TopCurve({0, 0})->StartPoint(), (V2{4.9, 0}), 1e-9);
  EXPECT_TRUE(run.TopCurve({0, 0})->IsClosed());
}

// A circle opening into an arc keeps its image's ends, whatever seam point it has.
TEST(AlignCircleSeams, OpenImageKeepsItsEnds) {
  BandRun run(test::GetBandFixture(8));
  run.SelectBand(0);
  run.Classify();
  const CCurve2d* arc = run.TopCurve({0, 4});
  const V2 start = arc->StartPoint();
  const double length = arc->Length();
  run.engine.RecordSeamPoint({1, 0}, V3{4.7, 5, 1.25});
  run.engine.AlignCircleSeams(run.states);
  EXPECT_VEC_NEAR(run.TopCurve({0, 4})->StartPoint(), start, 1e-12);
  EXPECT_DOUBLE_EQ(run.TopCurve({0, 4})->Length(), length);
}

TEST(RebuildCircleSurfaces, ConeBetweenTheCircleAndItsArc) {
  BandRun run(test::GetBandFixture(8));
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  // The circle alone in its loop gets its surface only here.
  EXPECT_EQ(run.sideSurfaces.count({1, 0}), 0u);
  StoreSurface(run.sideSurfaces, {1, 0}, new CPlane());
  run.engine.AlignCircleSeams(run.states);
  run.engine.RebuildCircleSurfaces(run.states, run.sideSurfaces);
  ASSERT_TRUE(run.engine.ok);
  const CSurface* cone = TableSurface(run.sideSurfaces, {1, 0});
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->Type(), kSurfaceCone);
  // Through the bottom circle at s H and the top arc at e H.
  const COffsetInterval& band = *run.engine.currentInterval;
  const std::vector<std::pair<const CCurve2d*, double>> placed = {
      {run.BottomCurve({1, 0}), band.Start() * 2}, {run.TopCurve({0, 4}), band.End() * 2}};
  for (const auto& [curve, z] : placed)
    for (double f : {0.1, 0.5, 0.9}) {
      const V2 p = curve->GetPoint(curve->StartT() + f * (curve->EndT() - curve->StartT()));
      double u = 0, v = 0;
      ASSERT_TRUE(cone->GetNearestUV(V3{p.x, p.y, z}, u, v, 1e-12));
      EXPECT_VEC_NEAR(cone->GetPoint(u, v), (V3{p.x, p.y, z}), 1e-7);
    }
}

}  // namespace
}  // namespace ormo
