// The two runs and what follows the event loop: heights of the skeleton nodes and their 3-D
// placement, next to vertical faces by plane intersections.
//
// The height of a node is its horizontal distance from the line of its event edge times the
// tangent of that edge's slope angle. Next to a vertical face that rule gives no useful height,
// and the node is placed where the planes of its faces meet.

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/plane.h"
#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

bool IsVertical(const ssEdge* e) { return e && e->source && e->source->vertical; }

bool IsVerticalFace(const ssFace* face) { return face->source && face->source->vertical; }

double Distance3d(const ssVertex* x, const ssVertex* y) {
  return (x->point3d - y->point3d).Length();
}

void Release(CPlane*& plane) {
  if (plane) plane->Free();
  plane = nullptr;
}

void Release(CCurve3d*& curve) {
  if (curve) curve->Free();
  curve = nullptr;
}

CVec3<double> Project(const CPlane* plane, const CVec3<double>& p) {
  return plane->GetPoint(plane->GetProjectivePoint(p));
}

// A copy of the curve of the first intersection record of two planes, when that record is a
// curve; null otherwise. The caller frees it.
CCurve3d* FirstPlaneCurve(const CPlane* a, const CPlane* b) {
  CSurfSurfIntersector inter;
  inter.SetDistEpsilon(g_DistEpsilon);
  CSurfSurfInt* list = nullptr;
  inter.Intersect(a, b, &list);
  CCurve3d* curve = nullptr;
  if (list && list->kind == 0 && list->curve) curve = list->curve->Clone();
  CSurfSurfIntersector::ClearSurfSurfInt(list);
  return curve;
}

// The point of the curve at its first intersection with the plane. An overlap (the curve lying
// in the plane) counts only when acceptOverlap is set.
bool CurveMeetsPlane(const CCurve3d* curve, const CPlane* plane, bool acceptOverlap,
                     CVec3<double>& X) {
  CCurvSurfIntersector inter;
  inter.SetDistEpsilon(g_DistEpsilon);
  CCurvSurfInt* list = nullptr;
  inter.Intersect(curve, plane, &list);
  bool found = list && (acceptOverlap || list->kind != 1);
  if (found) X = curve->GetPoint(list->t);
  CCurvSurfIntersector::ClearCurvSurfInt(list);
  return found;
}

// The curve is not parallel to the plane: (t·n)^2 > |t|^2 |n|^2 tol^2.
bool CrossesPlane(const CCurve3d* curve, const CPlane* plane, double tol) {
  CVec3<double> t = curve->StartVt();
  CVec3<double> n = plane->GetNormal();
  double tn = t.Dot(n);
  return tn * tn > t.SquareLength() * n.SquareLength() * tol * tol;
}

CVec3<double> NearestOnCurve(const CCurve3d* curve, const CVec3<double>& p) {
  CCurve3dMindist dist(curve, false);
  dist.SetQueryPoint(p);
  return dist.GetPoint();
}

}  // namespace

bool Engine::ExtractSkeleton(double maxHeight) {
  m_maxHeight = maxHeight;
  InitEvents();
  QueueInitialSplitLists();
  ProcessEvents();
  const bool placed = ComputeHeights();
  BuildFaces();
  return placed && !m_budgetExhausted && WavefrontFinished() && FacesClose();
}

bool Engine::ExtractSkeletonClipped(double maxHeight) {
  m_maxHeight = maxHeight;
  InitEvents();
  QueueInitialSplitLists();
  ProcessEvents();
  if (!ComputeClippedHeights()) return false;
  if (!BuildClippedFaces()) return false;
  if (!PlaceVerticalFaceVertices()) return false;
  // The clipped faces close through their top segments; their corners next to vertical faces
  // are placed by plane intersections, so the chain alone is judged.
  return !m_budgetExhausted && FacesClose(false);
}

double Engine::HeightOverEdge(const ssVertex* v, const CVec2<double>& P) const {
  if (!v->eventEdge || !v->eventEdge->line) return 0;
  const CLine2d* line = v->eventEdge->line;
  CLine2d carrier(line->StartPoint(), line->EndPoint());
  carrier.DoubleExtend();
  CVec2<double> foot(0, 0);
  carrier.GetPerpPt(P, foot, g_DistEpsilon);
  return v->eventEdge->slope * (P - foot).Length();
}

double Engine::DistanceToEventEdge(const ssVertex* v) const {
  if (!v->eventEdge || !v->eventEdge->line) return 0;
  CVec2<double> foot(0, 0);
  v->eventEdge->line->GetPerpPt(v->point, foot, g_DistEpsilon);
  return (v->point - foot).Length();
}

double Engine::NodeHeight(const ssVertex* v) const {
  if (!StandsStill(v->eventEdge)) return v->eventEdge->slope * DistanceToEventEdge(v);
  // An edge that stands still gives no height on its line: the node lies on the offsets of its
  // two other edges at its height, so the height is read over one of them that moves.
  const ssEdge* over = !StandsStill(v->leftEdge) ? v->leftEdge : v->rightEdge;
  if (StandsStill(over) && v->sourceVertex) {
    // A node between two walls (both its edges stand still) lies where the vertex whose event
    // it is arrives, on the offsets of that vertex's edges: read over one of them that moves.
    // Its queue key is no height: the key biases of a wall's angle and of a split lift it off
    // its faces by some 1e-5 mm.
    const ssVertex* s = v->sourceVertex;
    over = !StandsStill(s->leftEdge) ? s->leftEdge : s->rightEdge;
  }
  if (!over || StandsStill(over) || !over->line) return v->height;
  CLine2d carrier(over->line->StartPoint(), over->line->EndPoint());
  carrier.DoubleExtend();
  CVec2<double> foot(0, 0);
  carrier.GetPerpPt(v->point, foot, g_DistEpsilon);
  return over->slope * (v->point - foot).Length();
}

CPlane* Engine::MakeEdgePlane(const ssEdge* E) const {
  const tLine* record = E->source;
  CVec2<double> S = record->segment->StartPoint();
  CVec2<double> T = record->segment->EndPoint();
  CPlane* plane = new CPlane;
  if (!record->vertical) {
    plane->CreateSlope({S.x, S.y, 0}, {T.x, T.y, 0}, E->slope);
  } else {
    plane->Create({S.x, S.y, 0}, {T.y - S.y, -(T.x - S.x), 0});
  }
  return plane;
}

bool Engine::ComputeHeights() { return PlaceArcEnds(false); }

bool Engine::ComputeClippedHeights() { return PlaceArcEnds(true); }

bool Engine::PlaceArcEnds(bool clipped) {
  for (ssVertex* v : m_vertices) v->processed = false;
  for (size_t i = 0; i < m_arcs.size(); ++i) {
    for (ssVertex* v : {m_arcs[i].first, m_arcs[i].second}) {
      if (v->processed) continue;
      if (!v->isNode) {
        v->point3d = {v->point.x, v->point.y, 0};
      } else if (!v->eventEdge) {
        // The pass ends here; the vertices not yet placed keep their 3-D point.
        return false;
      } else {
        double h = NodeHeight(v);
        v->point3d = {v->point.x, v->point.y, clipped ? std::min(h, m_maxHeight) : h};
        if (!clipped) RefineOnVerticalPlanes(v);
      }
      v->processed = true;
    }
  }
  return true;
}

void Engine::RefineOnVerticalPlanes(ssVertex* v) {
  const ssEdge* A = v->leftEdge;
  const ssEdge* B = v->rightEdge;
  const ssEdge* C = v->eventEdge;
  bool a = IsVertical(A);
  bool b = IsVertical(B);
  bool c = IsVertical(C);
  const ssVertex* S = v->sourceVertex;
  bool sLeft = S && IsVertical(S->leftEdge);
  bool sRight = S && IsVertical(S->rightEdge);
  if (v->type == ssVertex::kEdgeEvent && !a && !b && !c && (!v->splitCreated || !(sLeft || sRight)))
    return;
  if (v->type == ssVertex::kSplitEvent && !sLeft && !sRight && !c) return;
  if (v->type == ssVertex::kHeightLimitEvent && !sLeft && !sRight) return;
  if (!A || !B || !C) return;

  CPlane* PC = MakeEdgePlane(C);
  CPlane* PA = MakeEdgePlane(A);
  CPlane* PB = MakeEdgePlane(B);
  CCurve3d* LAB = nullptr;
  CPlane* PL = nullptr;
  CPlane* PR = nullptr;
  CCurve3d* LS = nullptr;
  CPlane* PE = nullptr;
  ScopeGuard release([&] {
    Release(PC);
    Release(PA);
    Release(PB);
    Release(LAB);
    Release(PL);
    Release(PR);
    Release(LS);
    Release(PE);
  });

  CVec3<double> nC = PC->GetNormal();
  if (CVec3IsParallel(nC, PA->GetNormal(), m_parallelEpsilon) &&
      CVec3IsParallel(nC, PB->GetNormal(), m_parallelEpsilon)) {
    v->point3d = Project(PC, v->point3d);
    return;
  }
  LAB = FirstPlaneCurve(PA, PB);
  CVec3<double> X;
  // Where LAB meets PC, when it crosses it; a kernel that nevertheless finds no point leaves the
  // vertex to the alternative of each case.
  auto labMeetsPC = [&]() {
    return LAB && CrossesPlane(LAB, PC, m_distEpsilon) && CurveMeetsPlane(LAB, PC, true, X);
  };
  if (v->type == ssVertex::kSplitEvent) {
    v->point3d = labMeetsPC() ? X : Project(PC, v->point3d);
  } else if (v->type == ssVertex::kEdgeEvent && !v->splitCreated) {
    if (labMeetsPC()) {
      v->point3d = X;
    } else {
      if (a) v->point3d = Project(PA, v->point3d);
      if (b) v->point3d = Project(PB, v->point3d);
    }
  } else if (v->type == ssVertex::kEdgeEvent) {
    if (!S || !S->leftEdge || !S->rightEdge) return;
    PL = MakeEdgePlane(S->leftEdge);
    PR = MakeEdgePlane(S->rightEdge);
    LS = FirstPlaneCurve(PL, PR);
    bool set = false;
    if (LS) {
      const std::pair<bool, const CPlane*> planes[3] = {{c, PC}, {a, PA}, {b, PB}};
      for (const auto& [use, plane] : planes) {
        if (use && CurveMeetsPlane(LS, plane, false, X)) {
          v->point3d = X;
          set = true;
        }
      }
    }
    if (!set) {
      if (LS && v->splitEvent && v->splitEvent->eventEdge) {
        PE = MakeEdgePlane(v->splitEvent->eventEdge);
        if (CurveMeetsPlane(LS, PE, false, X)) v->point3d = X;
      }
      if (c) v->point3d = Project(PC, v->point3d);
      if (sLeft) v->point3d = Project(PL, v->point3d);
      if (sRight) v->point3d = Project(PR, v->point3d);
    }
  } else if (v->type == ssVertex::kHeightLimitEvent) {
    if (LAB && IntersectLineWithTopPlane(LAB, X)) v->point3d = X;
  }
}

CCurve3d* Engine::IntersectEdgePlanes(const ssEdge* E1, const ssEdge* E2) const {
  if (!E1 || !E2) return nullptr;
  CPlane* P1 = MakeEdgePlane(E1);
  CPlane* P2 = MakeEdgePlane(E2);
  ScopeGuard release([&] {
    Release(P1);
    Release(P2);
  });
  if (CVec3IsParallel(P1->GetNormal(), P2->GetNormal(), m_parallelEpsilon)) return nullptr;
  return FirstPlaneCurve(P1, P2);
}

bool Engine::IntersectLineWithEdgePlane(const ssEdge* E, const CCurve3d* L,
                                        CVec3<double>& X) const {
  if (!E || !L) return false;
  CPlane* plane = MakeEdgePlane(E);
  ScopeGuard release([&] { Release(plane); });
  if (!CrossesPlane(L, plane, 0.1 * g_ParallelEpsilon)) return false;
  return CurveMeetsPlane(L, plane, true, X);
}

bool Engine::IntersectLineWithTopPlane(const CCurve3d* L, CVec3<double>& X) const {
  if (!L) return false;
  CPlane top;
  top.Create({0, 0, m_maxHeight}, {0, 0, 1});
  return CurveMeetsPlane(L, &top, true, X);
}

void Engine::PropagateSplitPoint(ssVertex* q) {
  if (q->type != ssVertex::kSplitEvent) return;
  for (ssFace* face : m_faces) {
    for (ssArc& arc : face->arcs) {
      for (ssVertex* end : {arc.first, arc.second}) {
        if (Near2d(end->point, q->point, m_distEpsilon)) {
          end->point3d = q->point3d;
          end->processed = true;
        }
      }
    }
  }
}

bool Engine::PlaceVerticalFaceVertices() {
  // The placed flag: set exactly on the input vertices.
  for (ssFace* face : m_faces) {
    for (ssArc& arc : face->arcs) {
      arc.first->processed = !arc.first->isNode;
      arc.second->processed = !arc.second->isNode;
    }
  }
  for (const ssFace* face : m_faces) {
    if (face->arcs.empty()) return false;
  }
  // The passes in order: each places what the passes before it leave unplaced, some reading
  // the vertices those have placed.
  PlaceVerticalTriangleApexes();
  PlaceStoppedBesideInputVertices();
  PlaceTrianglesAtVerticalEdges();
  WalkUpVerticalFaces();
  PlaceStoppedAfterNodes();
  PlaceBesideVerticalInputEdges();
  PlaceRestOnVerticalPlanes();
  return true;
}

void Engine::PlaceVerticalTriangleApexes() {
  // Vertical triangles: the apex where the planes of its two edges meet the plane of its
  // event edge.
  for (ssFace* face : m_faces) {
    if (!IsVerticalFace(face) || face->arcs.size() != 3) continue;
    ssVertex* p = face->arcs[1].first;
    ssVertex* q = face->arcs[1].second;
    if (p->isNode) continue;
    CCurve3d* L = IntersectEdgePlanes(q->leftEdge, q->rightEdge);
    ScopeGuard release([&] { Release(L); });
    CVec3<double> X;
    if (L && IntersectLineWithEdgePlane(q->eventEdge, L, X)) {
      q->point3d = X;
      q->processed = true;
    }
  }
}

void Engine::PlaceStoppedBesideInputVertices() {
  // Stopped vertices on vertical faces, next to an input vertex.
  for (ssFace* face : m_faces) {
    if (!IsVerticalFace(face) || face->arcs.size() <= 1) continue;
    for (size_t i = 1; i < face->arcs.size(); ++i) {
      ssVertex* p = face->arcs[i].first;
      ssVertex* q = face->arcs[i].second;
      if (q->processed || p->isNode || q->type != ssVertex::kHeightLimitEvent) continue;
      CCurve3d* L = IntersectEdgePlanes(p->leftEdge, p->rightEdge);
      ScopeGuard release([&] { Release(L); });
      CVec3<double> X;
      if (L && IntersectLineWithTopPlane(L, X)) {
        q->point3d = X;
        q->processed = true;
      }
    }
  }
}

void Engine::PlaceTrianglesAtVerticalEdges() {
  // Triangles at vertical edges: taken only when the point is close to where the vertex is.
  for (ssFace* face : m_faces) {
    if (face->arcs.size() != 3) continue;
    ssVertex* p = face->arcs[1].first;
    ssVertex* q = face->arcs[1].second;
    if (p->isNode || !(IsVertical(q->leftEdge) || IsVertical(q->rightEdge))) continue;
    CCurve3d* L = IntersectEdgePlanes(q->leftEdge, q->rightEdge);
    ScopeGuard release([&] { Release(L); });
    CVec3<double> X;
    if (L && IntersectLineWithEdgePlane(q->eventEdge, L, X) &&
        (q->point3d - X).Length() < 0.1 * Distance3d(p, q)) {
      q->point3d = X;
      q->processed = true;
    }
  }
}

void Engine::WalkUpVerticalFaces() {
  // Walking up vertical faces from placed vertices.
  auto edgesCross = [this](const ssVertex* x) {
    if (!x->leftEdge || !x->rightEdge) return false;
    return !Parallel2d(x->leftEdge->line->StartVt(), x->rightEdge->line->StartVt(),
                       m_parallelEpsilon);
  };
  for (ssFace* face : m_faces) {
    if (!IsVerticalFace(face) || face->arcs.size() <= 1) continue;
    for (size_t i = 1; i < face->arcs.size(); ++i) {
      ssVertex* p = face->arcs[i].first;
      ssVertex* q = face->arcs[i].second;
      if (!p->processed || q->processed) continue;
      double d = Distance3d(p, q);
      for (const ssVertex* x : {p, q}) {
        if (!edgesCross(x)) continue;
        CCurve3d* L = IntersectEdgePlanes(x->leftEdge, x->rightEdge);
        ScopeGuard release([&] { Release(L); });
        CVec3<double> X;
        if (L && IntersectLineWithEdgePlane(q->eventEdge, L, X) &&
            (q->point3d - X).Length() < 0.1 * d) {
          q->point3d = X;
          q->processed = true;
          PropagateSplitPoint(q);
          break;
        }
      }
    }
  }
}

void Engine::PlaceStoppedAfterNodes() {
  // Stopped vertices after nodes on vertical faces.
  for (ssFace* face : m_faces) {
    if (!IsVerticalFace(face) || face->arcs.size() <= 1) continue;
    for (size_t i = 1; i < face->arcs.size(); ++i) {
      ssVertex* p = face->arcs[i].first;
      ssVertex* q = face->arcs[i].second;
      if (!(p->isNode && p->processed && p->type != ssVertex::kHeightLimitEvent &&
            q->type == ssVertex::kHeightLimitEvent && !q->processed))
        continue;
      CCurve3d* L = IntersectEdgePlanes(p->leftEdge, p->rightEdge);
      ScopeGuard release([&] { Release(L); });
      CVec3<double> X;
      if (!L) {
        q->point3d = {p->point3d.x, p->point3d.y, m_maxHeight};
        q->processed = true;
      } else if (IntersectLineWithTopPlane(L, X)) {
        q->point3d = X;
        q->processed = true;
      }
    }
  }
}

void Engine::PlaceBesideVerticalInputEdges() {
  // Faces beside vertical input edges: an unplaced end of an arc from the face's start (or end)
  // vertex moves onto the line where the vertical plane meets the face's own plane.
  for (ssFace* face : m_faces) {
    if (IsVerticalFace(face) || face->arcs.size() <= 1) continue;
    ssVertex* first = face->arcs[0].first;
    ssVertex* last = face->arcs[0].second;
    bool atStart = IsVertical(first->leftEdge);
    bool atEnd = IsVertical(last->rightEdge);
    if (!atStart && !atEnd) continue;
    for (size_t i = 1; i < face->arcs.size(); ++i) {
      ssVertex* p = face->arcs[i].first;
      ssVertex* q = face->arcs[i].second;
      if (p->isNode || q->processed) continue;
      CCurve3d* L = nullptr;
      if (atStart && p == first) {
        L = IntersectEdgePlanes(p->leftEdge, p->rightEdge);
      } else if (atEnd && p == last) {
        L = IntersectEdgePlanes(p->rightEdge, p->leftEdge);
      }
      ScopeGuard release([&] { Release(L); });
      if (!L) continue;
      CVec3<double> X = NearestOnCurve(L, q->point3d);
      if (X.z > g_DistEpsilon) {
        q->point3d = X;
        q->processed = true;
      }
    }
  }
}

bool Engine::PlaceOnVerticalPlanes(ssVertex* x, bool projectParallel) const {
  bool left = IsVertical(x->leftEdge);
  bool right = IsVertical(x->rightEdge);
  if (!left && !right) return true;
  CPlane* PL = left ? MakeEdgePlane(x->leftEdge) : nullptr;
  CPlane* PR = right ? MakeEdgePlane(x->rightEdge) : nullptr;
  CCurve3d* L = nullptr;
  ScopeGuard release([&] {
    Release(PL);
    Release(PR);
    Release(L);
  });
  if (left && !right) {
    x->point3d = Project(PL, x->point3d);
  } else if (right && !left) {
    x->point3d = Project(PR, x->point3d);
  } else {
    CVec3<double> nL = PL->GetNormal();
    CVec3<double> nR = PR->GetNormal();
    if (projectParallel && CVec3IsParallel(nL, nR, g_DistEpsilon)) {
      x->point3d = Project(PL, x->point3d);
      return true;
    }
    L = FirstPlaneCurve(PL, PR);
    if (!L) return false;
    x->point3d = NearestOnCurve(L, x->point3d);
  }
  return true;
}

void Engine::PlaceRestOnVerticalPlanes() {
  // The rest onto the vertical planes of their edges.
  for (ssFace* face : m_faces) {
    if (face->arcs.size() <= 1) continue;
    for (size_t i = 1; i < face->arcs.size(); ++i) {
      ssVertex* p = face->arcs[i].first;
      ssVertex* q = face->arcs[i].second;
      if (!p->processed) {
        if (!PlaceOnVerticalPlanes(p, false)) continue;
        p->processed = true;
      }
      if (!q->processed && PlaceOnVerticalPlanes(q, true)) q->processed = true;
    }
  }
}

}  // namespace ormo
