// The cover mode of a solid extended through the aided plane: does the target close it off?
//
// The target covers the extended solid when it cuts every side face (the faces across the
// attach face's edges, now reaching the aided plane) clean across: the face–face intersection
// curves of a side face with the target faces, chained end to end, must each start and end on
// the side face's boundary. When some side face is not cut clean across, the intersections
// seen on the target faces tell whether the target only touches the solid along its own
// boundary (then the projected outlines decide) or really leaves part of it uncovered.
#include <unordered_map>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/position.h"

namespace ormo {

EnCoverMode GAttachmentBuilder::GetTargetAttachmentBoundaryPositionExtend() {
  if (!m_extendBody) return kCoverNone;
  const CFace* attach = m_extendBody->GetFace(m_attachFaceIndex);
  if (!attach) return kCoverNone;

  std::vector<CCurve3d*> curves3d;
  std::unordered_map<CCurve2d*, CFace*> targetCurveFaces;
  std::vector<CCurve2d*> openTargetCurves;
  ScopeGuard release([&] {
    DestroyObjects(curves3d);
    for (auto& entry : targetCurveFaces) entry.first->Free();
    targetCurveFaces.clear();
    DestroyObjects(openTargetCurves);
  });
  // Every side face is tested, also after one has failed: all add to the shared lists.
  bool covered = true;
  for (int l = 0; l < attach->LoopCount(); ++l) {
    const CLoop* loop = attach->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CFace* side = FaceAcross(loop->GetCoedge(k));
      if (!CanTargetFacesCoverExtendSideFace(side, curves3d, targetCurveFaces, openTargetCurves))
        covered = false;
    }
  }

  auto outlines = [&] {
    CPolygon* target = CreatTargetShellProjectBoundary(m_aidedPlane);
    ScopeGuard releaseTarget([&] { ReleaseObject(target); });
    return GetTargetAttachPrjPolygonPosition(target, attach);
  };
  if (covered) return curves3d.empty() ? outlines() : kCoverTargetCoversAttach;
  const CPositionJudge judge;
  for (const auto& [curve, face] : targetCurveFaces)
    if (judge.GetCurvePolygonPosition(curve, face) != kCurveOnBoundary) return kCoverPartial;
  return outlines();
}

bool GAttachmentBuilder::CanTargetFacesCoverExtendSideFace(
    const CFace* sideFace, std::vector<CCurve3d*>& curves3d,
    std::unordered_map<CCurve2d*, CFace*>& targetCurveFaces,
    std::vector<CCurve2d*>& /*openTargetCurves*/) {
  if (!sideFace) return false;
  std::vector<CCurve2d*> onSide;
  for (CFace* target : m_targetFaces) {
    std::vector<CCurve2d*> onTarget;
    if (!GetFaceFaceIntCurve(sideFace, target, curves3d, onSide, onTarget)) continue;
    for (CCurve2d* curve : onTarget) targetCurveFaces[curve] = target;
  }
  std::vector<CCoedgeList*> chains;
  ScopeGuard release([&] {
    DestroyObjects(onSide);  // left over only when chaining failed
    DestroyObjects(chains);
  });
  if (!ConnectCurves(onSide, chains)) return false;
  // A chain that ends inside the side face leaves part of it uncovered.
  const CPositionJudge judge;
  for (const CCoedgeList* chain : chains)
    if (judge.GetPointPolygonPosition(chain->StartPoint(), sideFace) != kPtOnBoundary ||
        judge.GetPointPolygonPosition(chain->EndPoint(), sideFace) != kPtOnBoundary)
      return false;
  return true;
}

bool GAttachmentBuilder::GetFaceFaceIntCurve(const CFace* face1, const CFace* face2,
                                             std::vector<CCurve3d*>& curves3d,
                                             std::vector<CCurve2d*>& curves1,
                                             std::vector<CCurve2d*>& curves2) {
  if (!face1 || !face2) return false;
  CFaceFaceIntersector intersector;
  CFaceFaceInt* list = nullptr;
  ScopeGuard clear([&] { CFaceFaceIntersector::ClearFaceFaceInt(list); });
  intersector.Intersect(face1, face2, &list);
  if (!list) return false;
  for (const CFaceFaceInt* r = list; r && r->kind == 0; r = r->next) {
    // A record without its three curves gives nothing to chain or to classify.
    if (!r->curve || !r->pcurve1 || !r->pcurve2) continue;
    curves3d.push_back(r->curve->Clone());
    curves1.push_back(r->pcurve1->Clone());
    curves2.push_back(r->pcurve2->Clone());
  }
  return true;
}

}  // namespace ormo
