// GAttachmentBuilder::CreateAttachment: the input checks in their order, the test whether the
// solid already meets the target, and the dispatch from the cover mode to its process.
#include <cmath>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"

namespace ormo {

// Takes an attachment from its raw inputs to the process that builds it. Each check returns false
// after putting its reason in m_errorCode, and the first failure ends the run. CheckAttachFace
// also stores m_attachFace, which the direction, box and intersection tests read, so it has to
// come before them. Once the inputs pass, the target boundary is walked, the initial contact is
// recorded in m_isInitialIntersect, and the cover mode selects the process.
CFace* FaceAcross(CCoedge* coedge) {
  if (!coedge) return nullptr;
  CCoedgeEx* twin = AsCoedgeEx(coedge)->GetTwinCoedge();
  if (!twin || !twin->Loop()) return nullptr;
  return twin->Loop()->Face();
}

// The zero vector returned for a missing or non-planar face makes CheckAttachDir fail, since 0 is
// below its limit of 0.1.
CVec3<double> PlanarFaceOutwardNormal(const CFace* face) {
  if (!face || !face->Surface() || face->Surface()->Type() != kSurfacePlane) return {0, 0, 0};
  CVec3<double> n = static_cast<const CPlane*>(face->Surface())->GetNormal();
  return face->GetSameDir() ? n : n * -1.0;
}

// The processes' own return values are not looked at here: the caller gets whatever m_errorCode
// holds at the end, so a process has to report its failure there.
EnAttachmentErrorCode GAttachmentBuilder::CreateAttachment(CBrepBody** result, CTopolTrack* track) {
  m_errorCode = kAttachSuccess;
  // The order matters: CheckInitialStatus dereferences m_targetShell, and a null shell has by then
  // been stopped by CheckTargetFaces through its empty face list.
  if (!CheckOriBody() || !CheckAttachFace() || !CheckTargetFaces() || !CheckAttachDir() ||
      !CheckInitialStatus())
    return static_cast<EnAttachmentErrorCode>(m_errorCode);
  if (!CalcBoundaryEdgesOfTargetShell()) {
    m_errorCode = kAttachTargetBoundaryUnusable;
    return kAttachTargetBoundaryUnusable;
  }
  // Every input passed; a caller that gives nowhere to put the body gets no process run.
  if (!result) {
    m_errorCode = kAttachProcessFailed;
    return kAttachProcessFailed;
  }
  // Has to precede the dispatch, because PartCoverProcessExtend chooses its process by the flag
  // set here.
  CheckInitialIntersect();
  switch (CalcCoverMode()) {
    case kCoverNone:
      m_errorCode = kAttachNotPossible;
      break;
    case kCoverTargetCoversAttach:
      TargetCoverAttachProcess(result, track);
      break;
    case kCoverAttachCoversTarget:
      AttachCoverTargetProcess(result, track);
      break;
    case kCoverPartial:
    // Both partial modes take the same path; the split into intersecting and separated processes
    // follows m_isInitialIntersect, not the mode.
    case kCoverPartialSeparated:
      PartCoverProcessExtend(result, track);
      break;
    default:
      // A more specific code already set while the mode was worked out is kept.
      if (m_errorCode == kAttachSuccess) m_errorCode = kAttachUnclassified;
      break;
  }
  return static_cast<EnAttachmentErrorCode>(m_errorCode);
}

bool GAttachmentBuilder::CheckOriBody() {
  if (!m_oriBody) {
    m_errorCode = kAttachNullSolid;
    return false;
  }
  if (m_oriBody->Type() != CBody::kBodyBrep) {
    m_errorCode = kAttachSolidNotBrep;
    return false;
  }
  if (!m_oriBody->IsValid(kAttachValidMask, nullptr, nullptr)) {
    m_errorCode = kAttachInvalidSolid;
    return false;
  }
  return true;
}

// The index is tested before the lookup, and m_attachFace is set even when the surface or
// neighbour test then fails.
bool GAttachmentBuilder::CheckAttachFace() {
  if (m_attachFaceIndex < 0 || m_attachFaceIndex >= m_oriBody->FaceCount()) {
    m_errorCode = kAttachFaceIndexOutOfRange;
    return false;
  }
  m_attachFace = m_oriBody->GetFace(m_attachFaceIndex);
  const CSurface* surface = m_attachFace ? m_attachFace->Surface() : nullptr;
  if (!surface || surface->Type() != kSurfacePlane) {
    m_errorCode = kAttachFaceNotPlane;
    return false;
  }
  return CheckAttachTwinFaceType();
}

bool GAttachmentBuilder::CheckAttachTwinFaceType() {
  if (!m_attachFace) {
    m_errorCode = kAttachFaceIndexOutOfRange;
    return false;
  }
  // Inner loops count as well: a face with four outer edges and a hole bounded by one edge has
  // five neighbours to test.
  for (int l = 0; l < m_attachFace->LoopCount(); ++l) {
    const CLoop* loop = m_attachFace->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCoedgeEx* twin = AsCoedgeEx(loop->GetCoedge(k))->GetTwinCoedge();
      // A free edge has no neighbour, so it cannot fail the test.
      if (!twin) continue;
      int face = -1, loopIndex = -1, position = -1;
      twin->GetIndexOfEdgeLoopFace(face, loopIndex, position);
      const CFace* neighbour = m_oriBody->GetFace(face);
      const CSurface* surface = neighbour ? neighbour->Surface() : nullptr;
      // Accepts planes and cylinders whose directrix is an arc. A cylinder over another kind of
      // curve is refused, as is a neighbour without a surface.
      bool supported =
          surface &&
          (surface->Type() == kSurfacePlane ||
           (surface->Type() == kSurfaceCylinder &&
            static_cast<const CCylinder*>(surface)->GetDirectrix()->Type() == kCurve2dArc));
      if (!supported) {
        m_errorCode = kAttachNeighbourUnsupported;
        return false;
      }
    }
  }
  return true;
}

bool GAttachmentBuilder::CheckTargetFaces() {
  if (m_targetFaces.empty()) {
    m_errorCode = kAttachTargetEmpty;
    return false;
  }
  for (const CFace* face : m_targetFaces) {
    if (!face || !face->IsValid(kAttachValidMask, nullptr, nullptr)) {
      m_errorCode = kAttachTargetFaceInvalid;
      return false;
    }
  }
  return true;
}

// The direction is not normalised, so its length counts as well as its angle. With a unit normal,
// a vector of length 1 at 60 degrees gives 0.5 and passes, while one pointing straight out with
// length 0.05 fails.
bool GAttachmentBuilder::CheckAttachDir() {
  const double d = PlanarFaceOutwardNormal(m_attachFace) * m_attachDir;
  // Written as a pass test so that a direction that is not a number fails it.
  if (!(d >= 0.1)) {
    m_errorCode = kAttachDirectionNotOutward;
    return false;
  }
  return true;
}

// Refuses a target only when the boxes are apart and the target lies wholly behind the attach
// face. Overlapping boxes pass without the projection.
bool GAttachmentBuilder::CheckInitialStatus() {
  const CBox3<double> target = m_targetShell->Box();
  const CBox3<double> solid = m_oriBody->Box();
  const double e = 2.220446049250313e-16;  // 2^-52
  // A gap on one axis is enough to separate the boxes: if the solid ends at z = 10 and the target
  // starts at z = 15, overlap is false whatever x and y say.
  const bool overlap = target.max.x >= solid.min.x - e && solid.max.x + e >= target.min.x &&
                       target.max.y >= solid.min.y - e && solid.max.y + e >= target.min.y &&
                       target.max.z >= solid.min.z - e && solid.max.z + e >= target.min.z;
  if (overlap) return true;

  // Project both boxes on a line along the attach direction through the middle of everything:
  // the target is wholly behind the attach face when all of it projects before the face.
  const CBox3<double> face = m_attachFace->Box3d(true);
  CBox3<double> both = face;
  both.Add(target);
  const double r = both.Diagonal();
  // The line is centred on the joint box and reaches a full diagonal each way, so its length is
  // not zero unless that box is a point. With a unit direction along +z, the face at z = 10, the
  // target from 0 to 5 and r = 20, it runs from z = -15 to 25; the face projects to 0.625 and the
  // target's far side to 0.5, so the target is refused.
  const CLine3d line(both.Center(), m_attachDir, CInterval<double>(-r, r));
  const CVec3<double> s = line.StartPoint();
  const CVec3<double> axis = line.EndPoint() - s;
  const double square = axis.SquareLength();
  auto t = [&](const CVec3<double>& p) { return ((p - s) * axis) / square; };
  // The bits of k choose max or min per axis: k = 5 gives max x, min y, max z.
  auto corner = [](const CBox3<double>& b, int k) {
    return CVec3<double>{(k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                         (k & 4) ? b.max.z : b.min.z};
  };
  double faceMin = 1e100, targetMax = -1e100;
  for (int k = 0; k < 8; ++k) {
    faceMin = std::min(faceMin, t(corner(face, k)));
    targetMax = std::max(targetMax, t(corner(target, k)));
  }
  // The comparison is strict, so a target that just reaches the level of the face, or lies only
  // partly behind it, passes.
  if (faceMin > targetMax) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  return true;
}

// Runs the same checks in the same order as CreateAttachment but stops before the boundary walk,
// leaving the reason for a failure in m_errorCode.
bool GAttachmentBuilder::CheckInputData() {
  m_errorCode = kAttachSuccess;
  return CheckOriBody() && CheckAttachFace() && CheckTargetFaces() && CheckAttachDir() &&
         CheckInitialStatus();
}

// Looks at the attach face first, then at the faces across its edges, and stops at the first
// contact. Other faces of the solid are not tested, so a target meeting only those leaves the flag
// false.
void GAttachmentBuilder::CheckInitialIntersect() {
  CFaceFaceIntersector intersector;
  // True when the face meets some target face; every list is released.
  auto meetsTarget = [&](const CFace* face) {
    for (const CFace* target : m_targetFaces) {
      CFaceFaceInt* list = nullptr;
      // The guard captures the pointer by reference, so it releases the list that Intersect stores
      // afterwards, also on the early return.
      ScopeGuard clear([&] { CFaceFaceIntersector::ClearFaceFaceInt(list); });
      intersector.Intersect(face, target, &list);
      if (list) return true;
    }
    return false;
  };
  // Reset first, so that a second run does not inherit the earlier answer.
  m_isInitialIntersect = false;
  if (meetsTarget(m_attachFace)) {
    m_isInitialIntersect = true;
    return;
  }
  for (int l = 0; l < m_attachFace->LoopCount(); ++l) {
    const CLoop* loop = m_attachFace->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CFace* across = FaceAcross(loop->GetCoedge(k));
      if (across && meetsTarget(across)) {
        m_isInitialIntersect = true;
        return;
      }
    }
  }
}

bool GAttachmentBuilder::PartCoverProcessExtend(CBrepBody** result, CTopolTrack* track) {
  // CanSuccessAttach is asked only when there are no boundary chains; with at least one chain the
  // process starts without it.
  if (m_boundaryChains.empty() && !CanSuccessAttach()) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  return m_isInitialIntersect ? InitialIntersectPartCoverProcess(result, track)
                              : InitialSeparatedPartCoverProcess(result, track);
}

}  // namespace ormo
