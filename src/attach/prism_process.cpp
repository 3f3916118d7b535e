// Cover mode 2, the attach face covers the target's projected boundary: a prism is raised on
// the attach face over that boundary along the attach direction, past the target, cut by the
// target and united with the solid; coplanar faces and collinear edges of the union are merged.
//
// The prism's faces follow the extrusion's order: 0 and 1 the caps, then one side face per
// coedge of the projected boundary, loop by loop. Its synthetic Boolean track says so: the caps
// come from operand 1, the side faces from operand 0 with their own index, and the side-face
// map names the target boundary edge each side was raised from.
#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

CBrepBody* GAttachmentBuilder::CreatTargetExtrudeBodyOnAttachFace(
    std::vector<CTopolTrack*>& extrudeTracks,
    std::vector<std::map<int, CEdge*>>& sideFaceEdgeMaps) {
  if (!m_targetProjectBoundary || !m_attachFace) return nullptr;
  const CSurface* surface = m_attachFace->Surface();
  if (!surface || surface->Type() != kSurfacePlane) return nullptr;
  const auto* plane = static_cast<const CPlane*>(surface);
  // The projected boundary lives in the plane's own frame.
  CCoord3<double> frame;
  CCoord3FromOriginXY(frame, plane->Pos(), plane->DirU(), plane->DirV());
  CBrepBody* prism =
      GBodyBuilder(true, true)
          .ExtrudeBody(frame, m_targetProjectBoundary, m_attachDir, m_extrudeLen, nullptr);
  if (!prism) return nullptr;
  ScopeGuard releasePrism([&] { prism->Free(); });
  return ConvertExtrudeToBrepBody(prism, extrudeTracks, sideFaceEdgeMaps);
}

CBrepBody* GAttachmentBuilder::ConvertExtrudeToBrepBody(
    const CBody* extrusion, std::vector<CTopolTrack*>& extrudeTracks,
    std::vector<std::map<int, CEdge*>>& sideFaceEdgeMaps) {
  if (!extrusion) return nullptr;
  CBrepBody* body = extrusion->CreateBrepBody(0);
  if (!body) return nullptr;

  auto* record = new CTopolTrackBoolOperate();
  record->ResizeTopolTrackStru(1);
  record->ResizeTopolTrackStruForOneBody(0, body->FaceCount(), body->EdgeCount());
  for (int cap : {0, 1}) record->RecordFace(0, cap, 1, 0);

  // The side faces follow the boundary's coedges only when the extrusion gave every coedge its
  // face; otherwise (a coedge too short for a face of its own) no side is named, rather than
  // naming the wrong one.
  const CPolygon* boundary = m_targetProjectBoundary;
  const int coedges = boundary ? boundary->CoedgeCount() : 0;
  std::map<int, CEdge*> sideEdges;
  if (boundary && body->FaceCount() == 2 + coedges) {
    int face = 2;
    for (int l = 0; l < boundary->LoopCount(); ++l) {
      const CLoop* loop = boundary->GetLoop(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k, ++face) {
        auto it = m_prjCoedgeToTargetEdge.find(loop->GetCoedge(k));
        if (it == m_prjCoedgeToTargetEdge.end()) continue;
        record->RecordFace(0, face, 0, face);
        sideEdges[face] = it->second;
      }
    }
  }
  sideFaceEdgeMaps.push_back(std::move(sideEdges));
  auto* track = new CTopolTrack();
  track->AddTrackStru(record);
  extrudeTracks.push_back(track);
  return body;
}

bool GAttachmentBuilder::AttachCoverTargetProcess(CBrepBody** result, CTopolTrack* track) {
  // The record is made from this run's tracks alone.
  TopotrackInputsClear();
  TopotrackInputs& in = m_topotrackInputs;
  CBrepBody* prism = CreatTargetExtrudeBodyOnAttachFace(in.extrudeTracks, in.sideFaceEdgeMaps);
  CTopolTrack* subtractTrack = nullptr;
  CBrepBody* cut = SubtractByTarget(prism, track ? &subtractTrack : nullptr);
  ScopeGuard release([&] {
    ReleaseObject(prism);
    ReleaseObject(cut);
    delete subtractTrack;
  });
  // An empty cut is no cut: nothing of the prism lies between the face and the target.
  if (!cut || cut->IsEmpty()) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }

  CBooleanOperate op(true, true, true, true);
  CBrepBody* united = op.Unite(m_oriBody, cut, 0);
  if (united && track) {
    // A missing track leaves its list empty, and the record is then not written.
    if (CTopolTrack* uniteTrack =
            CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, united))
      in.uniteTracks.push_back(uniteTrack);
    if (subtractTrack) in.subtractTracks.push_back(subtractTrack);
    subtractTrack = nullptr;
  }
  return FinishMergedUnion(united, result, track,
                           &GAttachmentBuilder::BuildAttachCoverTargetTopolTrack);
}

}  // namespace ormo
