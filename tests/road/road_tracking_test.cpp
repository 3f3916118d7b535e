#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/track.h"
#include "road/road_internal.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Two = CTopolTrackFaceCreated::StruTwoCoedges;

// ---------------------------------------------------------------------------------------------
// The face map of a trim's subtraction

struct BooleanMapCase {
  const char* name;
  std::vector<std::pair<int, int>> sources;  // (operand, index) per face of the 6-face result
  bool ok;
  FaceMap map;  // when ok
};

class BooleanMapTest : public ::testing::TestWithParam<BooleanMapCase> {};

// before and after are cubes of 6 faces; the record claims the given sources for after's faces.
TEST_P(BooleanMapTest, EntriesOfTheFirstOperandOnly) {
  const BooleanMapCase& c = GetParam();
  Owned<CBrepBody> before(test::MakeCube()), after(test::MakeCube());
  auto* record = new CTopolTrackBoolOperate;
  record->ResizeTopolTrackStru(1);
  record->ResizeTopolTrackStruForOneBody(0, static_cast<int>(c.sources.size()), 0);
  for (int f = 0; f < static_cast<int>(c.sources.size()); ++f)
    record->RecordFace(0, f, c.sources[f].first, c.sources[f].second);
  CTopolTrack track;
  track.AddTrackStru(record);
  FaceMap map = {{99, 99}};
  EXPECT_EQ(RecordBooleanFaceMap(before.get(), after.get(), &track, map), c.ok);
  if (c.ok) {
    EXPECT_EQ(map, c.map);
  }
}

const std::vector<std::pair<int, int>> kKept = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};

INSTANTIATE_TEST_SUITE_P(
    Records, BooleanMapTest,
    ::testing::Values(
        BooleanMapCase{"AllKept", kKept, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        // The cutter's faces get no entry.
        BooleanMapCase{"CutterFaceSkipped",
                       {{0, 5}, {0, 1}, {1, 0}, {0, 2}, {1, 3}, {0, 0}},
                       true,
                       {{0, 5}, {1, 1}, {3, 2}, {5, 0}}},
        BooleanMapCase{
            "MadeByTheOperation", {{0, 0}, {0, 1}, {-1, -1}, {0, 3}, {0, 4}, {0, 5}}, false, {}},
        BooleanMapCase{"UnknownKind", {{0, 0}, {0, 1}, {2, 2}, {0, 3}, {0, 4}, {0, 5}}, false, {}},
        BooleanMapCase{
            "IndexPastBefore", {{0, 0}, {0, 1}, {0, 6}, {0, 3}, {0, 4}, {0, 5}}, false, {}},
        BooleanMapCase{
            "NegativeIndex", {{0, 0}, {0, 1}, {0, -1}, {0, 3}, {0, 4}, {0, 5}}, false, {}},
        // One entry short of after's faces: never read past the map.
        BooleanMapCase{
            "MapShorterThanTheFaces", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordBooleanFaceMap, NeedsBrepBodiesAndABooleanRecordLast) {
  Owned<CBrepBody> cube(test::MakeCube());
  auto* record = new CTopolTrackBoolOperate;
  record->ResizeTopolTrackStru(1);
  record->ResizeTopolTrackStruForOneBody(0, 6, 0);
  for (int f = 0; f < 6; ++f) record->RecordFace(0, f, 0, f);
  CTopolTrack track;
  track.AddTrackStru(record);
  FaceMap map;
  ASSERT_TRUE(RecordBooleanFaceMap(cube.get(), cube.get(), &track, map));
  const CVec2<double> square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CPolygon base(square, 4);
  CExtrudedBody prism(CCoord3<double>(), 1, &base, true);
  EXPECT_FALSE(RecordBooleanFaceMap(&prism, cube.get(), &track, map));
  EXPECT_FALSE(RecordBooleanFaceMap(cube.get(), &prism, &track, map));
  EXPECT_FALSE(RecordBooleanFaceMap(nullptr, cube.get(), &track, map));
  EXPECT_FALSE(RecordBooleanFaceMap(cube.get(), cube.get(), nullptr, map));
  CTopolTrack empty;
  EXPECT_FALSE(RecordBooleanFaceMap(cube.get(), cube.get(), &empty, map));
  track.AddTrackStru(new CTopolTrackFaceCreated);
  EXPECT_FALSE(RecordBooleanFaceMap(cube.get(), cube.get(), &track, map));
}

// ---------------------------------------------------------------------------------------------
// Composing the maps and recording the faces

// A loft record of faces 0-5: caps, then four sides.
CTopolTrack LoftTrack() {
  auto* record = new CTopolTrackFaceCreated;
  record->RecordTwoCoedges(0, Two{-1, -1, -1, -1, 0});
  record->RecordTwoCoedges(1, Two{-1, -1, -1, -1, 1});
  for (int j = 0; j < 4; ++j) record->RecordTwoCoedges(2 + j, Two{0, j, 0, j, -1});
  CTopolTrack track;
  track.AddTrackStru(record);
  return track;
}

const LoftFaceMap& LoftMap(const CTopolTrack& track) {
  return static_cast<const CTopolTrackFaceCreated*>(track.Back())->GetRecordedFaces();
}

TEST(ComposeFaceMaps, FollowsEachEntryBackAndDropsTheLostOnes) {
  const CTopolTrack loft = LoftTrack();
  // Start trim: face 0 is the cut (no entry), faces 1-5 come from loft faces 1-5.
  const FaceMap start = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  // End trim of the start-trimmed body: its face 0 comes from the start cut, which has no loft
  // face; its face 6 is the end cut.
  const FaceMap end = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}};
  FaceMap composed;
  ASSERT_TRUE(ComposeFaceMaps(LoftMap(loft), {nullptr, nullptr, &start, &end}, composed));
  EXPECT_EQ(composed, (FaceMap{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}}));
  // Only the end trim: its values are loft faces already.
  const FaceMap none;
  ASSERT_TRUE(ComposeFaceMaps(LoftMap(loft), {&none, &none, &none, &end}, composed));
  EXPECT_EQ(composed, end);
  // No trim: every loft face stands for itself.
  ASSERT_TRUE(ComposeFaceMaps(LoftMap(loft), {&none, &none, &none, &none}, composed));
  EXPECT_EQ(composed, (FaceMap{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
  EXPECT_FALSE(ComposeFaceMaps(LoftFaceMap(), {&none, &none, &none, &none}, composed));
}

TEST(RecordCreatedFaces, RecordsTheLoftEntriesOfTheSurvivors) {
  const CTopolTrack loft = LoftTrack();
  const FaceMap none, start = {{1, 1}, {2, 2}, {3, 5}};
  CTopolTrack track;
  ASSERT_TRUE(RecordCreatedFaces(loft, none, none, start, none, &track));
  ASSERT_EQ(track.TrackStruCount(), 1);
  const auto& faces = LoftMap(track);
  EXPECT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces.at(1), (Two{-1, -1, -1, -1, 1}));
  EXPECT_EQ(faces.at(3), (Two{0, 3, 0, 3, -1}));
}

// A face traced to no loft face fails the record, and the record stays in the caller's track.
TEST(RecordCreatedFaces, FailedRecordStaysInTheTrack) {
  const CTopolTrack loft = LoftTrack();
  const FaceMap none, start = {{1, 1}, {2, 9}};
  CTopolTrack track;
  EXPECT_FALSE(RecordCreatedFaces(loft, none, none, start, none, &track));
  EXPECT_EQ(track.TrackStruCount(), 1);
  EXPECT_EQ(track.Back()->Type(), kTrackFaceCreated);
  // Nothing to compose: no record is made.
  CTopolTrack untouched;
  EXPECT_FALSE(RecordCreatedFaces(CTopolTrack(), none, none, none, none, &untouched));
  EXPECT_EQ(untouched.TrackStruCount(), 0);
}

TEST(CheckCreatedFaces, EveryRecordedFaceIsAFaceOfTheBody) {
  Owned<CBrepBody> cube(test::MakeCube());
  CTopolTrack track = LoftTrack();
  EXPECT_TRUE(CheckCreatedFaces(&track, cube.get()));
  static_cast<CTopolTrackFaceCreated*>(track.Back())->RecordTwoCoedges(6, Two{});
  EXPECT_FALSE(CheckCreatedFaces(&track, cube.get()));
  CTopolTrack boolean;
  boolean.AddTrackStru(new CTopolTrackBoolOperate);
  EXPECT_FALSE(CheckCreatedFaces(&boolean, cube.get()));
  EXPECT_FALSE(CheckCreatedFaces(&track, nullptr));
  EXPECT_FALSE(CheckCreatedFaces(nullptr, cube.get()));
}

}  // namespace
}  // namespace ormo
