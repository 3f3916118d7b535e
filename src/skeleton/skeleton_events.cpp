// The event loop, edge events and height-limit events, and the operations every handler
// shares: arcs, near vertices, active edges and height-limit records.

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

// An edge made by an event takes the input edge, line and range of the edge it continues.
void TakeLineOf(ssEdge* to, const ssEdge* from) {
  to->source = from->source;
  to->slope = from->slope;
  to->line = from->line;
  to->range = from->range;
}

// An edge of a loop that an edge event splits off, from start to end on the line of `from`
// (when there is one); it sweeps nothing more.
ssEdge* NewLoopEdge(ssVertex* start, ssVertex* end, const ssEdge* from) {
  ssEdge* edge = new ssEdge;
  edge->active = false;
  edge->start = start;
  edge->end = end;
  if (from) TakeLineOf(edge, from);
  return edge;
}

// Walks from start along prev (forward = false) or next links, start first, to the first vertex
// near P; returns it and the number of steps, or null when none is found within bound.
ssVertex* WalkToNear(ssVertex* start, bool forward, const CVec2<double>& P, double tol,
                     size_t bound, size_t* steps) {
  ssVertex* x = start;
  for (size_t k = 0; k < bound && x; ++k) {
    if (Near2d(x->point, P, tol)) {
      *steps = k;
      return x;
    }
    x = forward ? x->next : x->prev;
  }
  return nullptr;
}

}  // namespace

size_t Engine::EventBudget() const {
  // An event consumes or changes a vertex and queues at most a few new ones; a few hundred
  // events per input vertex leave every sound run far from the limit.
  return 256 * (static_cast<size_t>(m_inputCount) + 16);
}

void Engine::ProcessEvents() {
  size_t budget = EventBudget();
  for (size_t count = 0; EventsLeft(); ++count) {
    // A run that exceeds the budget stops with what it has.
    if (count >= budget) {
      m_events.clear();
      m_asideEvents.clear();
      m_budgetExhausted = true;
      break;
    }
    ssVertex* e = PopEvent();
    if (!e) break;
    switch (e->type) {
      case ssVertex::kEdgeEvent:
        HandleEdgeEvent(e);
        break;
      case ssVertex::kSplitEvent:
        HandleSplitEvent(e);
        break;
      case ssVertex::kHeightLimitEvent:
        HandleHeightLimitEvent(e);
        break;
      default:
        break;
    }
  }
}

void Engine::AddArc(ssVertex* from, ssVertex* to) {
  if (!from || !to) return;
  if (from->processed && to->processed) return;
  // An arc that ends on an input vertex is stored with the input vertex first.
  if (!to->isNode) {
    m_arcs.emplace_back(to, from);
  } else {
    m_arcs.emplace_back(from, to);
  }
}

void Engine::FindActiveVerticesNear(const CVec2<double>& P, std::vector<ssVertex*>& out) {
  for (ssVertex* v : m_active) {
    if (Near2d(v->point, P, m_distEpsilon)) out.push_back(v);
  }
}

ssEdge* Engine::FindActiveEdge(ssVertex* e, int side) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  const ssEdge* reference = side == 1 ? (a ? a->leftEdge : nullptr) : (b ? b->rightEdge : nullptr);
  if (!reference) return nullptr;
  ssEdge* first = nullptr;
  int count = 0;
  for (ssEdge* edge : EdgesOnLine(reference->line)) {
    if (!edge->active) continue;
    if (++count == 1) first = edge;
    if (count > 1) break;
  }
  if (count <= 1) return first;
  for (ssEdge* edge : EdgesOnLine(reference->line)) {
    if (!edge->active) continue;
    if (side == 1 ? edge->end == a : edge->start == b) return edge;
  }
  return nullptr;
}

ssVertex* Engine::MakeHeightLimitEvent(ssVertex* v) {
  if (!v || m_maxHeight > DBL_MAX) return nullptr;
  ssVertex* e = CopyVertex(v);
  e->sourceVertex = v;
  e->bisector = v->bisector;
  e->height = m_maxHeight;
  e->type = ssVertex::kHeightLimitEvent;
  e->isNode = true;
  e->eventEdge = v->leftEdge;
  e->point = v->point;
  const ssEdge* left = v->leftEdge;
  if (left && left->line && left->source) {
    double d = (m_maxHeight - v->height) / left->slope;
    if (d >= 0) {
      // v reaches the height when its distance from the left edge's line has grown by d; it
      // gains |sin| of the angle between its bisector and that line per unit of travel,
      // whichever way the tangent is taken.
      CVec2<double> t = left->line->EndVt();
      if (v->convex) t = -t;
      double s = std::fabs(std::sin(std::atan2(v->bisector.Cross(t), v->bisector.Dot(t))));
      if (s > 0) e->point = v->point + v->bisector * (d / s);
    }
  }
  return e;
}

void Engine::HandleHeightLimitEvent(ssVertex* e) {
  ssVertex* w = e->sourceVertex;
  if (!w || w->processed) return;
  if (!w->leftEdge || !w->rightEdge || !w->leftEdge->start || !w->rightEdge->end) return;
  ssVertex* p = e->prev;
  if (p && p->prev && p->prev->prev && p->prev->prev->prev == p) {
    for (ssVertex* x : {p, e->next}) {
      if (!x || x->type == ssVertex::kHeightLimitEvent) continue;
      if (ssVertex* h = MakeHeightLimitEvent(x)) {
        PushEvent(h);
        m_vertices.push_back(h);
      }
    }
  }
  // e takes w's place in the wavefront and stays there, stopped at the maximum height.
  TakePlaceOf(w, e);
}

void Engine::TakePlaceOf(ssVertex* w, ssVertex* x) {
  x->prev = w->leftEdge->start;
  x->next = w->rightEdge->end;
  x->leftEdge = w->leftEdge;
  x->rightEdge = w->rightEdge;
  w->leftEdge->end = x;
  w->rightEdge->start = x;
  x->prev->next = x;
  x->next->prev = x;
  w->processed = true;
  AddArc(w, x);
  ReplaceActive(w, x);
}

void Engine::HandleEdgeEvent(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  if (!a || !b || !e->eventEdge) return;
  if (a->processed && b->processed) return;
  // A candidate that found no event carries the height DBL_MAX and no point; the full run
  // queues such candidates, and applying one would join the wavefront at the origin.
  if (!(e->height < DBL_MAX)) return;
  if (!IsEdgeEventValid(e)) {
    // The event no longer applies: a vertex still in the wavefront whose next event it was
    // needs another.
    RequeueIfNext(a, e);
    RequeueIfNext(b, e);
    return;
  }
  if (!a->processed && !b->processed && (a->next != b || b->prev != a)) {
    // Both ends are in the wavefront, but the edge between them was cut or replaced since.
    RequeueIfNext(a, e);
    RequeueIfNext(b, e);
    return;
  }
  if (TakeLowerNeighbourFirst(e)) {
    HandleEdgeEvent(e);
    return;
  }
  if (CollapseTriangle(e) || CollapseLoopAtPoint(e)) return;
  // An end of a vertical edge that stands at a corner of two walls does not move: the other
  // end reaches it higher up, where the event makes a new node. Only the ends of other edges
  // can be met there.
  const bool wall = StandsStill(e->eventEdge);
  if (!wall && HandleEdgeEventAtEndpoint(e)) return;
  std::vector<ssVertex*> nearVertices;
  FindActiveVerticesNear(e->point, nearVertices);
  if (wall) {
    nearVertices.erase(std::remove_if(nearVertices.begin(), nearVertices.end(),
                                      [&](const ssVertex* x) { return x == a || x == b; }),
                       nearVertices.end());
  }
  if (nearVertices.empty()) {
    for (ssVertex* x : {a, b}) {
      if (x->processed) continue;
      AddArc(x, e);
      x->processed = true;
      RemoveActive(x);
    }
    ApplyEdgeEvent(e);
  } else {
    HandleEdgeEventAtVertex(nearVertices, e);
  }
}

// Events whose heights lie within the queue tolerance leave the heap in its order, not by height.
// Where a run of short edges vanishes within that tolerance (the chords of a small arc collapsing
// into a corner), an edge event can come out before that of a neighbouring edge lying lower: made
// first, its node stands past the point where the neighbour's ends meet, and the neighbour is left
// to run backwards. The neighbours' collapses are therefore read again from the wavefront as it
// stands, and one lying lower (by more than rounding) is made first; e then finds its end gone
// and is queued again from the new node. A collapse may lie lower than e by more than the queue
// tolerance: the nodes made first along a cascade of such collapses have events of their own
// that the queue has not handed out yet, though they lie below e.
bool Engine::TakeLowerNeighbourFirst(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  if (a->processed || b->processed || StandsStill(e->eventEdge)) return false;
  const double h = HeightOverEdge(e, e->point);
  for (int side = 0; side < 2; ++side) {
    ssVertex* x = side == 0 ? a->prev : b->next;
    if (!x || x->processed || x == a || x == b) continue;
    ssVertex* c = side == 0 ? EdgeCandidate(x, a, true) : EdgeCandidate(b, x, false);
    if (!c) continue;
    const bool lower = c->height < DBL_MAX && c->eventEdge && !StandsStill(c->eventEdge) &&
                       c->height < h - 1e-9 * (1 + h);
    if (!lower) {
      delete c;
      continue;
    }
    m_vertices.push_back(c);
    HandleEdgeEvent(c);
    return true;
  }
  return false;
}

double Engine::TrueHeight(const ssVertex* e) const {
  if (!e || !e->eventEdge || !e->eventEdge->line || StandsStill(e->eventEdge) ||
      !(e->height < DBL_MAX)) {
    return std::numeric_limits<double>::infinity();
  }
  return HeightOverEdge(e, e->point);
}

ssVertex* Engine::LowerPendingEvent(const ssVertex* x, double h) const {
  if (!x || x->processed) return nullptr;
  std::array<const ssVertex*, 3> queued = {nullptr, nullptr, nullptr};
  auto next = m_nextEvents.find(x);
  if (next != m_nextEvents.end()) {
    queued[0] = next->second[0];
    queued[1] = next->second[1];
  }
  auto list = m_splitLists.find(x);
  if (list != m_splitLists.end()) queued[2] = list->second.queued;
  const ssVertex* lowest = nullptr;
  double low = h - 1e-9 * (1 + std::fabs(h));
  for (const ssVertex* q : queued) {
    if (!q || m_handled.Contains(q)) continue;
    const bool mine = q->type == ssVertex::kSplitEvent
                          ? q->sourceVertex == x && KindOfSplit(q) != SplitKind::kReplaced
                          : q->type == ssVertex::kEdgeEvent && (q->prev == x || q->next == x);
    if (!mine) continue;
    const double hq = TrueHeight(q);
    if (hq < low && hq > h - kQueueTolerance) {
      lowest = q;
      low = hq;
    }
  }
  // The records in the queue belong to m_vertices; the maps only hold them as read-only keys.
  return const_cast<ssVertex*>(lowest);
}

bool Engine::TakeLowerEventFirst(const ssVertex* e, std::initializer_list<const ssVertex*> xs) {
  const double h = TrueHeight(e);
  if (!std::isfinite(h)) return false;
  ssVertex* first = nullptr;
  double low = h;
  for (const ssVertex* x : xs) {
    if (x == e->sourceVertex) continue;
    ssVertex* q = LowerPendingEvent(x, h);
    if (q && TrueHeight(q) < low) {
      first = q;
      low = TrueHeight(q);
    }
  }
  if (!first) return false;
  // Handled now, it is passed over when the queue hands it out.
  m_handled.Insert(first);
  if (first->type == ssVertex::kSplitEvent) {
    HandleSplitEvent(first);
  } else {
    HandleEdgeEvent(first);
  }
  return true;
}

bool Engine::IsEdgeEventValid(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  if (a->processed && !a->isNode) return false;
  if (b->processed && !b->isNode) return false;
  if (!FindActiveEdge(e, 1) && !FindActiveEdge(e, 0)) return false;
  if (!a->processed && !b->processed) return true;
  std::vector<ssVertex*> nearVertices;
  FindActiveVerticesNear(e->point, nearVertices);
  return !nearVertices.empty();
}

void Engine::ApplyEdgeEvent(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  e->eventEdge->active = false;
  RemoveActive(a);
  RemoveActive(b);
  ssEdge* L = FindActiveEdge(e, 1);
  ssEdge* R = FindActiveEdge(e, 0);
  if (!L || !R || !L->start || !R->end) return;
  e->prev = L->start;
  e->next = R->end;
  e->prev->next = e;
  e->next->prev = e;
  L->end = e;
  R->start = e;
  e->leftEdge = L;
  e->rightEdge = R;
  UpdateBisector(e);
  InsertActiveBefore(e, e->next);
  ssVertex* c1 = EdgeCandidate(e->prev, e, true);
  ssVertex* c2 = EdgeCandidate(e, e->next, false);
  QueueNextEvents(e, c1, c2);
}

void Engine::CloseVertexPair(ssVertex* v, ssVertex*& c1, ssVertex*& c2) {
  ssVertex* p = v->prev;
  if (p && !(p->processed && v->processed)) AddArc(p, v);
  RemoveActive(v);
  RemoveActive(p);
  v->processed = true;
  if (p) p->processed = true;
  delete c1;
  delete c2;
  c1 = nullptr;
  c2 = nullptr;
}

bool Engine::CollapseTriangle(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  if (!a || !b || !a->prev || !a->prev->prev || a->prev->prev->prev != a) return false;
  RemoveActive(a);
  RemoveActive(b);
  RemoveActive(a->prev);
  auto deactivate = [](ssEdge* edge) {
    if (edge) edge->active = false;
  };
  if (a == b) {
    if (!a->processed) {
      AddArc(a, e);
      a->processed = true;
    }
    ssEdge* L = FindActiveEdge(e, 1);
    ssEdge* R = FindActiveEdge(e, 0);
    deactivate(L);
    deactivate(R);
    return true;
  }
  ssVertex* order[3];
  if (a->prev->prev == b) {
    ssVertex* c = a->prev;
    order[0] = c;
    order[1] = a;
    order[2] = b;
  } else if (b->next && b->next->next == a) {
    ssVertex* c = b->next;
    order[0] = b;
    order[1] = c;
    order[2] = a;
  } else {
    return false;
  }
  for (ssVertex* x : order) {
    if (!x->processed) AddArc(x, e);
  }
  e->processed = true;
  for (ssVertex* x : order) x->processed = true;
  ssEdge* L = FindActiveEdge(e, 1);
  ssEdge* R = FindActiveEdge(e, 0);
  deactivate(L);
  deactivate(R);
  deactivate(e->eventEdge);
  return true;
}

bool Engine::PositionAt(const ssVertex* x, double H, CVec2<double>& at) const {
  // x's height over the line of one of its edges rises along its bisector; over an edge that
  // stands still it hardly rises at all, so the other edge is read.
  const ssEdge* over = !StandsStill(x->leftEdge) ? x->leftEdge : x->rightEdge;
  if (!over || !over->line || StandsStill(over)) return false;
  const CVec2<double> u = over->line->Dir();
  const double k = over->slope;
  const double h = k * u.Cross(x->point - over->line->Pos());
  const double rate = k * u.Cross(x->bisector);
  if (!(rate > 1e-9 * (1 + k))) return false;
  at = x->point + x->bisector * ((H - h) / rate);
  return true;
}

bool Engine::CollapseLoopAtPoint(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  if (a->processed || b->processed || a->next != b) return false;
  // Where a whole loop of many vertices meets in one point (a regular polygon's apex), the
  // edge events of its vertices come out of the queue in the order of their rounding, each
  // point a little off the others by the conditioning of nearly parallel edges; applied one
  // by one they leave a small loop of nodes with a reflex turn here and there, whose splits
  // and edge events wander off the apex. The loop closes at the event's point when every one
  // of its vertices stands there at the event's height, within the rounding of that height.
  // The event's own height, without the biases of the queue order; the tolerance is the
  // distance tolerance and what the rounding of event points amounts to at that height.
  const double H = NodeHeight(e);
  const double tol = m_distEpsilon + 1e-7 * std::fabs(H);
  std::vector<ssVertex*> loop;
  const size_t bound = WalkBound();
  for (ssVertex* x = b;; x = x->next) {
    // A vertex stopped at the maximum height stays where it stopped.
    if (!x || x->processed || x->type == ssVertex::kHeightLimitEvent || loop.size() > bound)
      return false;
    CVec2<double> at;
    if (!PositionAt(x, H, at) || !Near2d(at, e->point, tol)) return false;
    loop.push_back(x);
    if (x == a) break;
  }
  if (loop.size() < 4) return false;
  for (ssVertex* x : loop) {
    AddArc(x, e);
    x->processed = true;
    if (x->rightEdge) x->rightEdge->active = false;
    RemoveActive(x);
  }
  e->processed = true;
  return true;
}

bool Engine::HandleEdgeEventAtEndpoint(ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  const double tol = m_distEpsilon;
  if (a == b) {
    if (!(a->processed && e->processed)) AddArc(a, e);
    e->processed = true;
    a->processed = true;
    RemoveActive(e);
    RemoveActive(a);
    ssEdge* L = FindActiveEdge(e, 1);
    ssEdge* R = FindActiveEdge(e, 0);
    if (L) L->active = false;
    if (R) R->active = false;
    return true;
  }
  bool nearA = Near2d(e->point, a->point, tol);
  bool nearB = Near2d(e->point, b->point, tol);
  if (nearA != nearB) {
    // One end survives at the event point and takes over the other's outer edge.
    ssVertex* keep = nearA ? a : b;
    ssVertex* gone = nearA ? b : a;
    if (gone->processed) return true;
    AddArc(keep, gone);
    gone->processed = true;
    RemoveActive(gone);
    auto takeRight = [&]() {
      ssEdge* edge = gone->rightEdge;
      keep->rightEdge = edge;
      keep->next = edge->end;
      edge->start = keep;
      if (keep->next) keep->next->prev = keep;
      keep->eventEdge = edge;
      UpdateBisector(keep);
    };
    auto takeLeft = [&]() {
      ssEdge* edge = gone->leftEdge;
      keep->leftEdge = edge;
      keep->prev = edge->start;
      edge->end = keep;
      if (keep->prev) keep->prev->next = keep;
      keep->eventEdge = edge;
      UpdateBisector(keep);
    };
    // The left end looks at its next vertex first, the right end at its previous one.
    bool goneNext = gone == keep->next && gone->rightEdge;
    bool gonePrev = gone == keep->prev && gone->leftEdge;
    if (nearA) {
      if (goneNext) {
        takeRight();
      } else if (gonePrev) {
        takeLeft();
      }
    } else if (gonePrev) {
      takeLeft();
    } else if (goneNext) {
      takeRight();
    }
    ssVertex* c1 = EdgeCandidate(keep->prev, keep, true);
    ssVertex* c2 = EdgeCandidate(keep, keep->next, false);
    QueueNextEvents(keep, c1, c2);
    return true;
  }
  if (nearA && nearB) {
    if (!Near2d(a->point, b->point, tol)) return false;
    e->processed = true;
    a->processed = true;
    b->processed = true;
    RemoveActive(e);
    RemoveActive(a);
    RemoveActive(b);
    if (e->leftEdge) e->leftEdge->active = false;
    if (e->rightEdge) e->rightEdge->active = false;
    if (b->rightEdge) b->rightEdge->active = false;
    return true;
  }
  return false;
}

ssVertex* Engine::VertexAtEdgeEvent(const std::vector<ssVertex*>& nearVertices,
                                    const ssVertex* e) const {
  if (nearVertices.size() == 1) return nearVertices[0];
  // The nearer of the first vertices near the event's point along the wavefront, walking back
  // from its left end and on from its right end.
  const double tol = m_distEpsilon;
  size_t k1 = 0;
  size_t k2 = 0;
  ssVertex* w1 = WalkToNear(e->prev, false, e->point, tol, WalkBound(), &k1);
  ssVertex* w2 = WalkToNear(e->next, true, e->point, tol, WalkBound(), &k2);
  if (w1 && w2) return k1 < k2 ? w1 : w2;
  return w1 ? w1 : w2;
}

void Engine::HandleEdgeEventAtVertex(std::vector<ssVertex*> nearVertices, ssVertex* e) {
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  ssVertex* w = VertexAtEdgeEvent(nearVertices, e);
  if (!w) return;

  if (w->next == a) {
    // Case A: the event lies on the vertex just before the left end.
    if (!e->rightEdge || !e->rightEdge->start || !e->rightEdge->start->leftEdge) return;
    AddArc(a, w);
    a->processed = true;
    if (w->rightEdge) w->rightEdge->active = false;
    RemoveActive(a);
    ssVertex* n = e->rightEdge->start;
    w->next = n;
    w->rightEdge = n->leftEdge;
    w->rightEdge->start = w;
    n->prev = w;
    RecomputeVertex(w);
  } else if (w->prev == b) {
    // Case B: the event lies on the vertex just after the right end.
    if (!e->leftEdge || !e->leftEdge->end || !e->leftEdge->end->rightEdge) return;
    AddArc(b, w);
    b->processed = true;
    if (w->leftEdge) w->leftEdge->active = false;
    RemoveActive(b);
    ssVertex* p = e->leftEdge->end;
    w->prev = p;
    w->leftEdge = p->rightEdge;
    w->leftEdge->end = w;
    p->next = w;
    RecomputeVertex(w);
  } else if (w->next == b) {
    // Case C.
    if (!(a->processed && !b->processed) || !b->rightEdge || !b->rightEdge->end) return;
    AddArc(b, w);
    b->processed = true;
    if (w->rightEdge) w->rightEdge->active = false;
    RemoveActive(b);
    w->next = b->rightEdge->end;
    w->next->prev = w;
    w->rightEdge = b->rightEdge;
    w->rightEdge->start = w;
    w->eventEdge = e->eventEdge;
    RecomputeVertex(w);
  } else if (w->prev == a) {
    // Case D.
    if (!(b->processed && !a->processed) || !a->leftEdge || !a->leftEdge->start) return;
    AddArc(a, w);
    a->processed = true;
    if (w->leftEdge) w->leftEdge->active = false;
    RemoveActive(a);
    w->prev = a->leftEdge->start;
    w->prev->next = w;
    w->leftEdge = a->leftEdge;
    w->leftEdge->end = w;
    w->eventEdge = e->eventEdge;
    RecomputeVertex(w);
  } else if (w == a) {
    // Case E: the event is tried again a little higher.
    e->height += m_distEpsilon;
    PushEvent(e);
  } else {
    SplitLoopAtVertex(e, w);
  }
}

void Engine::SplitLoopAtVertex(ssVertex* e, ssVertex* w) {
  // Case F: the collapsing edge meets the wavefront at w, which splits the loop in two.
  ssVertex* a = e->prev;
  ssVertex* b = e->next;
  if (!b->rightEdge || !b->rightEdge->end || !a->leftEdge || !a->leftEdge->start || !w->leftEdge ||
      !w->prev) {
    return;
  }
  for (ssVertex* x : {a, b}) {
    if (!x->processed) AddArc(x, w);
  }
  a->processed = true;
  b->processed = true;
  e->eventEdge->active = false;
  RemoveActive(a);
  RemoveActive(b);

  ssVertex* X = b->rightEdge->end;
  ssVertex* n = new ssVertex;
  n->point = e->point;
  n->convex = true;
  n->isNode = true;
  n->prev = w->prev;
  n->next = X;
  n->leftEdge = w->leftEdge;
  n->eventEdge = b->rightEdge;
  n->height = e->height;
  n->secondaryKey = e->secondaryKey;
  if (X == w) {
    n->next = n->prev;
    n->prev->next = n;
  } else {
    n->prev->next = n;
    n->leftEdge->end = n;
  }
  n->next->prev = n;

  ssEdge* E1 = NewLoopEdge(n, X, X->leftEdge);
  n->rightEdge = E1;
  m_vertices.push_back(n);
  InsertActiveBefore(n, w->prev);
  RecomputeVertex(n);

  ssVertex* Y = a->leftEdge->start;
  w->prev = Y;
  Y->next = w;
  ssEdge* E2 = NewLoopEdge(Y, w, Y->rightEdge);
  w->leftEdge = E2;
  RecomputeVertex(w);
  AppendEdge(E1);
  AppendEdge(E2);
}

}  // namespace ormo
