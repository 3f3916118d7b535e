// The cover mode: how the attach face and the target's projected boundary overlap along the
// attach direction, with the geometry the processes share (extrusion length, aided plane, the
// extended solid, the chains of the projected target boundary over the attach face).
#include <cmath>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

EnCoverMode GAttachmentBuilder::CalcCoverMode() {
  m_isExtrudable = IsNeighborFacesExtrudable(m_attachFace, m_extrudeDir);
  CBox3<double> box;
  m_extrudeLen = CalcExtrudeLen(box);
  ReleaseAndForget(m_extendBody);
  ReleaseAndForget(m_aidedPlane);

  if (m_isExtrudable) {
    m_extendBody = CreatExtrudNewBody(m_oriBody, m_attachFace, m_extrudeDir, m_extrudeLen);
    // A wall that meets the attach face across a coplanar neighbour (a face split as a union
    // leaves it) is lengthened sideways in its plane and breaks the copy: it is tested as the
    // extended copy of the other branch is.
    if (m_extendBody && !m_extendBody->IsValid(kAttachValidMask)) ReleaseAndForget(m_extendBody);
    // Without the extruded copy there is nothing to cut: no usable overlap.
    if (!m_extendBody) return kCoverNone;
    box = m_extendBody->Box();
    m_aidedPlane = CreatAidedPlane_Extrudable(box);
    if (!m_aidedPlane) return kCoverNone;
    return GetTargetAttachmentBoundaryPositionExtrud(m_extrudeDir);
  }

  m_canSuccessAttach = CanSuccessAttach();
  m_aidedPlane = CreatAidedPlane(box);
  if (!m_isInitialIntersect && m_canSuccessAttach) return kCoverPartialSeparated;
  bool retry = false;
  m_extendBody =
      CreatExtendNewBody(m_oriBody, m_aidedPlane, m_attachFaceIndex, m_extrudeLen, retry);
  if (!m_extendBody && retry)
    m_extendBody =
        CreatExtendNewBody(m_oriBody, m_aidedPlane, m_attachFaceIndex, m_extrudeLen, retry);
  if (m_extendBody && !m_extendBody->IsValid(kAttachValidMask)) ReleaseAndForget(m_extendBody);
  return GetTargetAttachmentBoundaryPositionExtend();
}

double GAttachmentBuilder::CalcExtrudeLen(CBox3<double>& box) {
  box = m_isInitialIntersect ? m_oriBody->Box() : m_attachFace->Box3d(true);
  for (const CFace* face : m_targetFaces) box.Add(face->Box3d(true));
  return box.Diagonal();
}

CPlane* GAttachmentBuilder::CreatAidedPlane(CBox3<double>& box) {
  if (box.IsEmpty()) return nullptr;
  // 5 % of the extent on each side of each axis.
  const CVec3<double> margin = (box.max - box.min) * 0.05;
  box.min -= margin;
  box.max += margin;
  // Through the corner farthest along the attach direction (the first of equals), taken as
  // exactly +Z when it is that within the tolerance, so that rounding picks no other corner.
  const CVec3<double> up{0, 0, 1};
  const CVec3<double> z = CVec3IsEqual(m_attachDir, up, g_DistEpsilon) ? up : m_attachDir;
  CVec3<double> through = box.min;
  double farthest = -HUGE_VAL;
  for (int k = 0; k < 8; ++k) {
    const CVec3<double> corner{(k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                               (k & 4) ? box.max.z : box.min.z};
    if (corner * z > farthest) {
      farthest = corner * z;
      through = corner;
    }
  }
  // Its normal and the attach face's sense give the face an outward normal along the attach
  // direction once the face is put on the plane.
  const bool sameDir = !m_attachFace || m_attachFace->GetSameDir();
  auto* plane = new CPlane();
  plane->Create(through, sameDir ? m_attachDir : m_attachDir * -1.0);
  const double d = box.Diagonal();
  plane->SetRangeU(-5 * d, 5 * d);
  plane->SetRangeV(-5 * d, 5 * d);
  return plane;
}

CPlane* GAttachmentBuilder::CreatAidedPlane_Extrudable(CBox3<double>& box) {
  const CFace* face = m_extendBody ? m_extendBody->GetFace(m_attachFaceIndex) : nullptr;
  const CLoop* loop = face && face->LoopCount() > 0 ? face->GetLoop(0) : nullptr;
  const CCoedge* coedge = loop && loop->CoedgeCount() > 0 ? loop->GetCoedge(0) : nullptr;
  const CEdge* edge =
      coedge ? m_extendBody->GetEdge(AsCoedgeEx(const_cast<CCoedge*>(coedge))->GetEdgeIndex())
             : nullptr;
  if (!edge || !edge->Curve()) return nullptr;
  auto* plane = new CPlane();
  plane->Create(edge->Curve()->StartPoint(), m_extrudeDir);
  const double d = box.Diagonal();
  plane->SetRangeU(-5 * d, 5 * d);
  plane->SetRangeV(-5 * d, 5 * d);
  return plane;
}

bool GAttachmentBuilder::CanSuccessAttach() {
  if (!m_attachFace || m_attachFace->LoopCount() == 0 || !m_targetProjectBoundary) return false;
  auto* attach = new CPolygon();
  ScopeGuard releaseAttach([&] { attach->Free(); });
  attach->AddLoop(m_attachFace->GetLoop(0)->Clone(), true);

  const CCoedgeListPolyBoolOperator intersector;
  const CPositionJudge judge;
  for (int l = 0; l < m_targetProjectBoundary->LoopCount(); ++l) {
    const CLoop* target = m_targetProjectBoundary->GetLoop(l);
    std::vector<CCoedgeList*> chains;
    if (!intersector.Intersect(target, attach, nullptr, chains)) return false;
    for (CCoedgeList* chain : chains) {
      m_boundaryChains.push_back(chain);
      // The target coedge under each chain coedge, found at the middle of the chain coedge.
      std::vector<CCoedge*> under;
      for (int k = 0; k < chain->CoedgeCount(); ++k) {
        const CCurve2d* curve = chain->GetCurve(k);
        const CVec2<double> middle = curve->GetPoint(0.5 * (curve->StartT() + curve->EndT()));
        for (int j = 0; j < target->CoedgeCount(); ++j) {
          if (judge.GetPointCurvePosition(middle, target->GetCurve(j), true) == kPtOnInterior) {
            under.push_back(target->GetCoedge(j));
            break;
          }
        }
        if (static_cast<int>(under.size()) != k + 1) break;
      }
      if (static_cast<int>(under.size()) != chain->CoedgeCount()) continue;
      for (int k = 0; k < chain->CoedgeCount(); ++k) {
        auto it = m_prjCoedgeToTargetEdge.find(under[k]);
        if (it == m_prjCoedgeToTargetEdge.end()) break;
        m_chainCoedgeToTargetEdge[chain->GetCoedge(k)] = it->second;
      }
    }
  }
  return !m_boundaryChains.empty();
}

EnCoverMode GAttachmentBuilder::GetTargetAttachPrjPolygonPosition(const CPolygon* target,
                                                                  const CPolygon* attach) {
  const CPositionJudge judge;
  switch (judge.GetPolygonPosition(target, attach)) {
    case kPolygonContains:
    case kPolygonContainsTouching:
    case kPolygonsEqual:
      return kCoverTargetCoversAttach;
    case kPolygonInside:
    case kPolygonInsideTouching:
      return kCoverAttachCoversTarget;
    case kPolygonsCross:
      return kCoverPartial;
    case kPolygonsFailed:
      return kCoverUnclassified;
    default:
      return kCoverNone;
  }
}

EnCoverMode GAttachmentBuilder::GetTargetAttachmentBoundaryPositionExtrud(CVec3<double>& /*dir*/) {
  CPolygon* attach = CreatProjectPolygon(m_attachFace, m_aidedPlane);
  CPolygon* target = CreatTargetShellProjectBoundary(m_aidedPlane);
  ScopeGuard release([&] {
    ReleaseObject(attach);
    ReleaseObject(target);
  });
  return GetTargetAttachPrjPolygonPosition(target, attach);
}

bool GAttachmentBuilder::ConnectCurves(std::vector<CCurve2d*>& curves,
                                       std::vector<CCoedgeList*>& chains) {
  if (curves.empty()) return false;
  const double joint = 0.1 * 0.1;  // squared joint tolerance (mm^2)
  auto near = [joint](const CVec2<double>& a, const CVec2<double>& b) {
    return (a - b).SquareLength() <= joint;
  };
  while (!curves.empty()) {
    auto* chain = new CCoedgeList();
    chain->AddCurve(curves.front(), false);
    curves.erase(curves.begin());
    bool joined = true;
    while (joined && !curves.empty()) {
      joined = false;
      const bool open =
          (chain->StartPoint() - chain->EndPoint()).SquareLength() > g_DistEpsilon * g_DistEpsilon;
      if (!open) break;
      for (size_t i = 0; i < curves.size() && !joined; ++i) {
        CCurve2d* curve = curves[i];
        joined = true;
        if (near(chain->EndPoint(), curve->StartPoint())) {
          chain->AddCurve(curve, false);
        } else if (near(chain->EndPoint(), curve->EndPoint())) {
          curve->Reverse();
          chain->AddCurve(curve, false);
        } else if (near(chain->StartPoint(), curve->StartPoint())) {
          curve->Reverse();
          chain->InsertCurve(0, curve, false);
        } else if (near(chain->StartPoint(), curve->EndPoint())) {
          chain->InsertCurve(0, curve, false);
        } else {
          joined = false;
        }
        if (joined) curves.erase(curves.begin() + static_cast<long>(i));
      }
    }
    chains.push_back(chain);
  }
  return true;
}

}  // namespace ormo
