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

int Winding(const std::vector<Span>& spans, const Vec2& q) {
  double total = 0;
  for (const Span& sp : spans) {
    if (!sp.arc) {
      total += ChordAngle(sp.a, sp.b, q);
    } else {
      total += ArcAngle(sp, 0, sp.len, q, 0);
    }
  }
  return static_cast<int>(std::lround(total / kTwoPi));
}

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

std::vector<Span> MakeSpans(const State& st, const Frame& f, Points* pts) {
  std::vector<Span> spans;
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
      const Edge& e = loop.edges[i];
      const EdgeGeom& g = f.loops[l][i];
      Span sp;
      sp.loop = static_cast<int>(l);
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
      if (pts) {
        sp.endId = base + i;
        sp.startId = e.closed    ? base + i
                     : i > 0     ? base + i - 1
                     : loop.open ? startExtra
                                 : base + n - 1;
      }
      sp.box = BoxOf(sp);
      spans.push_back(sp);
    }
  }
  return spans;
}

// Whether spans a and b share a vertex of their loop: 1 when b follows a, 2 when a follows b,
// 3 for both (a two-edge loop), 0 otherwise. Edges between them no longer than skip (mm) do not
// separate them.
int Adjacency(const State& st, const std::vector<Span>& spans, const Span& a, const Span& b,
              double skip) {
  if (a.loop != b.loop || a.edge == b.edge) return 0;
  const Loop& loop = st.loops[a.loop];
  int n = static_cast<int>(loop.edges.size());
  // Spans of one loop are consecutive in the list.
  int base = static_cast<int>(&a - &spans[0]) - a.edge;
  auto follows = [&](int from, int to) {
    for (int k = 1; k < n; ++k) {
      int i = from + k;
      if (loop.open && i >= n) return false;
      i %= n;
      if (i == to) return true;
      const Span& mid = spans[base + i];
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

}  // namespace

std::vector<int> WindingNumbers(const State& st, const Frame& f, const std::vector<Vec2>& qs) {
  std::vector<Span> spans = MakeSpans(st, f, nullptr);
  std::vector<int> out;
  out.reserve(qs.size());
  for (const Vec2& q : qs) out.push_back(Winding(spans, q));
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
      int adj = Adjacency(st, spans, a, b, tol);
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

bool ResolveCrossings(Engine& eng, State& st, const Frame& f, bool& changed) {
  changed = false;
  const double tol = eng.PointTol();
  Points pts;
  std::vector<Span> spans = MakeSpans(st, f, &pts);
  const int ns = static_cast<int>(spans.size());
  // Cuts inside the spans, in the order they are found; each span's list (its two ends, then
  // these) is made only when something was cut.
  std::vector<std::pair<int, Cut>> found;
  std::vector<std::pair<int, int>> coincidentPairs;
  std::vector<CBox2<double>> boxes;
  for (const Span& sp : spans) boxes.push_back(sp.box);
  BoxGrid grid(boxes, tol);
  std::vector<int> nearby;
  for (int i = 0; i < ns; ++i) {
    nearby.clear();
    grid.Near(
        spans[i].box, [&](int j) { nearby.push_back(j); }, i);
    for (int j : nearby) {
      const Span& a = spans[i];
      const Span& b = spans[j];
      if (!BoxesMeet(a.box, b.box, tol)) continue;
      int adj = Adjacency(st, spans, a, b, 0);
      std::vector<Hit> hits;
      bool coincident = false;
      Intersect(a, b, tol, hits, coincident);
      // Curves that touch at their shared vertex meet only near it there.
      double near = tol;
      if (adj && (a.arc || b.arc)) near = tol + 2 * std::sqrt(tol * (std::max(a.r, b.r) + tol));
      for (const Hit& h : hits) {
        bool endA = Metric(a, h.posA) <= tol || Metric(a, a.len - h.posA) <= tol;
        bool endB = Metric(b, h.posB) <= tol || Metric(b, b.len - h.posB) <= tol;
        if ((adj & 1) && (h.x - a.b).Length() <= near && (h.x - b.a).Length() <= near) continue;
        if ((adj & 2) && (h.x - a.a).Length() <= near && (h.x - b.b).Length() <= near) continue;
        // A crossing at an existing vertex reuses its id.
        int id;
        if (endA && !a.closed) {
          id = Metric(a, h.posA) <= tol ? a.startId : a.endId;
        } else if (endB && !b.closed) {
          id = Metric(b, h.posB) <= tol ? b.startId : b.endId;
        } else {
          id = pts.Add(h.x);
        }
        found.push_back({i, {h.posA, id}});
        found.push_back({j, {h.posB, id}});
        changed = true;
      }
      if (coincident) {
        coincidentPairs.push_back({i, j});
        // Cut each at the other's ends that lie inside it.
        for (int k = 0; k < 2; ++k) {
          const Span& p = k == 0 ? a : b;
          const Span& q = k == 0 ? b : a;
          int pi = k == 0 ? i : j;
          for (int e = 0; e < 2; ++e) {
            const Vec2& v = e == 0 ? q.a : q.b;
            int vid = e == 0 ? q.startId : q.endId;
            if (q.closed) continue;
            if (DistanceTo(p, v) > tol) continue;
            double pos = PositionOf(p, v);
            if (pos < 0 || pos > p.len) continue;
            if (Metric(p, pos) <= tol) {
              pts.Unite(vid, p.startId);
            } else if (Metric(p, p.len - pos) <= tol) {
              pts.Unite(vid, p.endId);
            } else {
              found.push_back({pi, {pos, vid}});
            }
            changed = true;
          }
        }
      }
    }
  }
  if (!changed) return true;
  std::vector<std::vector<Cut>> cuts(ns);
  for (int i = 0; i < ns; ++i) {
    cuts[i].push_back({0.0, spans[i].startId});
    cuts[i].push_back({spans[i].len, spans[i].endId});
  }
  for (const auto& [i, cut] : found) cuts[i].push_back(cut);

  // Sub-spans between consecutive cuts.
  std::vector<SubSpan> subs;
  std::vector<std::vector<int>> subsOf(ns);
  for (int i = 0; i < ns; ++i) {
    std::vector<Cut>& c = cuts[i];
    std::sort(c.begin(), c.end(), [](const Cut& x, const Cut& y) { return x.pos < y.pos; });
    // Cuts at one position are one point.
    std::vector<Cut> merged;
    for (const Cut& cut : c) {
      if (!merged.empty() && Metric(spans[i], cut.pos - merged.back().pos) <= tol) {
        pts.Unite(merged.back().id, cut.id);
        continue;
      }
      merged.push_back(cut);
    }
    if (merged.size() < 2) {
      // The span is shorter than the tolerance: it keeps its two ends as one point.
      continue;
    }
    // The last cut stands for the span's end.
    merged.back().id = spans[i].endId;
    merged.back().pos = spans[i].len;
    for (size_t k = 0; k + 1 < merged.size(); ++k) {
      SubSpan s;
      s.span = i;
      s.p0 = merged[k].pos;
      s.p1 = merged[k + 1].pos;
      s.startId = merged[k].id;
      s.endId = merged[k + 1].id;
      subsOf[i].push_back(static_cast<int>(subs.size()));
      subs.push_back(s);
    }
  }
  for (SubSpan& s : subs) {
    s.startId = pts.Find(s.startId);
    s.endId = pts.Find(s.endId);
  }

  // Coincident sub-spans (same end points on one carrier) form groups.
  std::vector<std::vector<int>> groups;
  for (auto [i, j] : coincidentPairs) {
    for (int si : subsOf[i]) {
      for (int sj : subsOf[j]) {
        SubSpan& x = subs[si];
        SubSpan& y = subs[sj];
        bool same = (x.startId == y.startId && x.endId == y.endId) ||
                    (x.startId == y.endId && x.endId == y.startId);
        if (!same || x.startId == x.endId) continue;
        // The middles must coincide too (two arcs of one circle can share both ends).
        Vec2 mx = PointAt(spans[x.span], (x.p0 + x.p1) / 2);
        Vec2 my = PointAt(spans[y.span], (y.p0 + y.p1) / 2);
        if ((mx - my).Length() > 100 * tol) continue;
        if (x.group < 0 && y.group < 0) {
          x.group = y.group = static_cast<int>(groups.size());
          groups.push_back({si, sj});
        } else if (x.group < 0) {
          x.group = y.group;
          groups[y.group].push_back(si);
        } else if (y.group < 0) {
          y.group = x.group;
          groups[x.group].push_back(sj);
        }
      }
    }
  }

  // Which sub-spans bound the region.
  const int w0 = eng.RegionWinding();
  double scale = eng.Scale();
  auto sideWindings = [&](const SubSpan& s, const std::vector<int>& exclude, int& left,
                          int& right) {
    const Span& sp = spans[s.span];
    double mid = (s.p0 + s.p1) / 2;
    Vec2 m = PointAt(sp, mid);
    Vec2 n = TangentOf(sp, mid).Perp();
    double dmin = 1e300;
    for (int k = 0; k < ns; ++k) {
      if (std::find(exclude.begin(), exclude.end(), k) != exclude.end()) continue;
      if (!BoxesMeet(spans[k].box, CBox2<double>{m, m}, dmin)) continue;
      dmin = std::min(dmin, DistanceTo(spans[k], m));
    }
    double mu = std::min({0.5 * dmin, 0.25 * Metric(sp, s.p1 - s.p0), 1e-3 * scale});
    if (!(mu > 1e-15 * scale)) return false;
    left = Winding(spans, m + n * mu);
    right = Winding(spans, m - n * mu);
    return true;
  };
  for (size_t k = 0; k < subs.size(); ++k) {
    SubSpan& s = subs[k];
    if (s.startId == s.endId) continue;
    if (s.group >= 0) continue;
    int left = 0, right = 0;
    if (!sideWindings(s, {s.span}, left, right)) return false;
    s.keep = left >= w0 && right < w0;
  }
  for (const std::vector<int>& g : groups) {
    std::vector<int> exclude;
    for (int k : g) exclude.push_back(subs[k].span);
    const SubSpan& rep = subs[g[0]];
    int left = 0, right = 0;
    if (!sideWindings(rep, exclude, left, right)) return false;
    bool forward = left >= w0 && right < w0;
    bool backward = right >= w0 && left < w0;
    if (!forward && !backward) continue;
    int best = -1;
    for (int k : g) {
      bool sameDir = subs[k].startId == rep.startId;
      if (sameDir != forward) continue;
      const Edge& e = st.loops[spans[subs[k].span].loop].edges[spans[subs[k].span].edge];
      if (best < 0) {
        best = k;
        continue;
      }
      const Edge& eb = st.loops[spans[subs[best].span].loop].edges[spans[subs[best].span].edge];
      if (e.uid < eb.uid) best = k;
    }
    if (best < 0) return false;
    subs[best].keep = true;
  }

  // Link the kept sub-spans into cycles.
  std::vector<std::vector<int>> outOf(pts.pos.size());
  for (size_t k = 0; k < subs.size(); ++k) {
    if (subs[k].keep) outOf[subs[k].startId].push_back(static_cast<int>(k));
  }
  auto endTangent = [&](const SubSpan& s) { return TangentOf(spans[s.span], s.p1); };
  auto startTangent = [&](const SubSpan& s) { return TangentOf(spans[s.span], s.p0); };
  std::vector<std::vector<int>> cycles;
  for (size_t k0 = 0; k0 < subs.size(); ++k0) {
    if (!subs[k0].keep || subs[k0].used) continue;
    std::vector<int> cycle;
    int k = static_cast<int>(k0);
    for (int guard = 0;; ++guard) {
      if (guard > static_cast<int>(subs.size())) return false;
      subs[k].used = true;
      cycle.push_back(k);
      const std::vector<int>& outs = outOf[subs[k].endId];
      int next = -1;
      double bestAngle = 1e300;
      Vec2 back = -endTangent(subs[k]);
      for (int o : outs) {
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
    cycles.push_back(cycle);
  }

  // Which loops took part.
  std::vector<bool> involved(st.loops.size(), false);
  for (int i = 0; i < ns; ++i) {
    if (subsOf[i].size() != 1 || cuts[i].size() > 2) involved[spans[i].loop] = true;
  }
  for (auto [i, j] : coincidentPairs) {
    involved[spans[i].loop] = involved[spans[j].loop] = true;
  }

  // Pieces of the new loops.
  std::vector<std::vector<NewPiece>> pieceLoops;
  for (const std::vector<int>& cycle : cycles) {
    if (!involved[spans[subs[cycle[0]].span].loop]) continue;
    int m = static_cast<int>(cycle.size());
    auto continues = [&](int prev, int next) {
      const SubSpan& p = subs[prev];
      const SubSpan& q = subs[next];
      if (p.span != q.span || p.endId != q.startId) return false;
      return spans[p.span].closed || p.p1 == q.p0;
    };
    int first = 0;
    while (first < m && continues(cycle[(first + m - 1) % m], cycle[first])) ++first;
    std::vector<NewPiece> pieces;
    if (first == m) {
      // One closed span all round: an untouched circle.
      const SubSpan& s = subs[cycle[0]];
      pieces.push_back({s.span, 0, spans[s.span].len, s.startId, s.startId});
    } else {
      for (int k = 0; k < m; ++k) {
        const SubSpan& s = subs[cycle[(first + k) % m]];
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

  // A contact within the tolerance of a coedge's end cuts no piece off it: a piece that short
  // at its source's end goes, and its neighbours meet where it was.
  for (std::vector<NewPiece>& pieces : pieceLoops) {
    for (size_t k = 0; k < pieces.size() && pieces.size() > 2;) {
      const NewPiece& p = pieces[k];
      const Span& sp = spans[p.span];
      bool whole = p.p0 == 0 && p.p1 == sp.len;
      bool atEnd = !sp.closed && (p.p0 == 0 || p.p1 == sp.len);
      if (!whole && atEnd && Metric(sp, p.p1 - p.p0) <= eng.Options().lengthTol) {
        pieces.erase(pieces.begin() + static_cast<long>(k));
        continue;
      }
      ++k;
    }
  }

  // Uids: per source edge, the piece that starts first keeps it.
  std::vector<std::vector<std::pair<int, int>>> piecesOf(ns);  // (loop, piece)
  for (size_t l = 0; l < pieceLoops.size(); ++l) {
    for (size_t k = 0; k < pieceLoops[l].size(); ++k) {
      piecesOf[pieceLoops[l][k].span].push_back({static_cast<int>(l), static_cast<int>(k)});
    }
  }
  std::vector<std::vector<Edge>> newEdges(pieceLoops.size());
  for (size_t l = 0; l < pieceLoops.size(); ++l) newEdges[l].resize(pieceLoops[l].size());
  for (int i = 0; i < ns; ++i) {
    std::vector<std::pair<int, int>>& list = piecesOf[i];
    std::sort(list.begin(), list.end(), [&](const auto& x, const auto& y) {
      return pieceLoops[x.first][x.second].p0 < pieceLoops[y.first][y.second].p0;
    });
    const Edge& src = st.loops[spans[i].loop].edges[spans[i].edge];
    for (size_t k = 0; k < list.size(); ++k) {
      const NewPiece& p = pieceLoops[list[k].first][list[k].second];
      Edge e = src;
      bool whole = p.p0 == 0 && p.p1 == spans[i].len;
      if (!(whole && src.closed)) e.closed = false;
      if (e.car.arc && !e.closed) e.sweep = p.p1 - p.p0;
      if (k > 0) e.uid = eng.NewUid(src.uid, false);
      newEdges[list[k].first][list[k].second] = e;
    }
  }

  // Joins: the old one where a piece ends at its edge's end and the next piece is the old
  // successor from its start; a new one at a crossing.
  std::vector<Loop> made;
  for (size_t l = 0; l < pieceLoops.size(); ++l) {
    const std::vector<NewPiece>& pieces = pieceLoops[l];
    Loop loop;
    loop.edges = newEdges[l];
    int m = static_cast<int>(pieces.size());
    loop.joins.resize(m);
    if (m == 1) {
      // A single piece closes on itself: only a circle can.
      Edge& e = loop.edges[0];
      if (!e.car.arc) return false;
      if (!e.closed) {
        e.closed = true;
        e.seam = AngleAbout(e.car.c, pts.pos[pieces[0].startId]);
        e.sweep = kTwoPi;
      }
      made.push_back(loop);
      continue;
    }
    for (int k = 0; k < m; ++k) {
      const NewPiece& p = pieces[k];
      const NewPiece& q = pieces[(k + 1) % m];
      const Span& sp = spans[p.span];
      const Span& sq = spans[q.span];
      const Loop& old = st.loops[sp.loop];
      int n = static_cast<int>(old.edges.size());
      bool oldJoin = sp.loop == sq.loop && !sp.closed && !sq.closed &&
                     (sp.edge + 1) % n == sq.edge && p.p1 == sp.len && q.p0 == 0;
      if (oldJoin) {
        loop.joins[k] = old.joins[sp.edge];
        continue;
      }
      Join join, ja, jb;
      Edge conn;
      Vec2 x = pts.pos[p.endId];
      JoinOutcome out =
          JoinEdges(eng, loop.edges[k], loop.edges[(k + 1) % m], f.t, x, join, conn, ja, jb);
      if (out != JoinOutcome::kJoined) return false;
      loop.joins[k] = join;
    }
    made.push_back(loop);
  }

  // Loops that took no part stay as they were, where the winding says they bound the region.
  std::vector<Loop> result;
  bool placed = false;
  for (size_t l = 0; l < st.loops.size(); ++l) {
    if (involved[l]) {
      if (!placed) {
        for (Loop& loop : made) result.push_back(std::move(loop));
        placed = true;
      }
      continue;
    }
    const Loop& loop = st.loops[l];
    bool bounding = true;
    for (int i = 0; i < ns; ++i) {
      if (spans[i].loop != static_cast<int>(l) || subsOf[i].empty()) continue;
      bounding = subs[subsOf[i][0]].keep;
      break;
    }
    if (bounding) result.push_back(loop);
  }
  if (!placed) {
    for (Loop& loop : made) result.push_back(std::move(loop));
  }
  st.loops = std::move(result);
  return true;
}

}  // namespace wavefront
}  // namespace ormo
