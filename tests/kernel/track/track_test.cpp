/*
 * Checks the records that tell where the faces and edges of a result came from. A track keeps its
 * records in the order added, owns them and clones them when copied; readers look at Type() and
 * cast to the matching class. Most record kinds are sized first and then filled by index, and
 * entries not filled read as -1 or as empty lists. The loft tests hand a body and the vertex pairs
 * of its two sections to TrackMulPathLoftBody, then read back which section coedges each side face
 * came from.
 */
#include <gtest/gtest.h>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spine_loft.h"
#include "ormo/kernel/track.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

TEST(TopolTrack, OwnsAndClonesRecords) {
  CTopolTrack* track = new CTopolTrack;
  EXPECT_EQ(track->Back(), nullptr);
  auto* b = new CTopolTrackBoolOperate;
  // Sizing takes two steps, first the number of result bodies, then the faces and edges of each
  // one. Recording before that has no slot to write to.
  b->ResizeTopolTrackStru(1);
  ASSERT_TRUE(b->ResizeTopolTrackStruForOneBody(0, 2, 1));
  b->RecordFace(0, 1, 1, 7);
  track->AddTrackStru(b);
  track->AddTrackStru(b);  // the same record twice is held once
  // The track takes over the record, so nothing here deletes it.
  track->AddTrackStru(new CTopolTrackFaceCreated);
  ASSERT_EQ(track->TrackStruCount(), 2);
  EXPECT_EQ(track->Front()->Type(), 6);
  EXPECT_EQ(track->Back()->Type(), 0);

  CTopolTrack copy(*track);
  ASSERT_EQ(copy.TrackStruCount(), 2);
  EXPECT_NE(copy.Front(), track->Front());  // cloned, not shared
  auto* cb = static_cast<CTopolTrackBoolOperate*>(copy.Front());
  EXPECT_EQ(cb->GetFaceMapOfOutBody(0)[1].operand, 1);
  EXPECT_EQ(cb->GetFaceMapOfOutBody(0)[1].index, 7);
  // The records go with their track, so b must not be used from here on; cb points into the copy.
  delete track;
  // The copy survives the original.
  EXPECT_EQ(cb->GetFaceMapOfOutBody(0)[0].operand, -1);
  // Face 0 was sized but not recorded, so it keeps -1 for both operand and index.
  EXPECT_EQ(cb->GetFaceMapOfOutBody(0)[0].index, -1);
  EXPECT_EQ(cb->GetEdgeMapOfOutBody(0).size(), 1u);
}

TEST(TopolTrackBoolOperate, BadIndicesRecordNothing) {
  CTopolTrackBoolOperate b;
  // Fails even for body 0, because no bodies have been sized yet.
  EXPECT_FALSE(b.ResizeTopolTrackStruForOneBody(0, 3, 3));
  b.ResizeTopolTrackStru(2);
  EXPECT_TRUE(b.ResizeTopolTrackStruForOneBody(1, 3, 2));
  // Face 3 is one past the three faces of body 1, and body 2 on the next line is one past the two
  // bodies.
  EXPECT_FALSE(b.RecordFace(1, 3, 0, 0));
  EXPECT_FALSE(b.RecordEdge(2, 0, 0, 0));
  EXPECT_TRUE(b.GetFaceMapOfOutBody(5).empty());
  // Body 0 is in range but its maps were not sized, so it reads the same as the body out of range
  // above.
  EXPECT_TRUE(b.GetFaceMapOfOutBody(0).empty());
  EXPECT_EQ(b.GetFaceMapOfOutBody(1).size(), 3u);
}

TEST(TopolTrackAttachment, DefaultEntries) {
  CTopolTrackAttachment a;
  a.ResizeTopolTrackStru(3, 5);
  EXPECT_EQ(a.Type(), 4);
  EXPECT_EQ(a.FaceCount(), 3);
  EXPECT_EQ(a.EdgeCount(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.GetFaceEntry(i).source, -1);
    // Unlike its neighbours, this field starts at 0, not -1.
    EXPECT_EQ(a.GetFaceEntry(i).reserved, 0);
    EXPECT_EQ(a.GetFaceEntry(i).id, -1);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.GetEdgeEntry(i).source, -1);
    EXPECT_EQ(a.GetEdgeEntry(i).a, -1);
    EXPECT_EQ(a.GetEdgeEntry(i).id, -1);
  }
  EXPECT_TRUE(a.RecordFace(2, kAttachFaceSide, 0, 4));
  EXPECT_TRUE(a.RecordEdge(4, kAttachEdgeNew, -1, -1));
  EXPECT_FALSE(a.RecordFace(3, 0, 0, 0));
  // The source field holds the kind passed to RecordFace, so this also fixes kAttachFaceSide at 2.
  EXPECT_EQ(a.GetFaceEntry(2).source, 2);
  EXPECT_EQ(a.GetFaceEntry(2).id, 4);
}

TEST(TopolTrackFaceCreated, RecordsByFaceIndex) {
  CTopolTrackFaceCreated f;
  CTopolTrackFaceCreated::StruTwoCoedges cap;
  cap.cap = 1;
  // The fields are loop and coedge in the start section, loop and coedge in the end section, then
  // the cap: 0 for the start cap, 1 for the end cap, -1 for a side.
  CTopolTrackFaceCreated::StruTwoCoedges side{0, 2, 0, 3, -1};
  EXPECT_TRUE(f.RecordTwoCoedges(1, cap));
  EXPECT_TRUE(f.RecordTwoCoedges(4, side));
  EXPECT_FALSE(f.RecordTwoCoedges(-1, side));
  CTopolTrackFaceCreated::StruTwoCoedges out;
  ASSERT_TRUE(f.GetTwoCoedges(4, out));
  EXPECT_EQ(out, side);
  // Entries are stored by face index and may leave gaps: 1 and 4 are recorded, 2 is not, and the
  // refused -1 adds nothing to the count below.
  EXPECT_FALSE(f.GetTwoCoedges(2, out));
  EXPECT_EQ(f.GetRecordedFaces().size(), 2u);
}

TEST(TopolTrackMerge, CandidatesAndEdgeTable) {
  CTopolTrackMergeFaces mf;
  // The sizes are counts after the merge, two faces and three edges, while the recorded values are
  // indices before it. Face 0 below was made from old faces 0 and 4.
  mf.Resize(2, 3);
  mf.AddFaceCandidate(0, 0);
  mf.AddFaceCandidate(0, 4);
  mf.RecordEdge(2, 5);
  EXPECT_EQ(mf.GetFaceCandidates(0), (std::vector<int>{0, 4}));
  EXPECT_TRUE(mf.GetFaceCandidates(3).empty());
  EXPECT_EQ(mf.GetEdgeBefore(2), 5);
  EXPECT_EQ(mf.GetEdgeBefore(0), -1);
  CTopolTrackMergeEdges me;
  me.Resize(1);
  me.AddEdgeCandidate(0, 3);
  EXPECT_EQ(me.GetEdgeCandidates(0), std::vector<int>{3});
  CTopolTrackConversion cv;
  cv.Resize(2);
  cv.RecordFace(1, 9);
  EXPECT_EQ(cv.GetFacet(1), 9);
  EXPECT_EQ(cv.GetFacet(0), -1);
  EXPECT_EQ(cv.Type(), 1);
  EXPECT_EQ(mf.Type(), 2);
  EXPECT_EQ(me.Type(), 3);
}

TEST(TrackMulPathLoftBody, CapsThenOneSidePerCorrespondence) {
  // The cube stands in for a loft body, as its six faces match two caps and four sides.
  test::Owned<CBrepBody> body(test::MakeCube());  // faces: two caps, then four sides
  CVec2<double> sq[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CPolygon start(sq, 4), end(sq, 4);
  CTopolTrack track;
  // Start vertex 1 joined to end vertices 1 and 2: the side between end vertices 1 and 2
  // narrows to start vertex 1.
  std::vector<std::vector<CVec2<int>>> pairs = {{{0, 0}, {1, 1}, {1, 2}, {2, 3}}};
  ASSERT_TRUE(
      CNamingTopologySupport::TrackMulPathLoftBody(body.get(), &start, &end, {}, pairs, &track));
  ASSERT_EQ(track.Back()->Type(), kTrackFaceCreated);
  const auto* rec = static_cast<const CTopolTrackFaceCreated*>(track.Back());
  using Two = CTopolTrackFaceCreated::StruTwoCoedges;
  Two t;
  ASSERT_TRUE(rec->GetTwoCoedges(0, t));
  EXPECT_EQ(t, (Two{-1, -1, -1, -1, 0}));
  ASSERT_TRUE(rec->GetTwoCoedges(1, t));
  EXPECT_EQ(t, (Two{-1, -1, -1, -1, 1}));
  ASSERT_TRUE(rec->GetTwoCoedges(2, t));
  EXPECT_EQ(t, (Two{0, 0, 0, 0, -1}));
  ASSERT_TRUE(rec->GetTwoCoedges(3, t));
  EXPECT_EQ(t, (Two{-1, -1, 0, 1, -1}));  // a triangle at start vertex 1
  ASSERT_TRUE(rec->GetTwoCoedges(5, t));
  // The side is recorded by the coedge that leaves the pair's vertex on each section. Start vertex
  // 3 is in no pair, so the closing side spans it and still names start coedge 2.
  EXPECT_EQ(t, (Two{0, 2, 0, 3, -1}));  // the closing pair (2, 3) -> (0, 0)
  for (const auto& f : rec->GetRecordedFaces()) EXPECT_LT(f.first, body->FaceCount());
  // Without a body the record is made all the same, empty; without a track nothing happens.
  EXPECT_TRUE(CNamingTopologySupport::TrackMulPathLoftBody(nullptr, &start, &end, {}, {}, &track));
  // The second call appended a record and left the first one in place.
  EXPECT_EQ(track.TrackStruCount(), 2);
  EXPECT_TRUE(static_cast<const CTopolTrackFaceCreated*>(track.Back())->GetRecordedFaces().empty());
  EXPECT_TRUE(
      CNamingTopologySupport::TrackMulPathLoftBody(body.get(), &start, &end, {}, {}, nullptr));
}

// A spine of two lines: the loft lays a ring of four sides along each, and the record names
// every face of the body, each ring with the same section coedges.
TEST(TrackMulPathLoftBody, OneRingOfSidesPerSpineCurve) {
  CVec2<double> sq[] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
  CPolygon start(sq, 4), end(sq, 4);
  test::Owned<CLine3d> a(new CLine3d({0, 0, 0}, {0, 0, 2000}));
  test::Owned<CLine3d> b(new CLine3d({0, 0, 2000}, {0, 0, 5000}));
  const std::vector<CCurve3d*> spine = {a.get(), b.get()};
  // The end frame stands where the spine ends, at z = 5000, with the axes of the world.
  CCoord3<double> f0, f1({0, 0, 5000}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // A repeated pair adds no side.
  const std::vector<std::vector<CVec2<int>>> pairs = {{{0, 0}, {1, 1}, {1, 1}, {2, 2}, {3, 3}}};
  CSpineLoft loft(&start, &end, &f0, &f1, spine, pairs);
  test::Owned<CBrepBody> body(loft.CreateLoftBody());
  ASSERT_TRUE(body);
  // Two caps plus four sides for each of two spine curves, 10 faces; the repeated pair (1, 1)
  // would otherwise make it 12.
  ASSERT_EQ(body->FaceCount(), 2 + 2 * 4);
  CTopolTrack track;
  ASSERT_TRUE(
      CNamingTopologySupport::TrackMulPathLoftBody(body.get(), &start, &end, spine, pairs, &track));
  const auto* rec = static_cast<const CTopolTrackFaceCreated*>(track.Back());
  ASSERT_EQ(rec->GetRecordedFaces().size(), 10u);
  using Two = CTopolTrackFaceCreated::StruTwoCoedges;
  // Faces 2 to 5 are the first ring and 6 to 9 the second. For j = 2, faces 4 and 8 must both read
  // {0, 2, 0, 2, -1}.
  for (int j = 0; j < 4; ++j) {
    Two first, second;
    ASSERT_TRUE(rec->GetTwoCoedges(2 + j, first));
    ASSERT_TRUE(rec->GetTwoCoedges(6 + j, second));
    EXPECT_EQ(first, (Two{0, j, 0, j, -1}));
    EXPECT_EQ(second, first);
  }
}

}  // namespace
}  // namespace ormo
