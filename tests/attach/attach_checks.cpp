/*
 * Compares the results of attachment runs, and the topology records that go with them, with the
 * bodies they were made from. The two record checks walk the faces and edges of a result, read
 * from the record where each one came from, and confirm it by geometry: sample points must lie on
 * the named source within kOnTolerance. The other helpers detect output that was written, build a
 * boolean track by hand, reduce a body to a list of numbers, and run the same attachment with and
 * without a track. The expectation functions return void because the ASSERT macros leave the
 * function on failure; the calling test then carries on.
 */
#include "attach/attach_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ormo/attachment.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"
#include "support/owned.h"

namespace ormo::test {
namespace {

// The distance of a point from a surface's carrier.
double OffSurface(const CSurface* surface, const CVec3<double>& p) {
  // The nearest point is sought on the surface itself, not within a face's boundary, so a point
  // beyond the edge of the face can still be at distance 0.
  const CVec2<double> uv = surface->GetNearestUV(p, 1e-9);
  return (surface->GetPoint(uv) - p).Length();
}

// Takes s from 0 to 1 over the curve's own range: for a range of 2 to 6, s = 0.5 gives parameter
// 4. That is the middle in parameter, not necessarily in length.
CVec3<double> At(const CCurve3d* curve, double s) {
  return curve->GetPoint(curve->StartT() + s * (curve->EndT() - curve->StartT()));
}

}  // namespace

// The address of a static is not null and is the same on each call, so a result pointer
// overwritten with null can be told from one left alone. It points to no body and must only be
// compared, not dereferenced or released.
CBrepBody* RunOutput::Sentinel() {
  static char sentinel;
  return reinterpret_cast<CBrepBody*>(&sentinel);
}

::testing::AssertionResult RunOutput::Untouched() const {
  // Holds only if raw was set to Sentinel() and the track was empty before the run.
  if (raw != Sentinel()) return ::testing::AssertionFailure() << "the result pointer was written";
  if (track.TrackStruCount() != 0)
    return ::testing::AssertionFailure() << track.TrackStruCount() << " records were added";
  return ::testing::AssertionSuccess();
}

// Describes a single result body: entry i of each vector names the operand and index that its face
// or edge i came from. The caller owns the returned track.
CTopolTrack* BoolTrack(const std::vector<CTopolTrackBoolOperate::Source>& faces,
                       const std::vector<CTopolTrackBoolOperate::Source>& edges) {
  auto* record = new CTopolTrackBoolOperate();
  // The room for the one body, then for its faces and edges, is made before anything is recorded
  // into it.
  record->ResizeTopolTrackStru(1);
  record->ResizeTopolTrackStruForOneBody(0, static_cast<int>(faces.size()),
                                         static_cast<int>(edges.size()));
  for (size_t i = 0; i < faces.size(); ++i)
    record->RecordFace(0, static_cast<int>(i), faces[i].operand, faces[i].index);
  for (size_t i = 0; i < edges.size(); ++i)
    record->RecordEdge(0, static_cast<int>(i), edges[i].operand, edges[i].index);
  auto* track = new CTopolTrack();
  track->AddTrackStru(record);
  return track;
}

::testing::AssertionResult FaceLiesOn(const CBrepBody& body, int face, const CSurface* surface) {
  // Tests the boundary only, at the ends and the middle of each edge, and stops at the first point
  // that is off. A face without loops passes.
  const CFace* f = body.GetFace(face);
  for (int l = 0; l < f->LoopCount(); ++l) {
    const CLoop* loop = f->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const auto* coedge = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
      const CCurve3d* curve = body.GetEdge(coedge->GetEdgeIndex())->Curve();
      for (double s : {0.0, 0.5, 1.0}) {
        const double d = OffSurface(surface, At(curve, s));
        if (d > kOnTolerance)
          return ::testing::AssertionFailure()
                 << "face " << face << ": edge " << coedge->GetEdgeIndex() << " lies " << d
                 << " mm off the source surface";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult EdgeLiesOn(const CBrepBody& body, int edge, const CCurve3d* source) {
  const CCurve3d* curve = body.GetEdge(edge)->Curve();
  // Each point is compared with the nearest one on the source, not with the one at the same
  // parameter, so an edge that is just a piece of its source, or runs the other way, passes too.
  for (double s : {0.0, 0.5, 1.0}) {
    const CVec3<double> p = At(curve, s);
    const double d = (source->GetPoint(source->GetNearestT(p, 1e-9)) - p).Length();
    if (d > kOnTolerance)
      return ::testing::AssertionFailure()
             << "edge " << edge << " lies " << d << " mm off its source edge";
  }
  return ::testing::AssertionSuccess();
}

// The numbers come in a fixed order, so two fingerprints can be compared entry by entry to see
// whether a body was changed. The counts lead, then the volume, the faces with their loops, and
// the edges.
std::vector<double> Fingerprint(const CBrepBody& body) {
  std::vector<double> out{static_cast<double>(body.FaceCount()),
                          static_cast<double>(body.EdgeCount()), body.Volume()};
  auto add = [&out](const auto& p) {
    for (double c : {p.x, p.y}) out.push_back(c);
  };
  auto add3 = [&out](const CVec3<double>& p) {
    for (double c : {p.x, p.y, p.z}) out.push_back(c);
  };
  for (int f = 0; f < body.FaceCount(); ++f) {
    const CFace* face = body.GetFace(f);
    const CSurface* s = face->Surface();
    out.push_back(face->GetSameDir());
    for (double c : {s->StartU(), s->EndU(), s->StartV(), s->EndV()}) out.push_back(c);
    // Corners of the face's own box, which stay finite on unbounded surfaces.
    const CBox2<double> box = face->Box();
    // Points on the surface reveal one that was moved while its parameter range stayed the same.
    for (double u : {box.min.x, box.max.x})
      for (double v : {box.min.y, box.max.y}) add3(s->GetPoint(u, v));
    for (int l = 0; l < face->LoopCount(); ++l) {
      const CLoop* loop = face->GetLoop(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        // The curves in the face's parameter plane are recorded apart from the 3D edges below, as
        // either can change without the other.
        const CCurve2d* c = loop->GetCurve(k);
        out.push_back(c->StartT());
        out.push_back(c->EndT());
        add(c->StartPoint());
        add(c->EndPoint());
      }
    }
  }
  for (int e = 0; e < body.EdgeCount(); ++e) {
    const CCurve3d* c = body.GetEdge(e)->Curve();
    out.push_back(c->StartT());
    out.push_back(c->EndT());
    add3(c->StartPoint());
    add3(c->EndPoint());
  }
  return out;
}

// Expects a cut in which each target face gives exactly one result face, and each solid face but
// the attach face gives one as well.
void ExpectTargetCoverRecord(const CTopolTrack& track, const CBrepBody& solid, int attachFace,
                             const CBrepBody& target, const CBrepBody& result) {
  ASSERT_EQ(track.TrackStruCount(), 1);
  // The type is checked first because the cast below relies on it.
  ASSERT_EQ(track.Front()->Type(), kTrackAttachment);
  const auto* record = static_cast<const CTopolTrackAttachment*>(track.Front());
  ASSERT_EQ(record->FaceCount(), result.FaceCount());
  ASSERT_EQ(record->EdgeCount(), result.EdgeCount());

  // Faces of the target, the others from the solid's faces they lie on; faces are not merged
  // in this mode, so each solid face appears once.
  int fromTarget = 0;
  std::vector<int> seen(solid.FaceCount(), 0);
  for (int i = 0; i < result.FaceCount(); ++i) {
    const auto entry = record->GetFaceEntry(i);
    SCOPED_TRACE("face " + std::to_string(i));
    ASSERT_TRUE(entry.source == kAttachFaceSolid || entry.source == kAttachFaceTarget);
    EXPECT_EQ(entry.reserved, 0);
    if (entry.source == kAttachFaceTarget) {
      ++fromTarget;
      // The range is asserted rather than expected, since the index is used to fetch a face right
      // after.
      ASSERT_GE(entry.id, 0);
      ASSERT_LT(entry.id, target.FaceCount());
      EXPECT_TRUE(FaceLiesOn(result, i, target.GetFace(entry.id)->Surface()));
    } else {
      ASSERT_GE(entry.id, 0);
      ASSERT_LT(entry.id, solid.FaceCount());
      EXPECT_NE(entry.id, attachFace);  // the attach face is cut away
      ++seen[entry.id];
      EXPECT_TRUE(FaceLiesOn(result, i, solid.GetFace(entry.id)->Surface()));
    }
  }
  EXPECT_EQ(fromTarget, target.FaceCount());  // each target face here covers the whole cut
  // For a box attached at face 1, the count must be 0 for face 1 and 1 for the other five.
  for (int k = 0; k < solid.FaceCount(); ++k) EXPECT_EQ(seen[k], k == attachFace ? 0 : 1);

  // Edges: the solid's edges below the cut keep their index; the cut makes the new ones, which
  // lie on the target.
  for (int i = 0; i < result.EdgeCount(); ++i) {
    const auto entry = record->GetEdgeEntry(i);
    SCOPED_TRACE("edge " + std::to_string(i));
    EXPECT_EQ(entry.a, 0);
    if (entry.source == kAttachEdgeSolid) {
      ASSERT_GE(entry.id, 0);
      ASSERT_LT(entry.id, solid.EdgeCount());
      EXPECT_TRUE(EdgeLiesOn(result, i, solid.GetEdge(entry.id)->Curve()));
    } else {
      EXPECT_EQ(entry.source, kAttachEdgeNew);
      EXPECT_EQ(entry.id, -1);
      const CCurve3d* curve = result.GetEdge(i)->Curve();
      // Starting from infinity makes the check fail if the target has no face to measure against.
      double nearest = HUGE_VAL;
      // The record gives no index for a new edge, so the middle of the edge is tried on each
      // target face and the closest one counts.
      for (int f = 0; f < target.FaceCount(); ++f)
        nearest = std::min(nearest, OffSurface(target.GetFace(f)->Surface(), At(curve, 0.5)));
      EXPECT_LE(nearest, kOnTolerance);
    }
  }
}

// Meant for runs that yield a body, as both results must be non-null. Each run has its own
// builder, so nothing left over from the first can influence the second.
void ExpectSameBodyWithoutTrack(const CBrepBody& solid, int attachFace, const CBrepBody& target,
                                CVec3<double> dir, int code) {
  GAttachmentBuilder tracked(&solid, attachFace, &target, dir);
  GAttachmentBuilder untracked(&solid, attachFace, &target, dir);
  CBrepBody *a = nullptr, *b = nullptr;
  CTopolTrack track;
  const int withCode = tracked.CreateAttachment(&a, &track);
  const int withoutCode = untracked.CreateAttachment(&b, nullptr);
  // Both results get an owner before the first ASSERT, so an early exit still releases them.
  Owned<CBrepBody> withTrack(a), withoutTrack(b);
  ASSERT_EQ(withCode, code);
  ASSERT_EQ(withoutCode, code);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(track.TrackStruCount(), 1);
  EXPECT_EQ(withoutTrack->FaceCount(), withTrack->FaceCount());
  EXPECT_EQ(withoutTrack->EdgeCount(), withTrack->EdgeCount());
  EXPECT_DOUBLE_EQ(withoutTrack->Volume(), withTrack->Volume());
}

// Unlike the target cover check, this one allows side faces raised from the target's boundary and
// takes the expected number of each kind from the caller.
void ExpectAttachCoverRecord(const CTopolTrack& track, const CBrepBody& solid,
                             const CBrepBody& target, const CBrepBody& result,
                             const CoverRecordShape& shape) {
  ASSERT_EQ(track.TrackStruCount(), 1);
  ASSERT_EQ(track.Front()->Type(), kTrackAttachment);
  const auto* record = static_cast<const CTopolTrackAttachment*>(track.Front());
  ASSERT_EQ(record->FaceCount(), result.FaceCount());
  ASSERT_EQ(record->EdgeCount(), result.EdgeCount());

  // Only the three face counters of this copy are used; the edges are counted separately below.
  CoverRecordShape seen{0, 0, 0};
  std::vector<int> raisedFrom(target.EdgeCount(), 0);
  for (int i = 0; i < result.FaceCount(); ++i) {
    const auto entry = record->GetFaceEntry(i);
    SCOPED_TRACE("face " + std::to_string(i));
    EXPECT_EQ(entry.reserved, 0);
    switch (entry.source) {
      case kAttachFaceSolid:
      case kAttachFaceTarget: {
        // Solid and target faces are checked alike, differing only in the body that the index
        // refers to.
        const bool fromSolid = entry.source == kAttachFaceSolid;
        const CBrepBody& from = fromSolid ? solid : target;
        ++(fromSolid ? seen.solidFaces : seen.targetFaces);
        ASSERT_GE(entry.id, 0);
        ASSERT_LT(entry.id, from.FaceCount());
        EXPECT_TRUE(FaceLiesOn(result, i, from.GetFace(entry.id)->Surface()));
        break;
      }
      // For a side face the index names an edge of the target, not a face.
      case kAttachFaceSide: {
        ++seen.sideFaces;
        ASSERT_GE(entry.id, 0);
        ASSERT_LT(entry.id, target.EdgeCount());
        const CEdge* edge = target.GetEdge(entry.id);
        // A boundary edge has a face on exactly one side, so exactly one of its two sides is
        // empty.
        EXPECT_NE(edge->IsSideEmpty(0), edge->IsSideEmpty(1)) << "not a boundary edge";
        // The first side raised from an edge brings its count to 1 and passes; a second brings it
        // to 2 and fails.
        EXPECT_EQ(++raisedFrom[entry.id], 1) << "a second side from target edge " << entry.id;
        // A side face has no source surface to compare with, so the test is turned round: the
        // target edge must lie on the new face.
        for (double s : {0.0, 0.5, 1.0}) {
          const double d = OffSurface(result.GetFace(i)->Surface(), At(edge->Curve(), s));
          EXPECT_LE(d, kOnTolerance) << "target edge " << entry.id << " is off the side face";
        }
        break;
      }
      default:
        ADD_FAILURE() << "source " << entry.source;
    }
  }
  EXPECT_EQ(seen.solidFaces, shape.solidFaces);
  EXPECT_EQ(seen.targetFaces, shape.targetFaces);
  EXPECT_EQ(seen.sideFaces, shape.sideFaces);

  int solidEdges = 0, targetEdges = 0;
  for (int i = 0; i < result.EdgeCount(); ++i) {
    const auto entry = record->GetEdgeEntry(i);
    SCOPED_TRACE("edge " + std::to_string(i));
    if (entry.source == kAttachEdgeSolid || entry.source == kAttachEdgeTarget) {
      const CBrepBody& from = entry.source == kAttachEdgeSolid ? solid : target;
      ++(entry.source == kAttachEdgeSolid ? solidEdges : targetEdges);
      EXPECT_EQ(entry.a, 0);
      ASSERT_GE(entry.id, 0);
      ASSERT_LT(entry.id, from.EdgeCount());
      EXPECT_TRUE(EdgeLiesOn(result, i, from.GetEdge(entry.id)->Curve()));
    } else {
      EXPECT_EQ(entry.source, kAttachEdgeNew);
      // New edges carry -1 here, while the target cover check expects 0 in the same field.
      EXPECT_EQ(entry.a, -1);
      EXPECT_EQ(entry.id, -1);
    }
  }
  // A negative number in the shape means that the caller sets no expectation for that count.
  if (shape.solidEdges >= 0) {
    EXPECT_EQ(solidEdges, shape.solidEdges);
  }
  if (shape.targetEdges >= 0) {
    EXPECT_EQ(targetEdges, shape.targetEdges);
  }
}

}  // namespace ormo::test
