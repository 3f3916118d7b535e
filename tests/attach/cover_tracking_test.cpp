// The tracking steps of the face-covers-target case on tracks made by hand: the walk back
// through a chain of unions, the face and edge rules, the choice among the candidates of a
// merged face or edge, the preconditions of the record, and the side faces' target edges. Every
// lookup past the end of a track gives no source instead of reading beyond it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/track.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;
using Pair = CTopolTrackBoolOperate::Source;

// The tracks of one run of the face-covers-target case, written out:
// - the prism: caps 0 and 1, side faces 2 .. 5 raised from target edges 3, 0, 1, 2;
// - the cut of the prism by the target: faces (1, 2) a side, (0, 0) the target face, (1, 3) a
//   side, (1, 0) and (1, 1) the caps; edges (0, 2) a target edge, (1, 4) a prism edge, new;
// - the union of the solid with the cut: faces (0, 0), (0, 1), then the cut's faces 0, 1, 2,
//   4 (the top cap survives) and an index past the cut's map; edges (0, 5), then the cut's 0
//   and 1, a new one, and an index past the cut's map.
class CoverTracking : public ::testing::Test {
 protected:
  CoverTracking() : builder(solid.get(), 1, target.get(), {0, 0, 1}) {
    TopotrackInputs& in = Access::Inputs(builder);
    in.extrudeTracks.push_back(BoolTrack({{1, 0}, {1, 0}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, {}));
    in.sideFaceEdgeMaps.push_back({{2, target->GetEdge(3)},
                                   {3, target->GetEdge(0)},
                                   {4, target->GetEdge(1)},
                                   {5, target->GetEdge(2)}});
    in.subtractTracks.push_back(
        BoolTrack({{1, 2}, {0, 0}, {1, 3}, {1, 0}, {1, 1}}, {{0, 2}, {1, 4}, {-1, -1}}));
    in.uniteTracks.push_back(BoolTrack({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 4}, {1, 9}},
                                       {{0, 5}, {1, 0}, {1, 1}, {-1, -1}, {1, 7}}));
    record.ResizeTopolTrackStru(8, 8);
  }

  Body solid{MakeBox(0, 0, 0, 2000, 2000, 1000)};
  Body target{MakeSlopedPatch(500, 750, 1500, 1250, 0, 0, 1300, false)};
  GAttachmentBuilder builder;
  CTopolTrackAttachment record;
};

struct RuleCase {
  int candidate;  // index in the union
  int source;
  int a;  // edges only
  int id;
  bool settled;
};

TEST_F(CoverTracking, FaceRuleFollowsTheUnionThenTheCut) {
  const std::vector<RuleCase> cases{
      {0, kAttachFaceSolid, 0, 0, true},  {1, kAttachFaceSolid, 0, 1, true},
      {2, kAttachFaceSide, 0, 3, false},  // prism face 2, raised from target edge 3
      {3, kAttachFaceTarget, 0, 0, true}, {4, kAttachFaceSide, 0, 0, false},  // prism face 3
      {5, kAttachFaceSide, 0, -1, false},  // a surviving cap names no edge
      {6, kAttachFaceSide, 0, -1, false},  // past the cut's map
      {7, kAttachFaceSide, 0, -1, false},  // past the union's map
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE("candidate " + std::to_string(c.candidate));
    const int i = c.candidate;
    EXPECT_EQ(Access::CoverFaceRule(builder, i, c.candidate, &record), c.settled);
    const auto entry = record.GetFaceEntry(i);
    EXPECT_EQ(entry.source, c.source);
    EXPECT_EQ(entry.reserved, 0);
    EXPECT_EQ(entry.id, c.id);
  }
}

TEST_F(CoverTracking, EdgeRuleFollowsTheUnionThenTheCut) {
  const std::vector<RuleCase> cases{
      {0, kAttachEdgeSolid, 0, 5, true},  {1, kAttachEdgeTarget, 0, 2, true},
      {2, kAttachEdgeNew, -1, -1, false},   // an edge of the prism itself
      {3, kAttachEdgeNew, -1, -1, false},   // made by the union
      {4, kAttachEdgeNew, -1, -1, false},   // past the cut's map
      {7, kAttachEdgeNew, -1, -1, false}};  // past the union's map
  for (const RuleCase& c : cases) {
    SCOPED_TRACE("candidate " + std::to_string(c.candidate));
    const int i = c.candidate;
    EXPECT_EQ(Access::CoverEdgeRule(builder, i, c.candidate, &record), c.settled);
    const auto entry = record.GetEdgeEntry(i);
    EXPECT_EQ(entry.source, c.source);
    EXPECT_EQ(entry.a, c.a);
    EXPECT_EQ(entry.id, c.id);
  }
}

TEST_F(CoverTracking, SideFacesNameTheirTargetEdges) {
  EXPECT_EQ(Access::SideEdgeOf(builder, 2), 3);
  EXPECT_EQ(Access::SideEdgeOf(builder, 5), 2);
  EXPECT_EQ(Access::SideEdgeOf(builder, 0), -1);  // a cap
  EXPECT_EQ(Access::SideEdgeOf(builder, 6), -1);  // past the prism's faces
  EXPECT_EQ(Access::SideEdgeOf(builder, -1), -1);
  // An edge that is not the target's names nothing.
  Access::Inputs(builder).sideFaceEdgeMaps[0][4] = solid->GetEdge(0);
  EXPECT_EQ(Access::SideEdgeOf(builder, 4), -1);
  // The last prism that has the face answers first.
  TopotrackInputs& in = Access::Inputs(builder);
  in.extrudeTracks.push_back(BoolTrack({{1, 0}, {1, 0}, {0, 2}}, {}));
  in.sideFaceEdgeMaps.push_back({{2, target->GetEdge(1)}});
  EXPECT_EQ(Access::SideEdgeOf(builder, 2), 1);
  EXPECT_EQ(Access::SideEdgeOf(builder, 3), 0);  // only the first has face 3
}

// A merged face is reported through the first candidate that settles its source; when none
// does, the entry written last stays. Edges are translated through the face merge's table.
TEST_F(CoverTracking, CandidatesUntilOneSettles) {
  CTopolTrack faceMerge, edgeMerge;
  auto* faces = new CTopolTrackMergeFaces();
  faces->Resize(4, 3);
  faces->AddFaceCandidate(0, 2);  // a side wall merged into solid face 0
  faces->AddFaceCandidate(0, 0);
  faces->AddFaceCandidate(1, 4);
  faces->AddFaceCandidate(3, 2);  // a side and a cap: neither settles
  faces->AddFaceCandidate(3, 5);
  faces->RecordEdge(0, 3);
  faces->RecordEdge(1, 1);
  faces->RecordEdge(2, 0);
  faceMerge.AddTrackStru(faces);
  auto* edges = new CTopolTrackMergeEdges();
  edges->Resize(3);
  edges->AddEdgeCandidate(0, 1);  // union edges 1 (the target's) and 0 (the solid's)
  edges->AddEdgeCandidate(0, 2);
  edges->AddEdgeCandidate(1, 0);  // union edge 3, new
  edges->AddEdgeCandidate(2, 5);  // not in the face merge's table: no candidate
  edgeMerge.AddTrackStru(edges);
  TopotrackInputs& in = Access::Inputs(builder);
  in.mergeFaceTrack = &faceMerge;
  in.mergeEdgeTrack = &edgeMerge;

  CTopolTrack track;
  Access::BuildCoverRecord(builder, 4, 3, &track);
  in.mergeFaceTrack = in.mergeEdgeTrack = nullptr;
  ASSERT_EQ(track.TrackStruCount(), 1);
  ASSERT_EQ(track.Front()->Type(), kTrackAttachment);
  const auto* out = static_cast<const CTopolTrackAttachment*>(track.Front());
  ASSERT_EQ(out->FaceCount(), 4);
  ASSERT_EQ(out->EdgeCount(), 3);
  auto face = [&](int i) {
    const auto e = out->GetFaceEntry(i);
    return std::vector<int>{e.source, e.reserved, e.id};
  };
  auto edge = [&](int i) {
    const auto e = out->GetEdgeEntry(i);
    return std::vector<int>{e.source, e.a, e.id};
  };
  EXPECT_EQ(face(0), (std::vector<int>{kAttachFaceSolid, 0, 0}));
  EXPECT_EQ(face(1), (std::vector<int>{kAttachFaceSide, 0, 0}));
  EXPECT_EQ(face(2), (std::vector<int>{kAttachFaceNone, 0, -1}));  // no candidate
  EXPECT_EQ(face(3), (std::vector<int>{kAttachFaceSide, 0, -1}));  // the cap, written last
  EXPECT_EQ(edge(0), (std::vector<int>{kAttachEdgeTarget, 0, 2}));
  EXPECT_EQ(edge(1), (std::vector<int>{kAttachEdgeNew, -1, -1}));
  EXPECT_EQ(edge(2), (std::vector<int>{kAttachEdgeNone, -1, -1}));
}

struct PreconditionCase {
  const char* name;
  std::function<void(TopotrackInputs&, CTopolTrack&)> spoil;
  int faceCount;
};

class CoverRecordPrecondition : public CoverTracking,
                                public ::testing::WithParamInterface<PreconditionCase> {};

// A record whose inputs do not fit is not written at all.
TEST_P(CoverRecordPrecondition, NoRecord) {
  CTopolTrack faceMerge;
  auto* faces = new CTopolTrackMergeFaces();
  faces->Resize(2, 0);
  faces->AddFaceCandidate(0, 0);
  faces->AddFaceCandidate(1, 3);
  faceMerge.AddTrackStru(faces);
  TopotrackInputs& in = Access::Inputs(builder);
  in.mergeFaceTrack = &faceMerge;
  GetParam().spoil(in, faceMerge);
  CTopolTrack track;
  Access::BuildCoverRecord(builder, GetParam().faceCount, 0, &track);
  in.mergeFaceTrack = nullptr;
  EXPECT_EQ(track.TrackStruCount(), 0);
}

void Clear(std::vector<CTopolTrack*>& tracks) {
  for (CTopolTrack* t : tracks) delete t;
  tracks.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CoverRecordPrecondition,
    ::testing::Values(
        PreconditionCase{"FaceCountDiffersFromTheMerge", [](TopotrackInputs&, CTopolTrack&) {}, 3},
        PreconditionCase{"NoMergeTrack",
                         [](TopotrackInputs& in, CTopolTrack&) { in.mergeFaceTrack = nullptr; }, 2},
        PreconditionCase{"MergeTrackOfAnotherKind",
                         [](TopotrackInputs&, CTopolTrack& merge) {
                           merge.Clear();
                           merge.AddTrackStru(new CTopolTrackBoolOperate());
                         },
                         2},
        PreconditionCase{"NoUnion",
                         [](TopotrackInputs& in, CTopolTrack&) { Clear(in.uniteTracks); }, 2},
        PreconditionCase{"NoCut",
                         [](TopotrackInputs& in, CTopolTrack&) { Clear(in.subtractTracks); }, 2},
        PreconditionCase{"PrismWithoutSideMap",
                         [](TopotrackInputs& in, CTopolTrack&) { in.sideFaceEdgeMaps.clear(); },
                         2}),
    [](const auto& info) { return std::string(info.param.name); });

// The walk back through unions stops at the union that brought the entity in (operand 1), at
// one that made it (-1), or at the first, whose operand 0 is the base body.
TEST_F(CoverTracking, UniteWalkStopsWhereTheEntityCameIn) {
  TopotrackInputs& in = Access::Inputs(builder);
  int operand = -2, step = -2;
  Clear(in.uniteTracks);
  EXPECT_EQ(Access::FaceUniteWalk(builder, 4, operand, step), 4);  // no union: unchanged
  EXPECT_EQ(operand, 0);
  EXPECT_EQ(step, 0);

  // base u p1 u p2 u p3.
  in.uniteTracks.push_back(BoolTrack({{0, 6}, {1, 2}}, {{0, 8}, {1, 1}}));
  in.uniteTracks.push_back(BoolTrack({{0, 1}, {1, 5}, {0, 0}}, {{0, 0}, {-1, -1}}));
  in.uniteTracks.push_back(
      BoolTrack({{0, 1}, {0, 2}, {-1, -1}, {1, 3}, {0, 0}, {0, 7}}, {{0, 0}, {0, 1}, {1, 4}}));
  struct Walk {
    int id, back, operand, step;
  };
  for (const Walk& w : std::vector<Walk>{{0, 5, 1, 1},     // from p2
                                         {1, 6, 0, 0},     // from the base
                                         {4, 2, 1, 0},     // from p1
                                         {2, -1, -1, 2},   // made by the last union
                                         {3, 3, 1, 2},     // from p3
                                         {5, -1, -1, 1},   // past the middle union's map
                                         {9, -1, -1, 2}})  // past the last union's map
  {
    SCOPED_TRACE("face " + std::to_string(w.id));
    EXPECT_EQ(Access::FaceUniteWalk(builder, w.id, operand, step), w.back);
    EXPECT_EQ(operand, w.operand);
    EXPECT_EQ(step, w.step);
  }
  EXPECT_EQ(Access::EdgeUniteWalk(builder, 0, operand, step), 8);
  EXPECT_EQ(operand, 0);
  EXPECT_EQ(step, 0);
  EXPECT_EQ(Access::EdgeUniteWalk(builder, 1, operand, step), -1);
  EXPECT_EQ(operand, -1);
  EXPECT_EQ(step, 1);
  // A union without a track answers like one that made the entity.
  in.uniteTracks.insert(in.uniteTracks.begin() + 1, nullptr);
  EXPECT_EQ(Access::FaceUniteWalk(builder, 4, operand, step), -1);
  EXPECT_EQ(operand, -1);
  EXPECT_EQ(step, 1);
}

// The parts in front of the attach face: a face of the attach-face shell (operand 0) or an
// index past the tracks settles nothing; an edge there is new.
TEST_F(CoverTracking, AdditionalBodyOutsideThePieceSettlesNothing) {
  Access::Inputs(builder).additionalBodyTracks.push_back(
      BoolTrack({{0, 0}, {-1, -1}}, {{0, 3}, {-1, -1}}));
  for (auto [id, step] : {std::pair{0, 0}, {1, 0}, {5, 0}, {0, 1}, {0, -1}}) {
    SCOPED_TRACE("face " + std::to_string(id) + " step " + std::to_string(step));
    EXPECT_FALSE(Access::FaceFromPart(builder, 0, id, step, &record));
    EXPECT_EQ(record.GetFaceEntry(0).source, kAttachFaceNone);
    EXPECT_EQ(record.GetFaceEntry(0).id, -1);
    EXPECT_FALSE(Access::EdgeFromPart(builder, 0, id, step, &record));
    EXPECT_EQ(record.GetEdgeEntry(0).source, kAttachEdgeNew);
    EXPECT_EQ(record.GetEdgeEntry(0).a, -1);
    EXPECT_EQ(record.GetEdgeEntry(0).id, -1);
  }
}

}  // namespace
}  // namespace ormo::test
