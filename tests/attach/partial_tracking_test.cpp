// The tracking rules of the touching partial cover on tracks made by hand, as the fall-back
// leaves them when its second split holds fewer tracks than there are pieces: a face or edge
// followed to a piece that has no split track (or no cut) keeps the record's initial entry,
// while one that reaches a piece with its track is followed to the solid.
#include <gtest/gtest.h>

#include <vector>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/track.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

// - the last union: faces 0 and 1 and edges 0 and 1 from the united outside pieces (operand
//   0), face 2 and edge 2 from the first cut inside piece (operand 1);
// - the union of the two outside pieces: its faces 0 and 1 from piece 0's face 4 and piece 1's
//   face 2, its edges from piece 0's edge 1 and piece 1's edge 3;
// - one outside split track, piece 0's, cut from the solid (no father): its face 4 is the
//   solid's face 5, its edge 1 the solid's edge 7. Piece 1 has none, and the inside piece
//   neither a cut nor a split track.
class PartialTracking : public ::testing::Test {
 protected:
  PartialTracking() : builder(solid.get(), 1, target.get(), {0, 0, 1}) {
    TopotrackInputs& in = Access::Inputs(builder);
    in.uniteTracks.push_back(BoolTrack({{0, 0}, {0, 1}, {1, 0}}, {{0, 0}, {0, 1}, {1, 0}}));
    in.outsideUniteTracks.push_back(BoolTrack({{0, 4}, {1, 2}}, {{0, 1}, {1, 3}}));
    CTopolTrack* piece0 = BoolTrack({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 5}}, {{1, 0}, {1, 7}});
    in.fatherTracks[piece0] = nullptr;  // the builder owns it from here
    in.outsideSplitTracks.push_back(piece0);
    record.ResizeTopolTrackStru(3, 3);
  }

  Body solid{MakeBox(0, 0, 0, 2000, 2000, 1000)};
  Body target{MakeSlopedPatch(-500, -500, 1000, 2500, 0.5, 0, 900, false)};
  GAttachmentBuilder builder;
  CTopolTrackAttachment record;
};

TEST_F(PartialTracking, FaceOfAPieceWithoutTrackKeepsTheInitialEntry) {
  EXPECT_TRUE(Access::IntersectFaceRule(builder, 0, 0, &record));
  EXPECT_FALSE(Access::IntersectFaceRule(builder, 1, 1, &record));  // outside piece 1
  EXPECT_FALSE(Access::IntersectFaceRule(builder, 2, 2, &record));  // the inside piece
  const CTopolTrackAttachment::FaceEntry initial;
  const auto reached = record.GetFaceEntry(0);
  EXPECT_EQ(reached.source, kAttachFaceSolid);
  EXPECT_EQ(reached.id, 5);
  for (int i : {1, 2}) {
    EXPECT_EQ(record.GetFaceEntry(i).source, initial.source) << "face " << i;
    EXPECT_EQ(record.GetFaceEntry(i).id, initial.id) << "face " << i;
  }
}

TEST_F(PartialTracking, EdgeOfAPieceWithoutTrackKeepsTheInitialEntry) {
  EXPECT_TRUE(Access::IntersectEdgeRule(builder, 0, 0, &record));
  EXPECT_FALSE(Access::IntersectEdgeRule(builder, 1, 1, &record));  // outside piece 1
  const auto reached = record.GetEdgeEntry(0);
  EXPECT_EQ(reached.source, kAttachEdgeSolid);
  EXPECT_EQ(reached.a, 0);
  EXPECT_EQ(reached.id, 7);
  const CTopolTrackAttachment::EdgeEntry initial;
  EXPECT_EQ(record.GetEdgeEntry(1).source, initial.source);
  EXPECT_EQ(record.GetEdgeEntry(1).id, initial.id);
  // An inside piece without its cut by the target: the edge is taken as made by the run.
  EXPECT_FALSE(Access::IntersectEdgeRule(builder, 2, 2, &record));
  EXPECT_EQ(record.GetEdgeEntry(2).source, kAttachEdgeNew);
  EXPECT_EQ(record.GetEdgeEntry(2).id, -1);
}

}  // namespace
}  // namespace ormo::test
