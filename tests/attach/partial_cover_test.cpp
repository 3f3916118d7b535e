// Cover modes 3 and 4 end to end: the target covers only part of the attach face, so the solid
// is split by curtains raised on the chains of the projected target boundary, the pieces under
// the target are extended and cut by it, and everything is united again (or, with the solid
// still apart from the target, only what lies in front of the attach face is added). Volumes
// follow from the pieces: an inside piece ends on the target, an outside piece stays as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/frame.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/track.h"
#include "support/solid_checks.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;
using V3 = CVec3<double>;

// The block 2000 x 2000 x 1000 on z = 0; attach face 1, the top.
CBrepBody* Block() { return MakeBox(0, 0, 0, 2000, 2000, 1000); }
constexpr double kBlock = 2000.0 * 2000.0 * 1000.0;

// The plane z = c + gx x over x in [-500, 1000], y in [-500, 2500]: it covers the block's top
// up to x = 1000, the chain.
CBrepBody* LeftHalf(double c, double gx, bool up = false) {
  return MakeSlopedPatch(-500, -500, 1000, 2500, gx, 0, c, up);
}

// A comb over the block: two prongs over x in [400, 800] and [1200, 1600] joined beyond y =
// 2000, on the plane z = c + gx x. Four chains cross the top; three outside pieces.
CBrepBody* Comb(double c, double gx) {
  const std::vector<CVec2<double>> plan{{400, -500},  {800, -500},  {800, 2100},  {1200, 2100},
                                        {1200, -500}, {1600, -500}, {1600, 2500}, {400, 2500}};
  std::vector<V3> corners;
  for (auto it = plan.rbegin(); it != plan.rend(); ++it)
    corners.push_back({it->x, it->y, c + gx * it->x});  // clockwise from above: facing down
  return MakePatch(corners);
}

// The frustum over [-1000, 1000]^2 at z = 0 with its top [-500, 500]^2 at z = 1000; its walls
// lean, so it is extended through the aided plane. Cross-section at z: half side 1000 - z / 2.
CBrepBody* Frustum() {
  return MakePyramidFrustum({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}, 0.5, 0,
                            1000);
}

// Over x in [-1000, 1000], y in [-1000, 1000] from z = 0 to 1000, whose left wall leans in from
// x = -1000 to x = -100 at the top (x = -1000 + 0.9 z); the other walls stand upright. Cut at
// x = 0 its left piece closes off at z = 1000 / 0.9, the whole solid only at 2000 / 0.9.
CBrepBody* LeaningLeftWall() {
  return MakeLoft({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}},
                  {{-100, -1000}, {1000, -1000}, {1000, 1000}, {-100, 1000}}, 0, 1000);
}

// The flat target over x <= 0 at z = 1300, facing down.
CBrepBody* OverNegativeX() { return MakeSlopedPatch(-1500, -1500, 0, 1500, 0, 0, 1300, false); }

// The plane z = 950 - x over x in [-300, 0], facing down: it meets the top of LeaningLeftWall
// at x = -50 and stands at z = 950 on the chain x = 0.
CBrepBody* DownToTheChain() { return MakeSlopedPatch(-300, -1500, 0, 1500, -1, 0, 950, false); }

struct PartialCase {
  const char* name;
  std::function<CBrepBody*()> solid;
  std::function<CBrepBody*()> target;
  int mode;
  bool touching;  // the solid meets the target before the run
  int code;
  int faces;
  int edges;
  double volume;  // mm^3, the closed form
  CoverRecordShape record;
  V3 move = {0, 0, 0};  // solid and target moved together
};

using PartialCoverTest = MovedSolidAndTargetTest<PartialCase>;

TEST_P(PartialCoverTest, PiecesEndOnTheTarget) {
  const PartialCase& c = GetParam();
  GAttachmentBuilder classify(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_EQ(Access::Classify(classify), c.mode);
  EXPECT_EQ(Access::IsInitialIntersect(classify), c.touching);
  EXPECT_EQ(Access::ExtendBody(classify) != nullptr, c.mode == kCoverPartial);

  GAttachmentBuilder run(solid.get(), 1, target.get(), {0, 0, 1});
  CBrepBody* raw = nullptr;
  CTopolTrack track;
  ASSERT_EQ(run.CreateAttachment(&raw, &track), c.code);
  Body result(raw);
  ASSERT_TRUE(IsSolid(result.get(), {c.faces, c.edges, c.volume}));
  ExpectAttachCoverRecord(track, *solid, *target, *result, c.record);
}

TEST_P(PartialCoverTest, NullTrackGivesTheSameBody) {
  ExpectSameBodyWithoutTrack(*solid, 1, *target, {0, 0, 1}, GetParam().code);
}

// The continued half frustum between z = 1000 and 1300: 2 (1000 - z / 2)^2 integrated.
const double kHalfFrustumTop = 4.0 * (500.0 * 500 * 500 - 350.0 * 350 * 350) / 3.0;
// The wedge the left piece of LeaningLeftWall adds over z = 1000: 100 wide, 100 / 0.9 high.
const double kLeftWedge = 2000.0 * 100 * 100 / (2 * 0.9);

INSTANTIATE_TEST_SUITE_P(
    Covers, PartialCoverTest,
    ::testing::Values(
        // The roof crosses the left wall and the top at x = 200; the inside piece (x < 1000)
        // ends on it, the outside piece stays: 2000 (1000 * 1000 + int_0^1000 900 + x / 2).
        PartialCase{"TouchingBlock",
                    Block,
                    [] { return LeftHalf(900, 0.5); },
                    kCoverPartial,
                    true,
                    kAttachSuccess,
                    8,
                    18,
                    2000.0 * 1000 * 1000 + 2000.0 * (900.0 * 1000 + 0.25 * 1000 * 1000),
                    {6, 1, 1, 11, 1}},
        PartialCase{"TouchingBlockTargetFacingUp",
                    Block,
                    [] { return LeftHalf(900, 0.5, true); },
                    kCoverPartial,
                    true,
                    kAttachSuccess,
                    8,
                    18,
                    4.3e9,
                    {6, 1, 1, 11, 1}},
        PartialCase{"TouchingBlockFarFromOrigin",
                    Block,
                    [] { return LeftHalf(900, 0.5); },
                    kCoverPartial,
                    true,
                    kAttachSuccess,
                    8,
                    18,
                    4.3e9,
                    {6, 1, 1, 11, 1},
                    {3.0e6, -2.0e6, 4.0e5}},
        // A block is extrudable, so the classification gives 3, not 4; the separated process
        // adds the inside piece's part between the top and the target.
        PartialCase{"BlockApart",
                    Block,
                    [] { return LeftHalf(1300, 0); },
                    kCoverPartial,
                    false,
                    kAttachSuccess,
                    8,
                    18,
                    kBlock + 1000.0 * 2000 * 300,
                    {6, 1, 1, 11, 1}},
        // Leaning walls, apart: mode 4 with no extended body; the curtain needs its second
        // attempt (the frustum widens below the top).
        PartialCase{"FrustumApart",
                    Frustum,
                    OverNegativeX,
                    kCoverPartialSeparated,
                    false,
                    kAttachSuccess,
                    8,
                    18,
                    7.0e9 / 3 + kHalfFrustumTop,
                    {6, 1, 1, 11, 1}},
        // Four curtains: two inside pieces, three outside ones united again in order.
        PartialCase{"CombApart",
                    Block,
                    [] { return Comb(1300, 0); },
                    kCoverPartial,
                    false,
                    kAttachSuccess,
                    14,
                    36,
                    kBlock + 2 * 400.0 * 2000 * 300,
                    {8, 2, 4, 16, 4}},
        // The comb on the plane z = 700 + x / 2 through the top: each prong's piece ends on it.
        PartialCase{"CombTouching",
                    Block,
                    [] { return Comb(700, 0.5); },
                    kCoverPartial,
                    true,
                    kAttachSuccess,
                    14,
                    36,
                    3 * 400.0 * 2000 * 1000 +
                        2000.0 * (400 * 700 + 0.25 * (800.0 * 800 - 400.0 * 400)) +
                        2000.0 * (400 * 700 + 0.25 * (1600.0 * 1600 - 1200.0 * 1200)),
                    {8, 2, 4, 16, 4}},
        // The left piece closes off below the target, away from it: its extension fails with
        // 50. The whole solid extends, is split again and its left piece (a wedge up to the
        // closing line) is added: 50 comes back with the body.
        PartialCase{"PieceClosesOffBeforeTheTarget",
                    LeaningLeftWall,
                    OverNegativeX,
                    kCoverPartialSeparated,
                    false,
                    kAttachNotPossible,
                    7,
                    15,
                    2000.0 * (2000.0 * 1000 - 0.45 * 1000 * 1000) + kLeftWedge,
                    {6, 0, 1, 11, 0}},
        // The same left piece, now touching the target: the whole solid is extended and split
        // again, and the outside piece of the first split (x > 0, as it was) keeps the tracks
        // of that split. The left piece ends on the target, x <= min(0, 950 - z), which meets
        // the leaning wall at z = 1950 / 1.9.
        PartialCase{"TouchingPieceClosesOffBeforeTheTarget",
                    LeaningLeftWall,
                    DownToTheChain,
                    kCoverPartial,
                    true,
                    kAttachNotPossible,
                    8,
                    18,
                    1000.0 * 2000 * 1000 +
                        2000.0 * (1000.0 * 950 - 0.45 * 950 * 950 + 145.0 * 145 / (2 * 1.9)),
                    {6, 1, 1, 11, 1}}),
    [](const ::testing::TestParamInfo<PartialCase>& info) { return info.param.name; });

// The record of the touching block entry by entry. Each result face is known by its plane: the
// solid's faces (bottom 0, top 1, front 2, right 3, back 4, left 5), the target (face 0), and
// the step on the curtain x = 1000 between the top and the target, raised from target edge 2
// (the patch's edge along x = 1000).
TEST(PartialCover, TouchingRecordFaceByFace) {
  Body solid(Block()), target(LeftHalf(900, 0.5));
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  CBrepBody* raw = nullptr;
  CTopolTrack track;
  ASSERT_EQ(builder.CreateAttachment(&raw, &track), kAttachSuccess);
  Body result(raw);
  ASSERT_EQ(track.TrackStruCount(), 1);
  const auto* record = static_cast<const CTopolTrackAttachment*>(track.Front());
  ASSERT_EQ(record->FaceCount(), 8);
  struct Expected {
    V3 normal;
    V3 point;  // on the plane
    int source;
    int id;
  };
  const V3 roof = V3{-0.5, 0, 1} * (1 / std::sqrt(1.25));
  const std::vector<Expected> faces{
      {{0, 0, -1}, {0, 0, 0}, kAttachFaceSolid, 0},
      {{0, 0, 1}, {0, 0, 1000}, kAttachFaceSolid, 1},
      {{0, -1, 0}, {0, 0, 0}, kAttachFaceSolid, 2},
      {{1, 0, 0}, {2000, 0, 0}, kAttachFaceSolid, 3},
      {{0, 1, 0}, {0, 2000, 0}, kAttachFaceSolid, 4},
      {{-1, 0, 0}, {0, 0, 0}, kAttachFaceSolid, 5},
      {roof, {0, 0, 900}, kAttachFaceTarget, 0},
      {{1, 0, 0}, {1000, 0, 0}, kAttachFaceSide, 2},
  };
  std::vector<int> matched(faces.size(), 0);
  for (int i = 0; i < result->FaceCount(); ++i) {
    SCOPED_TRACE("face " + std::to_string(i));
    const CFace* face = result->GetFace(i);
    const V3 n = PlanarFaceOutwardNormal(face);
    const V3 p = static_cast<const CPlane*>(face->Surface())->Pos();
    auto it = std::find_if(faces.begin(), faces.end(), [&](const Expected& e) {
      return CVec3IsEqual(n, e.normal, 1e-9) && std::fabs((p - e.point) * e.normal) < 1e-6;
    });
    ASSERT_NE(it, faces.end());
    ++matched[it - faces.begin()];
    const auto entry = record->GetFaceEntry(i);
    EXPECT_EQ(entry.source, it->source);
    EXPECT_EQ(entry.id, it->id);
  }
  for (int m : matched) EXPECT_EQ(m, 1);
}

// A partial cover whose curtain never cuts the solid: the frustum widens far faster below its
// top than ten lengthenings of the chain reach. 51; the result and the track untouched.
TEST(PartialCover, CurtainThatNeverCutsFails) {
  Body solid(MakePyramidFrustum(
      {{-10000, -10000}, {10000, -10000}, {10000, 10000}, {-10000, 10000}}, 0.05, 0, 1000));
  Body target(MakeSlopedPatch(-15000, -15000, 0, 15000, 0, 0, 1300, false));
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  RunOutput out;
  EXPECT_EQ(builder.CreateAttachment(&out.raw, &out.track), kAttachProcessFailed);
  EXPECT_TRUE(out.Untouched());
}

}  // namespace
}  // namespace ormo::test
