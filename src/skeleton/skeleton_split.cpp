// Split events: a reflex vertex reaches an edge on the far side of its loop and cuts that edge,
// and with it the loop, in two.
//
// All pieces of one input edge share its line and differ in their parameter ranges on it; the
// split point falls on one active piece, which is replaced by two new pieces F and G that meet
// the two new vertices P1 and P2 at the split point.

#include <algorithm>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

ssVertex* Engine::NewSplitVertex(const ssVertex* s, ssVertex* v) const {
  ssVertex* P = new ssVertex;
  P->point = s->point;
  P->splitCreated = true;
  P->isNode = true;
  P->convex = true;
  P->sourceVertex = v;
  P->height = s->height;
  P->secondaryKey = s->secondaryKey;
  return P;
}

void Engine::HandleSplitEvent(ssVertex* s) {
  ssVertex* v = s->sourceVertex;
  if (!v || v->processed || !s->eventEdge) return;
  // A candidate replaced by those of a new bisector, or made for edges v no longer has: v's
  // events were queued again when that happened.
  const SplitKind kind = KindOfSplit(s);
  if (kind == SplitKind::kReplaced) return;
  // A split cuts the edges of the vertices next to it into new pieces on the same lines, which
  // leaves their bisectors as they were.
  auto sameLine = [](const ssEdge* a, const ssEdge* b) { return a && b && a->line == b->line; };
  if (!sameLine(s->leftEdge, v->leftEdge) || !sameLine(s->rightEdge, v->rightEdge)) return;
  // When the event does not apply, v goes on to its next event: the next of its listed
  // candidates, or, after an initial event, which was its only one, all its events anew.
  auto goOn = [this, kind, v]() {
    if (kind == SplitKind::kListed) {
      QueueNextSplit(v);
    } else {
      RequeueVertex(v);
    }
  };
  // The event's links and edges are v's as they are now.
  s->prev = v->prev;
  s->next = v->next;
  s->leftEdge = v->leftEdge;
  s->rightEdge = v->rightEdge;
  const ssEdge* opposite = s->eventEdge;
  bool alive = (opposite->start && !opposite->start->processed) ||
               (opposite->end && !opposite->end->processed);
  // The opposite edge keeps the ends it had when it was split; once both have left the
  // wavefront, a piece of it may still be active. It is gone only when no piece is.
  if (!alive) {
    for (const ssEdge* piece : EdgesOnLine(opposite->line)) alive = alive || piece->active;
  }
  if (alive) {
    ssEdge* piece = LocateSplitEdge(s);
    if (!piece) {
      // No piece of the opposite edge is where v arrives.
      goOn();
      return;
    }
    // Where v's own neighbour arrives at that moment, the edge between them collapses there,
    // and their edge event stands for the split.
    if (kind != SplitKind::kInitial &&
        (NeighbourArrives(v->prev, s) || NeighbourArrives(v->next, s))) {
      goOn();
      return;
    }
    // An event of the piece's ends or of v's neighbours that the queue held equal to this one
    // but lies lower changes the wavefront here first.
    if (TakeLowerEventFirst(s, {piece->start, piece->end, v->prev, v->next})) {
      HandleSplitEvent(s);
      return;
    }
    if (CollapseTriangle(s)) return;
    std::vector<ssVertex*> nearVertices;
    FindActiveVerticesNear(s->point, nearVertices);
    if (nearVertices.empty()) {
      // An end of the piece that reaches the split point at this height (two reflex vertices
      // meeting head on) is the vertex v arrives at: the loop is cut there. Where the two are
      // one edge apart, that edge collapses there too, and its event closes the gap.
      auto near = [v](const ssVertex* x) {
        return x == v || x == v->prev || x == v->next || (v->prev && x == v->prev->prev) ||
               (v->next && x == v->next->next);
      };
      for (ssVertex* end : {piece->start, piece->end}) {
        if (near(end) || end->convex || !NeighbourArrives(end, s)) continue;
        nearVertices.push_back(ArriveAt(end, s));
        ApplySplitAtVertex(nearVertices, s);
        return;
      }
      ApplySplitEvent(s);
    } else {
      ApplySplitAtVertex(nearVertices, s);
    }
    return;
  }
  // The opposite edge is gone entirely.
  goOn();
}

ssEdge* Engine::LocateSplitEdge(ssVertex* s) {
  if (!s || !s->eventEdge) return nullptr;
  // The split point lies on the piece whose ends, as they stand at the event, enclose it.
  for (ssEdge* edge : EdgesOnLine(s->eventEdge->line)) {
    if (PieceHolds(edge, s->point)) return edge;
  }
  return nullptr;
}

ssVertex* Engine::ArriveAt(ssVertex* w, const ssVertex* s) {
  ssVertex* n = CopyVertex(w);
  n->point = s->point;
  n->height = s->height;
  n->secondaryKey = s->secondaryKey;
  n->isNode = true;
  n->processed = false;
  n->sourceVertex = w;
  // It lies on the offset of the edge the split cuts, one of its own.
  n->eventEdge = s->eventEdge;
  TakePlaceOf(w, n);
  m_vertices.push_back(n);
  return n;
}

void Engine::ApplySplitEvent(ssVertex* s) {
  ssVertex* v = s->sourceVertex;
  if (!v->processed) {
    AddArc(v, s);
    v->processed = true;
  }
  ssEdge* E = LocateSplitEdge(s);
  if (!E || !E->start || !E->end || !v->leftEdge || !v->rightEdge || !v->leftEdge->start ||
      !v->rightEdge->end || !s->rightEdge) {
    return;
  }
  // The split parameter is the parameter, on E's line, of the foot of the perpendicular from the
  // split point. An input edge of zero length has no such foot: the event is dropped.
  double t = E->line->GetNearestT(s->point, g_DistEpsilon);
  if (!std::isfinite(t)) return;

  ssVertex* P1 = NewSplitVertex(s, v);
  P1->prev = v->leftEdge->start;
  P1->next = E->end;
  P1->leftEdge = v->leftEdge;
  P1->leftEdge->end = P1;
  P1->next->prev = P1;
  P1->prev->next = P1;

  ssEdge* F = new ssEdge;
  F->line = s->eventEdge->line;
  F->start = P1;
  F->end = P1->next;
  F->end->leftEdge = F;
  F->source = E->source;
  F->slope = E->slope;
  F->range = CInterval<double>(std::min(t, E->range.high), std::max(t, E->range.high));
  P1->eventEdge = s->leftEdge;
  P1->rightEdge = F;
  P1->splitEvent = s;
  AppendEdge(F);

  ssVertex* vNext = s->rightEdge->end;
  RemoveActive(v);
  InsertActiveBefore(P1, vNext);
  m_vertices.push_back(P1);
  s->eventEdge->splitVertices.push_back(P1);

  ssVertex* P2 = NewSplitVertex(s, v);
  P2->prev = E->start;
  P2->next = v->rightEdge->end;
  P2->rightEdge = v->rightEdge;
  P2->rightEdge->start = P2;
  P2->prev->next = P2;
  P2->next->prev = P2;
  InsertActiveBefore(P2, vNext);
  m_vertices.push_back(P2);
  s->eventEdge->splitVertices.push_back(P2);

  ssEdge* G = new ssEdge;
  G->line = s->eventEdge->line;
  G->start = P2->prev;
  G->start->rightEdge = G;
  G->end = P2;
  G->source = E->source;
  G->slope = E->slope;
  G->range = CInterval<double>(std::min(t, E->range.low), std::max(t, E->range.low));
  P2->eventEdge = s->rightEdge;
  P2->leftEdge = G;
  P2->splitEvent = s;
  AppendEdge(G);

  E->active = false;

  for (ssVertex* P : {P1, P2}) {
    UpdateBisector(P);
    ssVertex* c1 = EdgeCandidate(P->prev, P, true);
    ssVertex* c2 = EdgeCandidate(P, P->next, false);
    QueueNextEvents(P, c1, c2);
  }

  RefreshPendingEvents(P1, P2);
}

void Engine::ApplySplitAtVertex(std::vector<ssVertex*> nearVertices, ssVertex* s) {
  if (!s) return;
  ssVertex* v = s->sourceVertex;
  if (!v) return;
  const double tol = m_distEpsilon;
  const size_t bound = WalkBound();
  ssVertex* w = nullptr;
  if (nearVertices.size() == 1) {
    w = nearVertices[0];
  } else {
    // Only the vertices of v's own loop can be where v arrives.
    std::vector<ssVertex*> onLoop;
    for (ssVertex* x : nearVertices) {
      ssVertex* y = v;
      for (size_t k = 0; k < bound && y; ++k, y = y->prev) {
        if (y == x) {
          onLoop.push_back(x);
          break;
        }
      }
    }
    if (onLoop.empty()) return;
    if (onLoop.size() == 1) {
      w = onLoop[0];
    } else {
      ssVertex* w1 = nullptr;
      ssVertex* w2 = nullptr;
      size_t k1 = 0;
      size_t k2 = 0;
      ssVertex* y = v;
      for (size_t k = 0; k < bound && y; ++k, y = y->prev) {
        if (Near2d(y->point, s->point, tol)) {
          w1 = y;
          k1 = k;
          break;
        }
      }
      y = v;
      for (size_t k = 0; k < bound && y; ++k, y = y->next) {
        if (Near2d(y->point, s->point, tol)) {
          w2 = y;
          k2 = k;
          break;
        }
      }
      if (w1 && w2) {
        w = k1 < k2 ? w1 : w2;
      } else {
        w = w1 ? w1 : w2;
      }
    }
  }
  if (!w || !v->leftEdge || !v->rightEdge || !v->leftEdge->start || !v->rightEdge->end) return;

  if (!v->processed) AddArc(v, s);
  v->processed = true;
  RemoveActive(v);

  if (w == v->next) {
    // w takes over v's left edge.
    ssEdge* L = v->leftEdge;
    w->prev = L->start;
    L->start->next = w;
    L->end = w;
    w->leftEdge = L;
    v->rightEdge->active = false;
    RecomputeVertex(w);
  } else if (w == v->prev) {
    // w takes over v's right edge. The vertex after that edge links back to w, so that the loop
    // stays closed in both directions.
    ssEdge* R = v->rightEdge;
    w->next = R->end;
    if (w->rightEdge) w->rightEdge->start = w;
    v->leftEdge->active = false;
    R->start = w;
    w->rightEdge = R;
    R->end->prev = w;
    RecomputeVertex(w);
  } else {
    if (!w->leftEdge || !w->leftEdge->start) return;
    // The loop is cut at w: n continues along w's left edge into v's right edge, w along v's
    // left edge.
    ssVertex* n = NewSplitVertex(w, v);
    n->prev = w->leftEdge->start;
    n->next = v->rightEdge->end;
    n->leftEdge = w->leftEdge;
    n->leftEdge->end = n;
    n->rightEdge = v->rightEdge;
    n->rightEdge->start = n;
    n->next->prev = n;
    n->prev->next = n;
    n->eventEdge = w->eventEdge;
    InsertActiveBefore(n, w);
    m_vertices.push_back(n);
    RecomputeVertex(n);

    ssEdge* L = v->leftEdge;
    L->start->next = w;
    w->leftEdge = L;
    w->prev = L->start;
    L->end = w;
    RecomputeVertex(w);
  }
}

}  // namespace ormo
