// The engine's records: rings of input edges, input bisectors, convexity, the active list and
// destruction.

#include <algorithm>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

// The distance of p from the line through a and b (from a when they coincide).
double DistanceToChord(const CVec2<double>& p, const CVec2<double>& a, const CVec2<double>& b) {
  const CVec2<double> d = b - a;
  const double length = d.Length();
  if (!(length > 0)) return (p - a).Length();
  return std::fabs(d.Cross(p - a)) / length;
}

}  // namespace

Engine::Engine() : m_distEpsilon(g_DistEpsilon) {}

Engine::~Engine() {
  for (ssVertex*& v : m_vertices) {
    delete v;
    v = nullptr;
  }
  m_vertices.clear();
  for (ssEdge*& e : m_edges) {
    // Event edges share the line of their input edge; only the input edge releases it.
    if (e->ring >= 0 && e->line) e->line->Free();
    delete e;
    e = nullptr;
  }
  m_edges.clear();
  for (ssFace*& f : m_faces) {
    delete f;
    f = nullptr;
  }
  m_faces.clear();
  m_arcs.clear();
  std::vector<ssFace*>().swap(m_faces);
  std::vector<ssArc>().swap(m_arcs);
  std::vector<ssVertex*>().swap(m_events);
  std::vector<ssVertex*>().swap(m_active);
  std::vector<ssEdge*>().swap(m_edges);
  std::vector<ssVertex*>().swap(m_vertices);
}

void Engine::AddOuterPolygon(std::vector<tLine*>* ring) {
  // The outer ring numbers its records from position 0, so it cannot follow another ring.
  if (!m_edges.empty()) return;
  size_t base = m_vertices.size();
  if (!AppendRing(ring, 0)) return;
  FinishRing(base, true);
}

void Engine::AddInnerPolygon(std::vector<tLine*>* ring) {
  if (!ring) return;
  int ringIndex = m_edges.empty() ? 1 : m_edges.back()->ring + 1;
  size_t base = m_vertices.size();
  if (!AppendRing(ring, ringIndex)) return;
  // A hole leaves the outer ring's diagonal; it sets it only on an engine without one.
  FinishRing(base, DoubleIsEqual(m_diagonal, 0.0, g_DistEpsilon));
}

void Engine::SetCollinearMode(int mode) { m_collinearMode = mode; }

bool Engine::AppendRing(std::vector<tLine*>* ring, int ringIndex) {
  // An empty ring would give an infinite diagonal and no edge; a record without a segment has
  // no start point. Either way the ring adds nothing.
  if (!ring || ring->empty()) return false;
  for (const tLine* record : *ring) {
    if (!record || !record->segment) return false;
  }
  size_t base = m_vertices.size();
  size_t n = ring->size();
  for (size_t i = 0; i < n; ++i) {
    m_vertices.push_back(new ssVertex);
    ssEdge* e = new ssEdge;
    e->ring = ringIndex;
    m_edges.push_back(e);
  }
  for (size_t i = 0; i < n; ++i) {
    ssVertex* v = m_vertices[base + i];
    ssVertex* after = m_vertices[base + (i + 1) % n];
    ssEdge* e = m_edges[base + i];
    v->point = (*ring)[i]->segment->StartPoint();
    v->prev = m_vertices[base + (i + n - 1) % n];
    v->next = after;
    v->rightEdge = e;
    after->leftEdge = e;
    e->initialStart = e->start = v;
    e->initialEnd = e->end = after;
    e->source = (*ring)[i];
    e->slope = std::tan(e->source->angle);
    // A vertical face stands on its edge: the edge stands still whatever angle just below a
    // right angle the record gives, as the vertical placement of the nodes beside it assumes.
    if (e->source->vertical) e->slope = std::max(e->slope, kWallSlope);
  }
  return true;
}

void Engine::FinishRing(size_t base, bool updateDiagonal) {
  if (updateDiagonal) {
    CVec2<double> lo = m_vertices[base]->point;
    CVec2<double> hi = lo;
    for (size_t i = base; i < m_vertices.size(); ++i) {
      const CVec2<double>& p = m_vertices[i]->point;
      lo.x = std::min(lo.x, p.x);
      lo.y = std::min(lo.y, p.y);
      hi.x = std::max(hi.x, p.x);
      hi.y = std::max(hi.y, p.y);
    }
    double d = std::sqrt((hi.y - lo.y) * (hi.y - lo.y) + (hi.x - lo.x) * (hi.x - lo.x));
    m_diagonal = std::max(m_diagonal, d);
  }
  for (size_t i = base; i < m_edges.size(); ++i) {
    ssEdge* e = m_edges[i];
    e->line = new CLine2d(e->start->point, e->end->point);
    e->range = e->line->GetRange();
    m_lineIndex.emplace(e->line, static_cast<int>(i));
    m_lineEdges.push_back({e});
    m_lineFrames.push_back({e->line->Pos(), e->line->Dir(), e->slope});
  }
  for (size_t i = base; i < m_vertices.size(); ++i) {
    ssVertex* v = m_vertices[i];
    InputBisector(v);
    v->convex = IsConvex(v);
  }
  for (size_t i = base; i < m_vertices.size(); ++i) m_active.push_back(m_vertices[i]);
  m_inputCount = static_cast<int>(m_edges.size());
}

ssVertex* Engine::CopyVertex(const ssVertex* v) {
  ssVertex* c = new ssVertex;
  c->point = v->point;
  c->point3d = v->point3d;
  c->bisector = v->bisector;
  c->prev = v->prev;
  c->next = v->next;
  c->leftEdge = v->leftEdge;
  c->rightEdge = v->rightEdge;
  c->eventEdge = v->eventEdge;
  c->convex = v->convex;
  c->isNode = v->isNode;
  c->processed = v->processed;
  c->splitCreated = v->splitCreated;
  c->height = v->height;
  c->secondaryKey = v->secondaryKey;
  return c;
}

CVec2<double> Engine::InputBisector(ssVertex* v) {
  const ssEdge* e1 = v->leftEdge;
  const ssEdge* e2 = v->rightEdge;
  if (!e1 || !e2 || !e1->line || !e2->line) return v->bisector;
  CVec2<double> d1 = e1->line->EndVt();
  CVec2<double> d2 = e2->line->StartVt();
  double a1 = e1->source->angle;
  double a2 = e2->source->angle;
  double eps = m_distEpsilon;
  CVec2<double> b;
  if ((d1 - d2).SquareLength() <= m_parallelEpsilon * m_parallelEpsilon) {
    // Collinear and running on: the vertex moves along the edges' left normal.
    CVec2<double> w = (d2 - d1).SquareLength() <= eps * eps ? d1.Perp() : d2 - d1;
    b = Unit(w);
  } else if (DoubleIsEqual(a1, a2, m_parallelEpsilon)) {
    b = Unit(d2 - d1);
  } else {
    // Edge j moves 1/tan(aj) per unit of height; their offsets meet along k·d2 - d1.
    double k = e2->slope / e1->slope;
    b = Unit(d2 * k - d1);
    if (!IsConvex(v)) b = -b;
  }
  if (!IsLeft(e1->line->StartPoint(), e1->line->EndPoint(), v->point + b)) b = -b;
  v->bisector = b;
  return b;
}

bool Engine::IsConvex(const ssVertex* v) const {
  if (!v->leftEdge || !v->rightEdge || !v->leftEdge->line || !v->rightEdge->line) return true;
  CVec2<double> d1 = v->leftEdge->line->EndVt();
  CVec2<double> d2 = v->rightEdge->line->StartVt();
  double c = d1.Cross(d2);
  double tol = m_parallelEpsilon;
  if (c > 0) return true;
  if (c * c > d1.SquareLength() * d2.SquareLength() * tol * tol) return false;
  // A turn too small to tell from a straight run. An input vertex that turns right by it but
  // stands farther than the distance tolerance off the line through its neighbours bends the
  // outline inward all the same: it stays reflex, so that its split is found, and the faces of
  // its two edges meet the opposite side where the outline says. Closer to the line it counts as
  // straight, as exactly collinear vertices do.
  if (v->isNode || c == 0 || !v->prev || !v->next) return true;
  return DistanceToChord(v->point, v->prev->point, v->next->point) <= m_distEpsilon;
}

bool Engine::IsLeft(const CVec2<double>& A, const CVec2<double>& B, const CVec2<double>& C) {
  CVec2<double> d = B - A;
  CVec2<double> e = C - A;
  // Normalising scales the cross product by a positive factor: when it is clear of rounding
  // (and both vectors are longer than the normalisation floor) its sign decides at once.
  double c = d.Cross(e);
  double dd = d.SquareLength();
  double ee = e.SquareLength();
  if (c * c > 1e-20 * dd * ee && dd > 1e-30 && ee > 1e-30 && std::isfinite(c)) return c > 0;
  CVec2<double> u = Unit(d);
  CVec2<double> w = Unit(e);
  // atan2(y, x) > 0 without the arc tangent: y > 0, or y = +0 with x negative (-0 included).
  // u and w are unit or zero, so |x| <= 1 and the quotient y / x cannot underflow to 0.
  double y = u.Cross(w);
  double x = u.Dot(w);
  if (std::isnan(x) || std::isnan(y)) return false;
  if (y > 0) return true;
  return y == 0 && !std::signbit(y) && std::signbit(x);
}

void Engine::InsertActiveBefore(ssVertex* v, ssVertex* before) {
  if (!v || !before) return;
  auto it = std::find(m_active.begin(), m_active.end(), before);
  if (it == m_active.end()) return;
  m_active.insert(it, v);
}

void Engine::RemoveActive(ssVertex* v) {
  if (!v) return;
  auto it = std::find(m_active.begin(), m_active.end(), v);
  if (it != m_active.end()) m_active.erase(it);
}

void Engine::ReplaceActive(ssVertex* oldVertex, ssVertex* newVertex) {
  if (!oldVertex) return;
  auto it = std::find(m_active.begin(), m_active.end(), oldVertex);
  if (it == m_active.end()) return;
  if (newVertex) {
    *it = newVertex;
  } else {
    m_active.erase(it);
  }
}

void Engine::AppendEdge(ssEdge* e) {
  m_edges.push_back(e);
  // Every edge an event makes takes the line of an input edge.
  auto it = m_lineIndex.find(e->line);
  if (it != m_lineIndex.end()) m_lineEdges[it->second].push_back(e);
}

const std::vector<ssEdge*>& Engine::EdgesOnLine(const CLine2d* line) const {
  static const std::vector<ssEdge*> kNone;
  auto it = m_lineIndex.find(line);
  return it == m_lineIndex.end() ? kNone : m_lineEdges[it->second];
}

}  // namespace ormo
