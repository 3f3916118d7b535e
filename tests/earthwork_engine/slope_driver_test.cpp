// The slope drivers: the acceptance test, the mirror for negative heights, the top-polygon scan,
// the final cut by collected planes, the coedge map, and the clean-up on every path. The band
// engine's body step is replaced by a test step that builds kernel bodies in the engine's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/engine_test_access.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;
using Records = std::vector<std::vector<std::pair<int, int>>>;

// The outline of most cases: 1000 x 600 mm, each side running out by 200 mm at the full height
// (no offset event, so the band engine reaches its body step without intervals).
const std::vector<CVec2<double>> kRectangle = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}};
const std::vector<double> kRectangleSlopes = {-200, -200, -200, -200};
constexpr double kRectangleArea = 1000.0 * 600.0;
// The slope over it at 50 mm: the frustum up to the 1400 x 1000 rectangle (prismatoid rule).
constexpr double kRectangleSlopeVolume =
    50.0 / 6 * (kRectangleArea + 4 * 1200.0 * 800 + 1400.0 * 1000);
// Values that shrink it by 400 mm on every side: its short sides vanish on the way up.
const std::vector<double> kShrinkingSlopes = {400, 400, 400, 400};

CCoord3<double> UprightAt(const V3& origin) {
  CCoord3<double> frame;
  frame.origin = origin;
  return frame;
}

CCoord3<double> Tilted() { return test::TiltedFrame(); }

// The prism over the engine's working polygon, from its frame up to its height, with the given
// distance tolerance.
CBrepBody* Prism(SlopeEngine& engine, double tolerance) {
  GBodyBuilder builder(false, true);
  CBrepBody* body = builder.ExtrudeBody(engine.frame, engine.workingPolygon, engine.frame.Z,
                                        engine.height, nullptr);
  if (body) body->SetDistEpsilon(tolerance);
  return body;
}

// The one-to-one records of a polygon's coedges.
Records OneToOne(const CPolygon& polygon) { return test::OneToOneRecords(polygon); }

// Releases what BuildSlopeWithCoedgeMap hands out.
using Outputs = test::SlopeOutputs;

class SlopeDriver : public ::testing::Test {
 protected:
  SlopeEngine& Engine() { return EarthworkSlopeContextTestAccess::Engine(m_context); }
  void SetBodyStep(SlopeEngineTestAccess::BodyStep step) {
    SlopeEngineTestAccess::SetBodyStep(Engine(), std::move(step));
  }
  // A step that tags its body, as the band assembly does, and remembers it.
  void SetTaggedPrismStep(double tolerance) {
    SetBodyStep([this, tolerance](SlopeEngine& engine) {
      m_stepHeight = engine.height;
      m_built = Prism(engine, tolerance);
      AddFaceTag(*engine.faceTags, m_built, kFaceTagBottom);
      return m_built;
    });
  }
  // Nothing of the band attempt is left once a driver returns.
  void ExpectNothingLeft() {
    SlopeEngine& engine = Engine();
    EXPECT_TRUE(engine.cutPlanes.empty());
    EXPECT_EQ(engine.workingPolygon, nullptr);
    EXPECT_EQ(engine.offsetPolygon, nullptr);
    EXPECT_TRUE(engine.intervals.empty());
    EXPECT_EQ(engine.coedgeMap, nullptr);
  }

  FaceTagMap m_tags;
  EarthworkSlopeContext m_context{&m_tags};
  Owned<CPolygon> m_rectangle{test::LinePolygon(kRectangle)};
  CBrepBody* m_built = nullptr;
  double m_stepHeight = 0;
};

// ---------------------------------------------------------------------------------------------
// Acceptance

struct AcceptanceCase {
  const char* name;
  double tolerance;  // of the band engine's body, mm
  bool accepted;
};

class SlopeDriverAcceptance : public SlopeDriver,
                              public ::testing::WithParamInterface<AcceptanceCase> {};

TEST_P(SlopeDriverAcceptance, BodyToleranceAtMostOne) {
  const AcceptanceCase& c = GetParam();
  SetTaggedPrismStep(c.tolerance);
  Owned<CBrepBody> body(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                          kRectangleSlopes, 50));
  if (c.accepted) {
    EXPECT_EQ(body.get(), m_built);
    EXPECT_TRUE(test::IsSolidWithVolume(body.get(), kRectangleArea * 50));
  } else {
    // The rejected body is released with its tags; the skeleton-based builder takes over (it
    // may reuse the released body's address).
    EXPECT_EQ(m_tags.count(m_built), 0u);
    EXPECT_TRUE(test::IsSolidWithVolume(body.get(), kRectangleSlopeVolume, 1e-9));
  }
  ExpectNothingLeft();
}

TEST_P(SlopeDriverAcceptance, SameTestWithOutputs) {
  const AcceptanceCase& c = GetParam();
  SetTaggedPrismStep(c.tolerance);
  Outputs out;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(
      UprightAt({0, 0, 0}), m_rectangle.get(), kRectangleSlopes, 50, &out.top, &out.map));
  // A rejected body gives way to the skeleton-based builder's, with its top polygon and map.
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(),
                                      c.accepted ? kRectangleArea * 50 : kRectangleSlopeVolume));
  ASSERT_NE(out.top, nullptr);
  EXPECT_NEAR(std::fabs(out.top->Area()), c.accepted ? kRectangleArea : 1400.0 * 1000, 1e-6);
  ASSERT_NE(out.map, nullptr);
  if (c.accepted) {
    EXPECT_EQ(test::InitialRecords(*out.map), OneToOne(*m_rectangle));
  } else {
    // The skeleton-based builder's map: each edge to the top edge 200 outside it, and back.
    const CLoop* input = m_rectangle->GetLoop(0);
    for (int j = 0; j < input->CoedgeCount(); ++j) {
      CoedgeIndexStru to;
      CoedgeIndexStru back;
      ASSERT_TRUE(out.map->GetCOffsetCoedge(0, j, to)) << j;
      ASSERT_TRUE(out.map->GetInitCoedge(to.first, to.second, back)) << j;
      EXPECT_EQ(back, CoedgeIndexStru(0, j));
      const CCurve2d* edge = input->GetCurve(j);
      const CCurve2d* top = out.top->GetLoop(to.first)->GetCurve(to.second);
      const CVec2<double> d = (edge->EndPoint() - edge->StartPoint()) / edge->Length();
      for (const CVec2<double>& p : {top->StartPoint(), top->EndPoint()})
        EXPECT_NEAR(d.Cross(p - edge->StartPoint()), -200, 1e-6) << j;
    }
  }
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Tolerances, SlopeDriverAcceptance,
                         ::testing::Values(AcceptanceCase{"Tiny", 1e-6, true},
                                           AcceptanceCase{"ExactlyOne", 1.0, true},
                                           AcceptanceCase{"AboveOne", 1.0 + 1e-12, false},
                                           AcceptanceCase{"Large", 25.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Negative height with outputs

struct FrameCase {
  const char* name;
  CCoord3<double> (*frame)();
};

class SlopeDriverFrames : public SlopeDriver, public ::testing::WithParamInterface<FrameCase> {};

CCoord3<double> Moved() { return UprightAt({10, 20, 30}); }

TEST_P(SlopeDriverFrames, NegativeHeightMirrorsInTheFramePlane) {
  const CCoord3<double> frame = GetParam().frame();
  SetTaggedPrismStep(1e-6);
  Outputs out;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(
      frame, m_rectangle.get(), kRectangleSlopes, -5, &out.top, &out.map));
  // Built upward for |H|, then turned down: every vertex between the frame plane and -5 along Z.
  EXPECT_EQ(m_stepHeight, 5.0);
  ASSERT_TRUE(test::IsSolidWithVolume(body.get(), kRectangleArea * 5, 1e-9));
  for (int e = 0; e < body->EdgeCount(); ++e) {
    const CCurve3d* curve = body->GetEdge(e)->Curve();
    for (const V3& p : {curve->StartPoint(), curve->EndPoint()}) {
      const double z = frame.WorldToLocal(p).z;
      EXPECT_TRUE(z > -5 - 1e-9 && z < 1e-9) << "edge " << e << " at local z " << z;
    }
  }
  // The top polygon was taken before the mirror, at +5.
  ASSERT_NE(out.top, nullptr);
  EXPECT_NEAR(std::fabs(out.top->Area()), kRectangleArea, 1e-6);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(test::InitialRecords(*out.map), OneToOne(*m_rectangle));
  ExpectNothingLeft();
}

TEST_P(SlopeDriverFrames, TopPolygonIsTheLastTopFace) {
  const CCoord3<double> frame = GetParam().frame();
  // The box over the rectangle with its top split at x = 300: faces 5 ([0, 300]) and 6
  // ([300, 1000]) both lie at the full height.
  SetBodyStep([](SlopeEngine& engine) {
    return test::FrameBoxWithSplitTop(engine.frame, 0, 1000, 0, 600, engine.height, 300);
  });
  Outputs out;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(
      frame, m_rectangle.get(), kRectangleSlopes, 80, &out.top, &out.map));
  ASSERT_TRUE(test::IsSolidWithVolume(body.get(), kRectangleArea * 80, 1e-9));
  ASSERT_NE(out.top, nullptr);
  EXPECT_NE(dynamic_cast<CFace*>(out.top), nullptr);
  EXPECT_NEAR(std::fabs(out.top->Area()), 700.0 * 600.0, 1e-6);
  ExpectNothingLeft();
}

TEST_P(SlopeDriverFrames, TopPolygonAlreadyGivenIsKept) {
  SetTaggedPrismStep(1e-6);
  Outputs out;
  CPolygon* given = test::LinePolygon({{0, 0}, {1, 0}, {0, 1}});
  out.top = given;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(
      GetParam().frame(), m_rectangle.get(), kRectangleSlopes, 80, &out.top, &out.map));
  ASSERT_NE(body.get(), nullptr);
  EXPECT_EQ(out.top, given);
}

TEST_F(SlopeDriver, DownwardBodyThatCannotBeTurnedIsDropped) {
  // Without a Z axis there is no plane to mirror in; an upward body would be wrong.
  CCoord3<double> flat;
  flat.Z = {0, 0, 0};
  SetBodyStep([](SlopeEngine&) { return test::MakeCube(); });
  Outputs out;
  EXPECT_EQ(m_context.BuildSlopeWithCoedgeMap(flat, m_rectangle.get(), kRectangleSlopes, -5,
                                              &out.top, &out.map),
            nullptr);
  EXPECT_EQ(out.top, nullptr);
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Frames, SlopeDriverFrames,
                         ::testing::Values(FrameCase{"Upright", Moved},
                                           FrameCase{"Tilted", Tilted}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Collected planes

// The plane x = at in the engine's frame, its normal along the frame's X.
CPlane* CrossPlane(const SlopeEngine& engine, double at) {
  CPlane* plane = new CPlane();
  plane->Create(engine.frame.LocalToWorld(V3{at, 0, 0}), engine.frame.X);
  return plane;
}

struct TwoPolygonCase {
  const char* name;
  double firstTolerance;  // of the band engine's body for the first polygon, mm
  double firstVolume;     // what the driver returns for it, cut (mm^3)
  double uncutVolume;     // what the driver with outputs returns for it
};

class TwoPolygonRequest : public SlopeDriver,
                          public ::testing::WithParamInterface<TwoPolygonCase> {};

TEST_P(TwoPolygonRequest, PlanesCutOnlyTheirOwnPolygon) {
  // The first polygon's attempt collects a plane through its middle; its body is accepted and
  // cut there, or rejected and replaced by the skeleton-based builder's, uncut. The second polygon
  // collects none, and its body never meets the first's plane.
  const TwoPolygonCase& c = GetParam();
  int calls = 0;
  SetBodyStep([&calls, &c](SlopeEngine& engine) {
    if (calls++ > 0) return Prism(engine, 1e-6);
    engine.cutPlanes.push_back(CrossPlane(engine, 500));
    return Prism(engine, c.firstTolerance);
  });
  const CCoord3<double> frame = Tilted();
  Owned<CBrepBody> first(
      m_context.BuildSlopeWithFallbacks(frame, m_rectangle.get(), kRectangleSlopes, 50));
  ExpectNothingLeft();
  Owned<CPolygon> second(test::LinePolygon({{2000, 0}, {2200, 0}, {2200, 200}, {2000, 200}}));
  Owned<CBrepBody> secondBody(
      m_context.BuildSlopeWithFallbacks(frame, second.get(), kRectangleSlopes, 50));
  ExpectNothingLeft();
  // The negative side of the plane is kept.
  EXPECT_TRUE(test::IsSolidWithVolume(first.get(), c.firstVolume, 1e-6));
  EXPECT_TRUE(test::IsSolidWithVolume(secondBody.get(), 200.0 * 200 * 50, 1e-9));

  // The driver with outputs makes no cut.
  calls = 0;
  Outputs out;
  Owned<CBrepBody> uncut(m_context.BuildSlopeWithCoedgeMap(
      frame, m_rectangle.get(), kRectangleSlopes, 50, &out.top, &out.map));
  EXPECT_TRUE(test::IsSolidWithVolume(uncut.get(), c.uncutVolume, 1e-9));
  ExpectNothingLeft();
}

// An accepted band body is cut at x = 500; a rejected one gives way to the skeleton-based
// builder, whose body is returned uncut.
INSTANTIATE_TEST_SUITE_P(
    FirstBody, TwoPolygonRequest,
    ::testing::Values(TwoPolygonCase{"Accepted", 1e-6, 500.0 * 600 * 50, kRectangleArea * 50},
                      // The skeleton-based builder's body is never cut.
                      TwoPolygonCase{"RejectedForTheSkeletonBuilder", 25, kRectangleSlopeVolume,
                                     kRectangleSlopeVolume}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlopeDriver, PlaneMissingTheBodyLeavesIt) {
  // The negative side of x = -100 (normal +X) holds nothing of the body: no part, no cut.
  SetBodyStep([](SlopeEngine& engine) {
    engine.cutPlanes.push_back(CrossPlane(engine, -100));
    return Prism(engine, 1e-6);
  });
  Owned<CBrepBody> body(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                          kRectangleSlopes, 50));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), kRectangleArea * 50, 1e-9));
  ExpectNothingLeft();
}

TEST_F(SlopeDriver, EmptyBodyIsReturnedUncut) {
  SetBodyStep([](SlopeEngine& engine) {
    engine.cutPlanes.push_back(CrossPlane(engine, 500));
    return new CBrepBody();
  });
  Owned<CBrepBody> body(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                          kRectangleSlopes, 50));
  ASSERT_NE(body.get(), nullptr);
  EXPECT_TRUE(body->IsEmpty());
  ExpectNothingLeft();
}

TEST_F(SlopeDriver, OutputsDriverMakesNoCut) {
  SetBodyStep([](SlopeEngine& engine) {
    engine.cutPlanes.push_back(CrossPlane(engine, 500));
    return Prism(engine, 1e-6);
  });
  Outputs out;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(
      UprightAt({0, 0, 0}), m_rectangle.get(), kRectangleSlopes, 50, &out.top, &out.map));
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), kRectangleArea * 50, 1e-9));
  ExpectNothingLeft();
}

// ---------------------------------------------------------------------------------------------
// Exceptions and missing builders

TEST_F(SlopeDriver, ExceptionReleasesEverything) {
  SetBodyStep([](SlopeEngine& engine) -> CBrepBody* {
    engine.cutPlanes.push_back(CrossPlane(engine, 500));
    throw std::runtime_error("step failed");
  });
  EXPECT_THROW(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                 kRectangleSlopes, 50),
               std::runtime_error);
  ExpectNothingLeft();
  Outputs out;
  EXPECT_THROW(m_context.BuildSlopeWithCoedgeMap(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                 kRectangleSlopes, 50, &out.top, &out.map),
               std::runtime_error);
  EXPECT_EQ(out.top, nullptr);
  EXPECT_EQ(out.map, nullptr);
  ExpectNothingLeft();
}

TEST_F(SlopeDriver, BandEngineGivingUpFallsBackToTheUnion) {
  // The short sides vanish at three quarters of the height and the whole outline with them: the
  // band engine has nothing to assemble, and the union's one frustum runs from the rectangle to
  // the stepped offset's last polygon, placed at the end of its interval.
  Owned<CBrepBody> body(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                          kShrinkingSlopes, 50));
  std::vector<COffsetInterval*> intervals;
  CPolygon* offset = StepOffset_A(m_rectangle.get(), kShrinkingSlopes, intervals, 0.001);
  ScopeGuard release([&] { CleanupOffsetIntervals(intervals, offset); });
  ASSERT_EQ(intervals.size(), 1u);
  const double e0 = intervals[0]->End();
  EXPECT_NEAR(e0, 0.7505, 1e-9);
  EXPECT_TRUE(test::IsSolidWithVolume(
      body.get(), test::OffsetFrustumVolume(*m_rectangle, *intervals[0]->StartPolygon(), 50 * e0)));
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->Box().max.z, 50 * e0, 1e-9);
  ExpectNothingLeft();
}

// The kernel's stepped offset for its first call (the band engine's), a failing one afterwards
// (the union's).
int g_offsetCalls = 0;
CPolygon* OffsetOnceThenFail(CPolygon* polygon, const std::vector<double>& distances,
                             std::vector<COffsetInterval*>& intervals, double tolerance) {
  if (g_offsetCalls++ > 0) return nullptr;
  return StepOffset_A(polygon, distances, intervals, tolerance);
}

TEST_F(SlopeDriver, WithoutABodyTheMapStaysOneToOne) {
  // The split bottom side merges in the band engine's preparation, which writes its map before
  // it gives up; the union cannot offset. The map handed back still names the caller's coedges
  // one to one.
  g_offsetCalls = 0;
  SlopeEngineTestAccess::SetStepOffset(Engine(), &OffsetOnceThenFail);
  Owned<CPolygon> split(test::LinePolygon({{0, 0}, {500, 0}, {1000, 0}, {1000, 600}, {0, 600}}));
  Outputs out;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(
      UprightAt({0, 0, 0}), split.get(), {400, 400, 400, 400, 400}, 50, &out.top, &out.map));
  EXPECT_EQ(g_offsetCalls, 2);
  EXPECT_EQ(body.get(), nullptr);
  EXPECT_EQ(out.top, nullptr);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(test::InitialRecords(*out.map), OneToOne(*split));
  ExpectNothingLeft();
}

// The kernel's stepped offset, throwing after its results are made from the second call on.
CPolygon* OffsetOnceThenThrow(CPolygon* polygon, const std::vector<double>& distances,
                              std::vector<COffsetInterval*>& intervals, double tolerance) {
  CPolygon* offset = StepOffset_A(polygon, distances, intervals, tolerance);
  if (g_offsetCalls++ == 0) return offset;
  // The intervals are in the caller's list; the offset is lost with the exception.
  if (offset) offset->Free();
  throw std::runtime_error("offset failed");
}

TEST_F(SlopeDriver, ExceptionInTheUnionReleasesItsIntervals) {
  // The band engine gives up on the shrinking rectangle; the union's offset throws with its
  // interval in the union's own list (the sanitizer build reports anything left).
  for (const bool outputs : {false, true}) {
    g_offsetCalls = 0;
    SlopeEngineTestAccess::SetStepOffset(Engine(), &OffsetOnceThenThrow);
    Outputs out;
    if (outputs)
      EXPECT_THROW(m_context.BuildSlopeWithCoedgeMap(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                     kShrinkingSlopes, 50, &out.top, &out.map),
                   std::runtime_error);
    else
      EXPECT_THROW(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                     kShrinkingSlopes, 50),
                   std::runtime_error);
    EXPECT_EQ(g_offsetCalls, 2);
    EXPECT_EQ(out.map, nullptr);
    ExpectNothingLeft();
  }
}

TEST_F(SlopeDriver, BadInputGivesNoBody) {
  int steps = 0;
  SetBodyStep([&steps](SlopeEngine& engine) {
    ++steps;
    return Prism(engine, 1e-6);
  });
  EXPECT_EQ(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), nullptr, {}, 50), nullptr);
  // One value short: the values would no longer follow the coedges.
  EXPECT_EQ(m_context.BuildSlopeWithFallbacks(UprightAt({0, 0, 0}), m_rectangle.get(),
                                              {-200, -200, -200}, 50),
            nullptr);
  Outputs out;
  EXPECT_EQ(
      m_context.BuildSlopeWithCoedgeMap(UprightAt({0, 0, 0}), nullptr, {}, 50, &out.top, &out.map),
      nullptr);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(out.map->InitLoopCount(), 0);
  EXPECT_EQ(steps, 0);
  // Null output pointers are not written.
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(UprightAt({0, 0, 0}), m_rectangle.get(),
                                                          kRectangleSlopes, 50, nullptr, nullptr));
  EXPECT_NE(body.get(), nullptr);
  ExpectNothingLeft();
}

// ---------------------------------------------------------------------------------------------
// Map through the offset intervals

TEST_F(SlopeDriver, CoedgeMapFollowsTheOffsetEvents) {
  // The chamfer of this rectangle vanishes at about 8.5 mm of 15: the band engine reaches its
  // body step over one interval, with the map advanced through it.
  const std::vector<CVec2<double>> outline = {{0, 0}, {100, 0}, {100, 55}, {95, 60}, {0, 60}};
  const std::vector<double> slopes(5, 15.0);
  Owned<CPolygon> polygon(test::LinePolygon(outline));
  size_t intervals = 0;
  SetBodyStep([&intervals](SlopeEngine& engine) {
    intervals = engine.intervals.size();
    return Prism(engine, 1e-6);
  });
  Outputs out;
  Owned<CBrepBody> body(m_context.BuildSlopeWithCoedgeMap(UprightAt({0, 0, 0}), polygon.get(),
                                                          slopes, 40, &out.top, &out.map));
  ASSERT_NE(body.get(), nullptr);
  EXPECT_EQ(intervals, 1u);
  // The kernel's full offset chains the same end maps.
  CPolygon* offset = nullptr;
  std::unique_ptr<COffsetCoedgeMap> chained(
      PolygonOffset(polygon.get(), offset, slopes, kOffsetConnectSharp, 0));
  Owned<CPolygon> releaseOffset(offset);
  ASSERT_NE(chained, nullptr);
  ASSERT_NE(out.map, nullptr);
  EXPECT_EQ(test::InitialRecords(*out.map), test::InitialRecords(*chained));
  EXPECT_EQ(test::InitialRecords(*out.map), (Records{{{0, 0}, {0, 1}, {-1, -1}, {0, 2}, {0, 3}}}));
  ExpectNothingLeft();
}

// ---------------------------------------------------------------------------------------------
// Checks after the assembly

TEST(FinishAssembledBody, MergedCopyReplacesAValidBody) {
  SlopeEngine engine(nullptr);
  CBrepBody* body = test::MakeSplitTopCube();
  Owned<CBrepBody> finished(engine.FinishAssembledBody(body));
  ASSERT_NE(finished.get(), nullptr);
  EXPECT_NE(finished.get(), body);
  EXPECT_EQ(finished->FaceCount(), 6);
  EXPECT_TRUE(test::IsSolidWithVolume(finished.get(), 1.0));
}

TEST(FinishAssembledBody, OpenBodyIsReleased) {
  FaceTagMap tags;
  SlopeEngine engine(&tags);
  CBrepBody* body = test::MakeCube();
  body->EraseFace(1);
  tags[body] = {1};
  EXPECT_EQ(engine.FinishAssembledBody(body), nullptr);
  EXPECT_TRUE(tags.empty());
}

TEST(BuildSlopeBody, ReleasesItsStateWithAndWithoutABody) {
  SlopeEngine engine(nullptr);
  Owned<CPolygon> rectangle(test::LinePolygon(kRectangle));
  // No offset event: the frustum.
  Owned<CBrepBody> frustum(
      engine.BuildSlopeBody(CCoord3<double>(), rectangle.get(), kRectangleSlopes, 50));
  EXPECT_TRUE(test::IsSolidWithVolume(
      frustum.get(), 50.0 / 6 * (kRectangleArea + 4 * 1200.0 * 800 + 1400.0 * 1000), 1e-9));
  EXPECT_EQ(engine.workingPolygon, nullptr);
  EXPECT_EQ(engine.offsetPolygon, nullptr);
  EXPECT_TRUE(engine.intervals.empty());
  // The whole outline vanishes on the way up: nothing to assemble, and nothing is kept.
  EXPECT_EQ(engine.BuildSlopeBody(CCoord3<double>(), rectangle.get(), kShrinkingSlopes, 50),
            nullptr);
  EXPECT_TRUE(engine.ok);
  EXPECT_EQ(engine.workingPolygon, nullptr);
  EXPECT_EQ(engine.offsetPolygon, nullptr);
  EXPECT_TRUE(engine.intervals.empty());
  // A vertex inside an edge gives up before the offset.
  Owned<CPolygon> touching(test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                            test::LineLoop({{5, 0}, {4, 2}, {6, 2}})}));
  EXPECT_EQ(engine.BuildSlopeBody(CCoord3<double>(), touching.get(), std::vector<double>(7, -1), 5),
            nullptr);
  EXPECT_FALSE(engine.ok);
}

}  // namespace
}  // namespace ormo
