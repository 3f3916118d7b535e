// The aided-plane extension: when the faces around the attach face share no direction, the
// attach face F of a clone of the solid is put on the aided plane, and every side face S across
// F's edges is enlarged and re-trimmed so that it reaches that plane.
//
// For one side face: its boundary neighbours of the run (before and after, see
// extend_curves.cpp) are lengthened towards the plane, S's surface is enlarged to cover them,
// and S's surface meets the aided plane in X (on S), Y (on the plane) and Z (in space). X,
// trimmed between the neighbours, becomes the first run coedge's curve on S; Z becomes its
// edge's curve; Y, turned to suit the coedge's sense, its twin's curve on F. A run of several
// coedges collapses into the first: the others become points at its end. The neighbours'
// edges are rebuilt from their trimmed curves, once per edge for the whole body.
#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The run's place in the side face's loop. The twins of consecutive attach-face coedges are
// consecutive in the side face's loop, in the same order or the reverse one, depending on
// whether the two faces' senses agree.
struct RunInLoop {
  CCoedge* before = nullptr;  // ends where the run starts
  CCoedge* after = nullptr;   // starts where the run ends
  bool firstLeads = true;     // the run's first coedge comes first in the side face's loop
};

RunInLoop LocateRun(const std::vector<CCoedge*>& run) {
  RunInLoop at;
  at.firstLeads = run.size() < 2 || run.front()->GetNextCoedge() == run[1];
  CCoedge* lead = at.firstLeads ? run.front() : run.back();
  CCoedge* tail = at.firstLeads ? run.back() : run.front();
  at.before = lead->GetPrevCoedge();
  at.after = tail->GetNextCoedge();
  return at;
}

bool Near(const CVec3<double>& a, const CVec3<double>& b) {
  return (a - b).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
}

// Does the curve Y on the surface run along the edge curve? Compared at both ends; a closed Y
// is compared at its start and a quarter along, where the ends alone tell nothing.
bool RunsAlong(const CCurve2d* y, const CSurface* surface, const CCurve3d* edge) {
  double ty = y->EndT(), te = edge->EndT();
  if (Near(surface->GetPoint(y->StartPoint()), surface->GetPoint(y->EndPoint()))) {
    ty = y->StartT() + 0.25 * (y->EndT() - y->StartT());
    te = edge->StartT() + 0.25 * (edge->EndT() - edge->StartT());
  }
  return Near(surface->GetPoint(y->StartPoint()), edge->StartPoint()) &&
         Near(surface->GetPoint(y->GetPoint(ty)), edge->GetPoint(te));
}

}  // namespace

CBrepBody* GAttachmentBuilder::ExtendBody(const CBrepBody* body, const CFace* face) {
  m_extendAttempts = 0;
  if (!body || !face) return nullptr;
  CVec3<double> dir;
  if (IsNeighborFacesExtrudable(face, dir))
    return CreatExtrudNewBody(body, face, dir, m_extrudeLen);
  // Each attempt that asks for another has moved the aided plane back; one that fails again
  // before trimming anything leaves the request standing, so the attempts are counted.
  bool retry = false;
  while (m_extendAttempts < kMaxExtendAttempts) {
    ++m_extendAttempts;
    CBrepBody* extended =
        CreatExtendNewBody(body, m_aidedPlane, face->GetIndex(), m_extrudeLen, retry);
    if (extended || !retry) return extended;
  }
  m_errorCode = kAttachNotPossible;
  return nullptr;
}

CBrepBody* GAttachmentBuilder::CreatExtendNewBody(const CBrepBody* body, CPlane* aidedPlane,
                                                  int faceIndex, double extrudeLen, bool& retry) {
  if (!body || !aidedPlane || faceIndex < 0 || faceIndex >= body->FaceCount()) return nullptr;
  CBrepBody* copy = body->Clone();
  ScopeGuard releaseCopy([&] { ReleaseObject(copy); });
  CFace* attach = copy->GetFace(faceIndex);
  if (!attach) return nullptr;
  attach->SetSurface(aidedPlane->Clone());
  std::set<int> edgeSet;
  if (!ForEachRun(attach, [&](CFace* side, std::vector<CCoedge*>& run, int loop) {
        return ExtendFace(side, run, attach, loop, extrudeLen, edgeSet, retry);
      }))
    return nullptr;
  copy->SetBox3dState(0);
  copy->CalDisEpsilon();
  if (!copy->IsStrictlyValid(nullptr)) return nullptr;
  releaseCopy.Dismiss();
  return copy;
}

bool GAttachmentBuilder::ExtendFace(CFace* sideFace, std::vector<CCoedge*> run, CFace* attachFace,
                                    int /*loopIndex*/, double extrudeLen, std::set<int>& edgeSet,
                                    bool& retry) {
  if (run.empty() || !sideFace || !attachFace || !sideFace->Body() || !sideFace->Surface() ||
      !attachFace->Surface())
    return false;
  for (const CCoedge* coedge : run)
    if (!coedge || !AsCoedgeEx(const_cast<CCoedge*>(coedge))->GetTwinCoedge()) return false;
  CBrepBody* body = sideFace->Body();
  CCoedge* first = run.front();
  CCoedgeEx* twin = AsCoedgeEx(first)->GetTwinCoedge();
  CEdge* edge = body->GetEdge(AsCoedgeEx(first)->GetEdgeIndex());
  const RunInLoop at = LocateRun(run);
  if (!edge || !edge->Curve() || !at.before || !at.after || !at.before->Curve() ||
      !at.after->Curve())
    return false;

  // Reach for the plane: the neighbours first, then the surface under them.
  at.before->Curve()->Extend(2 * extrudeLen, true);
  at.before->Touch();
  at.after->Curve()->Extend(2 * extrudeLen, false);
  at.after->Touch();
  ExtendFaceSurface(sideFace);

  CSurfSurfIntersector intersector;
  CSurfSurfInt* list = nullptr;
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  intersector.Intersect(sideFace->Surface(), attachFace->Surface(), &list);
  if (!list || list->kind != 0 || !list->curve || !list->pcurve1 || !list->pcurve2) return false;
  CRefPtr<CCurve2d> onSide(list->pcurve1->Clone());   // X
  CRefPtr<CCurve2d> onPlane(list->pcurve2->Clone());  // Y
  CRefPtr<CCurve3d> inSpace(list->curve->Clone());    // Z
  CCurve2d* x = onSide.Get();
  if (!UpdateSideFaceCoedge(at.before, first, at.after, &x, retry)) return false;

  // The rest of the run collapses onto the end of X that it touches.
  const CVec2<double> p2 = at.firstLeads ? x->EndPoint() : x->StartPoint();
  const CVec3<double> p3 =
      AsCoedgeEx(first)->GetEdgeSameDir() ? edge->Curve()->StartPoint() : edge->Curve()->EndPoint();
  for (size_t k = 1; k < run.size(); ++k) {
    run[k]->SetCurve(new CLine2d(p2, p2));
    CEdge* collapsed = body->GetEdge(AsCoedgeEx(run[k])->GetEdgeIndex());
    if (collapsed) collapsed->SetCurve(new CLine3d(p3, p3));
  }

  CCurve2d* y = onPlane.Get();
  CCurve3d* z = inSpace.Get();
  if (!UpdateCurveOnAidedSurface(sideFace->Surface(), x, attachFace->Surface(), &y, &z))
    return false;
  UpdateEdgeCurve(edge, z, sideFace, at.before, at.after, edgeSet);

  // The twin on F runs along its edge as its sense flag says.
  if (RunsAlong(y, attachFace->Surface(), edge->Curve()) != twin->GetEdgeSameDir()) y->Reverse();
  twin->SetCurve(y);
  const CVec2<double> p4 = y->EndPoint();
  for (size_t k = 1; k < run.size(); ++k)
    AsCoedgeEx(run[k])->GetTwinCoedge()->SetCurve(new CLine2d(p4, p4));
  attachFace->SetBoxState(0);
  sideFace->SetBoxState(0);
  return true;
}

CFace* GAttachmentBuilder::GetTwinFace(CCoedge* coedge, CCoedgeEx** twin) {
  CCoedgeEx* across = coedge ? AsCoedgeEx(coedge)->GetTwinCoedge() : nullptr;
  if (twin) *twin = across;
  return FaceAcross(coedge);
}

bool GAttachmentBuilder::UpdateSideFaceCoedge(CCoedge* before, CCoedge* target, CCoedge* after,
                                              CCurve2d** curve, bool& retry) {
  if (!target || !CutCurve2dByCuttingCurves(curve, before, after, retry)) return false;
  target->SetCurve(*curve);
  return true;
}

}  // namespace ormo
