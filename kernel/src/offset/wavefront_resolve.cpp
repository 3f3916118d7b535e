// Crossings of a wavefront just after a contact, winding numbers, and the loop surgery that
// keeps the boundary of the offset region.
//
// Just after a vertex reaches an edge (or an arc touches another edge) the loops, still joined
// as before, cross each other a little. Cutting every edge at every crossing and keeping the
// pieces that separate the winding number of the region (left) from one less (right) leaves
// the boundary of the region after the event: a split loop becomes two loops, touching loops
// become one, a pinched part drops off. This is how splits, merges and pinches are performed.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "offset/box_grid.h"
#include "offset/wavefront.h"

namespace ormo {
namespace wavefront {
namespace {

double Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

// One edge as a plain curve at the frame's time.
struct Span {
  int loop = 0;
  int edge = 0;
  bool arc = false;
  bool closed = false;
  Vec2 a, b;
  Vec2 dir;        // line: unit direction of travel
  double len = 0;  // line: length; arc: sweep
  Vec2 c;          // arc
  double r = 0;
  int s = 1;
  double a0 = 0;
  int startId = -1;
  int endId = -1;
  CBox2<double> box;
};

Vec2 PointAt(const Span& sp, double pos) {
  if (!sp.arc) return sp.a + sp.dir * pos;
  double ang = sp.a0 + sp.s * pos;
  return sp.c + Vec2(std::cos(ang), std::sin(ang)) * sp.r;
}

// Position of x along the span: distance for lines, angle from the start for arcs.
double PositionOf(const Span& sp, const Vec2& x) {
  if (!sp.arc) return (x - sp.a) * sp.dir;
  double ang = sp.s * (AngleAbout(sp.c, x) - sp.a0);
  ang = std::fmod(ang, kTwoPi);
  if (ang < 0) ang += kTwoPi;
  // Points just before the start belong to the start.
  if (ang > sp.len && kTwoPi - ang < ang - sp.len) ang -= kTwoPi;
  return ang;
}

// Length along the span between two positions (arcs: angle times radius).
double Metric(const Span& sp, double dpos) { return sp.arc ? dpos * sp.r : dpos; }

// The length along a that two spans on one carrier share: for lines the overlap of their
// positions, for arcs of one circle the overlap of their angular ranges taken round the circle
// (two arcs that make up a circle share only their ends).
double SharedLength(const Span& a, const Span& b) {
  if (!a.arc) {
    double lo = std::max(0.0, std::min(PositionOf(a, b.a), PositionOf(a, b.b)));
    double hi = std::min(a.len, std::max(PositionOf(a, b.a), PositionOf(a, b.b)));
    return Metric(a, hi - lo);
  }
  // b's range in a's angle from a's start, running a's way.
  double start = a.s * (AngleAbout(a.c, a.s == b.s ? b.a : b.b) - a.a0);
  if (b.closed) start = 0;
  start = std::fmod(start, kTwoPi);
  if (start < 0) start += kTwoPi;
  double shared = 0;
  for (double o : {start, start - kTwoPi}) {
    shared += std::max(0.0, std::min(a.len, o + b.len) - std::max(0.0, o));
  }
  return Metric(a, shared);
}

Vec2 TangentOf(const Span& sp, double pos) {
  if (!sp.arc) return sp.dir;
  Vec2 p = PointAt(sp, pos);
  Vec2 radial = p - sp.c;
  double len = radial.Length();
  return len > 0 ? radial.Perp() * (sp.s / len) : Vec2(1, 0);
}

CBox2<double> BoxOf(const Span& sp) {
  CBox2<double> box;
  bool empty = true;
  BoxAdd(box, sp.a, empty);
  BoxAdd(box, sp.b, empty);
  if (sp.arc) {
    // The circle's box is enough for pruning.
    BoxAdd(box, sp.c - Vec2(sp.r, sp.r), empty);
    BoxAdd(box, sp.c + Vec2(sp.r, sp.r), empty);
  }
  return box;
}

double DistanceTo(const Span& sp, const Vec2& q) {
  if (!sp.arc) {
    double lam = std::clamp((q - sp.a) * sp.dir, 0.0, sp.len);
    return (sp.a + sp.dir * lam - q).Length();
  }
  double pos = PositionOf(sp, q);
  if (pos >= 0 && pos <= sp.len) return std::fabs((q - sp.c).Length() - sp.r);
  return std::min((q - sp.a).Length(), (q - sp.b).Length());
}

double ChordAngle(const Vec2& a, const Vec2& b, const Vec2& q) {
  Vec2 u = a - q, v = b - q;
  return std::atan2(Cross(u, v), u * v);
}

// Angle swept by the direction from q as it runs along the arc [p0, p0 + sweep].
double ArcAngle(const Span& sp, double p0, double sweep, const Vec2& q, int depth) {
  Vec2 a = PointAt(sp, p0), b = PointAt(sp, p0 + sweep);
  Vec2 chord = b - a;
  double clen = chord.Length();
  double side = clen > 0 ? Cross(chord, q - a) / clen : 0;
  if (sweep >= kPi || std::fabs(side) < 1e-9 * (sp.r + 1)) {
    if (depth < 8) {
      return ArcAngle(sp, p0, sweep / 2, q, depth + 1) +
             ArcAngle(sp, p0 + sweep / 2, sweep / 2, q, depth + 1);
    }
  }
  double angle = ChordAngle(a, b, q);
  // The arc and its chord bound a circular segment; inside it the arc turns a full turn more.
  Vec2 mid = PointAt(sp, p0 + sweep / 2);
  double midSide = Cross(chord, mid - a);
  bool inside = (q - sp.c).SquareLength() < sp.r * sp.r && side * midSide > 0;
  if (inside) angle += kTwoPi * sp.s;
  return angle;
}

double SpanAngle(const Span& sp, const Vec2& q) {
  return sp.arc ? ArcAngle(sp, 0, sp.len, q, 0) : ChordAngle(sp.a, sp.b, q);
}

// Winding numbers through runs of consecutive spans: a run whose box does not hold the point
// turns the direction from it by the angle its chord does (the run and the chord back make a
// closed curve inside the box, which does not wind about the point), so only the runs near it
// are summed span by span. The sum is a multiple of 2π but for rounding either way.
class WindingIndex {
 public:
  explicit WindingIndex(const std::vector<Span>& spans) : m_spans(spans) {
    const size_t n = spans.size();
    size_t run = std::max<size_t>(8, static_cast<size_t>(std::sqrt(static_cast<double>(n))));
    for (size_t i = 0; i < n;) {
      Run r;
      r.first = i;
      r.box = spans[i].box;
      size_t j = i + 1;
      // A run stays in one loop and follows spans that start where the one before ended.
      while (j < n && j - i < run && spans[j].loop == spans[i].loop &&
             spans[j].a == spans[j - 1].b) {
        BoxGrow(r.box, spans[j].box.min);
        BoxGrow(r.box, spans[j].box.max);
        ++j;
      }
      r.last = j;
      m_runs.push_back(r);
      i = j;
    }
  }

  int Winding(const Vec2& q) const {
    double total = 0;
    for (const Run& r : m_runs) {
      const CBox2<double>& b = r.box;
      if (q.x < b.min.x || q.x > b.max.x || q.y < b.min.y || q.y > b.max.y) {
        total += ChordAngle(m_spans[r.first].a, m_spans[r.last - 1].b, q);
        continue;
      }
      for (size_t k = r.first; k < r.last; ++k) total += SpanAngle(m_spans[k], q);
    }
    return static_cast<int>(std::lround(total / kTwoPi));
  }

 private:
  struct Run {
    size_t first = 0, last = 0;  // spans first .. last - 1
    CBox2<double> box;
  };
  const std::vector<Span>& m_spans;
  std::vector<Run> m_runs;
};

// Point ids: every vertex of the frame has one; crossings get new ones. Coinciding points are
// united so that pieces link up by id.
struct Points {
  std::vector<Vec2> pos;
  std::vector<int> parent;
  int Add(const Vec2& p) {
    pos.push_back(p);
    parent.push_back(static_cast<int>(parent.size()));
    return static_cast<int>(pos.size()) - 1;
  }
  int Find(int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Unite(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// Edge i of loop l as a span at the frame's time, without point ids.
Span SpanOf(const State& st, const Frame& f, int l, int i) {
  const Edge& e = st.loops[l].edges[i];
  const EdgeGeom& g = f.loops[l][i];
  Span sp;
  sp.loop = l;
  sp.edge = i;
  sp.arc = e.car.arc;
  sp.closed = e.closed;
  sp.a = g.a;
  sp.b = g.b;
  if (!sp.arc) {
    Vec2 d = g.b - g.a;
    sp.len = d.Length();
    sp.dir = sp.len > 0 ? d / sp.len : (e.reversed ? -e.car.u : e.car.u);
  } else {
    sp.c = e.car.c;
    sp.r = std::fabs(g.radius);
    sp.s = e.car.s;
    sp.a0 = e.closed ? e.seam : g.a0;
    sp.len = g.sweep;
  }
  sp.box = BoxOf(sp);
  return sp;
}

std::vector<Span> MakeSpans(const State& st, const Frame& f, Points* pts) {
  std::vector<Span> spans;
  size_t total = 0;
  for (const Loop& loop : st.loops) total += loop.edges.size();
  spans.reserve(total);
  if (pts) {
    pts->pos.reserve(2 * total);
    pts->parent.reserve(2 * total);
  }
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    int base = 0, startExtra = -1;
    if (pts) {
      base = static_cast<int>(pts->pos.size());
      for (int i = 0; i < n; ++i) pts->Add(f.loops[l][i].b);
      if (loop.open && n > 0) startExtra = pts->Add(f.loops[l][0].a);
    }
    for (int i = 0; i < n; ++i) {
      Span sp = SpanOf(st, f, static_cast<int>(l), i);
      if (pts) {
        sp.endId = base + i;
        sp.startId = loop.edges[i].closed ? base + i
                     : i > 0              ? base + i - 1
                     : loop.open          ? startExtra
                                          : base + n - 1;
      }
      spans.push_back(sp);
    }
  }
  return spans;
}

// Whether spans a and b share a vertex of their loop: 1 when b follows a, 2 when a follows b,
// 3 for both (a two-edge loop), 0 otherwise. Edges between them no longer than skip (mm) at the
// frame's time do not separate them.
int Adjacency(const State& st, const Frame& f, const Span& a, const Span& b, double skip) {
  if (a.loop != b.loop || a.edge == b.edge) return 0;
  const Loop& loop = st.loops[a.loop];
  int n = static_cast<int>(loop.edges.size());
  auto follows = [&](int from, int to) {
    for (int k = 1; k < n; ++k) {
      int i = from + k;
      if (loop.open && i >= n) return false;
      i %= n;
      if (i == to) return true;
      Span mid = SpanOf(st, f, a.loop, i);
      if (mid.closed || (mid.arc ? mid.len * mid.r : mid.len) > skip) return false;
    }
    return false;
  };
  int r = 0;
  if (follows(a.edge, b.edge)) r |= 1;
  if (follows(b.edge, a.edge)) r |= 2;
  return r;
}

struct Hit {
  double posA, posB;
  Vec2 x;
};

void AddHit(const Span& a, const Span& b, const Vec2& x, double tol, std::vector<Hit>& hits) {
  double pa = PositionOf(a, x), pb = PositionOf(b, x);
  double ta = a.arc ? tol / std::max(a.r, 1e-300) : tol;
  double tb = b.arc ? tol / std::max(b.r, 1e-300) : tol;
  if (pa < -ta || pa > a.len + ta || pb < -tb || pb > b.len + tb) return;
  hits.push_back({std::clamp(pa, 0.0, a.len), std::clamp(pb, 0.0, b.len), x});
}

// Transversal (or touching) intersections of two spans; coincident carriers are reported
// through `coincident` instead.
void Intersect(const Span& a, const Span& b, double tol, std::vector<Hit>& hits, bool& coincident) {
  coincident = false;
  if (!a.arc && !b.arc) {
    double den = Cross(a.dir, b.dir);
    if (std::fabs(den) <= 1e-12) {
      if (std::fabs(Cross(b.a - a.a, a.dir)) <= tol) coincident = true;
      return;
    }
    double la = Cross(b.a - a.a, b.dir) / den;
    Vec2 x = a.a + a.dir * la;
    AddHit(a, b, x, tol, hits);
    return;
  }
  if (a.arc != b.arc) {
    // By the distance of the centre from the line: touching within tol is one point.
    const Span& line = a.arc ? b : a;
    const Span& circ = a.arc ? a : b;
    Vec2 w = line.a - circ.c;
    double along = w * line.dir;
    double dist = std::fabs(Cross(line.dir, w));
    if (dist > circ.r + tol) return;
    Vec2 foot = line.a - line.dir * along;
    if (dist >= circ.r - tol) {
      AddHit(a, b, foot, tol, hits);
      return;
    }
    double h = std::sqrt(circ.r * circ.r - dist * dist);
    AddHit(a, b, foot - line.dir * h, tol, hits);
    AddHit(a, b, foot + line.dir * h, tol, hits);
    return;
  }
  Vec2 dc = b.c - a.c;
  double dist = dc.Length();
  if (dist <= tol) {
    if (std::fabs(a.r - b.r) <= tol) coincident = true;
    return;
  }
  // By the gap between the circles: touching within tol is one point on the line of centres.
  double outer = dist - (a.r + b.r), inner = std::fabs(a.r - b.r) - dist;
  if (outer > tol || inner > tol) return;
  Vec2 e = dc / dist;
  if (outer >= -tol) {
    AddHit(a, b, a.c + e * a.r, tol, hits);
    return;
  }
  if (inner >= -tol) {
    AddHit(a, b, a.r >= b.r ? a.c + e * a.r : b.c - e * b.r, tol, hits);
    return;
  }
  double x = (a.r * a.r - b.r * b.r + dist * dist) / (2 * dist);
  double h = std::sqrt(std::max(0.0, a.r * a.r - x * x));
  AddHit(a, b, a.c + e * x + e.Perp() * h, tol, hits);
  AddHit(a, b, a.c + e * x - e.Perp() * h, tol, hits);
}

// A cut point of a span: position and point id.
struct Cut {
  double pos;
  int id;
};

struct SubSpan {
  int span;
  double p0, p1;  // positions; p1 > p0
  int startId, endId;
  int group = -1;  // coincidence group
  bool keep = false;
  bool used = false;
};

// A piece of a new loop: a run of sub-spans of one span.
struct NewPiece {
  int span;
  double p0, p1;
  int startId, endId;
};

// The state of one resolution as it goes through its steps.
struct Cutting {
  Engine& eng;
  const State& st;
  const Frame& f;
  double tol;  // points closer than this are one (mm)
  Points pts;
  std::vector<Span> spans;
  int ns = 0;
  // Cuts inside the spans, in the order they are found; each span's list (its two ends, then
  // these) is made only when something was cut.
  std::vector<std::pair<int, Cut>> found;
  std::vector<std::pair<int, int>> coincidentPairs;
  std::vector<std::vector<Cut>> cuts;
  std::vector<SubSpan> subs;
  std::vector<std::vector<int>> subsOf;  // per span its sub-spans
  std::vector<std::vector<int>> groups;  // coincident sub-spans
  std::vector<std::vector<int>> cycles;  // kept sub-spans linked into loops
  std::vector<bool> involved;            // per loop of st: whether it took part

  Cutting(Engine& e, const State& s, const Frame& frame)
      : eng(e), st(s), f(frame), tol(e.PointTol()) {}
};

// Whether hit h of spans a and b is their shared vertex (curves that touch at their shared
// vertex meet only near it there).
bool AtSharedVertex(const Span& a, const Span& b, int adj, const Hit& h, double tol) {
  if (!adj) return false;
  double near = a.arc || b.arc ? tol + 2 * std::sqrt(tol * (std::max(a.r, b.r) + tol)) : tol;
  if ((adj & 1) && (h.x - a.b).Length() <= near && (h.x - b.a).Length() <= near) return true;
  if ((adj & 2) && (h.x - a.a).Length() <= near && (h.x - b.b).Length() <= near) return true;
  return false;
}

// Whether the end v of one span lies on span p, where the two overlap; pos: its position.
bool EndOn(const Span& p, const Vec2& v, double tol, double& pos) {
  if (DistanceTo(p, v) > tol) return false;
  pos = PositionOf(p, v);
  return pos >= 0 && pos <= p.len;
}

// Records the crossings of spans a and b (indices i, j) as cuts of both.
void CutAtHits(Cutting& c, int i, int j, int adj, const std::vector<Hit>& hits, bool& changed) {
  const Span& a = c.spans[i];
  const Span& b = c.spans[j];
  const double tol = c.tol;
  for (const Hit& h : hits) {
    if (AtSharedVertex(a, b, adj, h, tol)) continue;
    bool endA = Metric(a, h.posA) <= tol || Metric(a, a.len - h.posA) <= tol;
    bool endB = Metric(b, h.posB) <= tol || Metric(b, b.len - h.posB) <= tol;
    // A crossing at an existing vertex reuses its id.
    int id;
    if (endA && !a.closed) {
      id = Metric(a, h.posA) <= tol ? a.startId : a.endId;
    } else if (endB && !b.closed) {
      id = Metric(b, h.posB) <= tol ? b.startId : b.endId;
    } else {
      id = c.pts.Add(h.x);
    }
    c.found.push_back({i, {h.posA, id}});
    c.found.push_back({j, {h.posB, id}});
    changed = true;
  }
}

// Spans i and j lie on one carrier: each is cut at the other's ends that lie inside it.
void CutAtOverlap(Cutting& c, int i, int j, bool& changed) {
  c.coincidentPairs.push_back({i, j});
  for (int k = 0; k < 2; ++k) {
    const Span& p = c.spans[k == 0 ? i : j];
    const Span& q = c.spans[k == 0 ? j : i];
    int pi = k == 0 ? i : j;
    for (int e = 0; e < 2; ++e) {
      const Vec2& v = e == 0 ? q.a : q.b;
      int vid = e == 0 ? q.startId : q.endId;
      double pos = 0;
      if (q.closed || !EndOn(p, v, c.tol, pos)) continue;
      if (Metric(p, pos) <= c.tol) {
        c.pts.Unite(vid, p.startId);
      } else if (Metric(p, p.len - pos) <= c.tol) {
        c.pts.Unite(vid, p.endId);
      } else {
        c.found.push_back({pi, {pos, vid}});
      }
      changed = true;
    }
  }
}

// Whether FindCuts would cut the pair a, b (a before b in the state's order).
bool PairCuts(const State& st, const Frame& f, const Span& a, const Span& b, double tol) {
  if (!BoxesMeet(a.box, b.box, tol)) return false;
  int adj = Adjacency(st, f, a, b, 0);
  std::vector<Hit> hits;
  bool coincident = false;
  Intersect(a, b, tol, hits, coincident);
  for (const Hit& h : hits) {
    if (!AtSharedVertex(a, b, adj, h, tol)) return true;
  }
  if (!coincident) return false;
  for (int k = 0; k < 2; ++k) {
    const Span& p = k == 0 ? a : b;
    const Span& q = k == 0 ? b : a;
    double pos = 0;
    if (!q.closed && (EndOn(p, q.a, tol, pos) || EndOn(p, q.b, tol, pos))) return true;
  }
  return false;
}

// Whether any of the given edges would be cut against any edge of the frame: a pass over the
// boxes of every edge against the box of them all, then the pairs whose boxes meet.
bool FocusCuts(const State& st, const Frame& f, const std::vector<std::pair<int, int>>& focus,
               double tol) {
  std::vector<Span> spans;
  CBox2<double> all;
  bool empty = true;
  for (auto [l, i] : focus) {
    spans.push_back(SpanOf(st, f, l, i));
    BoxAdd(all, spans.back().box.min, empty);
    BoxAdd(all, spans.back().box.max, empty);
  }
  if (empty) return false;
  auto before = [](const Span& x, const Span& y) {
    return x.loop != y.loop ? x.loop < y.loop : x.edge < y.edge;
  };
  for (size_t l = 0; l < st.loops.size(); ++l) {
    for (size_t i = 0; i < st.loops[l].edges.size(); ++i) {
      const EdgeGeom& g = f.loops[l][i];
      CBox2<double> box{g.a, g.a};
      BoxGrow(box, g.b);
      if (st.loops[l].edges[i].car.arc) {
        const Vec2& c = st.loops[l].edges[i].car.c;
        double r = std::fabs(g.radius);
        BoxGrow(box, c - Vec2(r, r));
        BoxGrow(box, c + Vec2(r, r));
      }
      if (!BoxesMeet(all, box, tol)) continue;
      Span other = SpanOf(st, f, static_cast<int>(l), static_cast<int>(i));
      for (const Span& sp : spans) {
        if (sp.loop == other.loop && sp.edge == other.edge) continue;
        bool cuts =
            before(sp, other) ? PairCuts(st, f, sp, other, tol) : PairCuts(st, f, other, sp, tol);
        if (cuts) return true;
      }
    }
  }
  return false;
}

// Every pair of spans whose boxes meet, through the grid: their crossings and overlaps.
void FindCuts(Cutting& c, bool& changed) {
  std::vector<CBox2<double>> boxes;
  boxes.reserve(c.spans.size());
  for (const Span& sp : c.spans) boxes.push_back(sp.box);
  BoxGrid grid(boxes, c.tol);
  std::vector<int> nearby;
  std::vector<Hit> hits;
  for (int i = 0; i < c.ns; ++i) {
    nearby.clear();
    grid.Near(
        c.spans[i].box, [&](int j) { nearby.push_back(j); }, i);
    for (int j : nearby) {
      const Span& a = c.spans[i];
      const Span& b = c.spans[j];
      if (!BoxesMeet(a.box, b.box, c.tol)) continue;
      int adj = Adjacency(c.st, c.f, a, b, 0);
      hits.clear();
      bool coincident = false;
      Intersect(a, b, c.tol, hits, coincident);
      CutAtHits(c, i, j, adj, hits, changed);
      if (coincident) CutAtOverlap(c, i, j, changed);
    }
  }
}

// Sub-spans between consecutive cuts of every span; cuts at one position are one point.
void SplitSpans(Cutting& c) {
  c.cuts.assign(c.ns, {});
  for (int i = 0; i < c.ns; ++i) {
    c.cuts[i].push_back({0.0, c.spans[i].startId});
    c.cuts[i].push_back({c.spans[i].len, c.spans[i].endId});
  }
  for (const auto& [i, cut] : c.found) c.cuts[i].push_back(cut);
  c.subsOf.assign(c.ns, {});
  for (int i = 0; i < c.ns; ++i) {
    std::vector<Cut>& sorted = c.cuts[i];
    std::sort(sorted.begin(), sorted.end(),
              [](const Cut& x, const Cut& y) { return x.pos < y.pos; });
    std::vector<Cut> merged;
    for (const Cut& cut : sorted) {
      if (!merged.empty() && Metric(c.spans[i], cut.pos - merged.back().pos) <= c.tol) {
        c.pts.Unite(merged.back().id, cut.id);
        continue;
      }
      merged.push_back(cut);
    }
    // A span shorter than the tolerance keeps its two ends as one point.
    if (merged.size() < 2) continue;
    // The last cut stands for the span's end.
    merged.back().id = c.spans[i].endId;
    merged.back().pos = c.spans[i].len;
    for (size_t k = 0; k + 1 < merged.size(); ++k) {
      SubSpan sub;
      sub.span = i;
      sub.p0 = merged[k].pos;
      sub.p1 = merged[k + 1].pos;
      sub.startId = merged[k].id;
      sub.endId = merged[k + 1].id;
      c.subsOf[i].push_back(static_cast<int>(c.subs.size()));
      c.subs.push_back(sub);
    }
  }
  for (SubSpan& sub : c.subs) {
    sub.startId = c.pts.Find(sub.startId);
    sub.endId = c.pts.Find(sub.endId);
  }
}

// Coincident sub-spans (same end points on one carrier, and the same middle) form groups.
void GroupCoincident(Cutting& c) {
  for (auto [i, j] : c.coincidentPairs) {
    for (int si : c.subsOf[i]) {
      for (int sj : c.subsOf[j]) {
        SubSpan& x = c.subs[si];
        SubSpan& y = c.subs[sj];
        bool same = (x.startId == y.startId && x.endId == y.endId) ||
                    (x.startId == y.endId && x.endId == y.startId);
        if (!same || x.startId == x.endId) continue;
        // The middles must coincide too (two arcs of one circle can share both ends).
        Vec2 mx = PointAt(c.spans[x.span], (x.p0 + x.p1) / 2);
        Vec2 my = PointAt(c.spans[y.span], (y.p0 + y.p1) / 2);
        if ((mx - my).Length() > 100 * c.tol) continue;
        if (x.group < 0 && y.group < 0) {
          x.group = y.group = static_cast<int>(c.groups.size());
          c.groups.push_back({si, sj});
        } else if (x.group < 0) {
          x.group = y.group;
          c.groups[y.group].push_back(si);
        } else if (y.group < 0) {
          y.group = x.group;
          c.groups[x.group].push_back(sj);
        }
      }
    }
  }
}

// The winding numbers just left and right of the middle of a sub-span, the spans in exclude
// left out of the clearance; false when the sub-span is too short or too crowded to tell.
bool SideWindings(const Cutting& c, const WindingIndex& winding, BoxGrid& grid, const SubSpan& s,
                  const std::vector<int>& exclude, int& left, int& right) {
  const Span& sp = c.spans[s.span];
  const double scale = c.eng.Scale();
  double mid = (s.p0 + s.p1) / 2;
  Vec2 m = PointAt(sp, mid);
  Vec2 n = TangentOf(sp, mid).Perp();
  // The clearance to the nearest other span matters only below 2e-3 of the scale (mu is at
  // most 1e-3 of it): only the spans whose boxes come within twice that are measured.
  const double reach = 4e-3 * scale;
  double dmin = 1e300;
  grid.Near(CBox2<double>{m - Vec2(reach, reach), m + Vec2(reach, reach)}, [&](int k) {
    if (std::find(exclude.begin(), exclude.end(), k) != exclude.end()) return;
    dmin = std::min(dmin, DistanceTo(c.spans[k], m));
  });
  double mu = std::min({0.5 * dmin, 0.25 * Metric(sp, s.p1 - s.p0), 1e-3 * scale});
  if (!(mu > 1e-15 * scale)) return false;
  left = winding.Winding(m + n * mu);
  right = winding.Winding(m - n * mu);
  return true;
}

// Which sub-spans bound the region: winding number w0 on their left, less on their right; of
// a coincident group the one running the right way with the lowest uid.
bool MarkBoundary(Cutting& c) {
  const int w0 = c.eng.RegionWinding();
  WindingIndex winding(c.spans);
  std::vector<CBox2<double>> boxes;
  boxes.reserve(c.spans.size());
  for (const Span& sp : c.spans) boxes.push_back(sp.box);
  BoxGrid grid(boxes, c.tol);
  for (SubSpan& s : c.subs) {
    if (s.startId == s.endId || s.group >= 0) continue;
    int left = 0, right = 0;
    if (!SideWindings(c, winding, grid, s, {s.span}, left, right)) return false;
    s.keep = left >= w0 && right < w0;
  }
  auto uidOf = [&](int k) {
    const Span& sp = c.spans[c.subs[k].span];
    return c.st.loops[sp.loop].edges[sp.edge].uid;
  };
  for (const std::vector<int>& g : c.groups) {
    std::vector<int> exclude;
    for (int k : g) exclude.push_back(c.subs[k].span);
    const SubSpan& rep = c.subs[g[0]];
    int left = 0, right = 0;
    if (!SideWindings(c, winding, grid, rep, exclude, left, right)) return false;
    bool forward = left >= w0 && right < w0;
    bool backward = right >= w0 && left < w0;
    if (!forward && !backward) continue;
    int best = -1;
    for (int k : g) {
      bool sameDir = c.subs[k].startId == rep.startId;
      if (sameDir != forward) continue;
      if (best < 0 || uidOf(k) < uidOf(best)) best = k;
    }
    if (best < 0) return false;
    c.subs[best].keep = true;
  }
  return true;
}

// Links the kept sub-spans into cycles, turning at each point to the sharpest left.
bool LinkCycles(Cutting& c) {
  std::vector<SubSpan>& subs = c.subs;
  std::vector<std::vector<int>> outOf(c.pts.pos.size());
  for (size_t k = 0; k < subs.size(); ++k) {
    if (subs[k].keep) outOf[subs[k].startId].push_back(static_cast<int>(k));
  }
  auto endTangent = [&](const SubSpan& s) { return TangentOf(c.spans[s.span], s.p1); };
  auto startTangent = [&](const SubSpan& s) { return TangentOf(c.spans[s.span], s.p0); };
  for (size_t k0 = 0; k0 < subs.size(); ++k0) {
    if (!subs[k0].keep || subs[k0].used) continue;
    std::vector<int> cycle;
    int k = static_cast<int>(k0);
    for (int guard = 0;; ++guard) {
      if (guard > static_cast<int>(subs.size())) return false;
      subs[k].used = true;
      cycle.push_back(k);
      int next = -1;
      double bestAngle = 1e300;
      Vec2 back = -endTangent(subs[k]);
      for (int o : outOf[subs[k].endId]) {
        if (subs[o].used && o != static_cast<int>(k0)) continue;
        Vec2 d = startTangent(subs[o]);
        double ang = std::atan2(Cross(d, back), d * back);
        if (ang <= 1e-12) ang += kTwoPi;
        if (ang < bestAngle) {
          bestAngle = ang;
          next = o;
        }
      }
      if (next < 0) return false;
      if (next == static_cast<int>(k0)) break;
      k = next;
    }
    c.cycles.push_back(cycle);
  }
  return true;
}

// The loops that took part: cut, or overlapping another.
void MarkInvolved(Cutting& c) {
  c.involved.assign(c.st.loops.size(), false);
  for (int i = 0; i < c.ns; ++i) {
    if (c.subsOf[i].size() != 1 || c.cuts[i].size() > 2) c.involved[c.spans[i].loop] = true;
  }
  for (auto [i, j] : c.coincidentPairs) {
    c.involved[c.spans[i].loop] = c.involved[c.spans[j].loop] = true;
  }
}

// The pieces of the new loops: per cycle of a loop that took part, runs of sub-spans of one
// span merged into one piece. A contact within the tolerance of a coedge's end cuts no piece
// off it: a piece that short at its source's end goes, and its neighbours meet where it was.
std::vector<std::vector<NewPiece>> CyclePieces(const Cutting& c) {
  std::vector<std::vector<NewPiece>> pieceLoops;
  for (const std::vector<int>& cycle : c.cycles) {
    if (!c.involved[c.spans[c.subs[cycle[0]].span].loop]) continue;
    int m = static_cast<int>(cycle.size());
    auto continues = [&](int prev, int next) {
      const SubSpan& p = c.subs[prev];
      const SubSpan& q = c.subs[next];
      if (p.span != q.span || p.endId != q.startId) return false;
      return c.spans[p.span].closed || p.p1 == q.p0;
    };
    int first = 0;
    while (first < m && continues(cycle[(first + m - 1) % m], cycle[first])) ++first;
    std::vector<NewPiece> pieces;
    if (first == m) {
      // One closed span all round: an untouched circle.
      const SubSpan& s = c.subs[cycle[0]];
      pieces.push_back({s.span, 0, c.spans[s.span].len, s.startId, s.startId});
    } else {
      for (int k = 0; k < m; ++k) {
        const SubSpan& s = c.subs[cycle[(first + k) % m]];
        if (k > 0 && continues(cycle[(first + k - 1) % m], cycle[(first + k) % m])) {
          NewPiece& p = pieces.back();
          p.p1 += (s.p1 - s.p0);
          p.endId = s.endId;
          continue;
        }
        pieces.push_back({s.span, s.p0, s.p1, s.startId, s.endId});
      }
    }
    pieceLoops.push_back(pieces);
  }
  for (std::vector<NewPiece>& pieces : pieceLoops) {
    for (size_t k = 0; k < pieces.size() && pieces.size() > 2;) {
      const NewPiece& p = pieces[k];
      const Span& sp = c.spans[p.span];
      bool whole = p.p0 == 0 && p.p1 == sp.len;
      bool atEnd = !sp.closed && (p.p0 == 0 || p.p1 == sp.len);
      if (!whole && atEnd && Metric(sp, p.p1 - p.p0) <= c.eng.Options().lengthTol) {
        pieces.erase(pieces.begin() + static_cast<long>(k));
        continue;
      }
      ++k;
    }
  }
  return pieceLoops;
}

// The edges of the pieces: per source edge, the piece that starts first keeps its uid.
std::vector<std::vector<Edge>> PieceEdges(Cutting& c,
                                          const std::vector<std::vector<NewPiece>>& pieceLoops) {
  std::vector<std::vector<std::pair<int, int>>> piecesOf(c.ns);  // (loop, piece)
  for (size_t l = 0; l < pieceLoops.size(); ++l) {
    for (size_t k = 0; k < pieceLoops[l].size(); ++k) {
      piecesOf[pieceLoops[l][k].span].push_back({static_cast<int>(l), static_cast<int>(k)});
    }
  }
  std::vector<std::vector<Edge>> newEdges(pieceLoops.size());
  for (size_t l = 0; l < pieceLoops.size(); ++l) newEdges[l].resize(pieceLoops[l].size());
  for (int i = 0; i < c.ns; ++i) {
    std::vector<std::pair<int, int>>& list = piecesOf[i];
    std::sort(list.begin(), list.end(), [&](const auto& x, const auto& y) {
      return pieceLoops[x.first][x.second].p0 < pieceLoops[y.first][y.second].p0;
    });
    const Edge& src = c.st.loops[c.spans[i].loop].edges[c.spans[i].edge];
    for (size_t k = 0; k < list.size(); ++k) {
      const NewPiece& p = pieceLoops[list[k].first][list[k].second];
      Edge e = src;
      bool whole = p.p0 == 0 && p.p1 == c.spans[i].len;
      if (!(whole && src.closed)) e.closed = false;
      if (e.car.arc && !e.closed) e.sweep = p.p1 - p.p0;
      if (k > 0) e.uid = c.eng.NewUid(src.uid, false);
      newEdges[list[k].first][list[k].second] = e;
    }
  }
  return newEdges;
}

// The new loops with their joins: the old one where a piece ends at its edge's end and the
// next piece is the old successor from its start; a new one at a crossing.
bool BuildLoops(Cutting& c, const std::vector<std::vector<NewPiece>>& pieceLoops,
                std::vector<std::vector<Edge>>& newEdges, std::vector<Loop>& made) {
  for (size_t l = 0; l < pieceLoops.size(); ++l) {
    const std::vector<NewPiece>& pieces = pieceLoops[l];
    Loop loop;
    loop.edges = std::move(newEdges[l]);
    int m = static_cast<int>(pieces.size());
    loop.joins.resize(m);
    if (m == 1) {
      // A single piece closes on itself: only a circle can.
      Edge& e = loop.edges[0];
      if (!e.car.arc) return false;
      if (!e.closed) {
        e.closed = true;
        e.seam = AngleAbout(e.car.c, c.pts.pos[pieces[0].startId]);
        e.sweep = kTwoPi;
      }
      made.push_back(loop);
      continue;
    }
    for (int k = 0; k < m; ++k) {
      const NewPiece& p = pieces[k];
      const NewPiece& q = pieces[(k + 1) % m];
      const Span& sp = c.spans[p.span];
      const Span& sq = c.spans[q.span];
      const Loop& old = c.st.loops[sp.loop];
      int n = static_cast<int>(old.edges.size());
      bool oldJoin = sp.loop == sq.loop && !sp.closed && !sq.closed &&
                     (sp.edge + 1) % n == sq.edge && p.p1 == sp.len && q.p0 == 0;
      if (oldJoin) {
        loop.joins[k] = old.joins[sp.edge];
        continue;
      }
      Join join, ja, jb;
      Edge conn;
      Vec2 x = c.pts.pos[p.endId];
      JoinOutcome out =
          JoinEdges(c.eng, loop.edges[k], loop.edges[(k + 1) % m], c.f.t, x, join, conn, ja, jb);
      if (out != JoinOutcome::kJoined) return false;
      loop.joins[k] = join;
    }
    made.push_back(loop);
  }
  return true;
}

// The loops after the resolution: the new ones in the place of the first loop that took part;
// loops that took no part stay as they were where the winding says they bound the region.
std::vector<Loop> ResultLoops(const Cutting& c, std::vector<Loop>& made) {
  std::vector<Loop> result;
  bool placed = false;
  for (size_t l = 0; l < c.st.loops.size(); ++l) {
    if (c.involved[l]) {
      if (!placed) {
        for (Loop& loop : made) result.push_back(std::move(loop));
        placed = true;
      }
      continue;
    }
    bool bounding = true;
    for (int i = 0; i < c.ns; ++i) {
      if (c.spans[i].loop != static_cast<int>(l) || c.subsOf[i].empty()) continue;
      bounding = c.subs[c.subsOf[i][0]].keep;
      break;
    }
    if (bounding) result.push_back(c.st.loops[l]);
  }
  if (!placed) {
    for (Loop& loop : made) result.push_back(std::move(loop));
  }
  return result;
}

}  // namespace

std::vector<int> WindingNumbers(const State& st, const Frame& f, const std::vector<Vec2>& qs) {
  std::vector<Span> spans = MakeSpans(st, f, nullptr);
  WindingIndex index(spans);
  std::vector<int> out;
  out.reserve(qs.size());
  for (const Vec2& q : qs) out.push_back(index.Winding(q));
  return out;
}

bool HasCrossings(const State& st, const Frame& f, double tol) {
  std::vector<Span> spans = MakeSpans(st, f, nullptr);
  std::vector<CBox2<double>> boxes;
  for (const Span& sp : spans) boxes.push_back(sp.box);
  BoxGrid grid(boxes, tol);
  std::vector<int> nearby;
  for (size_t i = 0; i < spans.size(); ++i) {
    nearby.clear();
    grid.Near(
        spans[i].box, [&](int j) { nearby.push_back(j); }, static_cast<int>(i));
    for (int j : nearby) {
      const Span& a = spans[i];
      const Span& b = spans[j];
      if (!BoxesMeet(a.box, b.box, tol)) continue;
      int adj = Adjacency(st, f, a, b, tol);
      std::vector<Hit> hits;
      bool coincident = false;
      Intersect(a, b, tol, hits, coincident);
      for (const Hit& h : hits) {
        bool atShared = false;
        if ((adj & 1) && (h.x - a.b).Length() <= tol && (h.x - b.a).Length() <= tol) {
          atShared = true;
        }
        if ((adj & 2) && (h.x - a.a).Length() <= tol && (h.x - b.b).Length() <= tol) {
          atShared = true;
        }
        if (!atShared) {
          return true;
        }
      }
      // Overlap of more than a point.
      if (coincident && SharedLength(a, b) > tol) return true;
      // A vertex of one span near the inside of the other.
      for (const Vec2& v : {b.a, b.b}) {
        if (adj && ((v - a.a).Length() <= tol || (v - a.b).Length() <= tol)) continue;
        if (DistanceTo(a, v) <= tol) {
          return true;
        }
      }
      for (const Vec2& v : {a.a, a.b}) {
        if (adj && ((v - b.a).Length() <= tol || (v - b.b).Length() <= tol)) continue;
        if (DistanceTo(b, v) <= tol) {
          return true;
        }
      }
    }
  }
  return false;
}

bool ResolveCrossings(Engine& eng, State& st, const Frame& f, bool& changed,
                      const std::vector<std::pair<int, int>>* focus) {
  changed = false;
  if (focus && !FocusCuts(st, f, *focus, eng.PointTol())) return true;
  Cutting c(eng, st, f);
  c.spans = MakeSpans(st, f, &c.pts);
  c.ns = static_cast<int>(c.spans.size());
  FindCuts(c, changed);
  if (!changed) return true;
  SplitSpans(c);
  GroupCoincident(c);
  if (!MarkBoundary(c) || !LinkCycles(c)) return false;
  MarkInvolved(c);
  std::vector<std::vector<NewPiece>> pieceLoops = CyclePieces(c);
  std::vector<std::vector<Edge>> newEdges = PieceEdges(c, pieceLoops);
  std::vector<Loop> made;
  if (!BuildLoops(c, pieceLoops, newEdges, made)) return false;
  std::vector<Loop> result = ResultLoops(c, made);
  st.loops = std::move(result);
  return true;
}

}  // namespace wavefront
}  // namespace ormo
