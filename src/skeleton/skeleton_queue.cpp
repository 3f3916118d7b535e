// The event queue: the order of events, its heap, the key biases, the initial event of every
// input vertex and the choice between the two edge candidates of a changed vertex.

#include <algorithm>
#include <array>
#include <limits>

#include "ormo/kernel/arc2d.h"
#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

void DeleteCandidate(ssVertex*& c) {
  delete c;
  c = nullptr;
}

}  // namespace

bool Engine::EventOrder(const ssVertex* a, const ssVertex* b) {
  return EventKeysAfter(a->height, a->secondaryKey, a->type, b->height, b->secondaryKey, b->type);
}

void Engine::PushEvent(ssVertex* e) {
  // An event pushed again (raised by the tolerance) is pending again.
  m_handled.Erase(e);
  HeapPush(m_queueAside ? m_asideEvents : m_events, e, EventOrder);
}

ssVertex* Engine::PopEvent() {
  // An event handled early, before others the queue held equal, is passed over.
  for (;;) {
    ssVertex* e = PopQueued();
    if (!e || m_handled.Insert(e)) return e;
  }
}

ssVertex* Engine::PopQueued() {
  // The queue of the events set aside leaves first only what comes before the main queue's
  // first event: among events that compare equal, the main queue's go first, as they would
  // without the events set aside.
  if (!m_asideEvents.empty() &&
      (m_events.empty() || EventOrder(m_events.front(), m_asideEvents.front()))) {
    ssVertex* e = HeapPop(m_asideEvents, EventOrder);
    // Its links are its vertex's as they are now.
    const ssVertex* v = e->sourceVertex;
    if ((e->type == ssVertex::kSplitEvent || e->type == ssVertex::kHeightLimitEvent) && v &&
        !v->processed) {
      e->prev = v->prev;
      e->next = v->next;
    }
    return Popped(e);
  }
  if (m_events.empty()) return nullptr;
  return Popped(HeapPop(m_events, EventOrder));
}

ssVertex* Engine::Popped(ssVertex* e) {
  if (e->height < DBL_MAX) m_now = std::max(m_now, e->height);
  return e;
}

bool Engine::EventsLeft() const { return !m_events.empty() || !m_asideEvents.empty(); }

void Engine::SortCandidates(std::vector<ssVertex*>& list) {
  std::sort(list.begin(), list.end(),
            [](const ssVertex* a, const ssVertex* b) { return a->height < b->height; });
}

void Engine::ApplyKeyBiases(ssVertex* e) {
  if (e->prev && !e->prev->isNode) e->height -= kInputNeighbourBias;
  if (e->next && !e->next->isNode) e->height -= kInputNeighbourBias;
  const tLine* record = e->eventEdge ? e->eventEdge->source : nullptr;
  if (record) {
    // The reference 45.0 is the angle of a fresh record, not pi/4: a record given its slope in
    // radians gets this term, which orders events of equal height by the slope of their edge.
    double a = record->angle;
    if (!DoubleIsEqual(a, kReferenceAngle, m_distEpsilon)) {
      e->height += (a - kReferenceAngle) * 0.1 * 1e-6;
    }
  }
  if (e->type == ssVertex::kSplitEvent) e->height -= kSplitBias;
  if (record && record->outlineCurve && record->outlineCurve->Type() == kCurve2dArc && e->prev) {
    // Events along an arc are ordered by the angle swept along it.
    const CArc2d* arc = static_cast<const CArc2d*>(record->outlineCurve);
    double u = arc->GetNearestT(e->prev->point, g_DistEpsilon);
    double r = arc->Radius();
    if (!record->arcConvex) {
      double L = arc->Length(arc->StartT(), u);
      e->height -= (L / r) * 0.1 * 1e-6;
    } else {
      double L = arc->Length(u, arc->EndT());
      e->height -= std::fabs(L / r) * 0.1 * 1e-6;
    }
  }
}

ssVertex* Engine::ComputeVertexEvent(ssVertex* prev, ssVertex* v, ssVertex* next) {
  std::vector<ssVertex*> list;
  ssVertex* candidates[2] = {EdgeCandidate(prev, v, true), EdgeCandidate(v, next, false)};
  for (ssVertex* c : candidates) {
    if (!c) continue;
    double D = DistanceToEventEdge(c);
    bool keep;
    if (m_maxHeight > DBL_MAX) {
      keep = m_diagonal > D;
    } else {
      double slope = c->eventEdge ? c->eventEdge->slope : 0.0;
      // Over an edge that stands still the candidate's own height is the one to compare.
      double over = StandsStill(c->eventEdge) ? c->height : D * slope;
      keep = c->height < DBL_MAX && over < g_DistEpsilon + m_maxHeight;
    }
    if (keep) {
      list.push_back(c);
    } else {
      delete c;
    }
  }
  // Only the candidates within the tolerance of the lowest one decide the event, so the split
  // trials that cannot give one of those are left out. The sort below is unstable: when two of
  // the deciding candidates are equal in height and in their angle as seen from v, the order of
  // the whole list decides between them, and every trial is made.
  double lowest = std::numeric_limits<double>::infinity();
  for (const ssVertex* c : list) lowest = std::min(lowest, c->height);
  const size_t edgeCandidates = list.size();
  if (!LowSplitCandidates(prev, v, next, lowest, list) && !NearEqualOrderIsFixed(v, list)) {
    for (size_t k = edgeCandidates; k < list.size(); ++k) delete list[k];
    list.resize(edgeCandidates);
    SplitCandidates(prev, v, next, list);
  }
  if (list.empty()) return nullptr;
  SortCandidates(list);
  ssVertex* best;
  if (list.size() == 1 || list[1]->height - list[0]->height > m_distEpsilon) {
    best = list[0];
  } else {
    best = ChooseNearEqualCandidate(v, list);
  }
  ssVertex* E = nullptr;
  // With a zero tolerance no candidate may qualify: the vertex then has no event.
  if (best) {
    E = new ssVertex;
    E->eventEdge = best->eventEdge;
    E->prev = best->prev;
    E->next = best->next;
    E->height = best->height;
    E->point = best->point;
    E->leftEdge = best->leftEdge;
    E->rightEdge = best->rightEdge;
    E->secondaryKey = best->secondaryKey;
    E->sourceVertex = v;
    E->isNode = true;
    if (E->leftEdge && E->rightEdge) {
      UpdateBisector(E);
      CVec2<double> t1 = E->leftEdge->line->EndVt();
      CVec2<double> t2 = E->rightEdge->line->StartVt();
      if (!Parallel2d(t1, t2, m_parallelEpsilon)) E->bisector = -E->bisector;
    }
    E->type = (E->prev == v || E->next == v) ? ssVertex::kEdgeEvent : ssVertex::kSplitEvent;
  }
  for (ssVertex*& c : list) DeleteCandidate(c);
  return E;
}

bool Engine::NearEqualOrderIsFixed(const ssVertex* v, const std::vector<ssVertex*>& list) const {
  double h0 = std::numeric_limits<double>::infinity();
  for (const ssVertex* c : list) h0 = std::min(h0, c->height);
  std::vector<const ssVertex*> near;
  for (const ssVertex* c : list) {
    if (std::fabs(h0 - c->height) < m_distEpsilon && c->eventEdge && c->eventEdge->ring >= 0) {
      near.push_back(c);
    }
  }
  for (size_t i = 0; i < near.size(); ++i) {
    for (size_t j = i + 1; j < near.size(); ++j) {
      const ssVertex* a = near[i];
      const ssVertex* b = near[j];
      if (a->height != b->height || (a->eventEdge->ring == 0) != (b->eventEdge->ring == 0)) {
        continue;
      }
      if (ViewAngle(v, a) == ViewAngle(v, b)) return false;
    }
  }
  return true;
}

ssVertex* Engine::ChooseNearEqualCandidate(ssVertex* v, std::vector<ssVertex*> list) {
  if (list.empty()) return nullptr;
  double h0 = list[0]->height;
  std::vector<ssVertex*> outer;
  std::vector<ssVertex*> inner;
  for (ssVertex* c : list) {
    if (!(std::fabs(h0 - c->height) < m_distEpsilon) || !c->eventEdge) continue;
    if (c->eventEdge->ring == 0) outer.push_back(c);
    if (c->eventEdge->ring > 0) inner.push_back(c);
  }
  if (outer.size() == 1) return outer[0];
  auto angleOf = [v](const ssVertex* c) { return ViewAngle(v, c); };
  ssVertex* best = nullptr;
  double smallest = kTwoPi;
  if (outer.size() >= 2) {
    for (ssVertex* c : outer) {
      double angle = angleOf(c);
      if (angle < smallest) {
        best = c;
        smallest = angle;
      }
    }
    if (best) return best;
  }
  for (ssVertex* c : inner) {
    double angle = angleOf(c);
    if (angle < smallest) {
      best = c;
      smallest = angle;
    }
  }
  return best;
}

void Engine::InitEvents() {
  m_opposites.clear();
  m_opposites.reserve(m_inputCount);
  for (int i = 0; i < m_inputCount; ++i) m_opposites.push_back(MakeOppositeLines(m_edges[i]));
  m_splitSearchData = MakeSplitSearch();
  m_initialHorizons.assign(m_inputCount, m_maxHeight);
  for (int i = 0; i < m_inputCount; ++i) {
    ssVertex* v = m_vertices[i];
    ssVertex* e = ComputeVertexEvent(v->prev, v, v->next);
    if (!e || m_maxHeight + kInitialCapMargin <= e->height) {
      delete e;
      e = MakeHeightLimitEvent(v);
    } else if (e->eventEdge && e->eventEdge->line) {
      e->eventEdge->range = e->eventEdge->line->GetRange();
    }
    // With an infinite maximum height a vertex without candidates has no event at all.
    if (!e) continue;
    m_initialHorizons[i] = e->height;
    if (e->type == ssVertex::kSplitEvent) m_initialSplits.insert(e);
    m_nextEvents[v] = {e, nullptr};
    ApplyKeyBiases(e);
    PushEvent(e);
    m_vertices.push_back(e);
  }
  std::vector<OppositeLines>().swap(m_opposites);
  m_splitSearchData.reset();
}

void Engine::QueueInitialSplitLists() {
  // The initial pass weighs each split of a reflex vertex against the region its opposite edge
  // sweeps from its input ends; the loop can widen that region, so the candidates below the
  // vertex's event are kept and tried when the loop gets there.
  for (int i = 0; i < m_inputCount && i < static_cast<int>(m_initialHorizons.size()); ++i) {
    ssVertex* v = m_vertices[i];
    if (!v->convex) QueueSplitCandidates(v, m_initialHorizons[i]);
  }
}

void Engine::QueueNewEvent(ssVertex* e) {
  ApplyKeyBiases(e);
  e->height += kLoopEventLift;
  PushEvent(e);
  m_vertices.push_back(e);
}

void Engine::QueueBetterCandidate(ssVertex*& c1, ssVertex*& c2, ssVertex* v) {
  if (v->prev == v->next) {
    CloseVertexPair(v, c1, c2);
    return;
  }
  // The events queued here are v's next ones (RequeueIfNext reads them).
  std::array<const ssVertex*, 2>& mine = m_nextEvents[v];
  mine = {nullptr, nullptr};
  auto record = [&mine](const ssVertex* x) { (mine[0] ? mine[1] : mine[0]) = x; };
  auto queueHeightLimit = [&]() {
    if (ssVertex* h = MakeHeightLimitEvent(v)) {
      QueueNewEvent(h);
      record(h);
    }
  };
  // A missing candidate (a vertex without a neighbour) counts as no event.
  if (!c1 || !c2) {
    ssVertex*& kept = c1 ? c1 : c2;
    if (kept && kept->height <= m_maxHeight) {
      QueueNewEvent(kept);
      record(kept);
      kept = nullptr;
    } else {
      DeleteCandidate(kept);
      queueHeightLimit();
    }
    return;
  }
  const double H = m_maxHeight;
  const double eps = m_distEpsilon;
  double k1 = c1->height;
  double k2 = c2->height;
  auto queue = [this, &record](ssVertex*& c) {
    QueueNewEvent(c);
    record(c);
    c = nullptr;
  };
  // True when an input vertex is still in the wavefront at the candidate's point.
  auto inputVertexNear = [this](const ssVertex* c) {
    std::vector<ssVertex*> nearVertices;
    FindActiveVerticesNear(c->point, nearVertices);
    for (const ssVertex* w : nearVertices) {
      if (!w->isNode) return true;
    }
    return false;
  };
  if (k1 > H && k2 > H) {
    DeleteCandidate(c1);
    DeleteCandidate(c2);
    queueHeightLimit();
  } else if (k1 <= H && k2 > H) {
    DeleteCandidate(c2);
    queue(c1);
  } else if (k1 > H && k2 < H) {
    DeleteCandidate(c1);
    queue(c2);
  } else if (std::fabs(k1 - k2) < eps) {
    double s1 = c1->secondaryKey;
    double s2 = c2->secondaryKey;
    if (std::fabs(s1 - s2) < eps) {
      queue(c1);
      queue(c2);
    } else if (s2 > s1) {
      DeleteCandidate(c2);
      queue(c1);
    } else {
      DeleteCandidate(c1);
      queue(c2);
    }
  } else if (k2 > k1) {
    if (k1 < kNearZeroHeight && inputVertexNear(c1)) {
      DeleteCandidate(c1);
      DeleteCandidate(c2);
    } else {
      DeleteCandidate(c2);
      queue(c1);
    }
  } else {
    if (k2 < kNearZeroHeight && inputVertexNear(c2)) {
      DeleteCandidate(c1);
      DeleteCandidate(c2);
    } else {
      DeleteCandidate(c1);
      queue(c2);
    }
  }
}

void Engine::RecomputeVertex(ssVertex* v) {
  UpdateBisector(v);
  ssVertex* c1 = EdgeCandidate(v->prev, v, true);
  ssVertex* c2 = EdgeCandidate(v, v->next, false);
  QueueNextEvents(v, c1, c2);
}

}  // namespace ormo
