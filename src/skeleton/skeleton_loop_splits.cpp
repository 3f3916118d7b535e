// Split candidates of the wavefront as the event loop leaves it, the piece of an opposite edge
// that holds a split point, and the events a vertex needs when one of its events no longer
// applies.
//
// The initial pass tries the input's reflex vertices against the input edges, with the regions
// the edges sweep from their input ends. While the loop runs, reflex vertices are made by
// events, opposite edges are cut into pieces and the pieces' ends are replaced, which can widen
// the region a piece sweeps: whether a vertex's ray meets a piece at a given height is known
// only when the loop gets there. So a reflex vertex keeps its candidates below its next event,
// one per line of the wavefront; the lowest is queued, tried against the pieces of its line when
// it is popped (LocateSplitEdge, with the ends as they are then), and the next one queued when
// it does not apply. A vertex whose next event no longer applies (its edge was cut, its
// neighbour replaced, its split missed) is queued again.
//
// These events wait in a second heap (m_asideEvents): the events the initial pass and the
// handlers queue keep the order among themselves, ties included, that they have without them.
//
// Along the bisector ray p + t·b of a vertex, its height over either of its edges' lines c rises
// as k_c·(d_c(p) + t·s_c), with k = tan(slope angle), d the signed distance to the left of a
// line and s_c = u_c × b the rate at which the ray leaves the line. The offset of an opposite
// line o rises the same way over o, so the vertex reaches it where
//   k_o·(d_o(p) + t·s_o) = h_p + t·k_c·s_c,   h_p = k_c·d_c(p) the vertex's present height,
// provided the offset still lies ahead (k_o·d_o(p) >= h_p) and the ray closes in on it. The
// edge c giving the ray the larger rate is used, as the better conditioned of the two.

#include <algorithm>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

// The signed distance of P to the left of the line through base along the unit direction u.
double LeftDistance(const CVec2<double>& u, const CVec2<double>& base, const CVec2<double>& P) {
  return u.Cross(P - base);
}

bool AnyActive(const std::vector<ssEdge*>& pieces) {
  for (const ssEdge* piece : pieces) {
    if (piece->active) return true;
  }
  return false;
}

}  // namespace

bool Engine::HigherSplit(const SplitChoice& a, const SplitChoice& b) {
  return a.height > b.height || (a.height == b.height && a.line > b.line);
}

bool Engine::OtherVertexNear(const ssVertex* v, const CVec2<double>& P) {
  std::vector<ssVertex*> nearVertices;
  FindActiveVerticesNear(P, nearVertices);
  for (const ssVertex* w : nearVertices) {
    if (w != v) return true;
  }
  return false;
}

bool Engine::NeighbourArrives(const ssVertex* x, const ssVertex* s) const {
  if (!x || x->processed || !x->leftEdge || !x->leftEdge->line || !x->leftEdge->source)
    return false;
  // x's height over its left edge's line rises along its bisector; where it reaches the
  // event's height it stands at the event's point, or it does not arrive.
  const CLine2d* line = x->leftEdge->line;
  const CVec2<double> u = line->Dir();
  const double k = x->leftEdge->slope;
  const double H = k * LeftDistance(u, line->Pos(), s->point);
  const double h = k * LeftDistance(u, line->Pos(), x->point);
  const double rate = k * u.Cross(x->bisector);
  CVec2<double> at = x->point;
  if (rate > 1e-9 * (1 + k)) at += x->bisector * ((H - h) / rate);
  // It passes the point at height H; a vertex that slides along the line the event lies on
  // (an end of a vertical edge) passes it at another height than the event's.
  if (std::fabs(H - s->height) > kQueueTolerance) return false;
  return Near2d(at, s->point, m_distEpsilon);
}

bool Engine::PieceHolds(const ssEdge* e, const CVec2<double>& P) const {
  if (!e || !e->active || !e->start || !e->end || !e->line || !e->source) return false;
  // A piece whose ends have left the wavefront went with them (a loop closed around it).
  if (e->start->processed || e->end->processed) return false;
  // At the height of P over the piece's line, the piece runs between where its start and end
  // vertices have got to along their bisectors; P lies on it when it lies between them along
  // the line, within the tolerance. An end that slides along the line itself (its bisector
  // parallel to it, between antiparallel edges) is where it stands.
  const CVec2<double> u = e->line->Dir();
  const CVec2<double> base = e->line->Pos();
  const double k = e->slope;
  const double H = k * LeftDistance(u, base, P);
  auto along = [&](const ssVertex* x) {
    const double rate = k * u.Cross(x->bisector);
    double s = u.Dot(x->point - base);
    if (rate > 1e-9 * (1 + k)) {
      const double h = k * LeftDistance(u, base, x->point);
      s += u.Dot(x->bisector) * ((H - h) / rate);
    }
    return s;
  };
  const double at = u.Dot(P - base);
  const double m = m_distEpsilon;
  return along(e->start) - m <= at && at <= along(e->end) + m;
}

bool Engine::MakeSplitRay(const ssVertex* v, SplitReach& ray) const {
  if (!v || v->processed || v->type == ssVertex::kHeightLimitEvent || !v->prev || !v->next)
    return false;
  const ssEdge* E1 = v->leftEdge;
  const ssEdge* E2 = v->rightEdge;
  if (!E1 || !E2 || !E1->line || !E2->line || !E1->source || !E2->source) return false;
  if (IsConvex(v)) return false;
  const CVec2<double>& b = v->bisector;
  if (!(b.SquareLength() > 0.5) || !IsFinite(v->point)) return false;
  auto index1 = m_lineIndex.find(E1->line);
  auto index2 = m_lineIndex.find(E2->line);
  if (index1 == m_lineIndex.end() || index2 == m_lineIndex.end()) return false;
  ray.line1 = index1->second;
  ray.line2 = index2->second;
  // The height along the ray, over the edge of v that the ray leaves faster.
  ray.point = v->point;
  ray.bisector = b;
  const LineFrame& f1 = m_lineFrames[ray.line1];
  const LineFrame& f2 = m_lineFrames[ray.line2];
  const double rate1 = f1.slope * f1.dir.Cross(b);
  const double rate2 = f2.slope * f2.dir.Cross(b);
  const LineFrame& fc = rate1 >= rate2 ? f1 : f2;
  ray.rate = std::max(rate1, rate2);
  if (!(ray.rate > 0) || !std::isfinite(ray.rate)) return false;
  ray.height = fc.slope * LeftDistance(fc.dir, fc.base, ray.point);
  return true;
}

bool Engine::ReachLine(const SplitReach& ray, int i, double& height, double& t) const {
  if (i == ray.line1 || i == ray.line2) return false;
  const LineFrame& fo = m_lineFrames[i];
  // How far the offset of o lies ahead of v, in height, and how fast the ray closes in.
  const double ahead = fo.slope * LeftDistance(fo.dir, fo.base, ray.point) - ray.height;
  const double closing = ray.rate - fo.slope * fo.dir.Cross(ray.bisector);
  // The tolerance is the distance tolerance in height, over o and along the ray; a ray that
  // climbs as steeply as a wall (a corner of two walls, which stands still) adds none: over it
  // the tolerance would take in lines a metre behind the corner, at the corner's height 0.
  const double along = ray.rate > kStandingSlope ? 0.0 : ray.rate;
  if (!(ahead > -m_distEpsilon * (fo.slope + along)) || !(closing > 0)) return false;
  t = std::max(ahead, 0.0) / closing;
  height = ray.height + ray.rate * t;
  return true;
}

void Engine::QueueSplitCandidates(ssVertex* v, double horizon) {
  // The candidates of v's former bisector are void from now on.
  m_splitLists.erase(v);
  SplitReach ray;
  if (!MakeSplitRay(v, ray)) return;
  // Candidates at or above the diagonal are dropped, as the initial trials drop them; above the
  // maximum height the vertex stops first. One as high as the horizon lies where the vertex's
  // next event does: that event, meeting the vertex there, stands for it.
  const double margin = m_distEpsilon + 1e-9 * std::fabs(horizon);
  const double bound = std::min({m_diagonal, m_maxHeight + m_distEpsilon, horizon - margin});

  SplitList& list = m_splitLists[v];
  list.choices.clear();
  list.queued = nullptr;
  // Whether another vertex stands where v was made, found once.
  int crowded = -1;
  for (int i = 0; i < m_inputCount; ++i) {
    double height = 0;
    double t = 0;
    if (!ReachLine(ray, i, height, t)) continue;
    // A vertex queued again after a stale event reaches some lines in the past.
    if (!(height < bound) || height < m_now - kQueueTolerance) continue;
    if (!AnyActive(m_lineEdges[i])) continue;
    // Where several vertices arrive together the edge events that made v stitch the wavefront;
    // a split at the very point where v was made, on another vertex, is one of those.
    if (t <= m_distEpsilon) {
      if (crowded < 0) crowded = OtherVertexNear(v, ray.point) ? 1 : 0;
      if (crowded) continue;
    }
    list.choices.push_back({height, ray.point + ray.bisector * t, i});
  }
  if (list.choices.empty()) {
    m_splitLists.erase(v);
    return;
  }
  // A heap with the lowest on top: most vertices leave the wavefront after trying a few.
  std::make_heap(list.choices.begin(), list.choices.end(), HigherSplit);
  QueueNextSplit(v);
}

bool Engine::QueueNextSplit(ssVertex* v) {
  auto it = m_splitLists.find(v);
  if (it == m_splitLists.end()) return false;
  SplitList& list = it->second;
  list.queued = nullptr;
  while (!list.choices.empty()) {
    std::pop_heap(list.choices.begin(), list.choices.end(), HigherSplit);
    const SplitChoice choice = list.choices.back();
    list.choices.pop_back();
    if (!AnyActive(m_lineEdges[choice.line])) continue;
    ssVertex* s = new ssVertex;
    s->prev = v->prev;
    s->next = v->next;
    s->leftEdge = v->leftEdge;
    s->rightEdge = v->rightEdge;
    s->eventEdge = m_edges[choice.line];
    s->point = choice.point;
    s->sourceVertex = v;
    s->isNode = true;
    s->height = choice.height;
    s->type = ssVertex::kSplitEvent;
    list.queued = s;
    QueueAside(s);
    return true;
  }
  m_splitLists.erase(it);
  return false;
}

Engine::SplitKind Engine::KindOfSplit(const ssVertex* s) const {
  if (m_initialSplits.count(s)) return SplitKind::kInitial;
  auto it = m_splitLists.find(s->sourceVertex);
  if (it != m_splitLists.end() && it->second.queued == s) return SplitKind::kListed;
  return SplitKind::kReplaced;
}

void Engine::QueueNextEvents(ssVertex* v, ssVertex*& c1, ssVertex*& c2) {
  double horizon = std::numeric_limits<double>::infinity();
  if (c1) horizon = std::min(horizon, c1->height);
  if (c2) horizon = std::min(horizon, c2->height);
  QueueBetterCandidate(c1, c2, v);
  QueueSplitCandidates(v, horizon);
}

void Engine::QueueAside(ssVertex* e) {
  const bool aside = m_queueAside;
  m_queueAside = true;
  QueueNewEvent(e);
  m_queueAside = aside;
}

void Engine::RequeueVertex(ssVertex* v) {
  // A stopped vertex (a height-limit event) stays where it stopped; a vertex out of the wavefront
  // has no event.
  if (!v || v->processed || v->type == ssVertex::kHeightLimitEvent || !v->prev || !v->next) return;
  if (CloseStrandedVertex(v)) return;
  const bool aside = m_queueAside;
  m_queueAside = true;
  ScopeGuard restore([&] { m_queueAside = aside; });
  ssVertex* c1 = EdgeCandidate(v->prev, v, true);
  ssVertex* c2 = EdgeCandidate(v, v->next, false);
  const double H = m_maxHeight;
  if (H < DBL_MAX && v->prev != v->next && (!c1 || c1->height > H) && (!c2 || c2->height > H)) {
    // No edge event below the maximum: v stops there, unless a split comes first. The stop is
    // queued as the initial pass queues the stop of a vertex whose event no longer applies.
    delete c1;
    delete c2;
    if (ssVertex* h = MakeHeightLimitEvent(v)) {
      ApplyKeyBiases(h);
      PushEvent(h);
      m_vertices.push_back(h);
      m_nextEvents[v] = {h, nullptr};
    }
    QueueSplitCandidates(v, H);
    return;
  }
  QueueNextEvents(v, c1, c2);
}

bool Engine::CloseStrandedVertex(ssVertex* v) {
  ssVertex* p = v->prev;
  ssVertex* n = v->next;
  if (!p->processed || !n->processed) return false;
  // Both neighbours have left the wavefront: the loop closed around v without it (v stood just
  // beyond the distance tolerance of the node where the loop's other vertices met). Nothing is
  // left for v to meet; it ends at the node next to it.
  ssVertex* to = p->isNode ? p : n->isNode ? n : nullptr;
  if (!to) return false;
  AddArc(v, to);
  v->processed = true;
  RemoveActive(v);
  return true;
}

void Engine::RequeueIfNext(ssVertex* v, const ssVertex* e) {
  if (!v || v->processed) return;
  auto it = m_nextEvents.find(v);
  if (it == m_nextEvents.end() || (it->second[0] != e && it->second[1] != e)) return;
  RequeueVertex(v);
}

}  // namespace ormo
