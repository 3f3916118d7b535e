// Output faces: one ssFace per input edge, gathered from the recorded skeleton arcs after every
// arc end has its 3-D point, then cleaned of repeated, dangling and overlapping arcs.

#include <algorithm>
#include <limits>

#include "ormo/kernel/line3d.h"
#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

// The edges whose lines an arc is tested against, each with the other edge of its vertex, in
// the order of the tests.
struct ArcTest {
  const CLine2d* line;
  const ssEdge* other;
};

int ArcTests(const ssArc& arc, ArcTest tests[4]) {
  int n = 0;
  auto add = [&](const ssVertex* v) {
    if (v->leftEdge) tests[n++] = {v->leftEdge->line, v->rightEdge};
    if (v->rightEdge) tests[n++] = {v->rightEdge->line, v->leftEdge};
  };
  const ssVertex* p = arc.first;
  const ssVertex* q = arc.second;
  if (!p->isNode) {
    add(p);
  } else if (q->isNode) {
    add(p);
    add(q);
  } else {
    add(q);
  }
  return n;
}

// The input vertex an arc is assigned by, or null for an arc between two nodes.
const ssVertex* ReferenceInputVertex(const ssArc& arc) {
  if (!arc.first->isNode) return arc.first;
  if (!arc.second->isNode) return arc.second;
  return nullptr;
}

bool Near3d(const CVec3<double>& a, const CVec3<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

bool SameEnds3d(const ssArc& x, const ssArc& y, double tol) {
  const CVec3<double>& a = x.first->point3d;
  const CVec3<double>& b = x.second->point3d;
  const CVec3<double>& c = y.first->point3d;
  const CVec3<double>& d = y.second->point3d;
  return (Near3d(a, c, tol) && Near3d(b, d, tol)) || (Near3d(a, d, tol) && Near3d(b, c, tol));
}

bool SameEnds2d(const ssArc& x, const ssArc& y, double tol) {
  const CVec2<double> a = x.first->point3d.XY();
  const CVec2<double> b = x.second->point3d.XY();
  const CVec2<double> c = y.first->point3d.XY();
  const CVec2<double> d = y.second->point3d.XY();
  return (Near2d(a, c, tol) && Near2d(b, d, tol)) || (Near2d(a, d, tol) && Near2d(b, c, tol));
}

// Removes each arc whose ends do not both touch an end of another arc of the face, one pass,
// removals taking effect at once. tolOf gives the touching distance of an arc.
template <class TolOf>
void RemoveDanglingArcs(std::vector<ssArc>& arcs, TolOf tolOf) {
  for (size_t i = 0; i < arcs.size();) {
    double tol = tolOf(arcs[i]);
    auto touched = [&](const CVec3<double>& end) {
      for (size_t j = 0; j < arcs.size(); ++j) {
        if (j == i) continue;
        if (Near3d(arcs[j].first->point3d, end, tol) || Near3d(arcs[j].second->point3d, end, tol))
          return true;
      }
      return false;
    };
    if (touched(arcs[i].first->point3d) && touched(arcs[i].second->point3d)) {
      ++i;
    } else {
      arcs.erase(arcs.begin() + i);
    }
  }
}

}  // namespace

ssFace* Engine::FaceOfLine(const CLine2d* line) const {
  if (!line) return nullptr;
  auto it = m_faceByLine.find(line);
  return it == m_faceByLine.end() ? nullptr : it->second;
}

size_t Engine::MakeFaces(bool reversed) {
  const size_t firstFace = m_faces.size();
  for (int i = 0; i < m_inputCount; ++i) {
    const ssEdge* edge = m_edges[i];
    ssFace* face = new ssFace;
    face->line = edge->line;
    face->source = edge->source;
    face->arcs.emplace_back(edge->initialStart, edge->initialEnd);
    m_faces.push_back(face);
  }
  if (reversed) std::reverse(m_faces.begin() + firstFace, m_faces.end());
  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    m_faceByLine.emplace(m_faces[f]->line, m_faces[f]);
  }
  return firstFace;
}

bool Engine::BuildFaces() {
  const size_t firstFace = MakeFaces(false);

  // Each arc goes to every face whose line is the line of one of its tested edges; the first
  // matching test of a face names the neighbour across the arc.
  for (const ssArc& arc : m_arcs) {
    ArcTest tests[4];
    int n = ArcTests(arc, tests);
    for (int k = 0; k < n; ++k) {
      bool seen = false;
      for (int j = 0; j < k; ++j) seen = seen || tests[j].line == tests[k].line;
      if (seen) continue;
      ssFace* face = FaceOfLine(tests[k].line);
      if (!face) continue;
      face->arcs.push_back(arc);
      ssFace* G = tests[k].other ? FaceOfLine(tests[k].other->line) : nullptr;
      if (G && !(G->source && G->source->vertical)) face->neighbours.push_back({G, arc});
    }
  }

  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    std::vector<ssArc>& arcs = m_faces[f]->arcs;
    for (size_t i = 0; i < arcs.size(); ++i) {
      for (size_t j = i + 1; j < arcs.size();) {
        if (SameEnds3d(arcs[i], arcs[j], m_distEpsilon)) {
          arcs.erase(arcs.begin() + j);
        } else {
          ++j;
        }
      }
    }
  }

  if (m_maxHeight < DBL_MAX && !m_active.empty()) {
    // The outline where the wavefront stopped: each segment goes to the face of its edge.
    auto addTop = [this](ssVertex* w, ssVertex* n) {
      if (!n || !n->eventEdge) return;
      if (ssFace* face = FaceOfLine(n->eventEdge->line)) face->arcs.emplace_back(w, n);
    };
    for (ssVertex* w : m_active) addTop(w, w->next);
    ssVertex* last = m_active.back();
    if (last->next) addTop(last->next, last->next->next);
  }

  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    RemoveDanglingArcs(m_faces[f]->arcs, [](const ssArc& arc) {
      return 0.001 * (arc.first->point3d - arc.second->point3d).Length();
    });
  }

  // A short arc lying inside a longer collinear one on the same face is removed.
  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    std::vector<ssArc>& arcs = m_faces[f]->arcs;
    for (size_t i = 0; i < arcs.size(); ++i) {
      for (size_t j = i + 1; j < arcs.size() && i < arcs.size(); ++j) {
        CLine3d Li(arcs[i].first->point3d, arcs[i].second->point3d);
        CLine3d Lj(arcs[j].first->point3d, arcs[j].second->point3d);
        if (!CVec3IsParallel(Li.StartVt(), Lj.StartVt(), m_parallelEpsilon)) continue;
        CVec3<double> start = Lj.StartPoint();
        CVec3<double> onLi = Li.GetPoint(Li.GetNearestT(start, g_DistEpsilon));
        if (!((start - onLi).Length() < m_distEpsilon)) continue;
        bool iShorter = Li.Length() <= Lj.Length();
        const CLine3d& longer = iShorter ? Lj : Li;
        const ssArc& shorter = iShorter ? arcs[i] : arcs[j];
        CInterval<double> range = longer.GetRange();
        auto inside = [&](const CVec3<double>& p) {
          double t = longer.GetNearestT(p, g_DistEpsilon);
          return range.low - g_DistEpsilon < t && t < range.high + g_DistEpsilon;
        };
        if (inside(shorter.first->point3d) && inside(shorter.second->point3d)) {
          arcs.erase(arcs.begin() + (iShorter ? i : j));
        }
      }
    }
  }
  return true;
}

bool Engine::BuildClippedFaces() {
  const size_t firstFace = MakeFaces(true);

  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    ssFace* face = m_faces[f];
    const CVec2<double> faceStart = face->arcs[0].first->point;
    const CVec2<double> faceEnd = face->arcs[0].second->point;
    for (const ssArc& arc : m_arcs) {
      ArcTest tests[4];
      int n = ArcTests(arc, tests);
      int match = -1;
      for (int k = 0; k < n && match < 0; ++k) {
        if (tests[k].line == face->line) match = k;
      }
      if (match >= 0) {
        face->arcs.push_back(arc);
        ssFace* G = tests[match].other ? FaceOfLine(tests[match].other->line) : nullptr;
        if (G && !(G->source && G->source->vertical)) face->neighbours.push_back({G, arc});
        continue;
      }
      // An input vertex at an end of the face's edge gives its arc to the face even when its
      // own edges have other lines.
      const ssVertex* ref = ReferenceInputVertex(arc);
      if (ref && ((ref->point - faceStart).SquareLength() <= 1e-12 ||
                  (ref->point - faceEnd).SquareLength() <= 1e-12)) {
        face->arcs.push_back(arc);
      }
    }
  }

  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    std::vector<ssArc>& arcs = m_faces[f]->arcs;
    for (size_t j = 1; j < arcs.size();) {
      bool repeated = false;
      for (size_t i = 0; i < j && !repeated; ++i) {
        repeated = SameEnds2d(arcs[i], arcs[j], m_distEpsilon);
      }
      if (repeated) {
        arcs.erase(arcs.begin() + j);
      } else {
        ++j;
      }
    }
  }

  for (ssVertex* w : m_active) {
    ssVertex* n = w->next;
    if (!n || !n->eventEdge) continue;
    if (ssFace* face = FaceOfLine(n->eventEdge->line)) face->arcs.emplace_back(w, n);
  }

  const double tol = m_distEpsilon;
  for (size_t f = firstFace; f < m_faces.size(); ++f) {
    RemoveDanglingArcs(m_faces[f]->arcs, [tol](const ssArc&) { return tol; });
  }
  return true;
}

bool Engine::FaceCloses(const ssFace& face, bool onPlane) const {
  const std::vector<ssArc>& arcs = face.arcs;
  if (arcs.empty()) return false;
  // Each arc's ends meet the next arc within a thousandth of its length (as the clean-up of
  // dangling arcs judges them), or within the tolerance for a short arc. Arcs shorter than that
  // join the chain nowhere; their ends must lie on it.
  auto length = [](const ssArc& a) { return (a.first->point3d - a.second->point3d).Length(); };
  auto tolOf = [&](const ssArc& a) { return std::max(0.001 * length(a), m_distEpsilon); };
  std::vector<char> used(arcs.size(), 0);
  size_t chained = 0;
  for (size_t i = 0; i < arcs.size(); ++i) {
    if (length(arcs[i]) <= m_distEpsilon) {
      used[i] = 1;
    } else {
      ++chained;
    }
  }
  if (used[0]) return false;
  used[0] = 1;
  const CVec3<double> start = arcs[0].first->point3d;
  CVec3<double> at = arcs[0].second->point3d;
  double tol = tolOf(arcs[0]);
  std::vector<CVec3<double>> loop = {start};
  for (size_t step = 1; step < chained; ++step) {
    loop.push_back(at);
    // The arc whose end lies nearest, when near enough.
    size_t found = arcs.size();
    bool fromFirst = true;
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < arcs.size(); ++i) {
      if (used[i]) continue;
      const double d1 = (arcs[i].first->point3d - at).Length();
      const double d2 = (arcs[i].second->point3d - at).Length();
      const double d = std::min(d1, d2);
      if (d < nearest && d <= std::max(tol, tolOf(arcs[i]))) {
        nearest = d;
        found = i;
        fromFirst = d1 <= d2;
      }
    }
    if (found == arcs.size()) return false;
    at = fromFirst ? arcs[found].second->point3d : arcs[found].first->point3d;
    used[found] = 1;
    tol = tolOf(arcs[found]);
  }
  if (!Near3d(at, start, tol)) return false;
  for (size_t i = 0; i < arcs.size(); ++i) {
    if (length(arcs[i]) > m_distEpsilon) continue;
    bool onLoop = false;
    for (const CVec3<double>& p : loop) onLoop = onLoop || Near3d(p, arcs[i].first->point3d, tol);
    if (!onLoop) return false;
  }
  // The face lies to the left of its input edge, so the loop, which starts along the edge, runs
  // counter-clockwise in plan; a face folded back over the edge runs the other way. (A vertical
  // face has no plan to speak of.)
  if (!face.source || face.source->vertical || !face.line) return true;
  // Every corner lies on the face's slope plane, up to the rounding of heights found over other
  // edges' lines: a face divided wrongly between edges has corners far off it.
  if (onPlane && !(PlaneOffset(face, loop) <= PlaneTolerance(loop))) return false;
  double area = 0;
  double perimeter = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const CVec3<double>& p = loop[i];
    const CVec3<double>& q = loop[(i + 1) % loop.size()];
    area += p.x * q.y - q.x * p.y;
    perimeter += (q.XY() - p.XY()).Length();
  }
  return area / 2 >= -1e-9 * perimeter * perimeter;
}

double Engine::PlaneOffset(const ssFace& face, const std::vector<CVec3<double>>& loop) const {
  const CVec2<double> u = face.line->Dir();
  const CVec2<double> base = face.line->Pos();
  // The slope of the face's input edge, the first edge on its line.
  const std::vector<ssEdge*>& edges = EdgesOnLine(face.line);
  const double k = edges.empty() ? std::tan(face.source->angle) : edges.front()->slope;
  double offset = 0;
  for (const CVec3<double>& p : loop) {
    const double side = u.Cross(p.XY() - base);
    // A face so steep that its edge stands still is judged across, in plan: along the height
    // the rounding of its corners' plan positions is multiplied by the slope.
    const double off = k > kStandingSlope ? std::fabs(side - p.z / k) : std::fabs(p.z - k * side);
    offset = std::max(offset, off);
  }
  return offset;
}

double Engine::PlaneTolerance(const std::vector<CVec3<double>>& loop) const {
  double top = 0;
  for (const CVec3<double>& p : loop) top = std::max(top, std::fabs(p.z));
  return 1e-6 * (1 + top + m_diagonal);
}

bool Engine::FacesClose(bool onPlane) const {
  for (int i = 0; i < m_inputCount; ++i) {
    const ssFace* face = FaceOfLine(m_edges[i]->line);
    if (!face || !FaceCloses(*face, onPlane)) return false;
  }
  return true;
}

bool Engine::WavefrontFinished() const {
  // Only the vertices that stopped at a finite maximum height stay.
  for (const ssVertex* v : m_active) {
    if (m_maxHeight >= DBL_MAX || v->type != ssVertex::kHeightLimitEvent) return false;
  }
  return true;
}

}  // namespace ormo
