// The target shell's boundary loops (its free edges walked head to tail) and the three
// projections: the target boundary along the attach direction onto the attach face's plane,
// the target boundary orthogonally onto a plane, and a face's own loops onto a plane.
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

bool IsBoundaryEdge(const CEdge* edge) {
  // An orphan (both sides empty) belongs to no face: it bounds nothing.
  return edge && edge->Curve() && (edge->IsSideEmpty(0) != edge->IsSideEmpty(1));
}

bool Contains(const std::vector<std::vector<CEdge*>>& loops, const CEdge* edge) {
  for (const auto& loop : loops)
    for (const CEdge* e : loop)
      if (e == edge) return true;
  return false;
}

// Does next run against the walk? The walk stands at the end of cur (at its start when cur was
// itself walked backwards); next runs along the walk when it starts there.
bool RunsAgainstWalk(const CEdge* cur, const CEdge* next, bool prevReversed, double tol) {
  if (!cur || !next || cur == next) return false;
  const CVec3<double> at = prevReversed ? cur->Curve()->StartPoint() : cur->Curve()->EndPoint();
  return (at - next->Curve()->StartPoint()).SquareLength() > tol * tol;
}

// The loops filed by decreasing absolute area as one polygon: the largest is the outer loop,
// made counter-clockwise, the others holes, made clockwise. Takes the loops over.
CPolygon* PolygonOfLoopsByArea(const std::vector<CLoop*>& loops) {
  std::multimap<double, CLoop*> byArea;
  for (CLoop* loop : loops) byArea.emplace(std::fabs(loop->Area()), loop);
  auto* polygon = new CPolygon();
  bool outer = true;
  for (auto it = byArea.rbegin(); it != byArea.rend(); ++it) {
    CLoop* loop = it->second;
    const int sign = loop->ClockSign();
    if (outer ? sign == kClockwise : sign == kCounterClockwise) loop->Reverse();
    polygon->AddLoop(loop, true);
    outer = false;
  }
  polygon->CalLoopDistEpsilon();
  return polygon;
}

}  // namespace

bool GAttachmentBuilder::CalcBoundaryEdgesOfTargetShell() {
  if (!m_targetBoundaryEdges.empty() && !m_targetBoundaryEdgeReversed.empty() &&
      m_targetBoundaryEdges.size() == m_targetBoundaryEdgeReversed.size())
    return true;
  m_targetBoundaryEdges.clear();
  m_targetBoundaryEdgeReversed.clear();
  if (!m_targetShell || m_targetShell->IsClosed()) return false;
  GetShellBoundaryEdges(m_targetShell, m_targetBoundaryEdges, m_targetBoundaryEdgeReversed);

  if (m_targetProjectBoundary) m_targetProjectBoundary->Free();
  m_targetProjectBoundary = nullptr;
  m_prjCoedgeToTargetEdge.clear();
  const CSurface* surface = m_attachFace ? m_attachFace->Surface() : nullptr;
  if (!surface || surface->Type() != kSurfacePlane) return false;
  m_targetProjectBoundary =
      CreatTargetShellOrientProjectBoundary(static_cast<const CPlane*>(surface), m_attachDir, true);
  return m_targetProjectBoundary && !m_targetProjectBoundary->Degenerated(10, 1e-12) &&
         m_targetProjectBoundary->IsValid(kAttachValidMask);
}

bool GAttachmentBuilder::GetShellBoundaryEdges(const CBrepBody* shell,
                                               std::vector<std::vector<CEdge*>>& loops,
                                               std::vector<std::vector<bool>>& reversed) {
  if (!shell) return false;
  const double tol = shell->DistEpsilon();
  // A walk that neither returns to its first edge nor ends (a non-manifold boundary) stops
  // after as many steps as the shell has edges.
  const int maxSteps = shell->EdgeCount();
  while (CEdge* first = GetFirstBoundaryEdge(shell, loops)) {
    std::vector<CEdge*> loop{first};
    std::vector<bool> flags{false};
    CEdge* cur = first;
    bool prevReversed = false;
    bool atEnd = true;
    for (int step = 0; step < maxSteps; ++step) {
      CEdge* next = GetNextBoundaryEdge(cur, shell, atEnd);
      if (!next || next == first) break;
      const bool rev = RunsAgainstWalk(cur, next, prevReversed, tol);
      loop.push_back(next);
      flags.push_back(rev);
      atEnd = !rev;
      prevReversed = rev;
      cur = next;
    }
    loops.push_back(std::move(loop));
    reversed.push_back(std::move(flags));
  }
  return true;
}

CEdge* GAttachmentBuilder::GetFirstBoundaryEdge(const CBrepBody* shell,
                                                const std::vector<std::vector<CEdge*>>& loops) {
  for (int i = 0; i < shell->EdgeCount(); ++i) {
    CEdge* edge = shell->GetEdge(i);
    if (IsBoundaryEdge(edge) && !Contains(loops, edge)) return edge;
  }
  return nullptr;
}

CEdge* GAttachmentBuilder::GetNextBoundaryEdge(CEdge* edge, const CBrepBody* shell, bool atEnd) {
  std::vector<int> ids;
  if (atEnd)
    FindAdjacentEdges_EndVtx(edge, ids);
  else
    FindAdjacentEdges_StartVtx(edge, ids);
  for (int id : ids) {
    CEdge* next = shell->GetEdge(id);
    if (next != edge && IsBoundaryEdge(next)) return next;
  }
  return nullptr;
}

namespace {

// Turns about one vertex of a boundary edge (its end, or its start) across the faces of its
// fan, recording the edge of every coedge met, and ends with the boundary edge on the other
// side. Each step goes from a coedge that reaches the vertex to the one of the same loop that
// leaves it (or back, about a start vertex), then across to the twin.
void TurnAboutVertex(const CEdge* edge, bool towardsEnd, std::vector<int>& edgeIds) {
  if (!edge) return;
  CCoedgeEx* k = edge->GetCoedge(edge->IsSideEmpty(0) ? 1 : 0);
  if (!k) return;
  const bool forward = k->GetEdgeSameDir() == towardsEnd;
  auto step = [forward](CCoedge* c) { return forward ? c->GetNextCoedge() : c->GetPrevCoedge(); };
  // A closed fan (a vertex inside the shell) is not met from a boundary edge of a manifold
  // shell; the bound keeps a broken one from turning for ever.
  const CBrepBody* body = edge->Body();
  const int maxSteps = body ? body->EdgeCount() + 1 : 0;
  CCoedge* x = step(k);
  for (int n = 0; x && n < maxSteps; ++n) {
    CCoedgeEx* t = AsCoedgeEx(x)->GetTwinCoedge();
    if (!t) {
      edgeIds.push_back(AsCoedgeEx(x)->GetEdgeIndex());
      return;
    }
    edgeIds.push_back(t->GetEdgeIndex());
    x = step(t);
  }
}

}  // namespace

bool GAttachmentBuilder::FindAdjacentEdges_EndVtx(CEdge* edge, std::vector<int>& edgeIds) {
  TurnAboutVertex(edge, true, edgeIds);
  return true;
}

bool GAttachmentBuilder::FindAdjacentEdges_StartVtx(CEdge* edge, std::vector<int>& edgeIds) {
  TurnAboutVertex(edge, false, edgeIds);
  return true;
}

namespace {

// How one boundary loop becomes a planar loop.
struct LoopProjection {
  std::function<CCurve2d*(const CCurve3d*)> project;  // a new curve, null on failure
  bool dropPoints;                                    // leave out curves that project to a point
  bool counterClockwise;  // turn each loop counter-clockwise once complete
};

// The boundary loops as one polygon (PolygonOfLoopsByArea): every edge curve projected and
// reversed where it runs against the walk. entries gets each projected coedge with its edge.
// Null, with nothing in entries, as soon as a curve fails to project.
CPolygon* ProjectBoundaryLoops(const std::vector<std::vector<CEdge*>>& loops,
                               const std::vector<std::vector<bool>>& reversed,
                               const LoopProjection& how,
                               std::vector<std::pair<CCoedge*, CEdge*>>& entries) {
  std::vector<CLoop*> planar;
  planar.reserve(loops.size());
  ScopeGuard releaseLoops([&] { DestroyObjects(planar); });
  std::vector<std::pair<CCoedge*, CEdge*>> made;
  for (size_t i = 0; i < loops.size(); ++i) {
    planar.push_back(new CLoop());
    CLoop* loop = planar.back();
    for (size_t j = 0; j < loops[i].size(); ++j) {
      CCurve2d* c2 = how.project(loops[i][j]->Curve());
      if (!c2) return nullptr;
      // An edge along the projection direction bounds no area.
      if (how.dropPoints && std::fabs(c2->Length()) <= g_DistEpsilon) {
        c2->Free();
        continue;
      }
      if (j < reversed[i].size() && reversed[i][j]) c2->Reverse();
      loop->AddCurve(c2, false);
      made.emplace_back(loop->GetCoedge(loop->CoedgeCount() - 1), loops[i][j]);
    }
    if (how.counterClockwise && loop->ClockSign() == kClockwise) loop->Reverse();
  }
  CPolygon* polygon = PolygonOfLoopsByArea(planar);
  planar.clear();
  entries = std::move(made);
  return polygon;
}

}  // namespace

CPolygon* GAttachmentBuilder::CreatTargetShellOrientProjectBoundary(const CPlane* plane,
                                                                    CVec3<double> dir,
                                                                    bool record) {
  if (!plane || m_targetBoundaryEdges.empty() || m_targetBoundaryEdgeReversed.empty() ||
      m_targetBoundaryEdges.size() != m_targetBoundaryEdgeReversed.size())
    return nullptr;
  CCoord3<double> frame;
  CCoord3FromOriginXY(frame, plane->Pos(), plane->DirU(), plane->DirV());
  const LoopProjection along{
      [&](const CCurve3d* c) { return OrientProjectCurve3d(c, frame, dir, true); }, true, false};
  // The map is filled only once every curve has projected, so that a failure leaves no entry
  // naming a released coedge.
  std::vector<std::pair<CCoedge*, CEdge*>> entries;
  CPolygon* polygon =
      ProjectBoundaryLoops(m_targetBoundaryEdges, m_targetBoundaryEdgeReversed, along, entries);
  if (polygon && record)
    for (const auto& entry : entries) m_prjCoedgeToTargetEdge[entry.first] = entry.second;
  return polygon;
}

CPolygon* GAttachmentBuilder::CreatTargetShellProjectBoundary(const CPlane* plane) {
  if (!plane || m_targetBoundaryEdges.empty() || m_targetBoundaryEdgeReversed.empty() ||
      m_targetBoundaryEdges.size() != m_targetBoundaryEdgeReversed.size())
    return nullptr;
  const LoopProjection orthogonal{[plane](const CCurve3d* c) { return c->ProjectToPlane(plane); },
                                  false, true};
  std::vector<std::pair<CCoedge*, CEdge*>> entries;
  return ProjectBoundaryLoops(m_targetBoundaryEdges, m_targetBoundaryEdgeReversed, orthogonal,
                              entries);
}

CPolygon* GAttachmentBuilder::CreatProjectPolygon(const CFace* face, const CPlane* plane) {
  if (!face || !plane) return nullptr;
  const CBrepBody* body = face->Body();
  auto* polygon = new CPolygon();
  ScopeGuard releasePolygon([&] { polygon->Free(); });
  for (int l = 0; l < face->LoopCount(); ++l) {
    const CLoop* own = face->GetLoop(l);
    CLoop* loop = polygon->GetLoop(polygon->AddLoop(new CLoop(), true));
    for (int k = 0; k < own->CoedgeCount(); ++k) {
      const CCoedgeEx* coedge = AsCoedgeEx(own->GetCoedge(k));
      const CEdge* edge = body ? body->GetEdge(coedge->GetEdgeIndex()) : nullptr;
      if (!edge || !edge->Curve()) continue;
      CCurve2d* c2 = edge->Curve()->ProjectToPlane(plane);
      if (!c2) continue;
      if (!coedge->GetEdgeSameDir()) c2->Reverse();
      loop->AddCurve(c2, false);
    }
    if (loop->ClockSign() != own->ClockSign()) loop->Reverse();
  }
  polygon->CalLoopDistEpsilon();
  releasePolygon.Dismiss();
  return polygon;
}

}  // namespace ormo
