// The band assembly on the band fixtures: the engine's own bodies (BuildSlopeBody, no driver)
// with closed-form volumes, the structure of the assembled body before merging (base, gaps,
// bands and top in their order, the top tag, predicted edge numbers), the merged face counts,
// and the ok protocol on bands the engine does not build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/engine_test_access.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::BandFixture;
using test::Owned;

// The outer square [0, 100]^2 offset outward by 1 over H = 10 (a frustum of squares 100 and
// 102), from which F6, F7 and F9 take their holes.
constexpr double kOuterSquareFrustum = 10.0 / 3.0 * (100.0 * 100 + 100.0 * 102 + 102.0 * 102);
// F6's square hole of side 4 closing at half height: a pyramid of base 16 and height 5.
constexpr double kHolePyramid = 16.0 * 5 / 3;

// One fixture through the engine's own attempt.
struct BodyCase {
  const char* name;
  int fixture;
  double volume;  // mm^3; 0: the engine gives up (null)
};

class BandBodyTest : public ::testing::TestWithParam<BodyCase> {};

CBrepBody* BuildFixtureBody(SlopeEngine& engine, const BandFixture& f, double height,
                            const std::vector<double>& values) {
  const Owned<CPolygon> outline(f.polygon());
  return engine.BuildSlopeBody(CCoord3<double>(), outline.get(), values, height);
}

TEST_P(BandBodyTest, ValidClosedWithTheClosedFormVolume) {
  const BodyCase& c = GetParam();
  const BandFixture& f = test::GetBandFixture(c.fixture);
  FaceTagMap tags;
  SlopeEngine engine(&tags);
  const Owned<CBrepBody> body(BuildFixtureBody(engine, f, f.height, f.values));
  if (c.volume == 0) {
    EXPECT_EQ(body, nullptr);
    EXPECT_TRUE(tags.empty());
    return;
  }
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), c.volume, 1e-6));
  // The tags, when recorded, belong to the body handed back and to no released one.
  for (const auto& entry : tags) EXPECT_EQ(entry.first, body.get());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BandBodyTest,
    ::testing::Values(BodyCase{"F1ChamferVanishes", 1, 155.71548},
                      BodyCase{"F2ArcClosesToItsCentre", 2,
                               (1000.0 - 216.0) / 6 - (1 - kPi / 4) / 3},
                      BodyCase{"F3LineComesBackReversed", 3, 40},
                      BodyCase{"F4VertexSplitsAnEdge", 4, 67.27652},
                      BodyCase{"F5ConnectorFromTheBase", 5, 190},
                      BodyCase{"F6SquareHoleCollapses", 6, kOuterSquareFrustum - kHolePyramid},
                      BodyCase{"F7CircularHoleCloses", 7, kOuterSquareFrustum - 25 * kPi * 5 / 3},
                      BodyCase{"F8CircleTouchesASideGivesUp", 8, 0},
                      BodyCase{"F9HoleInsideAFullCircle", 9,
                               10 * kPi / 3 * (50.0 * 50 + 50.0 * 51 + 51.0 * 51) - kHolePyramid}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The assembled body before merging

// What AssembleBands left: the body, the engine's ok flag, the tags under that body, and the
// intervals' ends (kept before the engine releases them).
struct Assembled {
  Owned<CBrepBody> body;
  bool ok = false;
  std::vector<int> tags;
  double firstStart = -1;
  double lastEnd = -1;
};

// Runs BuildSlopeBody with AssembleBands as its body step, returning a copy of what it built
// (the engine releases the body it hands back to nobody).
Assembled AssembleFixture(const BandFixture& f, double height, const std::vector<double>& values) {
  Assembled out;
  FaceTagMap tags;
  SlopeEngine engine(&tags);
  SlopeEngineTestAccess::SetBodyStep(engine, [&](SlopeEngine& e) -> CBrepBody* {
    out.firstStart = e.intervals.front()->Start();
    out.lastEnd = e.intervals.back()->End();
    CBrepBody* body = new CBrepBody();
    e.AssembleBands(body);
    out.ok = e.ok;
    if (body->IsValid(0x1001)) {
      body->ShrinkSurfaces();
      body->CalDisEpsilon();
    }
    const auto it = tags.find(body);
    if (it != tags.end()) out.tags = it->second;
    tags.erase(body);
    return body;
  });
  out.body.reset(BuildFixtureBody(engine, f, height, values));
  return out;
}

Assembled AssembleFixture(int number) {
  const BandFixture& f = test::GetBandFixture(number);
  return AssembleFixture(f, f.height, f.values);
}

// The number of faces a (possibly open) body gets from each loop of its polygon as a ring of
// gap faces: one per coedge.
int CoedgeCount(const CPolygon& p) { return p.CoedgeCount(); }

// Every predicted number (top edges named before the step above makes them, gap loops'
// corner edges) lands on the edge created: the assembled, unmerged body is valid.
class AssembledNumberingTest : public ::testing::TestWithParam<int> {};

TEST_P(AssembledNumberingTest, PassesTheFullCheckBeforeMerging) {
  const Assembled a = AssembleFixture(GetParam());
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.body, nullptr);
  std::ostringstream why;
  EXPECT_TRUE(a.body->IsValid(0x101F, &why)) << why.str();
  EXPECT_TRUE(a.body->IsClosed());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AssembledNumberingTest,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 9),
                         [](const auto& info) { return "F" + std::to_string(info.param); });

// F6 and F7: one interval inside (0, 1); the base carries the working polygon, gap 0 rises from
// it, then band 0 and gap 1; the top face closes gap 1 and is the only face tagged.
TEST(BandAssembly, IntervalInsideTheHeightStacksBaseGapBandGapTop) {
  for (int number : {6, 7}) {
    SCOPED_TRACE("F" + std::to_string(number));
    const Assembled a = AssembleFixture(number);
    ASSERT_TRUE(a.ok);
    ASSERT_NE(a.body, nullptr);
    EXPECT_GT(a.firstStart, g_DistEpsilon);
    EXPECT_LT(a.lastEnd, 1 - g_DistEpsilon);
    const Owned<CPolygon> outline(test::GetBandFixture(number).polygon());
    // Face 0: the working polygon, loop for loop, facing down.
    const CFace* base = a.body->GetFace(0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->LoopCount(), outline->LoopCount());
    EXPECT_LT(test::FaceNormal(*a.body, 0).z, -0.999);
    // Gap 0: one face per coedge of the outline, right after the base.
    for (int f = 1; f <= CoedgeCount(*outline); ++f) {
      const CVec3<double> n = test::FaceNormal(*a.body, f);
      EXPECT_LT(std::fabs(n.z), 0.999) << "face " << f;
    }
    // The top: the last face, level, facing up; the one tag, 2, is its.
    const int top = a.body->FaceCount() - 1;
    EXPECT_GT(test::FaceNormal(*a.body, top).z, 0.999);
    EXPECT_EQ(a.tags, (std::vector<int>{kFaceTagTop}));
  }
}

// F5: the interval starts at 0, so the base is the bare plane whose loops the first band's
// bottom edges fill: each coedge of face 0 names face 0 with its loop and position.
TEST(BandAssembly, IntervalFromTheBaseBindsTheBottomEdgesToFaceZero) {
  const Assembled a = AssembleFixture(5);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.body, nullptr);
  EXPECT_LT(a.firstStart, g_DistEpsilon);
  const CFace* base = a.body->GetFace(0);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->LoopCount(), 1);
  for (int k = 0; k < base->GetLoop(0)->CoedgeCount(); ++k) {
    const CEdge* edge = a.body->GetEdge(base->GetCoedgeEx(0, k)->GetEdgeIndex());
    ASSERT_NE(edge, nullptr);
    const int s = edge->GetFaceIndex(0) == 0 ? 0 : 1;
    EXPECT_EQ(edge->GetFaceIndex(s), 0) << "coedge " << k;
    EXPECT_EQ(edge->GetLoopIndex(s), 0) << "coedge " << k;
    EXPECT_EQ(edge->GetCoedgeIndex(s), k) << "coedge " << k;
  }
  EXPECT_TRUE(a.body->IsValid(0x101F));
}

// F1 with every value and H equal to 1.7078: the chamfer vanishes at t* ~ 0.99959, so the last
// interval ends at 1 and the top closes the band itself, untagged.
TEST(BandAssembly, IntervalToTheTopClosesTheBandUntagged) {
  const BandFixture& f = test::GetBandFixture(1);
  const double h = 1.7078;
  const std::vector<double> values(f.values.size(), h);
  const Assembled a = AssembleFixture(f, h, values);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.body, nullptr);
  EXPECT_GT(a.lastEnd, 1 - g_DistEpsilon);
  EXPECT_TRUE(a.tags.empty());
  EXPECT_TRUE(a.body->IsValid(0x101F));

  SlopeEngine engine(nullptr);
  const Owned<CBrepBody> body(BuildFixtureBody(engine, f, h, values));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), 118.80511, 1e-6));
}

// After the merge: F1 keeps base, top, four sides and the chamfer's triangle; F6 base, top,
// four outer and four hole sides, and the hole's cap.
TEST(BandAssembly, MergedFaceCounts) {
  for (auto [number, faces] : {std::pair{1, 7}, std::pair{6, 11}}) {
    SCOPED_TRACE("F" + std::to_string(number));
    const BandFixture& f = test::GetBandFixture(number);
    FaceTagMap tags;
    SlopeEngine engine(&tags);
    const Owned<CBrepBody> body(BuildFixtureBody(engine, f, f.height, f.values));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->FaceCount(), faces);
    if (number == 6) {
      // The tag follows the merged copy.
      ASSERT_EQ(tags.count(body.get()), 1u);
      EXPECT_EQ(tags[body.get()], (std::vector<int>{kFaceTagTop}));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Loop layouts of band and gap faces

// The edge at position p of face f's first loop.
int EdgeAt(const CBrepBody& body, int f, int p) {
  return body.GetFace(f)->GetCoedgeEx(0, p)->GetEdgeIndex();
}

// F9's full circle: in gap 0, band 0 and gap 1 one face each, whose seam is used at positions 0
// and 2 with the bottom edge at 1 (and the top at 3).
TEST(BandAssembly, FullCircleFacesUseTheirSeamAtZeroAndTwo) {
  const Assembled a = AssembleFixture(9);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.body, nullptr);
  int seamFaces = 0;
  for (int f = 0; f < a.body->FaceCount(); ++f) {
    const CFace* face = a.body->GetFace(f);
    if (face->LoopCount() != 1) continue;
    const int n = face->GetLoop(0)->CoedgeCount();
    std::vector<int> edges;
    for (int p = 0; p < n; ++p) edges.push_back(EdgeAt(*a.body, f, p));
    bool seam = false;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) seam = seam || edges[p] == edges[q];
    if (!seam) continue;
    ++seamFaces;
    SCOPED_TRACE("face " + std::to_string(f));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(edges[0], edges[2]);
    EXPECT_NE(edges[1], edges[0]);
    EXPECT_NE(edges[3], edges[0]);
    // The bottom edge at 1 lies below the top edge at 3.
    const CCurve3d* bottom = a.body->GetEdge(edges[1])->Curve();
    const CCurve3d* top = a.body->GetEdge(edges[3])->Curve();
    EXPECT_LT(bottom->StartPoint().z, top->StartPoint().z);
  }
  EXPECT_EQ(seamFaces, 3);
}

// A coedge that gains a top coedge inside the band (F5's connector from the base, F3's line
// that comes back reversed after shrinking to a point) gets one extra face: its two corner
// edges at positions 0 and 1 climb inside the band, its top edge at 2 is level at the band's
// top, and the gap face above uses that edge as its bottom edge (position 1). (F3's shrinking
// line has a three-sided side face too, whose apex is at the event, without a top edge.)
class ExtraFaceTest : public ::testing::TestWithParam<int> {};

TEST_P(ExtraFaceTest, CornerEdgesAtZeroAndOneTopEdgeAtTwo) {
  const BandFixture& f = test::GetBandFixture(GetParam());
  const Assembled a = AssembleFixture(f, f.height, f.values);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.body, nullptr);
  const double bottomZ = a.firstStart * f.height, topZ = a.lastEnd * f.height;
  auto level = [&](const CCurve3d* c, double z) {
    return std::fabs(c->StartPoint().z - z) < 1e-9 && std::fabs(c->EndPoint().z - z) < 1e-9;
  };
  int extraFaces = 0;
  for (int face = 1; face < a.body->FaceCount(); ++face) {
    const CFace* extra = a.body->GetFace(face);
    if (extra->LoopCount() != 1 || extra->GetLoop(0)->CoedgeCount() != 3) continue;
    const CEdge* top = a.body->GetEdge(EdgeAt(*a.body, face, 2));
    if (!level(top->Curve(), topZ)) continue;
    ++extraFaces;
    SCOPED_TRACE("face " + std::to_string(face));
    for (int p : {0, 1}) {
      const CCurve3d* c = a.body->GetEdge(EdgeAt(*a.body, face, p))->Curve();
      const double low = std::min(c->StartPoint().z, c->EndPoint().z);
      const double high = std::max(c->StartPoint().z, c->EndPoint().z);
      EXPECT_GE(low, bottomZ - 1e-9) << "position " << p;
      EXPECT_NEAR(high, topZ, 1e-9) << "position " << p;
      EXPECT_LT(low, high - 1e-9) << "position " << p;
    }
    const int s = top->GetFaceIndex(0) == face ? 1 : 0;
    EXPECT_GT(top->GetFaceIndex(s), face);
    EXPECT_EQ(top->GetCoedgeIndex(s), 1);
  }
  EXPECT_EQ(extraFaces, 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExtraFaceTest, ::testing::Values(3, 5),
                         [](const auto& info) { return "F" + std::to_string(info.param); });

// Every face of four coedges that rises (band side faces over plain lines, gap faces) runs
// left corner, bottom, right corner, top: positions 1 and 3 level with 1 below 3, positions 0
// and 2 climbing.
TEST(BandAssembly, RisingFacesRunLeftBottomRightTop) {
  const Assembled a = AssembleFixture(1);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.body, nullptr);
  int rising = 0;
  for (int face = 1; face < a.body->FaceCount(); ++face) {
    const CFace* f = a.body->GetFace(face);
    if (f->LoopCount() != 1 || f->GetLoop(0)->CoedgeCount() != 4) continue;
    if (std::fabs(test::FaceNormal(*a.body, face).z) > 0.999) continue;
    ++rising;
    SCOPED_TRACE("face " + std::to_string(face));
    const CCurve3d* c[4];
    for (int p = 0; p < 4; ++p) c[p] = a.body->GetEdge(EdgeAt(*a.body, face, p))->Curve();
    for (int p : {1, 3}) EXPECT_NEAR(c[p]->StartPoint().z, c[p]->EndPoint().z, 1e-9);
    EXPECT_LT(c[1]->StartPoint().z, c[3]->StartPoint().z);
    for (int p : {0, 2}) EXPECT_GT(std::fabs(c[p]->EndPoint().z - c[p]->StartPoint().z), 1e-9);
  }
  // Gap 0 (5 faces) and gap 1 (4, the chamfer has gone) at least, with the band's plain sides.
  EXPECT_GE(rising, 5 + 4);
}

// ---------------------------------------------------------------------------------------------
// The ok protocol

CPolygon* UnitSquare() { return test::LinePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }

// The unit square under one hand-made interval [start, 0.75] whose polygons are the unit
// square, mapped one to one: a band in which no coedge changes, which is none the engine
// builds. ok is cleared before any face of the band or the top is added, so the body holds the
// base and gap 0 (one face per coedge). An interval starting exactly at g_DistEpsilon does not
// start at 0: gap 0 is built, over a base that carries the square's loop.
class UnchangedBandTest : public ::testing::TestWithParam<double> {};

TEST_P(UnchangedBandTest, ClearsOkAfterGapZeroAndAddsNoTop) {
  test::BandRun run(UnitSquare(), {test::SquareInterval(GetParam(), 0.75)}, 1, CCoord3<double>(),
                    UnitSquare());
  run.engine.ok = true;
  const Owned<CBrepBody> body(new CBrepBody());
  run.engine.AssembleBands(body.get());
  EXPECT_FALSE(run.engine.ok);
  ASSERT_EQ(body->FaceCount(), 1 + 4);
  EXPECT_EQ(body->GetFace(0)->LoopCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, UnchangedBandTest, ::testing::Values(0.25, g_DistEpsilon),
                         [](const auto& info) {
                           return info.index == 0 ? std::string("InsideTheHeight")
                                                  : std::string("AtTheDistanceEpsilon");
                         });

// Seam points must lie within the band's heights (g_DistEpsilon either way): one just outside,
// above or below, clears ok; one on the bounds does not.
TEST(BandAssembly, SeamPointOutsideTheBandClearsOk) {
  test::BandRun run(test::GetBandFixture(1));
  run.SelectBand(0);
  const double bottom = run.engine.bandFrameA.origin.z;
  const double top = run.engine.bandFrameB.origin.z;
  ASSERT_LT(bottom, top);
  struct Height {
    double z;
    bool ok;
  };
  for (const Height h :
       {Height{bottom, true}, Height{top, true}, Height{top + 2 * g_DistEpsilon, false},
        Height{bottom - 2 * g_DistEpsilon, false}}) {
    run.engine.seamPoints = {{{0, 1}, {5, 5, (bottom + top) / 2}}, {{0, 2}, {5, 5, h.z}}};
    run.engine.ok = true;
    run.engine.CheckSeamPointHeights();
    EXPECT_EQ(run.engine.ok, h.ok) << "z " << h.z;
  }
  run.engine.seamPoints.clear();
}

// Bad input to the pass: no body, no intervals, a missing polygon: ok cleared, nothing added.
TEST(BandAssembly, MissingInputClearsOk) {
  test::BandRun run(test::GetBandFixture(6));
  run.engine.ok = true;
  run.engine.AssembleBands(nullptr);
  EXPECT_FALSE(run.engine.ok);

  std::vector<COffsetInterval*> held;
  held.swap(run.engine.intervals);
  run.engine.ok = true;
  const Owned<CBrepBody> body(new CBrepBody());
  run.engine.AssembleBands(body.get());
  EXPECT_FALSE(run.engine.ok);
  EXPECT_EQ(body->FaceCount(), 0);
  held.swap(run.engine.intervals);
}

}  // namespace
}  // namespace ormo
