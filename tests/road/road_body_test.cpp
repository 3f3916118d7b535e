#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"
#include "ormo/road.h"
#include "road/road_fixtures.h"
#include "support/checks.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::kRoadHeight;
using test::kRoadWidth;
using test::Owned;
using test::OwnedPath;
using test::RoadSection;
using test::SectionFrame;
using test::StraightRoad;
using Vec3 = CVec3<double>;

constexpr double kLength = 10000;

TEST(BuildRoad, StraightRoadIsABoxWithOneRecordOfItsFaces) {
  StraightRoad road;
  CTopolTrack track;
  CBody* body = nullptr;
  EXPECT_EQ(BuildRoad(road.start.get(), road.end.get(), road.startFrame, road.endFrame,
                      road.path.curves, {}, &body, false, &track),
            kLoftOk);
  Owned<CBody> owned(body);
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body, {6, -1, kRoadWidth * kRoadHeight * kLength}));
  // Not trimmed: the body ends on the section planes.
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, 0, 1e-6);
  EXPECT_NEAR(box.max.x, kLength, 1e-6);
  ASSERT_EQ(track.TrackStruCount(), 1);
  ASSERT_EQ(track.Back()->Type(), kTrackFaceCreated);
  const auto& faces = static_cast<CTopolTrackFaceCreated*>(track.Back())->GetRecordedFaces();
  ASSERT_EQ(faces.size(), 6u);
  int caps = 0;
  for (const auto& entry : faces) {
    EXPECT_GE(entry.first, 0);
    EXPECT_LT(entry.first, 6);
    if (entry.second.cap >= 0) ++caps;
  }
  EXPECT_EQ(caps, 2);
}

TEST(BuildRoadEx, StraightRoadIsTheSameBox) {
  StraightRoad road;
  CBody* body = nullptr;
  EXPECT_EQ(BuildRoadEx(road.start.get(), road.end.get(), road.startFrame, road.endFrame,
                        road.path.curves, {}, &body, false),
            kLoftOk);
  Owned<CBody> owned(body);
  EXPECT_TRUE(test::IsSolid(body, {6, -1, kRoadWidth * kRoadHeight * kLength}));
}

// ---------------------------------------------------------------------------------------------
// Codes

// A request that variants spoil one field at a time: the straight road, its sections and frames.
struct Request {
  Owned<CPolygon> startSection = RoadSection();
  Owned<CPolygon> endSection = RoadSection();
  OwnedPath path;
  CPolygon* start = nullptr;
  CPolygon* end = nullptr;
  CCoord3<double> startFrame = SectionFrame({0, 0, 0}, {1, 0, 0});
  CCoord3<double> endFrame = SectionFrame({kLength, 0, 0}, {1, 0, 0});
  std::vector<CCurve3d*> curves;
  std::vector<std::vector<CVec2<int>>> pairs;
  bool nullBody = false;
  Request() {
    test::AddPolyline(path, {{0, 0, 0}, {kLength, 0, 0}});
    start = startSection.get();
    end = endSection.get();
    curves = path.curves;
  }
};

// The sections cross themselves: a bow tie.
Owned<CPolygon> BowTie() {
  const CVec2<double> p[4] = {{-1500, -150}, {1500, 150}, {1500, -150}, {-1500, 150}};
  return Owned<CPolygon>(new CPolygon(p, 4));
}

struct CodeCase {
  const char* name;
  void (*spoil)(Request&);
  LoftErrorCode code;
  bool untouched;  // the out-pointer keeps what it held; otherwise it is set to null
};

class RoadCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RoadCodeTest, CodeAndBody) {
  const CodeCase& c = GetParam();
  Request r;
  c.spoil(r);
  const auto before = test::Snapshot(r.path.curves);
  // The out-pointer holds a sentinel that must be kept or replaced by null, never freed.
  CLine3d sentinelStorage;
  CBody* const sentinel = reinterpret_cast<CBody*>(&sentinelStorage);
  for (bool ex : {false, true}) {
    CBody* body = sentinel;
    CBody** out = r.nullBody ? nullptr : &body;
    CTopolTrack track;
    const LoftErrorCode code =
        ex ? BuildRoadEx(r.start, r.end, r.startFrame, r.endFrame, r.curves, r.pairs, out, false)
           : BuildRoad(r.start, r.end, r.startFrame, r.endFrame, r.curves, r.pairs, out, false,
                       &track);
    EXPECT_EQ(code, c.code) << (ex ? "BuildRoadEx" : "BuildRoad");
    EXPECT_EQ(body, c.untouched ? sentinel : nullptr) << (ex ? "BuildRoadEx" : "BuildRoad");
    if (body != sentinel && body) body->Free();
    EXPECT_TRUE(test::Snapshot(r.path.curves) == before);
  }
}

// The end frame Z axis turned by angle about the vertical, towards -Y: Z.t = cos(angle).
void TurnEndFrame(Request& r, double angle) {
  r.endFrame = SectionFrame({kLength, 0, 0}, {1, 0, 0}, angle);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RoadCodeTest,
    ::testing::Values(
        CodeCase{"NullStartSection", [](Request& r) { r.start = nullptr; }, kLoftRoadFailure, true},
        CodeCase{"NullEndSection", [](Request& r) { r.end = nullptr; }, kLoftRoadFailure, true},
        CodeCase{"NullOutPointer", [](Request& r) { r.nullBody = true; }, kLoftRoadFailure, true},
        CodeCase{"EmptyPath", [](Request& r) { r.curves.clear(); }, kLoftRoadFailure, true},
        CodeCase{"NullCurveInPath", [](Request& r) { r.curves.push_back(nullptr); },
                 kLoftRoadFailure, true},
        CodeCase{"SelfCrossingStartSection",
                 [](Request& r) {
                   r.startSection = BowTie();
                   r.start = r.startSection.get();
                 },
                 kLoftRoadFailure, true},
        CodeCase{"SelfCrossingEndSection",
                 [](Request& r) {
                   r.endSection = BowTie();
                   r.end = r.endSection.get();
                 },
                 kLoftRoadFailure, true},
        CodeCase{"StartFrameOffThePath",
                 [](Request& r) {
                   r.startFrame.origin = {0, 2 * g_DistEpsilon, 0};
                 },
                 kLoftRoadFailure, true},
        CodeCase{"EndFrameOffThePath",
                 [](Request& r) {
                   r.endFrame.origin = {kLength + 2 * g_DistEpsilon, 0, 0};
                 },
                 kLoftRoadFailure, true},
        // The end tangent lies in the end section's plane, or points back through it.
        CodeCase{"TangentInTheEndPlane", [](Request& r) { TurnEndFrame(r, kPi / 2); },
                 kLoftRoadFailure, false},
        CodeCase{"TangentBackThroughTheEndPlane",
                 [](Request& r) { TurnEndFrame(r, kPi / 2 + 0.1); }, kLoftRoadFailure, false},
        CodeCase{"TangentBackThroughTheStartPlane",
                 [](Request& r) {
                   r.startFrame = SectionFrame({0, 0, 0}, {-1, 0, 0});
                 },
                 kLoftRoadFailure, false},
        // The margin is compared with Z.t as it stands: a short Z axis scales it.
        CodeCase{"ShortZAxisScalesTheMargin",
                 [](Request& r) { r.endFrame.Z = r.endFrame.Z * 1e-7; }, kLoftRoadFailure, false},
        // Values that are not numbers. A line to such a point is a degenerate line of no
        // length at its start, which leaves the path's end without a tangent.
        CodeCase{"NotANumberInThePath",
                 [](Request& r) {
                   r.path.Add(new CLine3d({kLength, 0, 0}, {std::nan(""), 0, 0}));
                   r.curves = r.path.curves;
                 },
                 kLoftRoadFailure, false},
        CodeCase{"NotANumberInAFrameAxis",
                 [](Request& r) {
                   r.endFrame.Z = {std::nan(""), 0, 0};
                 },
                 kLoftRoadFailure, false},
        // Two lines, the second straight back along the first: the joint leaves no room.
        CodeCase{"FullReversal",
                 [](Request& r) {
                   r.path.Add(new CLine3d({kLength, 0, 0}, {0, 0, 0}));
                   r.curves = r.path.curves;
                   r.endFrame = SectionFrame({0, 0, 0}, {-1, 0, 0});
                 },
                 kLoftRoadFailure, false},
        // Four corners against three with no pairs: the loft's own code passes through.
        CodeCase{"LoftCannotMatchTheSections",
                 [](Request& r) {
                   const CVec2<double> t[3] = {{-1500, -150}, {1500, -150}, {0, 150}};
                   r.endSection.reset(new CPolygon(t, 3));
                   r.end = r.endSection.get();
                 },
                 kLoftUnmatchedSections, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A trimmed road: BuildRoad without a track cuts the same body as BuildRoadEx.
TEST(BuildRoad, WithoutATrackGivesTheBodyOfBuildRoadEx) {
  OwnedPath path;
  test::AddPolyline(path, {{0, 0, 0}, {1000, 0, 0}, {kLength, 0, 0}});
  const CCoord3<double> startFrame = SectionFrame({0, 0, 0}, {1, 0, 0}, kPi / 6);
  const CCoord3<double> endFrame = SectionFrame({kLength, 0, 0}, {1, 0, 0}, kPi / 6);
  Owned<CPolygon> section = RoadSection();
  CBody* body = nullptr;
  CBody* ex = nullptr;
  EXPECT_EQ(BuildRoad(section.get(), section.get(), startFrame, endFrame, path.curves, {}, &body,
                      false, nullptr),
            kLoftOk);
  EXPECT_EQ(
      BuildRoadEx(section.get(), section.get(), startFrame, endFrame, path.curves, {}, &ex, false),
      kLoftOk);
  Owned<CBody> owned(body), ownedEx(ex);
  const double volume = kRoadWidth * kRoadHeight * kLength * std::cos(kPi / 6);
  EXPECT_TRUE(test::IsSolid(body, {10, -1, volume, 1e-6}));
  EXPECT_TRUE(test::IsSolid(ex, {10, -1, volume, 1e-6}));
}

}  // namespace
}  // namespace ormo
