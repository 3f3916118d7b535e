// The cut by the target shell that every cover mode uses, and the process of cover mode 1
// (the target covers the attach face): the extended solid is cut by the target and the part
// on the solid's side of it is the result.
#include "attach/attach_internal.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/track.h"

namespace ormo {

bool GAttachmentBuilder::CheckTargetShellDir() {
  if (m_targetFaces.empty()) return false;
  CVec3<double> sum{0, 0, 0};
  for (const CFace* face : m_targetFaces) {
    const CSurface* surface = face->Surface();
    if (!surface) continue;
    CVec3<double> normal;
    if (surface->Type() == kSurfacePlane) {
      normal = static_cast<const CPlane*>(surface)->GetNormal();
    } else {
      // The surface normal at the average of the coedges' start points in (u, v).
      const int count = face->CoedgeCount();
      if (count == 0) continue;
      CVec2<double> uv{0, 0};
      for (int l = 0; l < face->LoopCount(); ++l) {
        const CLoop* loop = face->GetLoop(l);
        for (int k = 0; k < loop->CoedgeCount(); ++k)
          if (loop->GetCurve(k)) uv += loop->GetCurve(k)->StartPoint();
      }
      uv = uv * (1.0 / count);
      normal = surface->GetNormal(uv.x, uv.y);
    }
    sum += face->GetSameDir() ? normal : normal * -1.0;
  }
  const CVec3<double> average = sum * (1.0 / static_cast<double>(m_targetFaces.size()));
  return average * m_attachDir < 0;
}

CBrepBody* GAttachmentBuilder::SubtractByTarget(const CBrepBody* body,
                                                CTopolTrack** subtractTrack) {
  if (!body) return nullptr;
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(0.01);
  CBrepBody* out = nullptr;
  // Keep the side of the shell the solid comes from: the normal side when the target faces
  // against the attach direction.
  if (CheckTargetShellDir())
    op.GetBodyOutsideShell(m_targetShell, body, &out);
  else
    op.GetBodyInsideShell(m_targetShell, body, &out);
  if (out && subtractTrack)
    *subtractTrack = CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, out);
  return out;
}

bool GAttachmentBuilder::TargetCoverAttachProcess(CBrepBody** result, CTopolTrack* track) {
  CTopolTrack* subtractTrack = nullptr;
  CBrepBody* cut = SubtractByTarget(m_extendBody, track ? &subtractTrack : nullptr);
  // An empty body, or one that fails the check the solid passed, is no result: reported like a
  // missing one, never as a success.
  if (cut && (cut->IsEmpty() || !cut->IsValid(kAttachValidMask))) {
    cut->Free();
    cut = nullptr;
    delete subtractTrack;
    subtractTrack = nullptr;
  }
  *result = cut;
  if (!cut) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  if (!track) return true;
  std::vector<CTopolTrack*>& subtractTracks = m_topotrackInputs.subtractTracks;
  for (CTopolTrack* old : subtractTracks) delete old;
  subtractTracks.clear();
  if (subtractTrack) subtractTracks.push_back(subtractTrack);
  // Faces and edges are not merged in this mode: the record follows the cut directly.
  BuildTargetCoverAttachTopolTrack(track);
  return true;
}

}  // namespace ormo
