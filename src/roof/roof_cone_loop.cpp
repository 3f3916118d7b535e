// The cone loop put in order after the stitching: curves turned to run round the loop, one
// sliver dropped, neighbours trimmed to meet, the loop closed at the cone's top or across its
// seam, and installed as the cone face's only loop.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

// The hits of two planar curves, released with the holder.
struct Hits {
  CCurvCurvInt* list = nullptr;
  Hits(const CCurve2d* a, const CCurve2d* b, double eps) {
    CCurvCurvIntersector cc;
    cc.SetDistEpsilon(eps);
    if (a && b) cc.Intersect(a, b, &list);
  }
  ~Hits() { CCurvCurvIntersector::ClearCurvCurvInt(list); }
  Hits(const Hits&) = delete;
  Hits& operator=(const Hits&) = delete;
  int Count() const {
    int n = 0;
    for (const CCurvCurvInt* r = list; r; r = r->next) ++n;
    return n;
  }
};

CCoedge* Pred(const CLoop* loop, int k) {
  int n = loop->CoedgeCount();
  return loop->GetCoedge((k + n - 1) % n);
}
CCoedge* Succ(const CLoop* loop, int k) { return loop->GetCoedge((k + 1) % loop->CoedgeCount()); }

void TrimPair(CCurve2d* p, CCurve2d* c, const CCurvCurvInt* hit) {
  p->SetEndT(hit->t1);
  c->SetStartT(hit->t2);
}

}  // namespace

// Steps shared by both variants: curves that meet their predecessor after their successor are
// turned round, then the first sliver (a curve that misses a neighbour while the neighbours
// meet each other) is dropped, never one next to the footprint arc.
void CRoofBuilder::orderConeLoop(CLoopEx* loop, std::vector<coneEdge>& runs) {
  int count = loop->CoedgeCount();
  // The meeting of c with its successor, found at step k, is that of the successor with its
  // predecessor at step k + 1 unless c was turned round in between: each pair of the loop's
  // fitted curves is intersected once where it can be.
  struct FirstHit {
    bool found = false;
    double t2 = 0;  // on the second curve
  } carried;
  bool carriedValid = false;
  for (int k = 1; k < count; ++k) {
    CCurve2d* c = loop->GetCurve(k);
    FirstHit before = carried;
    if (!carriedValid) {
      Hits hits(Pred(loop, k)->Curve(), c, m_looseEps);
      before = {hits.list != nullptr, hits.list ? hits.list->t2 : 0.0};
    }
    Hits after(c, Succ(loop, k)->Curve(), m_looseEps);
    carried = {after.list != nullptr, after.list ? after.list->t2 : 0.0};
    carriedValid = true;
    if (before.found && after.list && after.list->t1 < before.t2) {
      c->Reverse();
      carriedValid = false;
    }
  }
  // Whether curve k meets its successor, found once per pair (nothing changes in this loop
  // until a sliver goes, which ends it).
  std::vector<int> meetsNext(count, -1);
  auto meets = [&](int k) {
    if (meetsNext[k] < 0) {
      Hits hits(loop->GetCurve(k), Succ(loop, k)->Curve(), m_looseEps);
      meetsNext[k] = hits.list != nullptr;
    }
    return meetsNext[k] == 1;
  };
  for (int k = 0; k < count && count > 2; ++k) {
    // A sliver: its neighbours meet each other while it misses one of them.
    Hits pn(Pred(loop, k)->Curve(), Succ(loop, k)->Curve(), m_looseEps);
    if (!pn.list || (meets((k + count - 1) % count) && meets(k))) continue;
    if (k == 1 || k == count - 1 || k == 0) return;
    CCoedge* sliver = loop->GetCoedge(k);
    for (coneEdge& run : runs)
      if (run.coneCoedge == sliver) {
        run.state = ConeEdgeDropped;
        break;
      }
    loop->DeleteCoedge(k);
    return;
  }
}

// Both ends of every coedge after the arc joined to their neighbours.
void CRoofBuilder::reconnectConeLoop(CLoopEx* loop, int from) {
  for (int k = from; k < loop->CoedgeCount(); ++k) {
    connectCoes(Pred(loop, k), loop->GetCoedge(k), true);
    connectCoes(loop->GetCoedge(k), Succ(loop, k), true);
  }
}

// The point of a cone curve at parameter t lies on face F (inside or on its boundary).
bool CRoofBuilder::conePointOnFace(const CFace* cone, const CCurve2d* c, double t, const CFace* F) {
  if (!F || !F->Surface()) return false;
  CVec3<double> p = cone->Surface()->GetPoint(c->GetPoint(t));
  CSurfaceMindist dist(F->Surface(), false);
  if (!dist.SetQueryPoint(p)) return false;
  CPolygon* polygon = F->CreateFacePolygon();
  if (!polygon) return false;
  ScopeGuard release([&] { ReleaseObject(polygon); });
  CPositionJudge judge;
  EnPtPosition where = judge.GetPointPolygonPosition(dist.GetParam(), polygon, g_DistEpsilon);
  return where == kPtInside || where == kPtOnBoundary;
}

// A concave pair p, c: trimmed at their only crossing, or at the only one of several that lies
// on the guide face; otherwise joined at their nearest ends.
void CRoofBuilder::joinConcavePair(const CFace* cone, CCoedge* p, CCoedge* c, const CFace* guide,
                                   bool onSecond) {
  Hits hits(p->Curve(), c->Curve(), m_looseEps);
  const CCurvCurvInt* use = nullptr;
  if (hits.Count() == 1) {
    use = hits.list;
  } else if (hits.list && guide) {
    int counted = 0;
    for (const CCurvCurvInt* r = hits.list; r; r = r->next) {
      bool on = onSecond ? conePointOnFace(cone, c->Curve(), r->t2, guide)
                         : conePointOnFace(cone, p->Curve(), r->t1, guide);
      if (on) {
        ++counted;
        use = r;
      }
    }
    if (counted != 1) use = nullptr;
  }
  if (use)
    TrimPair(p->Curve(), c->Curve(), use);
  else
    connectCoesMinT(p, c);
}

// The concave joining: pair by pair along the records, guided by the faces on either side.
void CRoofBuilder::joinConcaveConeLoop(const CFace* cone, CLoopEx* loop,
                                       const std::vector<coneEdge>& runs) {
  int n = static_cast<int>(runs.size());
  for (int j = 0; j <= std::max(0, n - 2); ++j) {
    if (j + 1 >= loop->CoedgeCount()) break;
    CCoedge* c = loop->GetCoedge(j + 1);
    CCoedge* p = Pred(loop, j + 1);
    CCoedge* s = Succ(loop, j + 1);
    const CFace* before = j >= 2 ? runs[j - 1].face : nullptr;
    const CFace* after = j <= n - 3 ? runs[j + 1].face : nullptr;
    // The point of the pair (c, s) is read on c: c is the first curve there.
    joinConcavePair(cone, p, c, before, true);
    joinConcavePair(cone, c, s, after, false);
  }
}

// The loop closed where the neighbours leave the cone: at its top (the rectangle's top side
// goes in after the last record that is not stitched), or across the seam by lines up the
// U = 0 and U = 2 pi r sides and along the top. False when there is nothing to close from.
bool CRoofBuilder::closeConeLoop(CFace* cone, CLoopEx* loop, const std::vector<coneEdge>& runs) {
  if (runs.empty() || !runs.front().prevCoedge) return false;
  const CBevel* surface = static_cast<const CBevel*>(cone->Surface());
  double h = surface->GetHeight();
  CCoedgeEx* after = static_cast<CCoedgeEx*>(runs.front().prevCoedge->GetNextCoedge());
  CEdge* e = after ? after->Edge() : nullptr;
  const CCurve3d* curve = e ? e->Curve() : nullptr;
  if (curve && (DoubleIsEqual(curve->StartPoint().z, h, g_DistEpsilon) ||
                DoubleIsEqual(curve->EndPoint().z, h, g_DistEpsilon))) {
    int m = -1;
    for (size_t k = 0; k < runs.size(); ++k)
      if (runs[k].state != ConeEdgeStitched) m = static_cast<int>(k);
    CLoop* rectangle = cone->GetLoop(0);
    if (rectangle && rectangle != loop && rectangle->CoedgeCount() > 2)
      loop->InsertCurve(m + 1, rectangle->GetCurve(2)->Clone(), false);
    return true;
  }
  double radius = 0, apex = 0;
  double turn = surface->IsCircular(radius, apex) ? kTwoPi * radius : surface->GetRangeU().high;
  CInterval<double> span(std::min(-1.0, h + 1), std::max(-1.0, h + 1));
  CLine2d* l1 = new CLine2d(CVec2<double>(turn, 0), CVec2<double>(0, 1), span);
  CLine2d* l0 = new CLine2d(CVec2<double>(0, 0), CVec2<double>(0, 1), span);
  ScopeGuard release([&] {
    ReleaseObject(l1);
    ReleaseObject(l0);
  });
  int upAt = -1;
  if (loop->CoedgeCount() > 1) {
    CCurve2d* c1 = loop->GetCurve(1);
    Hits hit(c1, l1, m_looseEps);
    if (hit.list) {
      c1->SetEndT(hit.list->t1);
      CVec2<double> p = c1->EndPoint();
      loop->InsertCurve(2, new CLine2d(p, CVec2<double>(p.x, h)), false);
      upAt = 2;
    }
  }
  int last = loop->CoedgeCount() - 1;
  CCurve2d* cl = loop->GetCurve(last);
  Hits hit(cl, l0, m_looseEps);
  if (hit.list) {
    cl->SetStartT(hit.list->t1);
    CVec2<double> q = cl->StartPoint();
    loop->InsertCurve(last, new CLine2d(CVec2<double>(q.x, h), q), false);
    if (upAt >= 0) {
      CVec2<double> a = loop->GetCurve(upAt)->EndPoint();
      CVec2<double> b = loop->GetCurve(last)->StartPoint();
      loop->InsertCurve(upAt + 1, new CLine2d(a, b), false);
    }
  }
  return true;
}

void CRoofBuilder::stitchConvexCone_correctCone(CFace*& coneFace, std::vector<coneEdge>& runs) {
  if (!coneFace || coneFace->LoopCount() < 2) return;
  CLoopEx* loop = coneFace->GetLoopEx(1);
  orderConeLoop(loop, runs);
  reconnectConeLoop(loop, 1);
  if (!loop->IsClosed()) {
    if (!closeConeLoop(coneFace, loop, runs)) return;  // both loops stay on the face
    if (!loop->IsClosed()) reconnectConeLoop(loop, 0);
  }
  coneFace->DeleteLoop(0);
  trimConeLoop(coneFace->GetLoopEx(0));
}

void CRoofBuilder::stitchConcaveCone_correctCone(CFace*& coneFace, CLoopEx*& coneLoop,
                                                 std::vector<coneEdge>& runs) {
  if (!coneFace || !coneLoop) return;
  orderConeLoop(coneLoop, runs);
  joinConcaveConeLoop(coneFace, coneLoop, runs);
  if (coneLoop->IsClosed()) {
    coneFace->DeleteLoop(0);
    coneFace->AddLoop(coneLoop, true);
    return;
  }
  closeConeLoop(coneFace, coneLoop, runs);
  reconnectConeLoop(coneLoop, 0);
  coneFace->DeleteLoop(0);
  coneFace->SetLoop(0, coneLoop);
}

// Neighbours that still cross are cut at their crossing (of two, the one first along the
// predecessor); then each coedge is joined to its successor.
void CRoofBuilder::trimConeLoop(CLoopEx* loop) {
  if (!loop) return;
  loop->ClearValidStates();
  if (loop->IsStrictlyValid()) return;
  int count = loop->CoedgeCount();
  for (int k = 0; k < count; ++k) {
    CCoedge* c = loop->GetCoedge(k);
    if (k > 0) {
      CCoedge* p = loop->GetCoedge(k - 1);
      CCurvCurvIntersector cc;
      cc.SetDistEpsilon(g_DistEpsilon);
      cc.SetParallelEpsilon(g_ParallelEpsilon);
      CCurvCurvInt* list = nullptr;
      ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(list); });
      cc.Intersect(p->Curve(), c->Curve(), &list);
      if (list && list->next) {
        const CCurvCurvInt* use = list->next->t1 < list->t1 ? list->next : list;
        TrimPair(p->Curve(), c->Curve(), use);
      } else if (list && list->kind == 0) {
        TrimPair(p->Curve(), c->Curve(), list);
      }
    }
    connectCoesMinT(c, Succ(loop, k));
  }
}

}  // namespace ormo
