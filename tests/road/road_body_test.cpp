#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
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
using Vec3 = CVec3<double>;

constexpr double kLength = 10000;

// The straight road: a line of kLength along +X, sections across it at both ends.
struct StraightRoad {
  Owned<CPolygon> start = RoadSection();
  Owned<CPolygon> end = RoadSection();
  OwnedPath path;
  CCoord3<double> startFrame = SectionFrame({0, 0, 0}, {1, 0, 0});
  CCoord3<double> endFrame = SectionFrame({kLength, 0, 0}, {1, 0, 0});
  StraightRoad() { test::AddPolyline(path, {{0, 0, 0}, {kLength, 0, 0}}); }
};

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

}  // namespace
}  // namespace ormo
