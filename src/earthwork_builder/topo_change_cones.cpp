// GEarthworkSlopeBuilder: cones that close below the top. An arc's facet strip can reach the
// height while the exact cone that replaced it ends lower (its apex, or its neighbours cutting it
// off); above it the two faces through the arc's ends then meet each other directly. Their
// intersection curve is added to both faces, which are rebuilt with one more coedge each.

#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

using Builder = GEarthworkSlopeBuilder;

namespace {

double HigherZ(const CCurve3d& c) { return std::max(c.StartPoint().z, c.EndPoint().z); }

// The greatest height of the edges of the face's first loop, from 0.
double FaceTop(const CBrepBody& body, const CFace& face) {
  double top = 0;
  const CLoop* loop = face.LoopCount() > 0 ? face.GetLoop(0) : nullptr;
  for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
    const CEdge* e = EdgeOf(body, loop->GetCoedge(k));
    if (e && e->Curve()) top = std::max(top, HigherZ(*e->Curve()));
  }
  return top;
}

// The face's first loop has two different coedges whose edges reach height v.
bool HasTwoTopCoedges(const CBrepBody& body, const CFace& face, double v) {
  const CLoop* loop = face.LoopCount() > 0 ? face.GetLoop(0) : nullptr;
  const CCoedge* first = nullptr;
  const CCoedge* last = nullptr;
  for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
    const CEdge* e = EdgeOf(body, loop->GetCoedge(k));
    if (!e || !e->Curve()) continue;
    if (!DoubleIsEqual(e->Curve()->StartPoint().z, v, g_DistEpsilon) &&
        !DoubleIsEqual(e->Curve()->EndPoint().z, v, g_DistEpsilon))
      continue;
    if (!first) first = loop->GetCoedge(k);
    last = loop->GetCoedge(k);
  }
  return first && last && first != last;
}

// The coedge of the last open, non-horizontal edge off the cone face with an end at p.
CCoedgeEx* OpenCoedgeThrough(const CBrepBody& body, const CFace* cone, const CVec3<double>& p) {
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  CCoedgeEx* found = nullptr;
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* e = body.GetEdge(i);
    if (!e || !e->Curve()) continue;
    if (!e->IsSideEmpty(0) && !e->IsSideEmpty(1)) continue;
    if (e->GetFace(0) == cone || e->GetFace(1) == cone) continue;
    const CCurve3d& c = *e->Curve();
    if (!(std::fabs(c.StartPoint().z - c.EndPoint().z) > g_DistEpsilon)) continue;
    if ((c.StartPoint() - p).SquareLength() > eps2 && (c.EndPoint() - p).SquareLength() > eps2)
      continue;
    // The coedge of the side the edge has.
    CCoedgeEx* coedge = e->GetCoedge(0) ? e->GetCoedge(0) : e->GetCoedge(1);
    if (coedge) found = coedge;
  }
  return found;
}

}  // namespace

CCoedgeEx* Builder::InsertCurveIntoLoop(CLoop* loop, CCurve2d* curve, int position) {
  if (!curve) return nullptr;
  if (!loop) {
    ReleaseObject(curve);
    return nullptr;
  }
  auto* added = new CCoedgeEx(curve, false);
  if (loop->InsertCoedge(position, added) < 0) {
    ReleaseObject(added);
    return nullptr;
  }
  auto* prev = static_cast<CCoedgeEx*>(added->GetPrevCoedge());
  auto* next = static_cast<CCoedgeEx*>(added->GetNextCoedge());
  if (!prev || !next || !prev->Curve() || !next->Curve()) return nullptr;
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CCurvCurvInt* atPrev = nullptr;
  CCurvCurvInt* atNext = nullptr;
  ScopeGuard clear([&] {
    CCurvCurvIntersector::ClearCurvCurvInt(atPrev);
    CCurvCurvIntersector::ClearCurvCurvInt(atNext);
  });
  intersector.Intersect(prev->Curve(), curve, &atPrev);
  intersector.Intersect(next->Curve(), curve, &atNext);
  // A curve that meets neither neighbour stays as inserted; validity decides later.
  if (!atPrev || !atNext) return nullptr;
  if (atNext->t2 < atPrev->t2) curve->Reverse();
  ConnectCoesWithoutExt(prev, added);
  ConnectCoesWithoutExt(added, next);
  RefitEdgesAround(added);
  return added;
}

void Builder::RefitEdgesAround(CCoedgeEx* coedge) {
  auto* prev = static_cast<CCoedgeEx*>(coedge->GetPrevCoedge());
  auto* next = static_cast<CCoedgeEx*>(coedge->GetNextCoedge());
  UpdateEdgeCurve(prev);
  UpdateEdgeCurve(coedge);
  UpdateEdgeCurve(next);
}

bool Builder::HandleTopoChangeCones(CBrepBody*& body, std::vector<coneInfo>& infos) {
  if (!body) return false;
  const double eps = g_DistEpsilon;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(eps);
  for (coneInfo& info : infos) {
    if (!info.face || !info.arc) continue;
    const double v = FaceTop(*body, *info.face);
    if (!DoubleIsEqual(info.topHeight, m_height, eps) || !(m_height - v > eps)) continue;
    if (!HasTwoTopCoedges(*body, *info.face, v)) return false;
    const CVec2<double> s = info.arc->StartPoint();
    const CVec2<double> e = info.arc->EndPoint();
    CCoedgeEx* c1 = OpenCoedgeThrough(*body, info.face, {s.x, s.y, 0});
    CCoedgeEx* c2 = OpenCoedgeThrough(*body, info.face, {e.x, e.y, 0});
    if (!c1 || !c2) return false;
    CFace* f1 = c1->Face();
    CFace* f2 = c2->Face();
    if (!f1 || !f2 || f1 == f2 || !f1->Surface() || !f2->Surface()) return false;
    CSurfSurfInt* hits = nullptr;
    ScopeGuard clear([&hits] { CSurfSurfIntersector::ClearSurfSurfInt(hits); });
    intersector.Intersect(f1->Surface(), f2->Surface(), &hits);
    if (!hits || hits->kind != 0 || !hits->pcurve1 || !hits->pcurve2) return false;
    CCurve2d* p1 = hits->pcurve1->Clone();
    CCurve2d* p2 = hits->pcurve2->Clone();
    const int at1 = c1->GetIndex();
    const int at2 = c2->GetIndex() + 1;
    ReplaceFaceWithCurve(body, infos, f1, p1, at1);
    ReplaceFaceWithCurve(body, infos, f2, p2, at2);
  }
  body->CalDisEpsilon();
  return true;
}

void Builder::ReplaceFaceWithCurve(CBrepBody*& body, std::vector<coneInfo>& infos, CFace* face,
                                   CCurve2d* curve, int position) {
  CFace* copy = face->Clone();
  CCoedgeEx* added = InsertCurveIntoLoop(copy->GetLoop(0), curve, position);
  // The records name the copy instead, also as the face across a strip's edge, so that nothing
  // refers to the erased face.
  for (coneInfo& info : infos) {
    if (info.face == face) info.face = copy;
    for (std::vector<edgeInfo>* side : {&info.farSide, &info.nearSide})
      for (edgeInfo& e : *side)
        if (e.neighbourFace == face) e.neighbourFace = copy;
  }
  // Nothing may refer to the erased face.
  for (supplyFaceInfo& r : m_supplyFaceInfos) {
    if (r.firstFace == face) r.firstFace = nullptr;
    if (r.secondFace == face) r.secondFace = nullptr;
  }
  body->EraseFace(face->GetIndex());
  AddNewFaceToBody(body, copy, nullptr);
  // The copy had no body while its neighbours were trimmed to the inserted curve: the edges it
  // has found again still run to the old ends (the top edge past the joint by the width the
  // cone left there) and take the trimmed parameter curves' images now.
  if (added) RefitEdgesAround(added);
}

}  // namespace ormo
