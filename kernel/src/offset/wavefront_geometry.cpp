// Carriers, joins and the evaluation of a wavefront at one parameter value.

#include <algorithm>
#include <cmath>

#include "offset/wavefront.h"

namespace ormo {
namespace wavefront {
namespace {

double Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

// A slightly negative discriminant at a tangency is rounding, not a miss.
bool ClampDiscriminant(double& h2, double scale2) {
  if (h2 >= 0) return true;
  if (h2 >= -1e-14 * std::max(scale2, 1.0)) {
    h2 = 0;
    return true;
  }
  return false;
}

// Line (point o, unit direction u) and circle (c, r): the intersection foot + branch·h·u.
bool LineCircle(const Vec2& o, const Vec2& u, const Vec2& c, double r, int branch, Vec2& out) {
  Vec2 foot = o + u * ((c - o) * u);
  double h2 = r * r - (c - foot).SquareLength();
  if (!ClampDiscriminant(h2, r * r)) return false;
  out = foot + u * (branch * std::sqrt(h2));
  return true;
}

// Two circles: ca + e·x + branch·h·e⊥ with e the unit vector from ca to cb.
bool CircleCircle(const Vec2& ca, double ra, const Vec2& cb, double rb, int branch, Vec2& out) {
  Vec2 dc = cb - ca;
  double dist = dc.Length();
  if (dist <= 1e-14 * (std::fabs(ra) + std::fabs(rb) + 1)) return false;
  Vec2 e = dc / dist;
  double x = (ra * ra - rb * rb + dist * dist) / (2 * dist);
  double h2 = ra * ra - x * x;
  if (!ClampDiscriminant(h2, ra * ra + rb * rb)) return false;
  out = ca + e * x + e.Perp() * (branch * std::sqrt(h2));
  return true;
}

// Two lines: false when they are parallel.
inline bool MeetLines(const Carrier& a, const Carrier& b, double t, Vec2& out) {
  double den = Cross(a.u, b.u);
  if (std::fabs(den) < 1e-14) return false;
  Vec2 oa = a.Origin(t), ob = b.Origin(t);
  out = oa + a.u * (Cross(ob - oa, b.u) / den);
  return true;
}

}  // namespace

Vec2 TangentAt(const Edge& e, const Vec2& x, double /*t*/) {
  if (!e.car.arc) return e.reversed ? -e.car.u : e.car.u;
  Vec2 radial = x - e.car.c;
  double len = radial.Length();
  // At the centre of a vanished circle every direction is a tangent.
  if (len <= 0) return Vec2(1, 0);
  return radial.Perp() * (e.car.s / len);
}

Vec2 NormalAt(const Edge& e, const Vec2& x, double t) { return TangentAt(e, x, t).Perp(); }

double CurvatureAt(const Edge& e, double t) {
  if (!e.car.arc) return 0;
  double r = e.car.Radius(t);
  return r != 0 ? e.car.s / r : 0;
}

bool Meet(const Carrier& a, const Carrier& b, double t, int branch, Vec2& out) {
  if (!a.arc && !b.arc) return MeetLines(a, b, t, out);
  if (!a.arc) return LineCircle(a.Origin(t), a.u, b.c, b.Radius(t), branch, out);
  if (!b.arc) return LineCircle(b.Origin(t), b.u, a.c, a.Radius(t), branch, out);
  return CircleCircle(a.c, a.Radius(t), b.c, b.Radius(t), branch, out);
}

int BranchOf(const Carrier& a, const Carrier& b, double t, const Vec2& x) {
  Vec2 p, m;
  bool okP = Meet(a, b, t, 1, p);
  bool okM = Meet(a, b, t, -1, m);
  if (okP && okM) return (p - x).SquareLength() <= (m - x).SquareLength() ? 1 : -1;
  return okM && !okP ? -1 : 1;
}

double MeetDiscriminant(const Carrier& a, const Carrier& b, double t) {
  if (!a.arc && !b.arc) return 1e300;
  if (!a.arc || !b.arc) {
    const Carrier& line = a.arc ? b : a;
    const Carrier& circ = a.arc ? a : b;
    Vec2 o = line.Origin(t);
    Vec2 foot = o + line.u * ((circ.c - o) * line.u);
    double r = circ.Radius(t);
    return r * r - (circ.c - foot).SquareLength();
  }
  Vec2 dc = b.c - a.c;
  double dist = dc.Length();
  double ra = a.Radius(t), rb = b.Radius(t);
  if (dist <= 1e-14 * (std::fabs(ra) + std::fabs(rb) + 1)) return -1;
  double x = (ra * ra - rb * rb + dist * dist) / (2 * dist);
  return ra * ra - x * x;
}

bool JoinPoint(const Join& j, const Edge& a, const Edge& b, double t, Vec2& out) {
  if (j.kind == JoinKind::kFlat) {
    out = j.anchor + j.n * (j.d * (t - j.t0));
    return true;
  }
  return Meet(a.car, b.car, t, j.branch, out);
}

bool StartPoint(const Loop& loop, int i, double t, Vec2& out) {
  int n = static_cast<int>(loop.edges.size());
  const Edge& e = loop.edges[i];
  if (e.closed) {
    double r = e.car.Radius(t);
    out = e.car.c + Vec2(std::cos(e.seam), std::sin(e.seam)) * r;
    return true;
  }
  if (i == 0) {
    if (loop.open) return JoinPoint(loop.start, e, e, t, out);
    return JoinPoint(loop.joins[n - 1], loop.edges[n - 1], e, t, out);
  }
  return JoinPoint(loop.joins[i - 1], loop.edges[i - 1], e, t, out);
}

bool EndPoint(const Loop& loop, int i, double t, Vec2& out) {
  int n = static_cast<int>(loop.edges.size());
  const Edge& e = loop.edges[i];
  if (e.closed) return StartPoint(loop, i, t, out);
  return JoinPoint(loop.joins[i], e, loop.edges[(i + 1) % n], t, out);
}

double AngleAbout(const Vec2& c, const Vec2& p) { return std::atan2(p.y - c.y, p.x - c.x); }

double SweepNear(const Edge& arc, const Vec2& a, const Vec2& b, double ref) {
  double raw = arc.car.s * (AngleAbout(arc.car.c, b) - AngleAbout(arc.car.c, a));
  raw = std::fmod(raw, kTwoPi);
  if (raw < 0) raw += kTwoPi;
  double best = raw;
  for (double cand : {raw - kTwoPi, raw + kTwoPi}) {
    if (std::fabs(cand - ref) < std::fabs(best - ref)) best = cand;
  }
  return best;
}

bool EdgeAt(const Loop& loop, int i, double t, double refSweep, EdgeGeom& g) {
  const Edge& e = loop.edges[i];
  if (!StartPoint(loop, i, t, g.a) || !EndPoint(loop, i, t, g.b)) return false;
  if (!e.car.arc) {
    g.length = (g.b - g.a) * e.car.u;
    return true;
  }
  g.radius = e.car.Radius(t);
  g.a0 = AngleAbout(e.car.c, g.a);
  g.sweep = e.closed ? kTwoPi : SweepNear(e, g.a, g.b, refSweep);
  g.length = g.sweep * std::fabs(g.radius);
  return true;
}

void MakeFrameInto(const State& st, double t, const Frame* prev, Frame& f) {
  f.t = t;
  f.ok = true;
  f.loops.resize(st.loops.size());
  // Every join is evaluated once: it ends one edge and starts the next (as EdgeAt finds it).
  thread_local std::vector<Vec2> at;
  thread_local std::vector<unsigned char> met;
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    const int n = static_cast<int>(loop.edges.size());
    // Every field of every edge is written below (the storage is reused).
    std::vector<EdgeGeom>& out = f.loops[l];
    out.resize(loop.edges.size());
    at.resize(n + 1);
    met.resize(n + 1);
    for (int i = 0; i < n; ++i) {
      const Join& j = loop.joins[i];
      const Edge& a = loop.edges[i];
      const Edge& b = loop.edges[(i + 1) % n];
      // Joins of two lines, the most common, without the general dispatch (JoinPoint as is).
      met[i] = j.kind == JoinKind::kCross && !a.car.arc && !b.car.arc
                   ? MeetLines(a.car, b.car, t, at[i])
                   : JoinPoint(j, a, b, t, at[i]);
    }
    // The start of edge 0 of an open chain.
    if (loop.open && n > 0) {
      met[n] = JoinPoint(loop.start, loop.edges[0], loop.edges[0], t, at[n]);
    }
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      EdgeGeom& g = out[i];
      double ref = prev && l < prev->loops.size() && static_cast<size_t>(i) < prev->loops[l].size()
                       ? prev->loops[l][i].sweep
                       : e.sweep;
      if (e.closed) {
        g = EdgeGeom();
        if (!EdgeAt(loop, i, t, ref, g)) f.ok = false;
        continue;
      }
      int s = i > 0 ? i - 1 : loop.open ? n : n - 1;
      if (!met[s] || !met[i]) {
        // As EdgeAt leaves it: the start only when it evaluates.
        g = EdgeGeom();
        if (met[s]) g.a = at[s];
        f.ok = false;
        continue;
      }
      g.a = at[s];
      g.b = at[i];
      if (!e.car.arc) {
        g.length = (g.b - g.a) * e.car.u;
        g.sweep = 0;
        g.radius = 0;
        g.a0 = 0;
        continue;
      }
      g.radius = e.car.Radius(t);
      g.a0 = AngleAbout(e.car.c, g.a);
      g.sweep = SweepNear(e, g.a, g.b, ref);
      g.length = g.sweep * std::fabs(g.radius);
    }
  }
}

Frame MakeFrame(const State& st, double t, const Frame* prev) {
  Frame f;
  MakeFrameInto(st, t, prev, f);
  return f;
}

bool HasArcs(const State& st) {
  for (const Loop& loop : st.loops) {
    for (const Edge& e : loop.edges) {
      if (e.car.arc) return true;
    }
  }
  return false;
}

Frame FrameAt(const State& st, double t) {
  // Without arcs there is no sweep to follow, and whether the joins of lines evaluate does not
  // depend on t: the frame at t is the one the steps below would reach.
  if (!HasArcs(st)) {
    Frame direct = MakeFrame(st, t, nullptr);
    if (direct.ok) return direct;
  }
  Frame f = MakeFrame(st, st.time, nullptr);
  // A join made at an event may evaluate only just after it (carriers that touch there and
  // cross afterwards, their touch known to rounding): close by, start from t itself with the
  // sweeps the state holds.
  if (!f.ok && std::fabs(t - st.time) <= 1e-5) return MakeFrame(st, t, nullptr);
  double cur = st.time;
  double h = std::min(0.01, std::fabs(t - cur));
  int guard = 0;
  while (f.ok && cur != t && guard++ < 100000) {
    double next = t > cur ? std::min(t, cur + h) : std::max(t, cur - h);
    Frame g = MakeFrame(st, next, &f);
    double jump = 0;
    for (size_t l = 0; l < g.loops.size(); ++l) {
      for (size_t i = 0; i < g.loops[l].size(); ++i) {
        jump = std::max(jump, std::fabs(g.loops[l][i].sweep - f.loops[l][i].sweep));
      }
    }
    if (jump > 1.0 && h > 1e-12) {
      h /= 2;
      continue;
    }
    f = std::move(g);
    cur = next;
    if (jump < 0.25) h = std::min(h * 2, 0.01);
  }
  return f;
}

void FrameAtInto(const State& st, double t, Frame& f) {
  if (!HasArcs(st)) {
    MakeFrameInto(st, t, nullptr, f);
    if (f.ok) return;
  }
  f = FrameAt(st, t);
}

void AdoptFrame(State& st, const Frame& f) {
  for (size_t l = 0; l < st.loops.size() && l < f.loops.size(); ++l) {
    for (size_t i = 0; i < st.loops[l].edges.size() && i < f.loops[l].size(); ++i) {
      Edge& e = st.loops[l].edges[i];
      if (e.car.arc && !e.closed) e.sweep = f.loops[l][i].sweep;
    }
  }
  st.time = f.t;
}

bool MoveTo(State& st, double t) {
  bool lines = true;
  for (const Loop& loop : st.loops) {
    const int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n && lines; ++i) {
      const Edge& e = loop.edges[i];
      if (e.car.arc) lines = false;
      if (loop.joins[i].kind != JoinKind::kCross || (loop.open && i == n - 1)) continue;
      const Edge& b = loop.edges[(i + 1) % n];
      if (!b.car.arc && std::fabs(Cross(e.car.u, b.car.u)) < 1e-14) lines = false;
    }
    if (!lines) break;
  }
  if (lines) {
    st.time = t;
    return true;
  }
  Frame f = FrameAt(st, t);
  AdoptFrame(st, f);
  return f.ok;
}

Piece PieceOf(const Edge& e, const EdgeGeom& g) {
  Piece p;
  p.arc = e.car.arc;
  p.a = g.a;
  p.b = g.b;
  p.id = e.uid;
  if (!e.car.arc) p.dir = e.reversed ? -e.car.u : e.car.u;
  if (e.car.arc) {
    p.c = e.car.c;
    p.r = g.radius;
    p.s = e.car.s;
    p.a0 = e.closed ? e.seam : g.a0;
    p.sweep = g.sweep;
    p.full = e.closed;
  }
  return p;
}

bool Evaluate(const State& st, double t, std::vector<PieceLoop>& out) {
  Frame f = FrameAt(st, t);
  out.clear();
  if (!f.ok) return false;
  out.resize(st.loops.size());
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    out[l].reserve(loop.edges.size());
    for (size_t i = 0; i < loop.edges.size(); ++i)
      out[l].push_back(PieceOf(loop.edges[i], f.loops[l][i]));
  }
  return true;
}

}  // namespace wavefront
}  // namespace ormo
