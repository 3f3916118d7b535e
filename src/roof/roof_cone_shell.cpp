// The shell mended around a stitched cone: a neighbour that lost its cone curve (dropped as a
// sliver) is closed without its run and the faces on either side of it get an edge along their
// surfaces' intersection; the faces on either side of a neighbour that missed the cone get a
// shared edge; and the first and last neighbours are joined where they meet beside the cone.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

CCoedgeEx* PrevOf(CCoedge* c) { return c ? static_cast<CCoedgeEx*>(c->GetPrevCoedge()) : nullptr; }
CCoedgeEx* NextOf(CCoedge* c) { return c ? static_cast<CCoedgeEx*>(c->GetNextCoedge()) : nullptr; }

// The first record of the intersection of two surfaces (distance tolerance eps), released with
// the holder; null unless it is a usable curve.
struct Meeting {
  CSurfSurfInt* list = nullptr;
  Meeting(const CSurface* a, const CSurface* b, double eps) {
    CSurfSurfIntersector ssi;
    ssi.SetDistEpsilon(eps);
    if (a && b) ssi.Intersect(a, b, &list);
  }
  ~Meeting() { CSurfSurfIntersector::ClearSurfSurfInt(list); }
  Meeting(const Meeting&) = delete;
  Meeting& operator=(const Meeting&) = delete;
  const CSurfSurfInt* Curve() const {
    return list && list->kind == 0 && list->curve && list->pcurve1 && list->pcurve2 ? list
                                                                                    : nullptr;
  }
};

// Copies of the face surfaces on either side of a record's face, grown by the square root of
// the first one's area.
struct GrownPair {
  CSurface* sp = nullptr;
  CSurface* sn = nullptr;
  GrownPair(const CFace* P, const CFace* N) {
    double d = std::sqrt(std::fabs(P->Area()));
    sp = P->Surface()->ExtendSurface(5, d);
    sn = N->Surface()->ExtendSurface(5, d);
  }
  ~GrownPair() {
    ReleaseObject(sp);
    ReleaseObject(sn);
  }
  GrownPair(const GrownPair&) = delete;
  GrownPair& operator=(const GrownPair&) = delete;
};

double Cross(const CVec2<double>& u, const CVec2<double>& v) { return u.x * v.y - u.y * v.x; }

// The derivative of k where it meets `curve` (at their first crossing), else at the parameter
// nearest to the given end of `curve`, and the tangent of `curve` there.
void DirectionsAt(CCurve2d* curve, CCurve2d* k, bool atEnd, double eps, CVec2<double>& u,
                  CVec2<double>& w) {
  CCurvCurvIntersector cc;
  cc.SetDistEpsilon(eps);
  CCurvCurvInt* hits = nullptr;
  cc.Intersect(curve, k, &hits);
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(hits); });
  if (hits) {
    u = curve->GetFirstDer(hits->t1);
    w = k->GetFirstDer(hits->t2);
    return;
  }
  CVec2<double> end = atEnd ? curve->EndPoint() : curve->StartPoint();
  u = atEnd ? curve->EndVt() : curve->StartVt();
  w = k->GetFirstDer(k->GetNearestT(end, g_DistEpsilon));
}

// The edge of the body whose two sides are the faces a and b (either way round).
bool FacesShareEdge(const CBrepBody* body, const CFace* a, const CFace* b) {
  for (int j = 0; j < body->EdgeCount(); ++j) {
    CEdge* e = body->GetEdge(j);
    CFace *f0 = e->GetFace(0), *f1 = e->GetFace(1);
    if ((f0 == a && f1 == b) || (f0 == b && f1 == a)) return true;
  }
  return false;
}

// The coedge is still in a loop of the body (its back links say so).
bool InShell(const CBrepBody* body, const CCoedgeEx* c) {
  return c && c->Loop() && c->Face() && c->Face()->Body() == body;
}

// a and b, both still in the shell, with their twins on the faces across them.
bool TwinsAcross(const CBrepBody* body, CCoedgeEx* a, CCoedgeEx* b, CCoedgeEx*& ta,
                 CCoedgeEx*& tb) {
  if (!InShell(body, a) || !InShell(body, b)) return false;
  ta = a->GetTwinCoedge();
  tb = b->GetTwinCoedge();
  return ta && tb && ta->Face() && tb->Face();
}

// A new edge between two coedges on the faces on either side of it, on the image of `along`'s
// curve on its face's surface: side 0 a's, side 1 b's; a runs along it when aAlong, b opposite.
CEdge* AddEdgeBetween(CBrepBody* body, CCoedgeEx* a, CCoedgeEx* b, CCoedgeEx* along, bool aAlong) {
  CEdge* edge =
      new CEdge(CImageCurve3d::CreateImageCurve(along->Curve(), along->Face()->Surface(), false));
  edge->SetSide(0, a->Face()->GetIndex(), 0, a->GetIndex());
  edge->SetSide(1, b->Face()->GetIndex(), 0, b->GetIndex());
  int index = body->AddEdge(edge);
  a->SetEdgeIndex(index);
  a->SetEdgeSameDir(aAlong);
  b->SetEdgeIndex(index);
  b->SetEdgeSameDir(!aAlong);
  return edge;
}

}  // namespace

void CRoofBuilder::stitchConvexCone_correctShell(CBrepBody*& body, std::vector<coneEdge>& runs) {
  correctConeShell(body, runs);
}

void CRoofBuilder::stitchConcaveCone_correctShell(CBrepBody*& body, std::vector<coneEdge>& runs) {
  correctConeShell(body, runs);
}

void CRoofBuilder::correctConeShell(CBrepBody* body, std::vector<coneEdge>& runs) {
  if (!body) return;
  for (coneEdge& run : runs) {
    if (run.state == ConeEdgeDropped)
      closeDroppedFace(body, run);
    else if (run.state == ConeEdgeMissed)
      joinAcrossMissedFace(body, run);
  }
  updateFaceSurfaces(body);
  joinEndFaces(body, runs);
}

// F lost its cone curve: its run goes, a and b meet directly along the surfaces of the faces
// across them, and those two faces get an unnamed edge along their own intersection.
bool CRoofBuilder::closeDroppedFace(CBrepBody* body, coneEdge& run) {
  CCoedgeEx* a = run.prevCoedge;
  CCoedgeEx* b = run.nextCoedge;
  CCoedgeEx *ta = nullptr, *tb = nullptr;
  if (!TwinsAcross(body, a, b, ta, tb)) return false;
  for (CCoedgeEx* c : run.coedges) {
    CEdge* edge = c->Edge();
    if (edge && edge->Body() == body) body->DeleteEdge(edge->GetIndex());
  }
  CFace* F = a->Face();
  CFace* P = ta->Face();
  CFace* N = tb->Face();
  GrownPair grown(P, N);
  if (!grown.sp || !grown.sn) return false;
  auto recurve = [&](CCoedgeEx* own, CCoedgeEx* twin, const CSurface* across) {
    Meeting meet(F->Surface(), across, m_looseEps);
    const CSurfSurfInt* r = meet.Curve();
    if (!r) return;
    CCurve2d* onF = r->pcurve1->Clone();
    if (!isSameDirection(onF, own->Curve())) onF->Reverse();
    own->SetCurve(onF);
    CCurve2d* onAcross = r->pcurve2->Clone();
    if (!isSameDirection(onAcross, twin->Curve())) onAcross->Reverse();
    twin->SetCurve(onAcross);
  };
  recurve(a, ta, grown.sp);
  recurve(b, tb, grown.sn);
  CCoedgeEx* beforeA = PrevOf(a);
  connectCoes(beforeA, a, true);
  updateEdgeCurve(beforeA);
  CCoedgeEx* afterB = NextOf(b);
  connectCoes(b, afterB, true);
  updateEdgeCurve(afterB);
  connectCoes(a, b, true);
  updateEdgeCurve(a);
  updateEdgeCurve(b);

  Meeting meet(grown.sp, grown.sn, m_looseEps);
  const CSurfSurfInt* r = meet.Curve();
  if (!r) return false;
  CCurve2d* k1 = r->pcurve1->Clone();
  CCurve2d* k2 = r->pcurve2->Clone();
  CVec2<double> u, w;
  DirectionsAt(ta->Curve(), k1, false, m_looseEps, u, w);
  if (Cross(w, u) < 0) k1->Reverse();
  trimAtCrossing(ta->Curve(), k1, true);
  DirectionsAt(tb->Curve(), k2, true, m_looseEps, u, w);
  if (w.y * u.x - w.x * u.y < 0) k2->Reverse();
  trimAtCrossing(tb->Curve(), k2, false);

  CLoopEx* loopP = ta->Loop();
  CLoopEx* loopN = tb->Loop();
  int atP = ta->GetIndex();
  loopP->InsertCoedge(atP, new CCoedgeEx(k1, false));
  CCoedgeEx* c1 = loopP->GetCoedgeEx(atP);
  connectLoop(loopP);
  int atN = tb->GetIndex() + 1;
  loopN->InsertCoedge(atN, new CCoedgeEx(k2, false));
  CCoedgeEx* c2 = loopN->GetCoedgeEx(atN);
  connectLoop(loopN);
  AddEdgeBetween(body, c1, c2, c1, true);
  updateLoopCurve(loopP);
  updateLoopCurve(loopN);
  return true;
}

// A twin curve and a new curve k trimmed at their crossing: the twin starts there and k ends
// there (kEnds), or the twin ends there and k starts there.
void CRoofBuilder::trimAtCrossing(CCurve2d* twin, CCurve2d* k, bool kEnds) {
  CCurvCurvIntersector cc;
  cc.SetDistEpsilon(m_looseEps);
  CCurvCurvInt* hits = nullptr;
  cc.Intersect(twin, k, &hits);
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(hits); });
  if (!hits) return;
  if (kEnds) {
    twin->SetStartT(hits->t1);
    k->SetEndT(hits->t2);
  } else {
    twin->SetEndT(hits->t1);
    k->SetStartT(hits->t2);
  }
}

// F's surface missed the cone: the faces across a and b are joined by a Shared edge along their
// grown surfaces' intersection, unless they already share one.
bool CRoofBuilder::joinAcrossMissedFace(CBrepBody* body, coneEdge& run) {
  CCoedgeEx* a = run.prevCoedge;
  CCoedgeEx* b = run.nextCoedge;
  CCoedgeEx *ta = nullptr, *tb = nullptr;
  if (!TwinsAcross(body, a, b, ta, tb)) return false;
  CFace* P = ta->Face();
  CFace* N = tb->Face();
  if (FacesShareEdge(body, P, N)) return false;
  GrownPair grown(P, N);
  if (!grown.sp || !grown.sn) return false;
  Meeting meet(grown.sp, grown.sn, m_looseEps);
  const CSurfSurfInt* r = meet.Curve();
  if (!r) return false;
  CCurve2d* k1 = r->pcurve1->Clone();
  CCurve2d* k2 = r->pcurve2->Clone();
  auto turned = [](CCurve2d* k, CCurve2d* along, bool atEnd) {
    CVec2<double> p = atEnd ? along->EndPoint() : along->StartPoint();
    CVec2<double> u = atEnd ? along->EndVt() : along->StartVt();
    CVec2<double> w = k->GetFirstDer(k->GetNearestT(p, g_DistEpsilon));
    return std::fabs(std::atan2(Cross(u, w), u.Dot(w))) > 1.5707963267948966;
  };
  if (turned(k1, ta->Curve(), false)) k1->Reverse();
  if (turned(k2, tb->Curve(), true)) k2->Reverse();
  auto insert = [&](CCoedgeEx* beside, CCurve2d* k, bool before) {
    CLoopEx* loop = beside->Loop();
    int at = beside->GetIndex() + (before ? 0 : 1);
    loop->InsertCoedge(at, new CCoedgeEx(k, false));
    CCoedgeEx* c = loop->GetCoedgeEx(at);
    CCoedgeEx* p = PrevOf(c);
    CCoedgeEx* n = NextOf(c);
    connectCoes(p, c, true);
    connectCoes(c, n, true);
    updateEdgeCurve(p);
    updateEdgeCurve(n);
    return c;
  };
  CCoedgeEx* c1 = insert(ta, k1, true);
  CCoedgeEx* c2 = insert(tb, k2, false);
  CEdge* edge = AddEdgeBetween(body, c1, c2, c2, false);
  roofEdgeName name;
  name.edgeType = RoofEdgeShared;
  WriteRoofEdgeName(edge, name);
  updateFaceSurface(P);
  updateFaceSurface(N);
  return true;
}

// The first and last neighbours joined where their surfaces meet beside the cone: a coedge on
// each along the intersection and one unnamed edge. Faces that already meet beside the cone
// (an edge of theirs ends where one of the two cone edges ends) are left alone.
void CRoofBuilder::joinEndFaces(CBrepBody* body, std::vector<coneEdge>& runs) {
  if (runs.empty() || !runs.front().prevCoedge || !runs.back().prevCoedge) return;
  CCoedgeEx* first = runs.front().prevCoedge;
  CCoedgeEx* pn = NextOf(first);
  CCoedgeEx* qn = NextOf(runs.back().prevCoedge);
  if (!InShell(body, pn) || !InShell(body, qn)) return;
  CFace* A = pn->Face();
  CFace* B = qn->Face();
  CEdge* eA = pn->Edge();
  CEdge* eB = qn->Edge();
  if (!eA || !eB || A == B || meetBesideCone(body, A, B, eA, eB)) return;
  Meeting meet(A->Surface(), B->Surface(), m_looseEps);
  if (!meet.list || !meet.list->curve) return;
  CCurve3d* c = meet.list->curve->Clone();
  ScopeGuard release([&] { ReleaseObject(c); });
  auto crosses = [&](const CEdge* e) {
    CCurvCurvIntersector cc;
    cc.SetDistEpsilon(m_looseEps);
    CCurve3dInt* hits = nullptr;
    cc.Intersect(c, e->Curve(), &hits);
    bool any = hits != nullptr;
    CCurvCurvIntersector::ClearCCurve3dInt(hits);
    return any;
  };
  if (!crosses(eA) && !crosses(eB)) return;
  CCurve2d* ca = CPreimageCurve2d::CreatePreimageCurve(A->Surface(), c, g_DistEpsilon);
  CCurve2d* cb = CPreimageCurve2d::CreatePreimageCurve(B->Surface(), c, g_DistEpsilon);
  if (!ca || !cb) {
    ReleaseObject(ca);
    ReleaseObject(cb);
    return;
  }
  if (!isLeftTurn(first->Curve(), ca)) ca->Reverse();
  CLoopEx* loopA = A->GetLoopEx(0);
  int atA = pn->GetIndex();
  loopA->InsertCoedge(atA, new CCoedgeEx(ca, false));
  CCoedgeEx* sideA = loopA->GetCoedgeEx(atA);
  if (!joinEndCoedge(sideA, true)) {
    ReleaseObject(cb);
    return;
  }
  CLoopEx* loopB = B->GetLoopEx(0);
  int atB = qn->GetIndex() + 1;
  loopB->InsertCoedge(atB, new CCoedgeEx(cb, false));
  CCoedgeEx* sideB = loopB->GetCoedgeEx(atB);
  if (!joinEndCoedge(sideB, false)) return;
  AddEdgeBetween(body, sideA, sideB, sideA, true);
}

// A coedge inserted by joinEndFaces joined on both sides; the twin of its predecessor (A side)
// or of its successor (B side) follows.
bool CRoofBuilder::joinEndCoedge(CCoedgeEx* c, bool predecessorTwin) {
  CCoedgeEx* p = PrevOf(c);
  CCoedgeEx* n = NextOf(c);
  if (!connectCoes(p, c, true) || !connectCoes(c, n, true)) return false;
  updateEdgeCurve(p);
  updateEdgeCurve(n);
  CCoedgeEx* t = (predecessorTwin ? p : n)->GetTwinCoedge();
  if (t) {
    CCoedgeEx* tp = PrevOf(t);
    connectCoes(tp, t, true);
    updateEdgeCurve(tp);
    updateEdgeCurve(t);
  }
  return true;
}

// A and B already share an edge that ends where eA or eB ends.
bool CRoofBuilder::meetBesideCone(const CBrepBody* body, const CFace* A, const CFace* B,
                                  const CEdge* eA, const CEdge* eB) {
  auto near = [&](const CVec3<double>& p, const CVec3<double>& q) {
    return (p - q).SquareLength() <= m_looseEps * m_looseEps;
  };
  for (int j = 0; j < body->EdgeCount(); ++j) {
    CEdge* e = body->GetEdge(j);
    CFace *f0 = e->GetFace(0), *f1 = e->GetFace(1);
    if (!e->Curve() || !((f0 == A && f1 == B) || (f0 == B && f1 == A))) continue;
    for (const CVec3<double>& p : {e->Curve()->StartPoint(), e->Curve()->EndPoint()})
      for (const CEdge* x : {eA, eB})
        if (near(p, x->Curve()->StartPoint()) || near(p, x->Curve()->EndPoint())) return true;
  }
  return false;
}

}  // namespace ormo
