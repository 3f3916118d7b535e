// The attachment records. Each result face and edge is followed back through the tracks of the
// process that made it: in cover mode 1 the single cut by the target; in the other modes the
// merge of coplanar faces and collinear edges, then the chain of unions, then the cut (and, in
// the face-covers-target case, the prism's synthetic track, which names the target boundary
// edge each side face was raised from).
//
// Operands: in a cut by the target the shell (the target) is 0 and the body 1; in Unite(a, b)
// a is 0 and b 1; -1 marks an entity the operation made. Every lookup into a track goes through
// TrackFacePair / TrackEdgePair, which answer (-1, -1) for an index the track does not hold.
#include "attach/attach_internal.h"
#include "ormo/kernel/track.h"

namespace ormo {

namespace {

CTopolTrackBoolOperate::Source PairIn(const std::vector<CTopolTrackBoolOperate::Source>& map,
                                      int id) {
  if (id < 0 || id >= static_cast<int>(map.size())) return {};
  return map[id];
}

// The walk back through a chain of unions (see GetOriFaceId_Unite).
int UniteWalk(int id, const std::vector<CTopolTrack*>& tracks, bool edges, int& operand,
              int& step) {
  operand = 0;
  step = 0;
  for (int k = static_cast<int>(tracks.size()) - 1; k >= 0; --k) {
    const CTopolTrackBoolOperate::Source s =
        edges ? TrackEdgePair(tracks[k], id) : TrackFacePair(tracks[k], id);
    operand = s.operand;
    id = s.index;
    step = k;
    if (operand != 0) break;
  }
  return id;
}

}  // namespace

CTopolTrackBoolOperate::Source TrackFacePair(const CTopolTrack* track, int id) {
  const CTopolTrackBoolOperate* record = BoolRecordOf(track);
  return record ? PairIn(record->GetFaceMapOfOutBody(0), id) : CTopolTrackBoolOperate::Source{};
}

CTopolTrackBoolOperate::Source TrackEdgePair(const CTopolTrack* track, int id) {
  const CTopolTrackBoolOperate* record = BoolRecordOf(track);
  return record ? PairIn(record->GetEdgeMapOfOutBody(0), id) : CTopolTrackBoolOperate::Source{};
}

void GAttachmentBuilder::BuildTargetCoverAttachTopolTrack(CTopolTrack* track) {
  const std::vector<CTopolTrack*>& subtractTracks = m_topotrackInputs.subtractTracks;
  if (!track || subtractTracks.empty()) return;
  const CTopolTrackBoolOperate* cut = BoolRecordOf(subtractTracks.front());
  if (!cut) return;
  const auto& faces = cut->GetFaceMapOfOutBody(0);
  const auto& edges = cut->GetEdgeMapOfOutBody(0);

  auto* record = new CTopolTrackAttachment();
  record->ResizeTopolTrackStru(static_cast<int>(faces.size()), static_cast<int>(edges.size()));
  for (size_t i = 0; i < faces.size(); ++i) {
    const CTopolTrackBoolOperate::Source& s = faces[i];
    const int source = s.operand == -1 ? kAttachFaceNone : (s.operand + 1) % 2;
    record->RecordFace(static_cast<int>(i), source, 0, s.index);
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    const CTopolTrackBoolOperate::Source& s = edges[i];
    const int source = s.operand == -1 ? kAttachEdgeNew : (s.operand + 1) % 2;
    record->RecordEdge(static_cast<int>(i), source, 0, s.index);
  }
  track->AddTrackStru(record);
}

CTopolTrackAttachment* GAttachmentBuilder::RecordMergedSources(int faceCount, int edgeCount,
                                                               CTopolTrack* track,
                                                               SourceRule faceRule,
                                                               SourceRule edgeRule) {
  const TopotrackInputs& in = m_topotrackInputs;
  const auto* faceMerge = FirstRecordOf<CTopolTrackMergeFaces>(in.mergeFaceTrack, kTrackMergeFaces);
  if (!track || !faceMerge || in.uniteTracks.empty() || in.subtractTracks.empty() ||
      faceCount != faceMerge->FaceCount() || edgeCount < 0)
    return nullptr;
  const auto* edgeMerge = FirstRecordOf<CTopolTrackMergeEdges>(in.mergeEdgeTrack, kTrackMergeEdges);

  auto* record = new CTopolTrackAttachment();
  track->AddTrackStru(record);
  record->ResizeTopolTrackStru(faceCount, edgeCount);
  // Candidates in order until one settles the source; when none does, the entry written last
  // stays.
  for (int i = 0; i < faceCount; ++i)
    for (int candidate : faceMerge->GetFaceCandidates(i))
      if ((this->*faceRule)(i, candidate, record)) break;
  if (!edgeMerge) return record;
  for (int i = 0; i < edgeCount && i < edgeMerge->EdgeCount(); ++i)
    for (int candidate : edgeMerge->GetEdgeCandidates(i)) {
      // The edge as it was numbered before the face merge.
      const int before = faceMerge->GetEdgeBefore(candidate);
      if (before < 0) continue;
      if ((this->*edgeRule)(i, before, record)) break;
    }
  return record;
}

void GAttachmentBuilder::BuildAttachCoverTargetTopolTrack(int faceCount, int edgeCount,
                                                          CTopolTrack* track) {
  if (m_topotrackInputs.extrudeTracks.size() != m_topotrackInputs.sideFaceEdgeMaps.size()) return;
  RecordMergedSources(faceCount, edgeCount, track,
                      &GAttachmentBuilder::GetFaceSource_AttachCoverTarget,
                      &GAttachmentBuilder::GetEdgeSource_AttachCoverTarget);
}

bool GAttachmentBuilder::GetFaceSource_AttachCoverTarget(int resultIndex, int candidate,
                                                         CTopolTrackAttachment* record) {
  const TopotrackInputs& in = m_topotrackInputs;
  int operand = 0, step = 0;
  const int id = GetOriFaceId_Unite(candidate, in.uniteTracks, operand, step);
  if (operand == 0) {
    record->RecordFace(resultIndex, kAttachFaceSolid, 0, id);
    return true;
  }
  // A face of the cut prism: a piece of the target, or a face of the prism itself.
  const CTopolTrackBoolOperate::Source s = TrackFacePair(TrackAt(in.subtractTracks, step), id);
  if (s.operand == 0) {
    record->RecordFace(resultIndex, kAttachFaceTarget, 0, s.index);
    return true;
  }
  record->RecordFace(resultIndex, kAttachFaceSide, 0, GetSourceEdgeInfoOfExtrudeSideFace(s.index));
  return false;
}

bool GAttachmentBuilder::GetEdgeSource_AttachCoverTarget(int resultIndex, int candidate,
                                                         CTopolTrackAttachment* record) {
  const TopotrackInputs& in = m_topotrackInputs;
  int operand = 0, step = 0;
  const int id = GetOriEdgeId_Unite(candidate, in.uniteTracks, operand, step);
  if (operand == 0) {
    record->RecordEdge(resultIndex, kAttachEdgeSolid, 0, id);
    return true;
  }
  if (operand == 1) {
    const CTopolTrackBoolOperate::Source s = TrackEdgePair(TrackAt(in.subtractTracks, step), id);
    if (s.operand == 0) {
      record->RecordEdge(resultIndex, kAttachEdgeTarget, 0, s.index);
      return true;
    }
  }
  record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
  return false;
}

bool GAttachmentBuilder::FaceFromAdditionalBody(int resultIndex, int id, int step,
                                                CTopolTrackAttachment* record) {
  const CTopolTrackBoolOperate::Source s =
      TrackFacePair(TrackAt(m_topotrackInputs.additionalBodyTracks, step), id);
  // Operand 0 is the attach-face shell: such a face is no face of the piece.
  if (s.operand != 1) return false;
  return FaceFromInsideBodysProcess(resultIndex, s.index, step, record);
}

bool GAttachmentBuilder::EdgeFromAdditionalBody(int resultIndex, int id, int step,
                                                CTopolTrackAttachment* record) {
  const CTopolTrackBoolOperate::Source s =
      TrackEdgePair(TrackAt(m_topotrackInputs.additionalBodyTracks, step), id);
  if (s.operand != 1) {
    record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
    return false;
  }
  return EdgeFromInsideBodysProcess(resultIndex, s.index, step, record);
}

int GAttachmentBuilder::GetOriFaceId_Unite(int id, const std::vector<CTopolTrack*>& tracks,
                                           int& operand, int& step) {
  return UniteWalk(id, tracks, false, operand, step);
}

int GAttachmentBuilder::GetOriEdgeId_Unite(int id, const std::vector<CTopolTrack*>& tracks,
                                           int& operand, int& step) {
  return UniteWalk(id, tracks, true, operand, step);
}

int GAttachmentBuilder::GetSourceEdgeInfoOfExtrudeSideFace(int faceId) {
  const TopotrackInputs& in = m_topotrackInputs;
  for (int k = static_cast<int>(in.extrudeTracks.size()) - 1; k >= 0; --k) {
    const CTopolTrackBoolOperate::Source s = TrackFacePair(in.extrudeTracks[k], faceId);
    if (s.operand != 0 || k >= static_cast<int>(in.sideFaceEdgeMaps.size())) continue;
    const auto& sides = in.sideFaceEdgeMaps[k];
    auto it = sides.find(s.index);
    if (it == sides.end() || !it->second) continue;
    // The map names an edge of the target shell; its index there is the answer.
    if (it->second->Body() == m_targetShell) return it->second->GetIndex();
  }
  return -1;
}

}  // namespace ormo
