// The open boundary of a roof shell as ordered rings, the zero-fascia body (both shells cut back
// to z = 0 and joined by horizontal eave walls) and the mirror of a negative roof.

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

bool IsOpen(const CEdge* edge) { return edge->IsSideEmpty(0) || edge->IsSideEmpty(1); }

// Where the edge ends along its coedge.
CVec3<double> EndAlongCoedge(CEdge* edge) {
  CCoedgeEx* c = SomeCoedge(edge);
  bool along = !c || c->GetEdgeSameDir();
  return along ? edge->Curve()->EndPoint() : edge->Curve()->StartPoint();
}

bool Follows(CEdge* e, CEdge* d, double tol) {
  CVec3<double> end = EndAlongCoedge(d);
  double t2 = tol * tol;
  return (end - e->Curve()->StartPoint()).SquareLength() <= t2 ||
         (end - e->Curve()->EndPoint()).SquareLength() <= t2;
}

bool FirstCrossing(CCurve2d* a, CCurve2d* b, double& ta, double& tb) {
  CCurvCurvIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  CCurvCurvInt* list = nullptr;
  intersector.Intersect(a, b, &list);
  if (!list) return false;
  ta = list->t1;
  tb = list->t2;
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  return true;
}

}  // namespace

bool CRoofBuilder::getOrderredOuterLoop(CBrepBody* body,
                                        std::vector<std::vector<CCoedgeEx*>>& loops) {
  if (!body) return false;
  std::vector<CEdge*> boundary;
  for (int e = 0; e < body->EdgeCount(); ++e)
    if (IsOpen(body->GetEdge(e)) && !body->GetEdge(e)->IsOrphan())
      boundary.push_back(body->GetEdge(e));
  const double tol = body->DistEpsilon() + 1e-6;
  std::vector<bool> visited(boundary.size(), false);
  std::vector<std::vector<CEdge*>> chains(1);
  size_t seen = 0;
  for (size_t pass = 0; seen < boundary.size() && pass <= 2 * boundary.size(); ++pass) {
    std::vector<CEdge*>& chain = chains.back();
    if (chain.empty()) {
      for (size_t i = 0; i < boundary.size(); ++i) {
        if (visited[i]) continue;
        chain.push_back(boundary[i]);
        visited[i] = true;
        ++seen;
        break;
      }
      continue;
    }
    CEdge* first = chain.front();
    CEdge* last = chain.back();
    for (size_t i = 0; i < boundary.size(); ++i) {
      if (visited[i]) continue;
      CEdge* e = boundary[i];
      bool closes = chain.size() >= 2 && Follows(e, last, tol) && Follows(first, e, tol);
      if (closes || Follows(e, last, tol)) {
        chain.push_back(e);
        visited[i] = true;
        ++seen;
        if (closes) chains.emplace_back();
        break;
      }
    }
  }
  // A ring that closed with its last edge found the start-a-new-chain step only if the closing
  // test fired; a two-edge ring or one whose last edge was taken as a plain follower is
  // closed here when its ends meet.
  std::vector<CEdge*>& tail = chains.back();
  if (!tail.empty() && Follows(tail.front(), tail.back(), tol)) chains.emplace_back();
  for (size_t k = 0; k + 1 < chains.size(); ++k) {
    std::vector<CCoedgeEx*> loop;
    for (CEdge* e : chains[k]) loop.push_back(SomeCoedge(e));
    loops.push_back(loop);
  }
  return true;
}

void CRoofBuilder::alignOffsetLoops(CBrepBody* top, CBrepBody* offset,
                                    std::vector<std::vector<CCoedgeEx*>>& topLoops,
                                    std::vector<std::vector<CCoedgeEx*>>& offsetLoops) {
  for (size_t k = 0; k < topLoops.size() && k < offsetLoops.size(); ++k) {
    if (topLoops[k].empty()) continue;
    int key = ReadRoofEdgeName(top->GetEdge(topLoops[k][0]->GetEdgeIndex())).edgeIndex;
    std::vector<CCoedgeEx*>& loop = offsetLoops[k];
    for (size_t j = 0; j < loop.size(); ++j) {
      if (ReadRoofEdgeName(offset->GetEdge(loop[j]->GetEdgeIndex())).edgeIndex != key) continue;
      std::rotate(loop.begin(), loop.begin() + j, loop.end());
      break;
    }
  }
}

bool CRoofBuilder::getBothOrderLoop(CBrepBody*& top, CBrepBody*& offset,
                                    std::vector<std::vector<CCoedgeEx*>>& topLoops,
                                    std::vector<std::vector<CCoedgeEx*>>& offsetLoops) {
  getOrderredOuterLoop(top, topLoops);
  getOrderredOuterLoop(offset, offsetLoops);
  if (!topLoops.empty() && !offsetLoops.empty())
    alignOffsetLoops(top, offset, topLoops, offsetLoops);
  return true;
}

// The ends are matched within the loose tolerance: over an arc the underside's outline comes
// from fitted intersections, and its ends stand up to a few 1e-6 mm off its neighbours'.
CEdge* CRoofBuilder::getEdgeByPostions(CBrepBody* body, CVec3<double> a, CVec3<double> b,
                                       bool& sameDir) {
  if (!body) return nullptr;
  double e2 = m_looseEps * m_looseEps;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if (!edge->Curve()) continue;
    CVec3<double> s = edge->Curve()->StartPoint(), t = edge->Curve()->EndPoint();
    if ((s - a).SquareLength() <= e2 && (t - b).SquareLength() <= e2) {
      sameDir = true;
      return edge;
    }
    if ((s - b).SquareLength() <= e2 && (t - a).SquareLength() <= e2) {
      sameDir = false;
      return edge;
    }
  }
  return nullptr;
}

// Every footprint edge of the shell is moved onto the plane z = 0 within its face, and its
// neighbours are trimmed to it (or, when one vanishes, the next one and the vanished edge is
// deleted).
void CRoofBuilder::cutZeroFasica(CBrepBody*& body) {
  if (!body) return;
  std::vector<CEdge*> outline;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if ((!edge->GetCoedge(0) || !edge->GetCoedge(1)) &&
        ReadRoofEdgeName(edge).edgeType == RoofEdgeBoundary)
      outline.push_back(edge);
  }
  CPlane ground;
  ground.Create(CVec3<double>(0, 0, 0), CVec3<double>(0, 0, 1));
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  for (CEdge* edge : outline) {
    if (!edge->Body()) continue;
    CCoedgeEx* c = SomeCoedge(edge);
    if (!c || !c->Face()) continue;
    CSurfSurfInt* list = nullptr;
    intersector.Intersect(c->Face()->Surface(), &ground, &list);
    if (!list || list->kind != 0 || !list->pcurve1) {
      CSurfSurfIntersector::ClearSurfSurfInt(list);
      continue;
    }
    CCurve2d* fresh = list->pcurve1->Clone();
    CSurfSurfIntersector::ClearSurfSurfInt(list);
    CVec2<double> a = c->Curve()->StartVt(), b = fresh->StartVt();
    if (std::fabs(std::atan2(b.x * a.y - a.x * b.y, a.x * b.x + a.y * b.y)) > kPi / 2)
      fresh->Reverse();
    c->SetCurve(fresh);
    joinZeroFascia(body, static_cast<CCoedgeEx*>(c->GetPrevCoedge()), c, true);
    joinZeroFascia(body, c, static_cast<CCoedgeEx*>(c->GetNextCoedge()), false);
    RebuildEdgeByImage(static_cast<CCoedgeEx*>(c->GetPrevCoedge()));
    RebuildEdgeByImage(c);
    RebuildEdgeByImage(static_cast<CCoedgeEx*>(c->GetNextCoedge()));
  }
}

// Joins a to b at their first crossing. When they do not cross, the coedge beyond the one
// that moved (b's next, or a's previous) is tried, and the coedge between is dropped with its
// edge.
void CRoofBuilder::joinZeroFascia(CBrepBody* body, CCoedgeEx* a, CCoedgeEx* b, bool previous) {
  if (!a || !b || a == b) return;
  double ta = 0, tb = 0;
  if (FirstCrossing(a->Curve(), b->Curve(), ta, tb)) {
    a->Curve()->SetEndT(ta);
    b->Curve()->SetStartT(tb);
    return;
  }
  CCoedgeEx* skipped = previous ? a : b;
  CCoedgeEx* beyond = static_cast<CCoedgeEx*>(previous ? a->GetPrevCoedge() : b->GetNextCoedge());
  CCoedgeEx* first = previous ? beyond : a;
  CCoedgeEx* second = previous ? b : beyond;
  if (!beyond || beyond == skipped || !FirstCrossing(first->Curve(), second->Curve(), ta, tb))
    return;
  first->Curve()->SetEndT(ta);
  second->Curve()->SetStartT(tb);
  if (skipped->GetEdgeIndex() >= 0) body->DeleteEdge(skipped->GetEdgeIndex());
}

CBrepBody* CRoofBuilder::genZeroFasciaBody(CBrepBody*& top, CBrepBody*& offset) {
  if (!top || !offset) return nullptr;
  std::vector<std::vector<CCoedgeEx*>> topLoops, offsetLoops;
  getOrderredOuterLoop(top, topLoops);
  getOrderredOuterLoop(offset, offsetLoops);
  alignOffsetLoops(top, offset, topLoops, offsetLoops);
  if (topLoops.size() != offsetLoops.size()) {
    m_error = kZeroFasciaBody;
    ReleaseAndForget(offset);
    ReleaseAndForget(top);
    return nullptr;
  }
  if (!addEaveWallsZeroFascia(top, offset, topLoops, offsetLoops) || !top->IsStrictlyValid()) {
    m_error = kZeroFasciaBody;
    ReleaseAndForget(offset);
    ReleaseAndForget(top);
  }
  return top;
}

// One side of an eave wall from corner `from` to corner `to`: an existing edge there, else a
// new line edge.
void CRoofBuilder::addEaveWallSide(CBrepBody* merged, CSurface* surface, CLoopEx* loop,
                                   const CVec3<double>& p, const CVec3<double>& q) {
  int faceIndex = merged->FaceCount();
  int position = loop->CoedgeCount();
  bool sameDir = true;
  if (CEdge* edge = getEdgeByPostions(merged, p, q, sameDir)) {
    CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(surface, edge->Curve(), m_eps);
    if (!pcurve) return;
    if (!sameDir) pcurve->Reverse();
    loop->AddCurve(pcurve, edge->GetIndex(), sameDir, false);
    int side = edge->IsSideEmpty(0) ? 0 : 1;
    edge->SetSide(side, faceIndex, 0, position);
    return;
  }
  CLine3d* line = new CLine3d(p, q);
  CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(surface, line, m_eps);
  if (!pcurve) {
    line->Free();
    return;
  }
  CEdge* edge = new CEdge(line, false);
  edge->SetSide(0, faceIndex, 0, position);
  int index = merged->AddEdge(edge);
  loop->AddCurve(pcurve, index, true, false);
}

// The strip between the two outlines at z = 0 is closed by one plane wall per pair of
// parallel outline edges; an offset edge without a parallel partner (a step) gets a
// triangle that leans on the current top edge. A pair of arcs (the two shells' outlines over a
// sloped arc edge) closes the band between them the same way; an arc without a partner fails.
bool CRoofBuilder::addEaveWallsZeroFascia(CBrepBody*& top, CBrepBody*& offset,
                                          std::vector<std::vector<CCoedgeEx*>>& topLoops,
                                          std::vector<std::vector<CCoedgeEx*>>& offsetLoops) {
  if (!top || !offset) return false;
  // The loops hold coedges of the two shells as they stand; read what the walls need first.
  struct Side {
    CVec3<double> start, end;
    int type;
    int edgeIndex;
  };
  auto sideOf = [](CBrepBody* body, CCoedgeEx* c) {
    CEdge* e = body->GetEdge(c->GetEdgeIndex());
    CCurve3d* curve = e->Curve();
    Side s{curve->StartPoint(), curve->EndPoint(), curve->Type(), ReadRoofEdgeName(e).edgeIndex};
    if (!c->GetEdgeSameDir()) std::swap(s.start, s.end);
    return s;
  };
  std::vector<std::vector<Side>> tops, offsets;
  for (auto& loop : topLoops) {
    tops.emplace_back();
    for (CCoedgeEx* c : loop) tops.back().push_back(sideOf(top, c));
  }
  for (auto& loop : offsetLoops) {
    offsets.emplace_back();
    for (CCoedgeEx* c : loop) offsets.back().push_back(sideOf(offset, c));
  }
  for (int f = 0; f < offset->FaceCount(); ++f) offset->GetFace(f)->Reverse();
  top->MergeBody(offset);
  ReleaseAndForget(offset);
  for (size_t k = 0; k < tops.size(); ++k) {
    size_t i = 0;
    for (const Side& o : offsets[k]) {
      // Lines, or two arcs (plane curves over concentric arcs) whose strip is a flat band.
      if (i >= tops[k].size() || o.type != tops[k][i].type ||
          (o.type != kCurve3dLine && o.type != kCurve3dPlaneCurve))
        return false;
      const Side& t = tops[k][i];
      std::vector<CVec3<double>> corners{o.start, o.end};
      // Paired edges run the same way along the strip (their tangents taken along the
      // coedges, so that the curves' own directions do not matter).
      CVec3<double> ot = o.end - o.start, tt = t.end - t.start;
      bool pair = std::fabs(ot.Dot(tt) / (ot.Length() * tt.Length()) - 1.0) < g_ParallelEpsilon;
      if (pair) {
        corners.push_back(t.end);
        corners.push_back(t.start);
      } else {
        bool startNearer = (t.start - o.start).Length() < (t.end - o.start).Length();
        corners.push_back(startNearer ? t.start : t.end);
      }
      CPlane* plane = new CPlane;
      plane->CreateByPoints(corners.data(), static_cast<int>(corners.size()));
      CFace* face = new CFace(plane, false);
      CLoopEx* loop = new CLoopEx;
      for (size_t s = 0; s < corners.size(); ++s)
        addEaveWallSide(top, plane, loop, corners[s], corners[(s + 1) % corners.size()]);
      loop->CalDistEpsilon();
      face->AddLoop(loop, true);
      face->SetSameDir(true);
      top->AddFace(face);
      WriteRoofFaceName(face, roofFaceName(-1, RoofFaceEave, t.edgeIndex, 0, false, 0));
      if (pair) ++i;
    }
  }
  int faces = top->FaceCount();
  top->MergeFaces(g_DistEpsilon, g_AngleEpsilon);
  top->MergeEdges(g_DistEpsilon, g_AngleEpsilon);
  if (top->FaceCount() != faces) handleMergeNaming(top);
  top->SetClosed(true);
  return true;
}

// A negative roof is built upward; it is reflected in the horizontal plane through its
// lowest point, which keeps that point in place.
void CRoofBuilder::handleMirror(CBrepBody*& body) {
  if (!m_negativeRoof || !body) return;
  double zmin = body->Box().min.z;
  CMatrix4<double> m;
  m(2, 2) = -1;
  m(3, 2) = 2 * zmin;
  body->Transform(m);
}

}  // namespace ormo
