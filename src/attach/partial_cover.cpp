// Cover modes 3 and 4, the target covers only part of the attach face. The solid is split by
// curtains raised on the chains of the projected target boundary (shell_split.cpp); each inside
// piece (under the target) is extended through its share of the attach face and cut by the
// target. When the solid already touches the target, the outside pieces are united again and
// the cut pieces joined to them; when it is still apart, only the parts of the cut pieces in
// front of the attach face are added to the solid. The union's coplanar faces and collinear
// edges are merged, and the record follows every face and edge back through the merges, the
// unions, the cuts and the curtain splits (partial_tracking.cpp).
//
// When an inside piece cannot be extended, the whole solid is extended once and split again,
// and its inside pieces are cut instead; a 50 that the piece's extension set is then returned
// with the body.
#include <utility>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

bool GAttachmentBuilder::InitialIntersectPartCoverProcess(CBrepBody** result, CTopolTrack* track) {
  std::vector<CBrepBody*> inside, outside, cut;
  ScopeGuard release([&] {
    DestroyObjects(inside);
    DestroyObjects(outside);
    DestroyObjects(cut);
  });
  if (!PartCoverCutPieces(inside, outside, cut)) return false;
  // The outside pieces together again, then the cut pieces joined to them.
  CBrepBody* united = UniteOutsideBodyAndRealAttachs(UniteOutsideBodys(outside), cut);
  return FinishMergedUnion(united, result, track,
                           &GAttachmentBuilder::BuildInitialIntersectAttachmentTopolTrack);
}

bool GAttachmentBuilder::InitialSeparatedPartCoverProcess(CBrepBody** result, CTopolTrack* track) {
  std::vector<CBrepBody*> inside, outside, cut, parts;
  ScopeGuard release([&] {
    DestroyObjects(inside);
    DestroyObjects(outside);
    DestroyObjects(cut);
    DestroyObjects(parts);
  });
  if (!PartCoverCutPieces(inside, outside, cut)) return false;
  // The solid stays whole; what the cut pieces add lies in front of the attach face.
  if (!GenAttachmentPartAboveAttachFace(cut, parts)) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  CBrepBody* united = UniteOutsideBodyAndRealAttachs(m_oriBody->Clone(), parts);
  return FinishMergedUnion(united, result, track,
                           &GAttachmentBuilder::BuildInitialSeparatedAttachmentTopolTrack);
}

bool GAttachmentBuilder::PartCoverCutPieces(std::vector<CBrepBody*>& inside,
                                            std::vector<CBrepBody*>& outside,
                                            std::vector<CBrepBody*>& cut) {
  // The split sets its own code (51, or -1 when nothing lies under the target).
  if (!SplitByTargetShell(m_oriBody, inside, outside)) return false;
  std::vector<CBrepBody*> extended, extendedSplit;
  ScopeGuard release([&] {
    DestroyObjects(extended);
    DestroyObjects(extendedSplit);
  });
  if (!ExtendInsideBodys(inside, extended) && !SplitExtendedSolid(extendedSplit)) return false;
  std::vector<CBrepBody*>& pieces = extended.empty() ? extendedSplit : extended;
  if (pieces.empty()) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  return SubtInsideBodysByTarget(pieces, cut);
}

bool GAttachmentBuilder::SplitExtendedSolid(std::vector<CBrepBody*>& inside) {
  // Apart from the target the extended copy of the classification serves when there is one.
  CBrepBody* extended = !m_isInitialIntersect && m_extendBody ? m_extendBody->Clone()
                                                              : ExtendBody(m_oriBody, m_attachFace);
  if (!extended) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  ScopeGuard releaseExtended([&] { extended->Free(); });
  // The outside pieces that are united again come from the first split: their tracks are kept
  // through the second split, which starts from empty tracks.
  TopotrackInputs& in = m_topotrackInputs;
  FatherTrackMap firstFathers;
  std::map<CTopolTrack*, int> firstShells;
  std::vector<CTopolTrack*> firstOutside;
  std::swap(firstFathers, in.fatherTracks);
  std::swap(firstShells, in.shellIndexOfTrack);
  std::swap(firstOutside, in.outsideSplitTracks);
  ScopeGuard dropFirst([&] {
    for (auto& entry : firstFathers) delete entry.first;
  });
  std::vector<CBrepBody*> extendedOutside;
  const bool split = SplitByTargetShell(extended, inside, extendedOutside);
  DestroyObjects(extendedOutside);
  if (!split) return false;
  in.fatherTracks.insert(firstFathers.begin(), firstFathers.end());
  firstFathers.clear();
  in.shellIndexOfTrack.insert(firstShells.begin(), firstShells.end());
  in.outsideSplitTracks = std::move(firstOutside);
  return true;
}

bool GAttachmentBuilder::ExtendInsideBodys(std::vector<CBrepBody*>& pieces,
                                           std::vector<CBrepBody*>& extended) {
  const std::vector<CTopolTrack*>& splits = m_topotrackInputs.insideSplitTracks;
  for (size_t k = 0; k < pieces.size(); ++k) {
    CTopolTrack* split = k < splits.size() ? splits[k] : nullptr;
    const int f = GetNewAttachFace(pieces[k], m_topotrackInputs.fatherTracks, split);
    const CFace* face = f >= 0 && pieces[k] ? pieces[k]->GetFace(f) : nullptr;
    CBrepBody* piece = ExtendBody(pieces[k], face);
    if (!piece) {
      DestroyObjects(extended);
      return false;
    }
    extended.push_back(piece);
  }
  return true;
}

int GAttachmentBuilder::GetNewAttachFace(const CBrepBody* piece,
                                         const std::map<CTopolTrack*, CTopolTrack*>& fatherTracks,
                                         CTopolTrack* pieceTrack) {
  if (!piece) return -1;
  // The piece's split tracks from the first split down to its own (at most one per father
  // entry, so that no loop of entries can hold the walk).
  std::vector<const CTopolTrack*> chain;
  for (const CTopolTrack* t = pieceTrack; t && chain.size() <= fatherTracks.size();) {
    chain.push_back(t);
    auto it = fatherTracks.find(const_cast<CTopolTrack*>(t));
    t = it == fatherTracks.end() ? nullptr : it->second;
  }
  // The attach face follows its part of each split: the first face that came from it.
  int index = m_attachFaceIndex;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const CTopolTrackBoolOperate* record = BoolRecordOf(*it);
    if (!record) return -1;
    const auto& faces = record->GetFaceMapOfOutBody(0);
    int found = -1;
    for (size_t j = 0; j < faces.size() && found < 0; ++j)
      if (faces[j].operand == 1 && faces[j].index == index) found = static_cast<int>(j);
    if (found < 0) return -1;
    index = found;
  }
  return index < piece->FaceCount() ? index : -1;
}

bool GAttachmentBuilder::SubtInsideBodysByTarget(std::vector<CBrepBody*>& bodies,
                                                 std::vector<CBrepBody*>& results) {
  for (CBrepBody* body : bodies) {
    CTopolTrack* subtractTrack = nullptr;
    CBrepBody* piece = SubtractByTarget(body, &subtractTrack);
    // An empty cut is no cut: nothing of the piece lies on the solid's side of the target.
    if (piece && piece->IsEmpty()) ReleaseAndForget(piece);
    if (!piece) {
      delete subtractTrack;
      m_errorCode = kAttachProcessFailed;
      return false;
    }
    results.push_back(piece);
    m_topotrackInputs.subtractTracks.push_back(subtractTrack);
  }
  return true;
}

CBrepBody* GAttachmentBuilder::UniteOutsideBodys(std::vector<CBrepBody*>& pieces) {
  if (pieces.empty()) return nullptr;
  CBrepBody* acc = pieces.front() ? pieces.front()->Clone() : nullptr;
  CBooleanOperate op(true, true, true, true);
  for (size_t k = 1; k < pieces.size(); ++k) {
    CBrepBody* next = op.Unite(acc, pieces[k], 0);
    // One track per union, a missing one included, so that a walk's step and operand name
    // the piece.
    m_topotrackInputs.outsideUniteTracks.push_back(
        next ? CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, next) : nullptr);
    ReleaseObject(acc);
    acc = next;
  }
  return acc;
}

bool GAttachmentBuilder::FinishMergedUnion(CBrepBody* united, CBrepBody** result,
                                           CTopolTrack* track, RecordBuilder buildRecord) {
  ScopeGuard releaseUnited([&] { ReleaseObject(united); });
  CTopolTrack mergeFaceTrack, mergeEdgeTrack;
  if (united) {
    united->MergeFaces(g_DistEpsilon, g_AngleEpsilon, &mergeFaceTrack);
    united->MergeEdges(g_DistEpsilon, g_AngleEpsilon, &mergeEdgeTrack);
  }
  // A union that gives nothing, or a body that fails the check the solid passed, ends the run
  // without a result: code 51, never a silent 0, and the caller's pointer untouched.
  if (!united || united->IsEmpty() || !united->IsValid(kAttachValidMask)) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  if (track) {
    TopotrackInputs& in = m_topotrackInputs;
    in.mergeFaceTrack = &mergeFaceTrack;
    in.mergeEdgeTrack = &mergeEdgeTrack;
    ScopeGuard forgetMerges([&] { in.mergeFaceTrack = in.mergeEdgeTrack = nullptr; });
    (this->*buildRecord)(united->FaceCount(), united->EdgeCount(), track);
  }
  *result = united;
  united = nullptr;
  return true;
}

}  // namespace ormo
