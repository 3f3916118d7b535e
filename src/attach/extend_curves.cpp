// The curve work of the aided-plane extension: trimming the new edge curve of a side face
// between its two neighbours, finding where a side face closes off before the aided plane,
// cutting curves between points, and rebuilding the edge curves of a side face from its
// re-trimmed parameter curves.
//
// A side face S meets the attach face F along a run; in S's loop the run lies between two
// coedges, before (ending where the run starts) and after (starting where the run ends), both
// lengthened towards the aided plane. The intersection X of S's surface with the aided plane
// is trimmed where it crosses them. When before and after cross each other first, S narrows to
// a point P before reaching the plane: the plane is then moved to 0.2 · attach direction
// before P, when the segment from the solid's own corner to P reaches the target (the target
// would cut S there anyway), and another attempt is worth making.
//
// Every curve is edited in place (trimmed with Subdivide, which keeps the parameter origin),
// so the double pointers of the signatures always point at the same curve afterwards.
#include <cfloat>
#include <cmath>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// Keeps the part of the curve before t (keepFirst) or after it; nothing at an end or outside.
template <class Curve>
void KeepPart(Curve* curve, double t, bool keepFirst) {
  if (curve->CanSubdivide(t)) curve->Subdivide(t, keepFirst);
}

// Cuts the curve to the stretch between its parameters a and b (no reversal).
template <class Curve>
void KeepBetween(Curve* curve, double a, double b) {
  KeepPart(curve, std::min(a, b), false);
  KeepPart(curve, std::max(a, b), true);
}

template <class Vec>
bool Near(const Vec& a, const Vec& b) {
  return (a - b).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
}

// Cuts the curve to the stretch between its points nearest to p and q, which must lie on it
// and apart; Mindist is the distance enquiry of the curve's kind.
template <class Mindist, class Curve, class Vec>
bool CutBetweenNearest(Curve* curve, const Vec& p, const Vec& q) {
  Mindist nearest(curve, true);
  if (!nearest.SetQueryPoint(p) || !(nearest.GetDistance() <= g_DistEpsilon)) return false;
  const double tp = nearest.GetParam();
  if (!nearest.SetQueryPoint(q) || !(nearest.GetDistance() <= g_DistEpsilon)) return false;
  const double tq = nearest.GetParam();
  if (!(std::fabs(tp - tq) > g_DistEpsilon)) return false;
  KeepBetween(curve, tp, tq);
  return true;
}

// The unit tangent at the middle of the curve's range; zero when the derivative vanishes.
CVec3<double> MiddleTangent(const CCurve3d* curve) {
  CVec3<double> d = curve->GetFirstDer(0.5 * (curve->StartT() + curve->EndT()));
  CVec3Normalize(d, DBL_EPSILON);
  return d;
}

}  // namespace

bool GAttachmentBuilder::GetIntT(CCurvCurvIntersector& intersector, const CCurve2d* curve,
                                 const CCurve2d* other, double& t, double& s, bool largest) {
  if (!curve || !other) return false;
  CCurvCurvInt* list = nullptr;
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(list); });
  intersector.Intersect(curve, other, &list);
  bool found = false;
  for (const CCurvCurvInt* r = list; r && r->kind == 0; r = r->next) {
    if (found && (largest ? r->t2 <= s : r->t2 >= s)) continue;
    t = r->t1;
    s = r->t2;
    found = true;
  }
  return found;
}

bool GAttachmentBuilder::CutCurve2dByCuttingCurves(CCurve2d** curve, CCoedge* before,
                                                   CCoedge* after, bool& retry) {
  if (!curve || !*curve || !before || !after || !before->Curve() || !after->Curve()) return false;
  CCurve2d* x = *curve;
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  double t1 = 0, s1 = 0, t2 = 0, s2 = 0;
  // Where X first crosses before, and last crosses after, along those neighbours.
  if (!GetIntT(intersector, x, before->Curve(), t1, s1, false)) return false;
  if (!GetIntT(intersector, x, after->Curve(), t2, s2, true)) return false;
  KeepPart(before->Curve(), s1, true);
  before->Touch();
  KeepPart(after->Curve(), s2, false);
  after->Touch();

  CVec2<double> crossing;
  if (retry || !IsPrevNextCurveIntersect(intersector, before->Curve(), after->Curve(), crossing)) {
    retry = false;
    KeepBetween(x, t1, t2);
    if (t1 > t2) x->Reverse();
    return true;
  }

  // The side face closes off at the crossing before it reaches the plane.
  const CFace* side = AsCoedgeEx(before)->Face();
  const CBrepBody* body = side ? side->Body() : nullptr;
  if (!side || !side->Surface() || !body || !m_oriBody ||
      body->FaceCount() != m_oriBody->FaceCount())
    return false;
  const CVec3<double> apex = side->Surface()->GetPoint(crossing);
  // The solid's own corner at the end of before, on the solid's face.
  const CFace* original = m_oriBody->GetFace(side->GetIndex());
  const CLoopEx* loop = AsCoedgeEx(before)->Loop();
  const CLoop* originalLoop =
      original && loop && loop->GetIndex() < original->LoopCount() && loop->GetIndex() >= 0
          ? original->GetLoop(loop->GetIndex())
          : nullptr;
  const CCurve2d* originalBefore =
      originalLoop ? originalLoop->GetCurve(before->GetIndex()) : nullptr;
  if (!originalBefore || !original->Surface()) return false;
  const CVec3<double> corner = original->Surface()->GetPoint(originalBefore->EndPoint());

  const CLine3d segment(corner, apex);
  CCurvSurfIntersector hits;
  for (const CFace* target : m_targetFaces) {
    if (!target || !target->Surface()) continue;
    CCurvSurfInt* list = nullptr;
    hits.Intersect(&segment, target->Surface(), &list);
    const bool meets = list != nullptr;
    CCurvSurfIntersector::ClearCurvSurfInt(list);
    if (meets && m_aidedPlane) {
      m_aidedPlane->SetPos(apex - m_attachDir * 0.2);
      retry = true;
      return false;
    }
  }
  m_errorCode = kAttachNotPossible;
  return false;
}

bool GAttachmentBuilder::IsPrevNextCurveIntersect(CCurvCurvIntersector& intersector,
                                                  const CCurve2d* before, const CCurve2d* after,
                                                  CVec2<double>& point) {
  if (!before || !after) return false;
  CCurvCurvInt* list = nullptr;
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(list); });
  intersector.Intersect(before, after, &list);
  if (!list) return false;
  point = list->point1;
  // Neighbours that only share their far ends (a triangular side face) do not cross.
  return !Near(point, before->StartPoint()) || !Near(point, after->EndPoint());
}

bool GAttachmentBuilder::UpdateCurveOnAidedSurface(const CSurface* sideSurface,
                                                   const CCurve2d* sideCurve,
                                                   const CSurface* aidedSurface,
                                                   CCurve2d** aidedCurve, CCurve3d** curve3d) {
  if (!sideSurface || !sideCurve || !aidedSurface || !aidedCurve || !*aidedCurve || !curve3d ||
      !*curve3d)
    return false;
  const CVec3<double> start = sideSurface->GetPoint(sideCurve->StartPoint());
  const CVec3<double> end = sideSurface->GetPoint(sideCurve->EndPoint());
  if (!CutCurve3dByPoints(curve3d, start, end)) return false;
  CVec2<double> ps, pe;
  if (!aidedSurface->GetNearestUV(start, ps.x, ps.y, g_DistEpsilon) ||
      !aidedSurface->GetNearestUV(end, pe.x, pe.y, g_DistEpsilon))
    return false;
  return CutCurve2dByPoints(aidedCurve, ps, pe);
}

bool GAttachmentBuilder::CutCurve2dByPoints(CCurve2d** curve, CVec2<double> p, CVec2<double> q) {
  if (!curve || !*curve) return false;
  if (Near(p, q)) return true;
  return CutBetweenNearest<CCurve2dMindist>(*curve, p, q);
}

bool GAttachmentBuilder::CutCurve3dByPoints(CCurve3d** curve, CVec3<double> p, CVec3<double> q) {
  if (!curve || !*curve) return false;
  return CutBetweenNearest<CCurve3dMindist>(*curve, p, q);
}

bool GAttachmentBuilder::UpdateEdgeCurve(CEdge* edge, CCurve3d* curve3d, CFace* sideFace,
                                         CCoedge* before, CCoedge* after, std::set<int>& edgeSet) {
  if (!sideFace || !before || !after || !sideFace->Body() || !sideFace->Surface()) return false;
  CBrepBody* body = sideFace->Body();
  const CCoedgeList* loop = before->List();
  const int count = loop ? loop->CoedgeCount() : 0;
  CCoedge* k = before;
  // From before forwards to after, at most once round the loop.
  for (int step = 0; k && step < count; ++step, k = k->GetNextCoedge()) {
    const int index = AsCoedgeEx(k)->GetEdgeIndex();
    CEdge* target = body->GetEdge(index);
    if (target && !edgeSet.count(index) && k->Curve()) {
      CRefPtr<CCurve3d> curve;
      if (target == edge && curve3d) {
        curve.Assign(curve3d);
      } else {
        curve.Assign(CImageCurve3d::CreateImageCurve(k->Curve(), sideFace->Surface(), false));
        // A collapsed coedge's point has no image curve: its edge is the point.
        if (!curve) {
          const CVec3<double> p = sideFace->Surface()->GetPoint(k->Curve()->StartPoint());
          curve.Assign(new CLine3d(p, p));
        }
      }
      if (target->Curve() && MiddleTangent(curve.Get()) * MiddleTangent(target->Curve()) < 0)
        curve->Reverse();
      target->SetCurve(curve.Get());
      target->Touch();
      edgeSet.insert(index);
    }
    if (k == after) break;
  }
  return true;
}

}  // namespace ormo
