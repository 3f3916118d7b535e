// The search for the next events of a wavefront.
//
// Every event is the root of a continuous function of t over the current topology (a probe):
// an edge's length, an arc's radius, the half-chord of a join between a circle and another
// carrier, what an arc's sweep lacks of a full turn, the signed distance of a vertex from another
// edge's carrier, the gap between an arc and another edge. The functions are sampled from the
// state's time on, and a sign change is narrowed by bisection. For loops of lines every probe is
// linear in t, so nothing is missed; with arcs the sampling is fine enough for the smooth functions
// involved. Contacts are probed only between a vertex or an arc and the edges whose boxes, swept
// over the sampled range, come within the sampling step of it (found through a uniform grid).

#include <algorithm>
#include <cmath>

#include "offset/box_grid.h"
#include "offset/wavefront.h"
#include "ormo/kernel/box.h"

namespace ormo {
namespace wavefront {
namespace {

enum class ProbeKind { kLength, kRadius, kJoin, kVertex, kTangentLine, kTangentArc, kWrap };

struct Probe {
  ProbeKind kind;
  int loop;
  int index;       // edge (length, radius, tangent), join (join, vertex)
  int loop2 = -1;  // contacts: the other edge
  int index2 = -1;
  int variant = 0;  // tangents: which side or which kind of touch
};

constexpr int kSamples = 32;

bool Contact(ProbeKind k) {
  return k == ProbeKind::kVertex || k == ProbeKind::kTangentLine || k == ProbeKind::kTangentArc;
}

// The vertex at the end of edge j of a loop.
const Vec2& VertexOf(const Frame& f, int loop, int j) { return f.loops[loop][j].b; }

double Value(const Probe& p, const State& st, const Frame& f, double radiusFloor) {
  const Loop& loop = st.loops[p.loop];
  switch (p.kind) {
    case ProbeKind::kLength: {
      const Edge& e = loop.edges[p.index];
      const EdgeGeom& g = f.loops[p.loop][p.index];
      if (e.car.arc) return g.sweep;
      return e.reversed ? -g.length : g.length;
    }
    case ProbeKind::kRadius:
      return loop.edges[p.index].car.Radius(f.t) - radiusFloor;
    case ProbeKind::kWrap:
      return kTwoPi - f.loops[p.loop][p.index].sweep;
    case ProbeKind::kJoin: {
      // Reaches 0 while the join still evaluates (a slightly negative one is rounding).
      int n = static_cast<int>(loop.edges.size());
      return MeetDiscriminant(loop.edges[p.index].car, loop.edges[(p.index + 1) % n].car, f.t);
    }
    case ProbeKind::kVertex: {
      const Vec2& v = VertexOf(f, p.loop, p.index);
      const Edge& e = st.loops[p.loop2].edges[p.index2];
      if (!e.car.arc) return (v - e.car.Origin(f.t)) * e.car.N();
      return (v - e.car.c).Length() - std::fabs(e.car.Radius(f.t));
    }
    case ProbeKind::kTangentLine: {
      const Edge& a = loop.edges[p.index];
      const Edge& e = st.loops[p.loop2].edges[p.index2];
      double g = (a.car.c - e.car.Origin(f.t)) * e.car.N();
      double r = std::fabs(a.car.Radius(f.t));
      return p.variant == 0 ? g - r : g + r;
    }
    case ProbeKind::kTangentArc: {
      const Edge& a = loop.edges[p.index];
      const Edge& e = st.loops[p.loop2].edges[p.index2];
      double dist = (a.car.c - e.car.c).Length();
      double ra = std::fabs(a.car.Radius(f.t)), re = std::fabs(e.car.Radius(f.t));
      return p.variant == 0 ? dist - (ra + re) : dist - std::fabs(ra - re);
    }
  }
  return 1;
}

// Position of x on edge geometry g (lines: along the segment; arcs: angle from the start),
// tested against the extent with a tolerance in mm; where tells which end is near (-1 start,
// +1 end, 0 inside).
bool WithinExtent(const Edge& e, const EdgeGeom& g, const Vec2& x, double tol, int& where) {
  where = 0;
  if (!e.car.arc) {
    Vec2 d = g.b - g.a;
    double len = d.Length();
    if (len <= tol) {
      where = -1;
      return (x - g.a).Length() <= tol;
    }
    double lam = (x - g.a) * (d / len);
    if (lam < -tol || lam > len + tol) return false;
    if (lam <= tol) where = -1;
    if (lam >= len - tol) where = 1;
    return true;
  }
  if (e.closed) return true;
  double r = std::fabs(g.radius);
  double ang = e.car.s * (AngleAbout(e.car.c, x) - g.a0);
  ang = std::fmod(ang, kTwoPi);
  if (ang < 0) ang += kTwoPi;
  double at = r > 0 ? tol / r : kTwoPi;
  if (ang > g.sweep + at && ang < kTwoPi - at) return false;
  if (ang <= at || ang >= kTwoPi - at)
    where = -1;
  else if (ang >= g.sweep - at)
    where = 1;
  return true;
}

bool AdjacentVertices(const Loop& loop, int v, int w) {
  int n = static_cast<int>(loop.edges.size());
  if (v == w) return true;
  if (loop.open) return std::abs(v - w) <= 1;
  return (v + 1) % n == w || (w + 1) % n == v;
}

// The probe's value at t, evaluated from the joins it needs only; arcs' sweeps are taken near
// those of the frame ref (an earlier time of the same topology). False when a join fails.
bool ProbeAt(const Probe& p, const State& st, double t, const Frame& ref, double floor,
             double& value) {
  const Loop& loop = st.loops[p.loop];
  switch (p.kind) {
    case ProbeKind::kLength:
    case ProbeKind::kWrap: {
      const Edge& e = loop.edges[p.index];
      EdgeGeom g;
      if (!EdgeAt(loop, p.index, t, ref.loops[p.loop][p.index].sweep, g)) return false;
      if (p.kind == ProbeKind::kWrap) {
        value = kTwoPi - g.sweep;
      } else {
        value = e.car.arc ? g.sweep : (e.reversed ? -g.length : g.length);
      }
      return true;
    }
    case ProbeKind::kVertex: {
      Vec2 v;
      if (!EndPoint(loop, p.index, t, v)) return false;
      const Edge& e = st.loops[p.loop2].edges[p.index2];
      value = !e.car.arc ? (v - e.car.Origin(t)) * e.car.N()
                         : (v - e.car.c).Length() - std::fabs(e.car.Radius(t));
      return true;
    }
    default: {
      // The others depend on the carriers only.
      Frame f;
      f.t = t;
      value = Value(p, st, f, floor);
      return true;
    }
  }
}

// Whether a contact probe's root at t is a real touch.
bool ContactHits(const Probe& p, const State& st, double t, const Frame& ref, double tol) {
  const Loop& loop = st.loops[p.loop];
  const Loop& loop2 = st.loops[p.loop2];
  const Edge& e = loop2.edges[p.index2];
  EdgeGeom ge;
  if (!EdgeAt(loop2, p.index2, t, ref.loops[p.loop2][p.index2].sweep, ge)) return false;
  int n2 = static_cast<int>(loop2.edges.size());
  if (p.kind == ProbeKind::kVertex) {
    Vec2 v;
    if (!EndPoint(loop, p.index, t, v)) return false;
    int where = 0;
    if (!WithinExtent(e, ge, v, tol, where)) return false;
    if (p.loop == p.loop2 && !e.closed) {
      // A touch at an end that is a neighbouring vertex is the collapse of an edge.
      if (where < 0 && AdjacentVertices(loop, p.index, (p.index2 + n2 - 1) % n2)) return false;
      if (where > 0 && AdjacentVertices(loop, p.index, p.index2)) return false;
    }
    return true;
  }
  const Edge& a = loop.edges[p.index];
  EdgeGeom ga;
  if (!EdgeAt(loop, p.index, t, ref.loops[p.loop][p.index].sweep, ga)) return false;
  Vec2 touch;
  if (p.kind == ProbeKind::kTangentLine) {
    double g = (a.car.c - e.car.Origin(t)) * e.car.N();
    touch = a.car.c - e.car.N() * g;
  } else {
    Vec2 dc = e.car.c - a.car.c;
    double dist = dc.Length();
    if (dist <= 0) return false;
    double ra = std::fabs(a.car.Radius(t)), re = std::fabs(e.car.Radius(t));
    if (p.variant == 0 || ra >= re) {
      touch = a.car.c + dc * (ra / dist);
    } else {
      touch = e.car.c - dc * (re / dist);
    }
  }
  int w1 = 0, w2 = 0;
  return WithinExtent(a, ga, touch, tol, w1) && WithinExtent(e, ge, touch, tol, w2);
}

struct Root {
  double t;
  Probe probe;
};

bool HasArcs(const State& st) {
  for (const Loop& loop : st.loops) {
    for (const Edge& e : loop.edges) {
      if (e.car.arc) return true;
    }
  }
  return false;
}

// The samples of one search: the first `count` frames of the pool (their storage is kept from
// one search to the next), the boxes that vertices and edges sweep over them, and the largest
// step of a vertex between two samples, kept squared (the root of the largest square is the
// largest root).
struct Samples {
  std::vector<Frame>& frames;
  size_t count = 0;
  bool contacts = false;  // boxes are kept only where contacts are probed
  std::vector<std::vector<CBox2<double>>> vbox, ebox;
  double margin2 = 0;
  // Where sampling stopped because some joins no longer evaluate: the last time they do, and
  // the uids of the edges ending at those joins.
  double failTime = -1;
  std::vector<int> failing;

  explicit Samples(std::vector<Frame>& pool) : frames(pool) {}
  Frame& Slot(size_t k) {
    if (frames.size() <= k) frames.resize(k + 1);
    return frames[k];
  }
  const Frame& Last() const { return frames[count - 1]; }
  void Reset() {
    count = 0;
    margin2 = 0;
    failTime = -1;
    failing.clear();
  }
};

void StartBoxes(const State& st, bool contacts, Samples& smp) {
  smp.contacts = contacts;
  if (!contacts) return;
  smp.vbox.resize(st.loops.size());
  smp.ebox.resize(st.loops.size());
  for (size_t l = 0; l < st.loops.size(); ++l) {
    smp.vbox[l].resize(st.loops[l].edges.size());
    smp.ebox[l].resize(st.loops[l].edges.size());
  }
}

// Takes the frame in the next slot as a sample: the swept boxes grow by it.
void Commit(const State& st, Samples& smp) {
  const size_t k = smp.count++;
  if (!smp.contacts) return;
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    const std::vector<EdgeGeom>& cur = smp.frames[k].loops[l];
    std::vector<CBox2<double>>& vb = smp.vbox[l];
    std::vector<CBox2<double>>& eb = smp.ebox[l];
    for (size_t i = 0; i < loop.edges.size(); ++i) {
      const Edge& e = loop.edges[i];
      const EdgeGeom& g = cur[i];
      // The first sample starts every box.
      if (k == 0) {
        vb[i].min = vb[i].max = g.b;
        eb[i].min = eb[i].max = g.a;
      } else {
        BoxGrow(vb[i], g.b);
        BoxGrow(eb[i], g.a);
      }
      BoxGrow(eb[i], g.b);
      if (e.car.arc) {
        double r = std::fabs(g.radius);
        BoxGrow(eb[i], e.car.c - Vec2(r, r));
        BoxGrow(eb[i], e.car.c + Vec2(r, r));
      }
      if (k > 0) {
        smp.margin2 = std::max(smp.margin2, (g.b - smp.frames[k - 1].loops[l][i].b).SquareLength());
      }
    }
  }
}

// Some carriers stop meeting before t: samples up to the last time the joins evaluate and
// records the edges whose end joins fail.
void StopBefore(const State& st, double t, Samples& smp) {
  double lo = smp.Last().t, hi = t;
  for (int it = 0; it < 200 && hi - lo > 1e-15 * std::max(1.0, hi); ++it) {
    double tm = (lo + hi) / 2;
    Frame& trial = smp.Slot(smp.count);
    MakeFrameInto(st, tm, &smp.Last(), trial);
    (trial.ok ? lo : hi) = tm;
  }
  if (lo > smp.Last().t) {
    Frame& f = smp.Slot(smp.count);
    MakeFrameInto(st, lo, &smp.Last(), f);
    Commit(st, smp);
  }
  smp.failTime = smp.Last().t;
  for (const Loop& loop : st.loops) {
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      if (loop.edges[i].closed || (loop.open && i == n - 1)) continue;
      Vec2 x;
      if (!JoinPoint(loop.joins[i], loop.edges[i], loop.edges[(i + 1) % n], hi, x)) {
        smp.failing.push_back(loop.edges[i].uid);
      }
    }
  }
}

double SampleTime(double t0, double tEnd, int k) { return t0 + (tEnd - t0) * k / kSamples; }

// kSamples + 1 samples from t0 to tEnd, refined where an arc's sweep moves fast, stopped where
// joins stop evaluating.
void TakeSamples(const State& st, double t0, double tEnd, bool arcs, Samples& smp) {
  MakeFrameInto(st, t0, nullptr, smp.Slot(smp.count));
  Commit(st, smp);
  for (int k = 1; k <= kSamples && smp.failTime < 0; ++k) {
    double t = SampleTime(t0, tEnd, k);
    Frame& f = smp.Slot(smp.count);
    MakeFrameInto(st, t, &smp.Last(), f);
    if (!f.ok) {
      StopBefore(st, t, smp);
      break;
    }
    const Frame& last = smp.Last();
    // Only arcs have sweeps (a line's is 0 in every frame).
    double jump = 0;
    for (size_t l = 0; l < f.loops.size() && arcs; ++l) {
      for (size_t i = 0; i < f.loops[l].size(); ++i) {
        jump = std::max(jump, std::fabs(f.loops[l][i].sweep - last.loops[l][i].sweep));
      }
    }
    if (jump <= 0.5) {
      Commit(st, smp);
      continue;
    }
    // Follow the sweep with finer steps up to t.
    double cur = last.t, h = (t - cur) / 16;
    for (int guard = 0; cur < t && guard < 4096; ++guard) {
      double next = std::min(t, cur + h);
      Frame& gn = smp.Slot(smp.count);
      MakeFrameInto(st, next, &smp.Last(), gn);
      // Carriers that part and meet again between two samples.
      if (!gn.ok) {
        StopBefore(st, next, smp);
        break;
      }
      Commit(st, smp);
      cur = next;
    }
  }
}

// A wavefront of lines moves linearly: every vertex runs along a straight path at a constant
// speed, and every probe is linear in t. Two frames, at t0 and tEnd, then stand for all the
// samples: the swept boxes are those of the two ends, the step between samples a 1/kSamples of
// the whole way. False when a join does not evaluate (lines that are parallel never meet).
bool TakeEndSamples(const State& st, double t0, double tEnd, Samples& smp) {
  MakeFrameInto(st, t0, nullptr, smp.Slot(0));
  if (!smp.frames[0].ok) return false;
  Commit(st, smp);
  MakeFrameInto(st, SampleTime(t0, tEnd, kSamples), &smp.frames[0], smp.Slot(1));
  if (!smp.frames[1].ok) return false;
  Commit(st, smp);
  // The samples between lie on the way, their steps a little above an even share of it
  // (a larger margin only adds probes that cannot fire).
  smp.margin2 *= (1 + 1e-6) / (kSamples * kSamples);
  return true;
}

// Edge lengths, radii, wraps and half-chords of joins with a circle, in order, to emit.
template <class Emit>
void LocalProbes(const Engine& eng, const State& st, Emit emit) {
  for (int l = 0; l < static_cast<int>(st.loops.size()); ++l) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      if (!e.closed) emit(Probe{ProbeKind::kLength, l, i});
      if (e.car.arc) emit(Probe{ProbeKind::kRadius, l, i});
      // An open arc of a polygon whose ends come round to meet pinches its loop.
      if (e.car.arc && !e.closed && !loop.open && eng.Options().contacts) {
        emit(Probe{ProbeKind::kWrap, l, i});
      }
      if (!e.closed && !(loop.open && i == n - 1) && loop.joins[i].kind == JoinKind::kCross &&
          (e.car.arc || loop.edges[(i + 1) % n].car.arc)) {
        emit(Probe{ProbeKind::kJoin, l, i});
      }
    }
  }
}

// Vertices against the edges that are not their own, arcs against other edges (each unordered
// pair once), where their swept boxes come within the sampling step of each other, in order,
// to emit.
template <class Emit>
void ContactProbes(const State& st, const Samples& smp, double tol, Emit emit) {
  double margin = std::sqrt(smp.margin2) + tol;
  std::vector<CBox2<double>> flat;
  std::vector<std::pair<int, int>> edgeOf;  // (loop, edge) of each grid box
  for (size_t l = 0; l < st.loops.size(); ++l) {
    for (size_t i = 0; i < smp.ebox[l].size(); ++i) {
      flat.push_back(smp.ebox[l][i]);
      edgeOf.push_back({static_cast<int>(l), static_cast<int>(i)});
    }
  }
  BoxGrid grid(flat, margin);
  for (int l = 0; l < static_cast<int>(st.loops.size()); ++l) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    for (int j = 0; j < n; ++j) {
      if (!loop.edges[j].closed && !(loop.open && j == n - 1)) {
        grid.Near(smp.vbox[l][j], [&](int id) {
          auto [l2, e] = edgeOf[id];
          if (l == l2 && (e == j || e == (j + 1) % n)) return;
          emit(Probe{ProbeKind::kVertex, l, j, l2, e});
        });
      }
      if (!loop.edges[j].car.arc) continue;
      grid.Near(smp.ebox[l][j], [&](int id) {
        auto [l2, e] = edgeOf[id];
        if (l == l2 && (e == j || e == (j + 1) % n || j == (e + 1) % n)) return;
        const Edge& b = st.loops[l2].edges[e];
        if (b.car.arc && (l2 < l || (l2 == l && e < j))) return;
        ProbeKind kind = b.car.arc ? ProbeKind::kTangentArc : ProbeKind::kTangentLine;
        emit(Probe{kind, l, j, l2, e, 0});
        emit(Probe{kind, l, j, l2, e, 1});
      });
    }
  }
}

// Radius floor of the radius probes: an arc has closed when its radius falls below the
// tolerance (or, for an arc already that small, below half of what it is now).
std::vector<double> RadiusFloors(const State& st, const std::vector<Probe>& probes, double tol,
                                 double t0) {
  std::vector<double> floors(probes.size(), 0);
  for (size_t k = 0; k < probes.size(); ++k) {
    if (probes[k].kind != ProbeKind::kRadius) continue;
    const Edge& e = st.loops[probes[k].loop].edges[probes[k].index];
    floors[k] = std::min(tol, 0.5 * std::fabs(e.car.Radius(t0)));
  }
  return floors;
}

// What a scan of the probes needs of the search.
struct ScanContext {
  const State& st;
  double tol;    // contacts within this of an edge's extent (mm)
  double noise;  // contacts: the band about zero that counts as touching (mm)
  double window;
};

// Which side a probe of the kind leaves from between the values va and vb (0: it does not
// change sign).
int Crossing(const ScanContext& sc, ProbeKind kind, double va, double vb) {
  if (Contact(kind)) {
    if (va > sc.noise && vb <= sc.noise) return 1;
    if (va < -sc.noise && vb >= -sc.noise) return -1;
    return 0;
  }
  return va > 0 && vb <= 0 ? 1 : 0;
}

// The root of probe p between the samples at ta and tb, narrowed by bisection on the side the
// probe starts from; false for a contact that touches outside the edges' extents. ref: a frame
// of the same topology at or before ta, whose sweeps the arcs follow.
bool Narrow(const ScanContext& sc, const Probe& p, double floor, int side, double ta, double tb,
            const Frame& ref, double& at) {
  const Frame& fa = ref;
  double level = Contact(p.kind) ? sc.noise : 0;
  double lo = ta, hi = tb;
  for (int it = 0; it < 200 && hi - lo > 1e-15 * std::max(1.0, hi); ++it) {
    double tm = (lo + hi) / 2;
    double vm = 0;
    if (!ProbeAt(p, sc.st, tm, fa, floor, vm) || side * vm <= level) {
      hi = tm;
    } else {
      lo = tm;
    }
  }
  if (Contact(p.kind) && !ContactHits(p, sc.st, hi, fa, sc.tol) &&
      !ContactHits(p, sc.st, lo, fa, sc.tol)) {
    return false;
  }
  at = hi;
  return true;
}

// Every probe at every sample, interval by interval, up to the interval in which the roots
// found so far and everything within the window after the first are complete.
std::vector<Root> ScanSamples(const ScanContext& sc, const std::vector<Probe>& probes,
                              const std::vector<double>& floors, const Samples& smp, double tEnd) {
  const std::vector<Frame>& frames = smp.frames;
  std::vector<double> prev(probes.size());
  for (size_t k = 0; k < probes.size(); ++k)
    prev[k] = Value(probes[k], sc.st, frames[0], floors[k]);
  std::vector<Root> roots;
  double limit = tEnd;
  for (size_t s = 1; s < smp.count && frames[s - 1].t <= limit; ++s) {
    const Frame& fa = frames[s - 1];
    const Frame& fb = frames[s];
    for (size_t k = 0; k < probes.size(); ++k) {
      double va = prev[k];
      double vb = Value(probes[k], sc.st, fb, floors[k]);
      prev[k] = vb;
      int side = Crossing(sc, probes[k].kind, va, vb);
      double at = 0;
      if (side == 0 || !Narrow(sc, probes[k], floors[k], side, fa.t, fb.t, fa, at)) continue;
      roots.push_back({at, probes[k]});
      limit = std::min(limit, at + sc.window);
    }
    if (!roots.empty() && fb.t >= limit) break;
  }
  return roots;
}

// How well the join at the end of edge j of a loop is conditioned: the sine between two lines
// that cross there (their meeting point moves by rounding over it), 1 for a flat join.
double JoinSine(const Loop& loop, int j) {
  const Join& join = j < 0 ? loop.start : loop.joins[j];
  if (join.kind == JoinKind::kFlat) return 1;
  int n = static_cast<int>(loop.edges.size());
  const Vec2& a = loop.edges[j].car.u;
  const Vec2& b = loop.edges[(j + 1) % n].car.u;
  return std::fabs(a.x * b.y - a.y * b.x);
}

// The bound on how far a probe's value, evaluated in floating point, strays from the line
// through its values at the two ends of the search (mm): many times the rounding of the joins
// it reads, which grows as their lines become parallel.
double LinearError(const State& st, const Probe& p, double unit) {
  const Loop& loop = st.loops[p.loop];
  int n = static_cast<int>(loop.edges.size());
  double sine = JoinSine(loop, p.index);
  if (p.kind == ProbeKind::kLength) {
    int before = p.index > 0 ? p.index - 1 : loop.open ? -1 : n - 1;
    sine = std::min(sine, JoinSine(loop, before));
  }
  return unit * (1 + 1 / std::max(sine, 1e-300));
}

// One change of sign of a probe between the samples s - 1 and s; k: the probe's place in the
// order in which the probes are made.
struct Firing {
  int s;
  size_t k;
  int side;
  Probe probe;
};

// The sign changes of probe k over the samples of a linear search. Its values at the two ends
// give the line it follows to within err; only the samples where that line comes within err of
// the band about zero are evaluated (exactly as a frame at that sample would give them), and
// only the intervals next to them can change sign.
void LinearFirings(const ScanContext& sc, const Probe& p, size_t k, const Samples& smp, double t0,
                   double tEnd, double err, std::vector<Firing>& out) {
  // Lines have no radius probes: no floor.
  double v[kSamples + 1];
  bool known[kSamples + 1] = {};
  v[0] = Value(p, sc.st, smp.frames[0], 0);
  v[kSamples] = Value(p, sc.st, smp.frames[1], 0);
  known[0] = known[kSamples] = true;
  double band = Contact(p.kind) ? sc.noise : 0;
  double slope = (v[kSamples] - v[0]) / kSamples;
  int first = 1, last = kSamples;
  if (std::isfinite(slope) && std::isfinite(err)) {
    if (slope == 0) {
      if (std::fabs(v[0]) > band + err) return;
    } else {
      double ka = (-band - err - v[0]) / slope, kb = (band + err - v[0]) / slope;
      if (ka > kb) std::swap(ka, kb);
      if (kb < -1 || ka > kSamples + 1) return;
      first = std::max(1, static_cast<int>(std::floor(ka)) - 1);
      last = std::min(kSamples, static_cast<int>(std::ceil(kb)) + 1);
    }
  }
  auto at = [&](int i) {
    if (!known[i]) {
      known[i] = true;
      if (!ProbeAt(p, sc.st, SampleTime(t0, tEnd, i), smp.frames[0], 0, v[i])) {
        v[i] = 0;
      }
    }
    return v[i];
  };
  for (int s = first; s <= last; ++s) {
    int side = Crossing(sc, p.kind, at(s - 1), at(s));
    if (side != 0) out.push_back({s, k, side, p});
  }
}

// The roots of a linear search, the same as ScanSamples finds over the kSamples + 1 samples from
// t0 to tEnd: the intervals where probes change sign are taken in order, and within one in the
// order of the probes. Probes that cannot change sign are not kept.
std::vector<Root> ScanLinear(const Engine& eng, const ScanContext& sc, const Samples& smp,
                             double t0, double tEnd) {
  // The rounding unit of a linear probe: 100 point tolerances, 1e-9 of the largest coordinate.
  const double unit = 100 * eng.PointTol();
  std::vector<Firing> firings;
  size_t order = 0;
  auto test = [&](const Probe& p) {
    LinearFirings(sc, p, order++, smp, t0, tEnd, LinearError(sc.st, p, unit), firings);
  };
  LocalProbes(eng, sc.st, test);
  if (eng.Options().contacts) ContactProbes(sc.st, smp, sc.tol, test);
  std::sort(firings.begin(), firings.end(),
            [](const Firing& a, const Firing& b) { return a.s != b.s ? a.s < b.s : a.k < b.k; });
  std::vector<Root> roots;
  double limit = tEnd;
  for (const Firing& f : firings) {
    double ta = SampleTime(t0, tEnd, f.s - 1);
    // The scan interval by interval stops before an interval that starts past the limit, and
    // after one that ends at or past it once something was found.
    if (ta > limit || (!roots.empty() && ta >= limit)) break;
    double root = 0;
    if (!Narrow(sc, f.probe, 0, f.side, ta, SampleTime(t0, tEnd, f.s), smp.frames[0], root)) {
      continue;
    }
    roots.push_back({root, f.probe});
    limit = std::min(limit, root + sc.window);
  }
  return roots;
}

// The uids of the edges a probe reads: its edge (both edges of a vertex or join) and the other.
void TouchedBy(const State& st, const Probe& p, std::vector<int>& out) {
  const Loop& loop = st.loops[p.loop];
  int n = static_cast<int>(loop.edges.size());
  out.push_back(loop.edges[p.index].uid);
  if (p.kind == ProbeKind::kJoin || p.kind == ProbeKind::kVertex) {
    out.push_back(loop.edges[(p.index + 1) % n].uid);
  }
  if (p.loop2 >= 0) out.push_back(st.loops[p.loop2].edges[p.index2].uid);
}

// The search's result: the earliest root and every other within the window after it, or the
// joins that stop evaluating when that comes first.
EventSearch Gather(const State& st, const std::vector<Root>& roots, const Samples& smp,
                   double window) {
  EventSearch result;
  // Joins that stop evaluating before any probe fired part there (their half-chord probe may
  // still read a rounding above zero).
  double earliest = 1e300;
  for (const Root& r : roots) earliest = std::min(earliest, r.t);
  if (smp.failTime >= 0 && !smp.failing.empty() && earliest > smp.failTime) {
    result.found = true;
    result.time = result.last = smp.failTime;
    result.local.parting = smp.failing;
    result.touched = smp.failing;
    return result;
  }
  if (roots.empty()) return result;
  double first = roots[0].t;
  for (const Root& r : roots) first = std::min(first, r.t);
  result.found = true;
  result.time = result.last = first;
  for (const Root& r : roots) {
    if (r.t > first + window) continue;
    result.last = std::max(result.last, r.t);
    TouchedBy(st, r.probe, result.touched);
    const Edge& e = st.loops[r.probe.loop].edges[r.probe.index];
    switch (r.probe.kind) {
      case ProbeKind::kLength:
        result.local.collapsing.push_back(e.uid);
        break;
      case ProbeKind::kRadius:
        result.local.closing.push_back(e.uid);
        break;
      case ProbeKind::kJoin:
        result.local.parting.push_back(e.uid);
        break;
      case ProbeKind::kWrap:
        result.local.wrapping.push_back(e.uid);
        break;
      default:
        result.contact = true;
        break;
    }
  }
  // Joins that stop evaluating within the window part in this cluster too (sampling stopped
  // there, so their half-chord probes may not have fired).
  if (smp.failTime >= 0 && smp.failTime <= first + window) {
    result.last = std::max(result.last, smp.failTime);
    for (int uid : smp.failing) {
      result.touched.push_back(uid);
      if (std::find(result.local.parting.begin(), result.local.parting.end(), uid) ==
          result.local.parting.end()) {
        result.local.parting.push_back(uid);
      }
    }
  }
  return result;
}

}  // namespace

EventSearch FindEvents(const Engine& eng, const State& st, double tEnd, double window,
                       std::vector<Frame>& pool) {
  const double t0 = st.time;
  if (!(tEnd > t0)) return EventSearch();
  const double tol = eng.Options().lengthTol;
  const bool contacts = eng.Options().contacts;
  const bool arcs = HasArcs(st);
  Samples smp(pool);
  StartBoxes(st, contacts, smp);
  const bool linear = !arcs && TakeEndSamples(st, t0, tEnd, smp);
  if (!linear) {
    smp.Reset();
    TakeSamples(st, t0, tEnd, arcs, smp);
  }
  ScanContext sc{st, tol, 1e-12 * eng.Scale(), window};
  std::vector<Root> roots;
  if (linear) {
    roots = ScanLinear(eng, sc, smp, t0, tEnd);
  } else {
    std::vector<Probe> probes;
    auto keep = [&](const Probe& p) { probes.push_back(p); };
    LocalProbes(eng, st, keep);
    if (contacts) ContactProbes(st, smp, tol, keep);
    roots = ScanSamples(sc, probes, RadiusFloors(st, probes, tol, t0), smp, tEnd);
  }
  return Gather(st, roots, smp, window);
}

}  // namespace wavefront
}  // namespace ormo
