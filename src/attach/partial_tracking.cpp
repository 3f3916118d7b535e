// The records of the partial covers. A result face or edge is followed back through the merges
// (RecordMergedSources), then through the chain of unions:
// - touching the target: operand 0 of the first union is the union of the outside pieces,
//   followed through their unions to an outside piece and up its split tracks; the other
//   operands are the cut inside pieces;
// - apart from the target: operand 0 is the solid's clone; the others are the parts of the cut
//   inside pieces in front of the attach face, followed through that cut to their piece.
// A cut inside piece is followed through its cut by the target (operand 0 the target) and up
// its split tracks: to the solid (operand 1 at the end of the walk) or to the curtain face it
// lies on (operand 0), which names the target boundary edge the curtain was raised from.
//
// Step k of a walk names the k-th piece of the lists it was made from (the cut pieces, their
// subtract tracks, their split tracks, their parts in front of the face). A list that holds no
// k-th track leaves the entry as the record made it: every lookup is bounds-checked.
#include "attach/attach_internal.h"
#include "ormo/kernel/track.h"

namespace ormo {

namespace {

// Split track k of a list: false past its ends (no such piece), a null track for the clone of
// the solid.
bool SplitTrackAt(const std::vector<CTopolTrack*>& tracks, int k, CTopolTrack*& track) {
  track = TrackAt(tracks, k);
  return k >= 0 && k < static_cast<int>(tracks.size());
}

}  // namespace

void GAttachmentBuilder::BuildInitialIntersectAttachmentTopolTrack(int faceCount, int edgeCount,
                                                                   CTopolTrack* track) {
  RecordMergedSources(faceCount, edgeCount, track,
                      &GAttachmentBuilder::GetFaceSource_InitialIntersect,
                      &GAttachmentBuilder::GetEdgeSource_InitialIntersect);
}

void GAttachmentBuilder::BuildInitialSeparatedAttachmentTopolTrack(int faceCount, int edgeCount,
                                                                   CTopolTrack* track) {
  const auto* edgeMerge =
      FirstRecordOf<CTopolTrackMergeEdges>(m_topotrackInputs.mergeEdgeTrack, kTrackMergeEdges);
  if (!edgeMerge || edgeMerge->EdgeCount() != edgeCount) return;
  RecordMergedSources(faceCount, edgeCount, track,
                      &GAttachmentBuilder::GetFaceSource_InitialSeparated,
                      &GAttachmentBuilder::GetEdgeSource_InitialSeparated);
}

bool GAttachmentBuilder::GetFaceSource_InitialIntersect(int resultIndex, int candidate,
                                                        CTopolTrackAttachment* record) {
  int operand = 0, step = 0;
  const int id = GetOriFaceId_Unite(candidate, m_topotrackInputs.uniteTracks, operand, step);
  if (operand != 0) return FaceFromInsideBodysProcess(resultIndex, id, step, record);
  return FaceFromOutsideBodysProcess(resultIndex, id, record);
}

bool GAttachmentBuilder::GetEdgeSource_InitialIntersect(int resultIndex, int candidate,
                                                        CTopolTrackAttachment* record) {
  int operand = 0, step = 0;
  const int id = GetOriEdgeId_Unite(candidate, m_topotrackInputs.uniteTracks, operand, step);
  if (operand == 0) return EdgeFromOutsideBodysProcess(resultIndex, id, record);
  if (operand == 1) return EdgeFromInsideBodysProcess(resultIndex, id, step, record);
  record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
  return false;
}

bool GAttachmentBuilder::GetFaceSource_InitialSeparated(int resultIndex, int candidate,
                                                        CTopolTrackAttachment* record) {
  int operand = 0, step = 0;
  const int id = GetOriFaceId_Unite(candidate, m_topotrackInputs.uniteTracks, operand, step);
  if (operand == 0) {
    record->RecordFace(resultIndex, kAttachFaceSolid, 0, id);
    return true;
  }
  return FaceFromAdditionalBody(resultIndex, id, step, record);
}

bool GAttachmentBuilder::GetEdgeSource_InitialSeparated(int resultIndex, int candidate,
                                                        CTopolTrackAttachment* record) {
  int operand = 0, step = 0;
  const int id = GetOriEdgeId_Unite(candidate, m_topotrackInputs.uniteTracks, operand, step);
  if (operand == 0) {
    record->RecordEdge(resultIndex, kAttachEdgeSolid, 0, id);
    return true;
  }
  if (operand == 1) return EdgeFromAdditionalBody(resultIndex, id, step, record);
  record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
  return false;
}

bool GAttachmentBuilder::FaceFromInsideBodysProcess(int resultIndex, int id, int step,
                                                    CTopolTrackAttachment* record) {
  const TopotrackInputs& in = m_topotrackInputs;
  int source = -1;
  if (GetOriTargetEdgesOrFaceId_Subt(TrackAt(in.subtractTracks, step), id, source) == 0) {
    record->RecordFace(resultIndex, kAttachFaceTarget, 0, source);
    return true;
  }
  CTopolTrack* split = nullptr;
  if (!SplitTrackAt(in.insideSplitTracks, step, split)) return false;
  return RecordSplitFace(resultIndex, split, source, record);
}

bool GAttachmentBuilder::EdgeFromInsideBodysProcess(int resultIndex, int id, int step,
                                                    CTopolTrackAttachment* record) {
  const TopotrackInputs& in = m_topotrackInputs;
  int source = -1;
  const int operand = GetOriTargetOrAttachEdgeId_Subt(TrackAt(in.subtractTracks, step), id, source);
  if (operand == 0) {
    record->RecordEdge(resultIndex, kAttachEdgeTarget, 0, source);
    return true;
  }
  if (operand != 1) {
    record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
    return false;
  }
  CTopolTrack* split = nullptr;
  if (!SplitTrackAt(in.insideSplitTracks, step, split)) return false;
  return RecordSplitEdge(resultIndex, split, source, record);
}

bool GAttachmentBuilder::FaceFromOutsideBodysProcess(int resultIndex, int id,
                                                     CTopolTrackAttachment* record) {
  int operand = 0, step = 0;
  const int pieceId = GetOriFaceId_Unite(id, m_topotrackInputs.outsideUniteTracks, operand, step);
  if (operand < 0) return false;  // unions make no faces
  // Operand 1 at step k is piece k + 1; operand 0 ends only at the first union: piece 0.
  return OutsideBodyAfterShellSplitProcess(resultIndex, operand + step, pieceId, record);
}

bool GAttachmentBuilder::EdgeFromOutsideBodysProcess(int resultIndex, int id,
                                                     CTopolTrackAttachment* record) {
  int operand = 0, step = 0;
  const int pieceId = GetOriEdgeId_Unite(id, m_topotrackInputs.outsideUniteTracks, operand, step);
  if (operand < 0) {
    record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
    return false;
  }
  return OutsideBodyAfterShellSplitProcess_Edge(resultIndex, operand + step, pieceId, record);
}

bool GAttachmentBuilder::OutsideBodyAfterShellSplitProcess(int resultIndex, int pieceIndex, int id,
                                                           CTopolTrackAttachment* record) {
  CTopolTrack* split = nullptr;
  if (!SplitTrackAt(m_topotrackInputs.outsideSplitTracks, pieceIndex, split)) return false;
  return RecordSplitFace(resultIndex, split, id, record);
}

bool GAttachmentBuilder::OutsideBodyAfterShellSplitProcess_Edge(int resultIndex, int pieceIndex,
                                                                int id,
                                                                CTopolTrackAttachment* record) {
  CTopolTrack* split = nullptr;
  if (!SplitTrackAt(m_topotrackInputs.outsideSplitTracks, pieceIndex, split)) return false;
  return RecordSplitEdge(resultIndex, split, id, record);
}

bool GAttachmentBuilder::RecordSplitFace(int resultIndex, CTopolTrack* split, int id,
                                         CTopolTrackAttachment* record) {
  int operand = 0;
  const int walked = GetOriFaceId_ShellSplit(id, split, operand);
  if (operand == 0) {
    int edgeIndex = -1;
    GetSourceEdgeInfoOfSideFace(split, walked, 0, edgeIndex);
    record->RecordFace(resultIndex, kAttachFaceSide, 0, edgeIndex);
    return false;
  }
  // A walk that lost its way (an index a track does not hold) names no face of the solid.
  if (operand != 1 || walked < 0) return false;
  record->RecordFace(resultIndex, kAttachFaceSolid, 0, walked);
  return true;
}

bool GAttachmentBuilder::RecordSplitEdge(int resultIndex, CTopolTrack* split, int id,
                                         CTopolTrackAttachment* record) {
  int operand = 0;
  const int walked = GetOriEdgeId_ShellSplit(id, split, operand);
  if (operand == 1 && walked >= 0) {
    record->RecordEdge(resultIndex, kAttachEdgeSolid, 0, walked);
    return true;
  }
  record->RecordEdge(resultIndex, kAttachEdgeNew, -1, -1);
  return false;
}

int GAttachmentBuilder::GetOriFaceId_ShellSplit(int id, CTopolTrack*& track, int& operand) {
  return SplitWalk(id, track, operand, false);
}

int GAttachmentBuilder::GetOriEdgeId_ShellSplit(int id, CTopolTrack*& track, int& operand) {
  return SplitWalk(id, track, operand, true);
}

int GAttachmentBuilder::SplitWalk(int id, CTopolTrack*& track, int& operand, bool edges) {
  auto step = [&](const CTopolTrack* t, int i) {
    return edges ? GetEdgeIdBeforAttachSplit(t, i, operand)
                 : GetFaceIdBeforAttachSplit(t, i, operand);
  };
  // A piece without a split track is the clone of the solid: its ids are the solid's.
  if (!track) {
    operand = 1;
    return id;
  }
  id = step(track, id);
  // Up the fathers while the entity comes from the body that was split; at most once per
  // father entry.
  const FatherTrackMap& fathers = m_topotrackInputs.fatherTracks;
  for (size_t n = 0; operand == 1 && n < fathers.size(); ++n) {
    auto it = fathers.find(track);
    if (it == fathers.end() || !it->second) break;
    track = it->second;
    id = step(track, id);
  }
  return id;
}

int GAttachmentBuilder::GetSourceEdgeInfoOfSideFace(CTopolTrack* track, int faceId, int operand,
                                                    int& edgeIndex) {
  edgeIndex = -1;
  const TopotrackInputs& in = m_topotrackInputs;
  // A face of the split body: up to the split whose curtain made it.
  for (size_t n = 0; operand == 1 && n < in.fatherTracks.size(); ++n) {
    auto it = in.fatherTracks.find(track);
    if (it == in.fatherTracks.end() || !it->second) return -1;
    track = it->second;
    faceId = GetFaceIdBeforAttachSplit(track, faceId, operand);
  }
  if (operand != 0) return -1;
  auto shell = in.shellIndexOfTrack.find(track);
  if (shell == in.shellIndexOfTrack.end() || shell->second < 0 ||
      shell->second >= static_cast<int>(in.sideFaceEdgeMaps.size()))
    return -1;
  const std::map<int, CEdge*>& sides = in.sideFaceEdgeMaps[shell->second];
  auto side = sides.find(faceId);
  if (side == sides.end() || !side->second || side->second->Body() != m_targetShell) return -1;
  edgeIndex = side->second->GetIndex();
  return edgeIndex;
}

int GAttachmentBuilder::GetFaceIdBeforAttachSplit(const CTopolTrack* track, int id, int& operand) {
  const CTopolTrackBoolOperate::Source s = TrackFacePair(track, id);
  operand = s.operand;
  return s.index;
}

int GAttachmentBuilder::GetEdgeIdBeforAttachSplit(const CTopolTrack* track, int id, int& operand) {
  const CTopolTrackBoolOperate::Source s = TrackEdgePair(track, id);
  operand = s.operand;
  return s.index;
}

int GAttachmentBuilder::GetOriTargetEdgesOrFaceId_Subt(const CTopolTrack* track, int id,
                                                       int& source) {
  const CTopolTrackBoolOperate::Source s = TrackFacePair(track, id);
  source = s.index;
  return s.operand;
}

int GAttachmentBuilder::GetOriTargetOrAttachEdgeId_Subt(const CTopolTrack* track, int id,
                                                        int& source) {
  const CTopolTrackBoolOperate::Source s = TrackEdgePair(track, id);
  source = s.index;
  return s.operand;
}

}  // namespace ormo
