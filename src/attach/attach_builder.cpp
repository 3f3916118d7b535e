// GAttachmentBuilder: construction, destruction and the store of intermediate tracks.
#include "attach/attach_internal.h"
#include "ormo/kernel/track.h"

namespace ormo {

// Sets up and tears down the state of one build. The solid and the target shell are only borrowed:
// the builder keeps their pointers and those of the shell's faces, and the destructor does not
// free them, so both must outlive it. What the destructor does free is the intermediate bodies,
// plane, polygon and chains, then the tracks through TopotrackInputsClear.
GAttachmentBuilder::GAttachmentBuilder(const CBrepBody* solid, int attachFaceIndex,
                                       const CBrepBody* targetShell, CVec3<double> attachDir)
    : m_oriBody(solid),
      m_targetShell(targetShell),
      m_attachFaceIndex(attachFaceIndex),
      m_attachDir(attachDir) {
  // A null shell leaves m_targetFaces empty, which CheckTargetFaces later reports as
  // kAttachTargetEmpty.
  if (!targetShell) return;
  const int count = targetShell->FaceCount();
  m_targetFaces.reserve(count);
  for (int i = 0; i < count; ++i) m_targetFaces.push_back(targetShell->GetFace(i));
}

GAttachmentBuilder::~GAttachmentBuilder() {
  if (m_extendBody) m_extendBody->Free();
  m_extendBody = nullptr;
  if (m_aidedPlane) m_aidedPlane->Free();
  m_aidedPlane = nullptr;
  if (m_targetProjectBoundary) m_targetProjectBoundary->Free();
  m_targetProjectBoundary = nullptr;
  DestroyObjects(m_boundaryChains);
  m_chainCoedgeToTargetEdge.clear();
  TopotrackInputsClear();
}

void GAttachmentBuilder::SetAttachDir(CVec3<double> attachDir) { m_attachDir = attachDir; }

const std::vector<std::vector<CEdge*>>& GAttachmentBuilder::GetTargetBoundaryEdges() const {
  return m_targetBoundaryEdges;
}

void GAttachmentBuilder::TopotrackInputsClear() {
  TopotrackInputs& in = m_topotrackInputs;
  for (auto& father : in.fatherTracks) delete father.first;
  in.fatherTracks.clear();
  // The split lists are emptied without deleting the tracks they hold.
  in.insideSplitTracks.clear();
  in.outsideSplitTracks.clear();
  // These lists may hold nulls for steps that gave no body; deleting null does nothing.
  for (auto* list : {&in.additionalBodyTracks, &in.uniteTracks, &in.subtractTracks,
                     &in.extrudeTracks, &in.outsideUniteTracks}) {
    for (CTopolTrack* track : *list) delete track;
    list->clear();
  }
  in.shellIndexOfTrack.clear();
  for (auto& map : in.sideFaceEdgeMaps) map.clear();
  in.sideFaceEdgeMaps.clear();
}

}  // namespace ormo
