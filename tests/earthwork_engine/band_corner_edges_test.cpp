// The corner edges of a band on the band fixtures: which records each corner gets, in which
// order, between which points and on which faces; the dispatch on hand-set states; and the
// guards for missing surfaces and failed intersections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::BandRun;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

constexpr double kTol = 1e-6;

std::string KeyText(const CoedgeKey& k) {
  return "(" + std::to_string(k.first) + "," + std::to_string(k.second) + ")";
}

// A fixture's band run to its corner edges: classification, surfaces, seam points and circle
// seams as the band assembly runs them, then BuildBandCornerEdges.
struct CornerRun {
  BandRun run;
  CornerRecordMap records;
  CornerPairMap pairs;
  CrossRecordMap cross;

  explicit CornerRun(int fixture, bool tilted = false)
      : run(test::GetBandFixture(fixture), tilted ? test::TiltedFrame() : CCoord3<double>()) {
    run.SelectBand(0);
    run.RunToSeamPoints();
    if (run.engine.ok) run.engine.AlignCircleSeams(run.states);
    if (run.engine.ok) run.engine.RebuildCircleSurfaces(run.states, run.sideSurfaces);
  }
  void BuildCorners() {
    run.engine.BuildBandCornerEdges(run.states, run.sideSurfaces, run.extraSurfaces, records, pairs,
                                    cross);
  }
  SlopeEngine& engine() { return run.engine; }
  const CSurface* Side(const CoedgeKey& k) const { return TableSurface(run.sideSurfaces, k); }
  const CSurface* Extra(const CoedgeKey& k) const { return TableSurface(run.extraSurfaces, k); }
};

// ---------------------------------------------------------------------------------------------
// Points of a band, named by what they are

struct At {
  enum Kind {
    kBottom,      // the start of bottom coedge key (P), in band frame A
    kImageStart,  // the start of key's image (Q), in band frame B
    kImageEnd,    // the end of key's image
    kTopStart,    // the start of top coedge key
    kTopEnd,      // the end of top coedge key
    kSeam,        // the seam point of key
  } kind;
  CoedgeKey key;
};

At P(int j) { return {At::kBottom, {0, j}}; }
At Q(int j) { return {At::kImageStart, {0, j}}; }
At QEnd(int j) { return {At::kImageEnd, {0, j}}; }
At X(int j) { return {At::kSeam, {0, j}}; }

::testing::AssertionResult Resolve(SlopeEngine& engine, const At& at, V3& point) {
  const CoedgeKey k = at.key;
  CoedgeKey top = k;
  switch (at.kind) {
    case At::kBottom:
      point =
          engine.bandFrameA.LocalToWorld(PolygonCurve(engine.bandBottomPolygon, k)->StartPoint());
      return ::testing::AssertionSuccess();
    case At::kSeam: {
      const V3* seam = engine.FindSeamPoint(k);
      if (!seam) return ::testing::AssertionFailure() << "no seam point at " << KeyText(k);
      point = *seam;
      return ::testing::AssertionSuccess();
    }
    case At::kImageStart:
    case At::kImageEnd:
      if (!engine.BandImage(k, top))
        return ::testing::AssertionFailure() << "no image of " << KeyText(k);
      break;
    default:
      break;
  }
  const CCurve2d* curve = PolygonCurve(engine.bandTopPolygon, top);
  if (!curve) return ::testing::AssertionFailure() << "no top coedge " << KeyText(top);
  const bool end = at.kind == At::kImageEnd || at.kind == At::kTopEnd;
  point = engine.bandFrameB.LocalToWorld(end ? curve->EndPoint() : curve->StartPoint());
  return ::testing::AssertionSuccess();
}

// The distance from p to the surface (its nearest point on the unbounded carrier).
double DistanceToSurface(const CSurface& surface, const V3& p) {
  double u = 0, v = 0;
  if (!surface.GetNearestUV(p, u, v, 1e-12)) return 1e100;
  return (surface.GetPoint(u, v) - p).Length();
}

// The edge lies on both surfaces, and each pcurve runs on its surface from the edge's start to
// its end.
::testing::AssertionResult OnFaces(const CCurve3d& curve, const CCurve2d& pcurveA,
                                   const CCurve2d& pcurveB, const CSurface* SA,
                                   const CSurface* SB) {
  if (!SA || !SB) return ::testing::AssertionFailure() << "an edge on a missing surface";
  const V3 start = curve.StartPoint();
  const V3 end = curve.EndPoint();
  const V3 middle = curve.GetPoint(0.5 * (curve.StartT() + curve.EndT()));
  for (const auto& [S, pc, name] :
       {std::make_tuple(SA, &pcurveA, "A"), std::make_tuple(SB, &pcurveB, "B")}) {
    if ((S->GetPoint(pc->StartPoint()) - start).Length() > kTol ||
        (S->GetPoint(pc->EndPoint()) - end).Length() > kTol)
      return ::testing::AssertionFailure() << "pcurve " << name << " does not follow the edge";
    if (DistanceToSurface(*S, middle) > kTol)
      return ::testing::AssertionFailure() << "edge off surface " << name;
  }
  return ::testing::AssertionSuccess();
}

// The edge runs from `from` to `to` (within kTol).
::testing::AssertionResult Runs(SlopeEngine& engine, const CCurve3d& curve, const At& from,
                                const At& to) {
  V3 a, b;
  if (auto r = Resolve(engine, from, a); !r) return r;
  if (auto r = Resolve(engine, to, b); !r) return r;
  if ((curve.StartPoint() - a).Length() > kTol || (curve.EndPoint() - b).Length() > kTol)
    return ::testing::AssertionFailure()
           << "runs (" << curve.StartPoint().x << ", " << curve.StartPoint().y << ", "
           << curve.StartPoint().z << ") -> (" << curve.EndPoint().x << ", " << curve.EndPoint().y
           << ", " << curve.EndPoint().z << "), expected (" << a.x << ", " << a.y << ", " << a.z
           << ") -> (" << b.x << ", " << b.y << ", " << b.z << ")";
  return ::testing::AssertionSuccess();
}

// Every corner of the fixtures is straight: a space line with parameter lines.
bool IsStraight(const CCurve3d& curve, const CCurve2d& a, const CCurve2d& b) {
  return curve.Type() == kCurve3dLine && a.Type() == kCurve2dLine && b.Type() == kCurve2dLine;
}

// ---------------------------------------------------------------------------------------------
// The fixtures: every record, in table order

struct EdgeCase {
  CoedgeKey key;  // the table key
  CoedgeKey keyA, keyB;
  At from, to;
};

// The ordinary corner at the start of (0, j) after (0, i): from P up to the top vertex Q.
EdgeCase Ordinary(int j, int i) { return {{0, j}, {0, i}, {0, j}, P(j), Q(j)}; }

struct CrossCase {
  CrossKey key;
  int tagA, tagB;
  At from, to;
};

struct FixtureCase {
  std::string name;
  int fixture;
  bool tilted;
  std::vector<EdgeCase> records;
  std::vector<std::pair<EdgeCase, EdgeCase>> pairs = {};
  std::vector<CrossCase> cross = {};
  bool ok = true;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class BandCornerEdges : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BandCornerEdges, RecordsOfTheBand) {
  const FixtureCase& c = GetParam();
  CornerRun corners(c.fixture, c.tilted);
  ASSERT_TRUE(corners.engine().ok);
  corners.BuildCorners();
  EXPECT_EQ(corners.engine().ok, c.ok);
  SlopeEngine& engine = corners.engine();

  ASSERT_EQ(corners.records.size(), c.records.size());
  auto record = corners.records.begin();
  for (const EdgeCase& expected : c.records) {
    const std::string where = KeyText(expected.key);
    const cornerEdgeInfo& r = record->second;
    EXPECT_EQ(record->first, expected.key) << where;
    EXPECT_EQ(r.keyA, expected.keyA) << where;
    EXPECT_EQ(r.keyB, expected.keyB) << where;
    EXPECT_TRUE(Runs(engine, *r.curve, expected.from, expected.to)) << where;
    EXPECT_TRUE(
        OnFaces(*r.curve, *r.pcurveA, *r.pcurveB, corners.Side(r.keyA), corners.Side(r.keyB)))
        << where;
    EXPECT_TRUE(IsStraight(*r.curve, *r.pcurveA, *r.pcurveB)) << where;
    ++record;
  }

  ASSERT_EQ(corners.pairs.size(), c.pairs.size());
  auto pair = corners.pairs.begin();
  for (const auto& [first, second] : c.pairs) {
    const std::string where = KeyText(first.key);
    EXPECT_EQ(pair->first, first.key) << where;
    // The first edge lies between the face before and the extra face, the second between the
    // extra face and the face after it.
    const CSurface* T = corners.Extra(first.key);
    int index = 0;
    for (const auto& [r, expected] : {std::make_pair(&pair->second.first, &first),
                                      std::make_pair(&pair->second.second, &second)}) {
      EXPECT_EQ(r->keyA, expected->keyA) << where << " edge " << index;
      EXPECT_EQ(r->keyB, expected->keyB) << where << " edge " << index;
      EXPECT_TRUE(Runs(engine, *r->curve, expected->from, expected->to)) << where << index;
      EXPECT_TRUE(OnFaces(*r->curve, *r->pcurveA, *r->pcurveB,
                          index == 0 ? corners.Side(r->keyA) : T,
                          index == 0 ? T : corners.Side(r->keyB)))
          << where << " edge " << index;
      EXPECT_TRUE(IsStraight(*r->curve, *r->pcurveA, *r->pcurveB)) << where;
      ++index;
    }
    ++pair;
  }

  ASSERT_EQ(corners.cross.size(), c.cross.size());
  auto cross = corners.cross.begin();
  for (const CrossCase& expected : c.cross) {
    const std::string where = KeyText(expected.key.first) + KeyText(expected.key.second);
    const crossEdgeInfo& r = cross->second;
    EXPECT_EQ(cross->first, expected.key) << where;
    EXPECT_EQ(r.tagA, expected.tagA) << where;
    EXPECT_EQ(r.tagB, expected.tagB) << where;
    EXPECT_TRUE(Runs(engine, *r.curve, expected.from, expected.to)) << where;
    EXPECT_TRUE(OnFaces(*r.curve, *r.pcurveA, *r.pcurveB, corners.Side(expected.key.first),
                        corners.Side(expected.key.second)))
        << where;
    ++cross;
  }
}

std::vector<FixtureCase> FixtureCases() {
  std::vector<FixtureCase> cases = {
      // The chamfer (0,2) closes at X: its corner runs P -> X; above X the faces of (0,1) and
      // (0,3) meet, filed under (0,3) before its own corner with the vanished face.
      {"F1",
       1,
       false,
       {Ordinary(0, 4),
        Ordinary(1, 0),
        {{0, 2}, {0, 1}, {0, 2}, P(2), X(2)},
        {{0, 3}, {0, 1}, {0, 3}, X(2), Q(3)},
        {{0, 3}, {0, 2}, {0, 3}, P(3), X(2)},
        Ordinary(4, 3)}},
      // The arc closes at the apex X of its cone: the apex record goes in before the corner
      // edge, which the plane (0,1) only touches along a ruling.
      {"F2",
       2,
       false,
       {Ordinary(0, 4),
        Ordinary(1, 0),
        {{0, 2}, {0, 1}, {0, 2}, X(2), X(2)},
        {{0, 2}, {0, 1}, {0, 2}, P(2), X(2)},
        {{0, 3}, {0, 1}, {0, 3}, X(2), Q(3)},
        {{0, 3}, {0, 2}, {0, 3}, P(3), X(2)},
        Ordinary(4, 3)}},
      // The line (0,3) shrinks to X and grows back reversed: P -> X below, and the extra face's
      // two edges from X to the ends of its image.
      {"F3",
       3,
       false,
       {Ordinary(0, 5),
        Ordinary(1, 0),
        Ordinary(2, 1),
        {{0, 3}, {0, 2}, {0, 3}, P(3), X(3)},
        {{0, 4}, {0, 3}, {0, 4}, P(4), X(3)},
        Ordinary(5, 4)},
       {{{{0, 3}, {0, 2}, {0, 3}, X(3), Q(3)}, {{0, 3}, {0, 3}, {0, 4}, X(3), QEnd(3)}}}},
      // The vertex (5,3) runs into (0,0) at X, (0,0)'s seam point: the corner of (0,3) and (0,4)
      // ends there; above it both faces meet (0,0)'s face. (0,0) splits without a touch partner.
      {"F4",
       4,
       false,
       {Ordinary(0, 6),
        Ordinary(1, 0),
        Ordinary(2, 1),
        Ordinary(3, 2),
        {{0, 4}, {0, 3}, {0, 4}, P(4), X(0)},
        Ordinary(5, 4),
        Ordinary(6, 5)},
       {},
       {{{{0, 3}, {0, 0}}, 2, 3, X(0), QEnd(3)}, {{{0, 4}, {0, 0}}, 0, 3, X(0), Q(4)}}},
      // A connector (top coedge (0,1)) begins at (5,0): no corner record there, a straight pair
      // from P to its two ends.
      {"F5",
       5,
       false,
       {Ordinary(0, 4), Ordinary(2, 1), Ordinary(3, 2), Ordinary(4, 3)},
       {{{{0, 1}, {0, 0}, {0, 1}, P(1), {At::kTopStart, {0, 1}}},
         {{0, 1}, {0, 1}, {0, 1}, P(1), {At::kTopEnd, {0, 1}}}}}},
      // The hole vanishes as a whole: nothing for it.
      {"F6", 6, false, {Ordinary(0, 3), Ordinary(1, 0), Ordinary(2, 1), Ordinary(3, 2)}},
      {"F7", 7, false, {Ordinary(0, 3), Ordinary(1, 0), Ordinary(2, 1), Ordinary(3, 2)}},
      // The split-edge corner at (0,3) finds a partner (the circle) that does not split: the
      // band fails there, after the corners before it.
      {"F8", 8, false, {Ordinary(0, 3), Ordinary(1, 0), Ordinary(2, 1)}, {}, {}, false},
      // One seam for the outer circle, nothing for the collapsing hole.
      {"F9", 9, false, {{{0, 0}, {0, 0}, {0, 0}, P(0), Q(0)}}},
  };
  // The same in a tilted frame far from the origin.
  const size_t upright = cases.size();
  for (size_t i = 0; i < upright; ++i) {
    if (cases[i].fixture == 6 || cases[i].fixture == 7) continue;
    FixtureCase tilted = cases[i];
    tilted.name += "Tilted";
    tilted.tilted = true;
    cases.push_back(tilted);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BandCornerEdges, ::testing::ValuesIn(FixtureCases()),
                         [](const auto& info) { return info.param.name; });

// The seam of F9's outer circle is used twice by its cone: on u = EndU and on u = StartU.
TEST(BandCornerEdges, CircleSeamOnBothEndsOfTheParameterRange) {
  for (bool tilted : {false, true}) {
    CornerRun corners(9, tilted);
    corners.BuildCorners();
    ASSERT_EQ(corners.records.size(), 1u);
    const cornerEdgeInfo& seam = corners.records.begin()->second;
    const CSurface* S = corners.Side({0, 0});
    ASSERT_NE(S, nullptr);
    for (const V2& a : {seam.pcurveA->StartPoint(), seam.pcurveA->EndPoint()})
      EXPECT_NEAR(a.x, S->EndU(), 1e-9);
    for (const V2& b : {seam.pcurveB->StartPoint(), seam.pcurveB->EndPoint()})
      EXPECT_NEAR(b.x, S->StartU(), 1e-9);
    EXPECT_NEAR(seam.pcurveA->StartPoint().y, seam.pcurveB->StartPoint().y, 1e-12);
    EXPECT_LT(seam.pcurveA->StartPoint().y, seam.pcurveA->EndPoint().y);
  }
}

// F2's arc closes at the apex of its cone: the apex record is a point on the plane and the
// cone's apex line up to (EndU, EndV).
TEST(BandCornerEdges, ApexRecordIsTheConesApexLine) {
  CornerRun corners(2);
  corners.BuildCorners();
  const CSurface* cone = corners.Side({0, 2});
  ASSERT_NE(cone, nullptr);
  ASSERT_EQ(cone->Type(), kSurfaceCone);
  const auto range = corners.records.equal_range({0, 2});
  ASSERT_EQ(std::distance(range.first, range.second), 2);
  const cornerEdgeInfo& apex = range.first->second;
  const cornerEdgeInfo& corner = std::next(range.first)->second;
  EXPECT_EQ(apex.curve->Length(), 0.0);
  EXPECT_EQ(apex.pcurveA->Length(), 0.0);
  EXPECT_VEC_NEAR(apex.pcurveA->StartPoint(), corner.pcurveA->EndPoint(), 0);
  EXPECT_VEC_NEAR(apex.pcurveB->StartPoint(), corner.pcurveB->EndPoint(), 0);
  EXPECT_VEC_NEAR(apex.pcurveB->EndPoint(), (V2{cone->EndU(), cone->EndV()}), 0);
}

// ---------------------------------------------------------------------------------------------
// Dispatch on hand-set states (F1's band: the chamfer (0,2) vanishes)

// The records under key, in table order, as (keyA, keyB).
std::vector<std::pair<CoedgeKey, CoedgeKey>> FacesUnder(const CornerRecordMap& records,
                                                        const CoedgeKey& key) {
  std::vector<std::pair<CoedgeKey, CoedgeKey>> faces;
  const auto range = records.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    faces.push_back({it->second.keyA, it->second.keyB});
  return faces;
}

using FacePairs = std::vector<std::pair<CoedgeKey, CoedgeKey>>;

// A vanishing coedge goes to the vanishing-edge corner even when a new top coedge begins at its
// start vertex (which, with a partner and an extra surface, would give a corner pair).
TEST(CornerDispatch, VanishingEdgeBeforeInsertedCorner) {
  CornerRun corners(1);
  ASSERT_TRUE(corners.engine().ok);
  corners.run.states[{0, 2}].cornerKind = kCornerInserted;
  corners.engine().cornerPartners[{0, 2}] = {0, 1};
  StoreSurface(corners.run.extraSurfaces, {0, 2}, corners.Side({0, 2})->Clone());
  corners.BuildCorners();
  EXPECT_TRUE(corners.engine().ok);
  EXPECT_TRUE(corners.pairs.empty());
  EXPECT_EQ(FacesUnder(corners.records, {0, 2}), (FacePairs{{{0, 1}, {0, 2}}}));
  EXPECT_EQ(FacesUnder(corners.records, {0, 3}), (FacePairs{{{0, 1}, {0, 3}}, {{0, 2}, {0, 3}}}));
}

struct AfterVanishingCase {
  const char* name;
  int edgeKind;
};

void PrintTo(const AfterVanishingCase& c, std::ostream* os) { *os << c.name; }

class AfterVanishingCoedge : public ::testing::TestWithParam<AfterVanishingCase> {};

// The coedge after a vanishing one gets the ordinary corner whatever its own event and the
// next coedge's cornerKind. Each other builder would show: the reversed edge files a pair (its
// seam point and extra surface are set), the split edge clears ok (its partner does not split),
// the circle change files nothing between two planes.
TEST_P(AfterVanishingCoedge, GetsTheOrdinaryCorner) {
  CornerRun corners(1);
  ASSERT_TRUE(corners.engine().ok);
  SlopeEngine& engine = corners.engine();
  corners.run.states[{0, 3}].edgeKind = GetParam().edgeKind;
  corners.run.states[{0, 4}].cornerKind = kCornerOnSplitEdge;
  engine.touchPartners[{0, 3}] = {0, 1};
  engine.RecordSeamPoint({0, 3}, *engine.FindSeamPoint({0, 2}));
  StoreSurface(corners.run.extraSurfaces, {0, 3}, corners.Side({0, 3})->Clone());
  corners.BuildCorners();
  EXPECT_TRUE(engine.ok);
  EXPECT_TRUE(corners.pairs.empty());
  EXPECT_TRUE(corners.cross.empty());
  ASSERT_EQ(FacesUnder(corners.records, {0, 3}), (FacePairs{{{0, 1}, {0, 3}}, {{0, 2}, {0, 3}}}));
  const cornerEdgeInfo& corner = std::next(corners.records.lower_bound({0, 3}))->second;
  EXPECT_TRUE(Runs(engine, *corner.curve, P(3), X(2)));
}

INSTANTIATE_TEST_SUITE_P(OwnEvents, AfterVanishingCoedge,
                         ::testing::Values(AfterVanishingCase{"Reversed", kEdgeReversed},
                                           AfterVanishingCase{"Split", kEdgeSplit},
                                           AfterVanishingCase{"CircleChange", kEdgeCircleChange}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CornerDispatch, SplitWithoutTouchPartnerIsOrdinary) {
  CornerRun corners(1);
  corners.run.states[{0, 0}].edgeKind = kEdgeSplit;
  corners.BuildCorners();
  EXPECT_TRUE(corners.engine().ok);
  EXPECT_TRUE(corners.cross.empty());
  ASSERT_EQ(FacesUnder(corners.records, {0, 0}), (FacePairs{{{0, 4}, {0, 0}}}));
  EXPECT_TRUE(Runs(corners.engine(), *corners.records.begin()->second.curve, P(0), Q(0)));
  EXPECT_EQ(corners.records.size(), 6u);
}

// A split edge whose partner does not split ends the band: ok cleared, no corner after it.
TEST(CornerDispatch, FailedSplitStopsTheBand) {
  CornerRun corners(1);
  corners.run.states[{0, 1}].edgeKind = kEdgeSplit;
  corners.engine().touchPartners[{0, 1}] = {0, 0};
  corners.BuildCorners();
  EXPECT_FALSE(corners.engine().ok);
  ASSERT_EQ(corners.records.size(), 1u);
  EXPECT_EQ(corners.records.begin()->first, (CoedgeKey{0, 0}));
  EXPECT_TRUE(corners.cross.empty());
}

struct OneCircleCase {
  const char* name;
  bool hasImage;
  double topSweep;  // radians
  size_t records;
};

void PrintTo(const OneCircleCase& c, std::ostream* os) { *os << c.name; }

class OneCoedgeLoop : public ::testing::TestWithParam<OneCircleCase> {};

// A loop of one circle of radius 5 under a top curve of radius 4: only a full-circle image
// gives the seam; the surface (the cone to the full circle) is there in every case.
TEST_P(OneCoedgeLoop, SeamOnlyUnderAFullCircle) {
  const OneCircleCase& c = GetParam();
  CPolygon* bottom = test::PolygonOf({test::CircleLoop({0, 0}, 5, 0)});
  CLoop* topLoop = new CLoop();
  topLoop->AddCurve(new CArc2d(V2{0, 0}, 4.0, 0.0, c.topSweep, 1), false);
  CPolygon* top = test::PolygonOf({topLoop});
  const test::CoedgeRecords images = {{c.hasImage ? std::pair<int, int>{0, 0} : kNoCoedge}};
  BandRun run(bottom->Clone(), {test::HandInterval(0.2, 0.3, bottom, top, images)}, 10);
  run.SelectBand(0);
  CArc2d full(V2{0, 0}, 4.0, 0.0, 2 * kPi, 1);
  CSurface* cone = nullptr;
  MakeSideSurface(run.engine.bandFrameA, PolygonCurve(bottom, {0, 0}), &full, &cone,
                  run.engine.bandHeight);
  ASSERT_NE(cone, nullptr);
  StoreSurface(run.sideSurfaces, {0, 0}, cone);
  CornerRecordMap records;
  CornerPairMap pairs;
  CrossRecordMap cross;
  run.engine.BuildBandCornerEdges(run.states, run.sideSurfaces, run.extraSurfaces, records, pairs,
                                  cross);
  EXPECT_EQ(records.size(), c.records);
  if (!records.empty()) {
    const cornerEdgeInfo& seam = records.begin()->second;
    EXPECT_TRUE(OnFaces(*seam.curve, *seam.pcurveA, *seam.pcurveB, cone, cone));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Images, OneCoedgeLoop,
    ::testing::Values(OneCircleCase{"FullCircle", true, 2 * 3.14159265358979323846, 1},
                      OneCircleCase{"OpenArc", true, 1.5 * 3.14159265358979323846, 0},
                      OneCircleCase{"NoImage", false, 2 * 3.14159265358979323846, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A missing surface

class MissingSurface : public ::testing::TestWithParam<int> {};

// With any one side or extra surface taken out of its table, the corners that need it get no
// record and no intersection is asked of it: every edge filed lies on surfaces that are there,
// and the other corners are built as before (ok stays set).
TEST_P(MissingSurface, CornersThatNeedItGetNoRecord) {
  const int fixture = GetParam();
  std::vector<std::pair<bool, CoedgeKey>> surfaces;  // (extra, key)
  size_t edges = 0;                                  // with every surface
  {
    CornerRun all(fixture);
    all.BuildCorners();
    edges = all.records.size() + all.pairs.size() + all.cross.size();
    for (const auto& entry : all.run.sideSurfaces) surfaces.push_back({false, entry.first});
    for (const auto& entry : all.run.extraSurfaces) surfaces.push_back({true, entry.first});
  }
  for (const auto& [extra, key] : surfaces) {
    const std::string where = std::string(extra ? "extra " : "side ") + KeyText(key);
    CornerRun corners(fixture);
    SurfaceTable& table = extra ? corners.run.extraSurfaces : corners.run.sideSurfaces;
    table.at(key)->Free();
    table.erase(key);
    corners.BuildCorners();
    EXPECT_TRUE(corners.engine().ok) << where;
    for (const auto& [k, r] : corners.records)
      EXPECT_TRUE(
          OnFaces(*r.curve, *r.pcurveA, *r.pcurveB, corners.Side(r.keyA), corners.Side(r.keyB)))
          << where << " record " << KeyText(k);
    for (const auto& [k, pair] : corners.pairs) {
      const CSurface* T = corners.Extra(k);
      EXPECT_TRUE(OnFaces(*pair.first.curve, *pair.first.pcurveA, *pair.first.pcurveB,
                          corners.Side(pair.first.keyA), T))
          << where << " pair " << KeyText(k);
      EXPECT_TRUE(OnFaces(*pair.second.curve, *pair.second.pcurveA, *pair.second.pcurveB, T,
                          corners.Side(pair.second.keyB)))
          << where << " pair " << KeyText(k);
    }
    for (const auto& [k, r] : corners.cross)
      EXPECT_TRUE(
          OnFaces(*r.curve, *r.pcurveA, *r.pcurveB, corners.Side(k.first), corners.Side(k.second)))
          << where << " cross " << KeyText(k.first);
    // At least the corner at the start of that face is lost (a cap over a loop that vanishes
    // has no corners).
    if (!corners.engine().IsCollapsingLoop(corners.run.states, key.first)) {
      EXPECT_LT(corners.records.size() + corners.pairs.size() + corners.cross.size(), edges)
          << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MissingSurface, ::testing::Values(1, 2, 3, 4, 5, 9),
                         [](const auto& info) { return "F" + std::to_string(info.param); });

}  // namespace
}  // namespace ormo
