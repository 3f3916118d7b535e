// Supply faces: planar triangles at the steps of the underside (edges named as offset joins)
// once the side walls stand. In the plumb modes a step whose neighbouring coedges on its far
// face cross is cut back to the crossing and closed by a triangle; in the square mode a step
// left open between two open boundary edges is closed by the triangle through them.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

const roofFaceName kSupplyName(-1, RoofFaceSupply, -1, 0, false, 0);

bool IsStep(const CEdge* edge) { return ReadRoofEdgeName(edge).edgeType == RoofEdgeOffsetJoin; }

bool SamePoint(const CVec3<double>& a, const CVec3<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

CVec3<double> LowerEnd(const CCurve3d* c) {
  return c->EndPoint().z <= c->StartPoint().z ? c->EndPoint() : c->StartPoint();
}

// The coedge runs along the curve: its pcurve and the curve's preimage start the same way.
void SetDirectionBy(CCoedgeEx* q, CSurface* surface, const CCurve3d* curve) {
  CCurve3d* copy = curve->Clone();
  CCurve2d* pre = CPreimageCurve2d::CreatePreimageCurve(surface, copy, g_DistEpsilon);
  copy->Free();
  if (!pre) return;
  CVec2<double> d = q->Curve()->StartVt() - pre->StartVt();
  q->SetEdgeSameDir(d.SquareLength() <= g_DistEpsilon * g_DistEpsilon);
  pre->Free();
}

// The triangle face through a's ends and b's lower end (its start only when strictly lower),
// one coedge per curve in the order a, b, c; null when a preimage fails.
CFace* Triangle(const CCurve3d* a, const CCurve3d* b, const CCurve3d* c) {
  CVec3<double> third = b->StartPoint().z < b->EndPoint().z ? b->StartPoint() : b->EndPoint();
  CPlane* plane = new CPlane;
  plane->Create3Point(a->StartPoint(), a->EndPoint(), third);
  CFace* face = new CFace(plane, false);
  CLoopEx* loop = new CLoopEx;
  for (const CCurve3d* k : {a, b, c}) {
    CCurve3d* copy = k->Clone();
    CCurve2d* pre = CPreimageCurve2d::CreatePreimageCurve(plane, copy, g_DistEpsilon);
    copy->Free();
    if (!pre) {
      loop->Free();
      face->Free();
      return nullptr;
    }
    loop->AddCurve(pre, -1, true, false);
  }
  face->AddLoop(loop, true);
  WriteRoofFaceName(face, kSupplyName);
  return face;
}

// A new edge on the curve with the given sides, carrying the default name.
int AddNamedEdge(CBrepBody* body, CCurve3d* curve, int f0, int c0, int f1, int c1) {
  CEdge* edge = new CEdge(curve, false);
  edge->SetSide(0, f0, 0, c0);
  if (f1 >= 0) edge->SetSide(1, f1, 0, c1);
  int index = body->AddEdge(edge);
  WriteRoofEdgeName(edge, roofEdgeName());
  return index;
}

// The edge curve of k rebuilt from its pcurve, kept in the old direction.
void RebuildEdge(CCoedgeEx* k) {
  CEdge* edge = k ? k->Edge() : nullptr;
  if (!edge || !k->Face() || !k->Curve()) return;
  CCurve3d* image = CImageCurve3d::CreateImageCurve(k->Curve(), k->Face()->Surface(), false);
  if (!image) return;
  if (edge->Curve() && CVec3Angle(image->StartVt(), edge->Curve()->StartVt()) > 1.5707963267948966)
    image->Reverse();
  edge->SetCurve(image);
}

// k is cut at X; the cut-off part becomes a new coedge beside it (after k when keepFirst is
// false, before it when true) bound to the body's edge on the same two points.
void SplitCoedge(CBrepBody* body, CCoedgeEx* k, const CVec3<double>& X, bool keepFirst) {
  if (!k || !k->Face() || !k->Curve()) return;
  CFace* face = k->Face();
  CSurface* S = face->Surface();
  CVec2<double> uv = S->GetNearestUV(X, g_DistEpsilon);
  double t = k->Curve()->GetNearestT(uv, g_DistEpsilon);
  CCurve2d* piece = k->Curve()->Clone();
  CLoopEx* loop = k->Loop();
  CCoedgeEx* fresh = nullptr;
  if (!keepFirst) {
    piece->SetStartT(t);
    fresh = new CCoedgeEx(piece, false);
    loop->InsertCoedge(k->GetIndex() + 1, fresh);
    k->Curve()->SetEndT(t);
  } else {
    piece->SetEndT(t);
    fresh = new CCoedgeEx(piece, false);
    loop->InsertCoedge(k->GetIndex(), fresh);
    k->Curve()->SetStartT(t);
  }
  RebuildEdge(k);
  CCurve3d* image = CImageCurve3d::CreateImageCurve(fresh->Curve(), S, false);
  if (!image) return;
  ScopeGuard release([&] { image->Free(); });
  double tol = body->DistEpsilon() + 1e-6;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* E = body->GetEdge(e);
    if (!E->Curve()) continue;
    CVec3<double> a = E->Curve()->StartPoint(), b = E->Curve()->EndPoint();
    bool same = (SamePoint(a, image->StartPoint(), tol) && SamePoint(b, image->EndPoint(), tol)) ||
                (SamePoint(a, image->EndPoint(), tol) && SamePoint(b, image->StartPoint(), tol));
    if (!same) continue;
    int side = E->IsSideEmpty(1) ? 1 : 0;
    E->SetSide(side, face->GetIndex(), 0, fresh->GetIndex());
    fresh->SetEdgeIndex(e);
    SetDirectionBy(fresh, S, E->Curve());
    return;
  }
  // No edge on the same points: the later validity checks judge the body.
}

}  // namespace

bool IsSupplyFaceName(const roofFaceName& name) {
  return name.edgeIndex < 0 && name.faceIndex < 0 &&
         (name.faceType == RoofFaceSupply || name.faceType == RoofFaceSide);
}

bool CRoofBuilder::genSupplyFacePlumb(CBrepBody*& body) {
  if (!body) return false;
  for (int i = 0; i < body->EdgeCount(); ++i) {
    CEdge* e = body->GetEdge(i);
    if (!IsStep(e) || e->IsSideEmpty(1) || !e->Curve()) continue;
    CCoedgeEx* c = e->GetCoedge(1);
    if (!c || !c->Loop()) continue;
    CCoedgeEx* p = static_cast<CCoedgeEx*>(c->GetPrevCoedge());
    CCoedgeEx* n = static_cast<CCoedgeEx*>(c->GetNextCoedge());
    if (!p || !n || p == n || !p->Edge() || !n->Edge()) continue;
    {
      CCurvCurvInt* list = nullptr;
      CCurvCurvIntersector cc;
      cc.m_distEpsilon = g_DistEpsilon;
      cc.Intersect(p->Curve(), n->Curve(), &list);
      bool cross = list != nullptr;
      CCurvCurvIntersector::ClearCurvCurvInt(list);
      if (!cross) continue;
    }
    bool wrap = p->GetIndex() != 0 && n->GetIndex() == 0;
    CCurve3dInt* meet = nullptr;
    CCurvCurvIntersector cc;
    cc.m_distEpsilon = g_DistEpsilon;
    cc.Intersect(p->Edge()->Curve(), n->Edge()->Curve(), &meet);
    if (!meet) continue;
    CVec3<double> X = meet->point1;
    double tp = meet->t1, tn = meet->t2;
    CCurvCurvIntersector::ClearCCurve3dInt(meet);
    CVec3<double> L = LowerEnd(e->Curve());
    CCoedgeEx* pt = p->GetTwinCoedge();
    CCoedgeEx* nt = n->GetTwinCoedge();
    int count = body->FaceCount();
    CCurve3d* K = nullptr;
    CCurve3d* line = nullptr;
    CFace* face = nullptr;
    if (!wrap) {
      K = p->Edge()->Curve()->Clone();
      K->Subdivide(tp, false);
      line = new CLine3d(L, X);
      face = Triangle(K, e->Curve(), line);
    } else {
      K = n->Edge()->Curve()->Clone();
      K->Subdivide(tn, true);
      line = new CLine3d(X, L);
      face = Triangle(K, line, e->Curve());
    }
    if (!face) {
      K->Free();
      line->Free();
      continue;
    }
    CSurface* plane = face->Surface();
    CLoopEx* loop = face->GetLoopEx(0);
    CCoedgeEx* k0 = loop->GetCoedgeEx(0);
    CCoedgeEx* k1 = loop->GetCoedgeEx(1);
    CCoedgeEx* k2 = loop->GetCoedgeEx(2);
    CCoedgeEx* twin = wrap ? nt : pt;
    int twinFace = twin && twin->Face() ? twin->Face()->GetIndex() : -1;
    int twinIndex = twin ? twin->GetIndex() : -1;
    k0->SetEdgeIndex(AddNamedEdge(body, K, twinFace, twinIndex, count, 0));
    // AddNamedEdge puts the twin's face on side 0 and the triangle on side 1.
    SetDirectionBy(k0, plane, K);
    CCoedgeEx* kStep = wrap ? k2 : k1;
    CCoedgeEx* kLine = wrap ? k1 : k2;
    kStep->SetEdgeIndex(i);
    e->SetSide(1, count, 0, kStep->GetIndex());
    SetDirectionBy(kStep, plane, e->Curve());
    kLine->SetEdgeIndex(AddNamedEdge(body, line, count, kLine->GetIndex(), -1, -1));
    SetDirectionBy(kLine, plane, line);
    CLoopEx* former = c->Loop();
    int cIndex = c->GetIndex();
    c->SetEdgeIndex(-1);
    body->AddFace(face);
    ShrinkFaceSurface(face);
    WriteRoofFaceName(face, wrap ? kSupplyName : roofFaceName(-1, RoofFaceSide, -1, 0, false, 0));
    if (!wrap) {
      SplitCoedge(body, nt, X, false);
      SplitCoedge(body, pt, X, false);
    } else {
      SplitCoedge(body, pt, X, true);
      SplitCoedge(body, nt, X, true);
    }
    former->DeleteCoedge(cIndex);
    connectCoes(p, n, true);
    RebuildEdge(p);
    RebuildEdge(n);
  }
  body->SetIsShell(false);
  return true;
}

bool CRoofBuilder::genSupplyFaceSquare(CBrepBody*& body) {
  if (!body) return false;
  const double tol = g_DistEpsilon;
  for (int i = 0; i < body->EdgeCount(); ++i) {
    CEdge* e = body->GetEdge(i);
    if (!IsStep(e) || !e->Curve()) continue;
    CVec3<double> A = e->Curve()->StartPoint(), B = e->Curve()->EndPoint();
    CEdge* e1 = nullptr;
    CEdge* e2 = nullptr;
    for (int j = 0; j < body->EdgeCount(); ++j) {
      CEdge* o = body->GetEdge(j);
      if (j == i || !o->Curve() || (!o->IsSideEmpty(0) && !o->IsSideEmpty(1))) continue;
      CVec3<double> s = o->Curve()->StartPoint(), t = o->Curve()->EndPoint();
      if (!e1 && (SamePoint(s, B, tol) || SamePoint(t, B, tol))) e1 = o;
      if (!e2 && (SamePoint(s, A, tol) || SamePoint(t, A, tol))) e2 = o;
    }
    // A step without open edges at both ends is left for the validity checks to judge.
    if (!e1 || !e2) continue;
    CVec3<double> C = SamePoint(e1->Curve()->EndPoint(), B, tol) ? e1->Curve()->StartPoint()
                                                                 : e1->Curve()->EndPoint();
    CPlane* plane = new CPlane;
    std::vector<CVec3<double>> points{A, B, C};
    plane->CreateByPoints(points);
    CVec2<double> a = plane->GetProjectivePoint(A), b = plane->GetProjectivePoint(B),
                  c = plane->GetProjectivePoint(C);
    CLoopEx* loop = new CLoopEx;
    loop->AddCurve(new CLine2d(a, b), -1, true, false);
    loop->AddCurve(new CLine2d(b, c), -1, true, false);
    loop->AddCurve(new CLine2d(c, a), -1, true, false);
    CFace* face = new CFace(plane, false);
    face->AddLoop(loop, true);
    WriteRoofFaceName(face, kSupplyName);
    int count = body->FaceCount();
    CEdge* sides[3] = {e, e1, e2};
    for (int k = 0; k < 3; ++k) {
      CEdge* edge = sides[k];
      int side = edge->IsSideEmpty(0) ? 0 : 1;
      edge->SetSide(side, count, 0, k);
      CCoedgeEx* q = loop->GetCoedgeEx(k);
      q->SetEdgeIndex(edge->GetIndex());
      if (k == 0)
        q->SetEdgeSameDir(true);
      else
        SetDirectionBy(q, plane, edge->Curve());
    }
    body->AddFace(face);
  }
  body->SetIsShell(false);
  return true;
}

}  // namespace ormo
