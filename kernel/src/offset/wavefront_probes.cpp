// Probes of the event search and the steps from their changes of sign to the search's result.
//
// A probe of a wavefront of lines is linear in t: its joins move along straight lines at
// constant speeds. Its values at the two ends of a search give that line to within the
// rounding of the joins it reads, so only the samples where the line comes near zero need to
// be evaluated, and they are evaluated exactly as a frame at that sample would give them.

#include "offset/wavefront_probes.h"

#include <algorithm>
#include <cmath>

namespace ormo {
namespace wavefront {
namespace {

double RefSweep(const Frame* ref, int loop, int edge) {
  return ref ? ref->loops[loop][edge].sweep : 0;
}

// The vertex at the end of edge j of a loop.
const Vec2& VertexOf(const Frame& f, int loop, int j) { return f.loops[loop][j].b; }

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

}  // namespace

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

bool ProbeAt(const Probe& p, const State& st, double t, const Frame* ref, double floor,
             double& value) {
  const Loop& loop = st.loops[p.loop];
  switch (p.kind) {
    case ProbeKind::kLength:
    case ProbeKind::kWrap: {
      const Edge& e = loop.edges[p.index];
      EdgeGeom g;
      if (!EdgeAt(loop, p.index, t, RefSweep(ref, p.loop, p.index), g)) return false;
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

bool ContactHits(const Probe& p, const State& st, double t, const Frame* ref, double tol) {
  const Loop& loop = st.loops[p.loop];
  const Loop& loop2 = st.loops[p.loop2];
  const Edge& e = loop2.edges[p.index2];
  EdgeGeom ge;
  if (!EdgeAt(loop2, p.index2, t, RefSweep(ref, p.loop2, p.index2), ge)) return false;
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
  if (!EdgeAt(loop, p.index, t, RefSweep(ref, p.loop, p.index), ga)) return false;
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

int Crossing(const ScanContext& sc, ProbeKind kind, double va, double vb) {
  if (Contact(kind)) {
    if (va > sc.noise && vb <= sc.noise) return 1;
    if (va < -sc.noise && vb >= -sc.noise) return -1;
    return 0;
  }
  return va > 0 && vb <= 0 ? 1 : 0;
}

bool Narrow(const ScanContext& sc, const Probe& p, double floor, int side, double ta, double tb,
            const Frame* ref, double& at) {
  const Frame* fa = ref;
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

// The sign changes of probe p (the k-th made) over the samples of a linear search. Its values
// v0 and vEnd at the two ends give the line it follows to within err; only the samples where that
// line comes within err of the band about zero are evaluated (exactly as a frame at that sample
// would give them), and only the intervals next to them can change sign.
void LinearFirings(const ScanContext& sc, const Probe& p, size_t k, double t0, double tEnd,
                   double err, double v0, double vEnd, std::vector<Firing>& out) {
  // Lines have no radius probes: no floor.
  double v[kSamples + 1];
  bool known[kSamples + 1] = {};
  v[0] = v0;
  v[kSamples] = vEnd;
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
      // Far ends (and NaN, which fails both tests) leave the whole range.
      if (ka >= -2) first = std::max(1, static_cast<int>(std::floor(ka)) - 1);
      if (kb <= kSamples + 2) last = std::min(kSamples, static_cast<int>(std::ceil(kb)) + 1);
    }
  }
  auto at = [&](int i) {
    if (!known[i]) {
      known[i] = true;
      if (!ProbeAt(p, sc.st, SampleTime(t0, tEnd, i), nullptr, 0, v[i])) {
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

std::vector<Root> RootsOfFirings(const ScanContext& sc, std::vector<Firing>& firings, double t0,
                                 double tEnd) {
  std::sort(firings.begin(), firings.end(),
            [](const Firing& a, const Firing& b) { return a.s != b.s ? a.s < b.s : a.k < b.k; });
  std::vector<Root> roots;
  double limit = tEnd;
  for (Firing& f : firings) {
    double ta = SampleTime(t0, tEnd, f.s - 1);
    // The scan interval by interval stops before an interval that starts past the limit, and
    // after one that ends at or past it once something was found.
    if (ta > limit || (!roots.empty() && ta >= limit)) break;
    if (!NarrowFiring(sc, t0, tEnd, f)) continue;
    roots.push_back({f.root, f.probe});
    limit = std::min(limit, f.root + sc.window);
  }
  return roots;
}

bool NarrowFiring(const ScanContext& sc, double t0, double tEnd, Firing& f) {
  if (f.narrowed == 0) {
    bool hit = Narrow(sc, f.probe, 0, f.side, SampleTime(t0, tEnd, f.s - 1),
                      SampleTime(t0, tEnd, f.s), nullptr, f.root);
    f.narrowed = hit ? 1 : -1;
  }
  return f.narrowed > 0;
}

void TouchedBy(const State& st, const Probe& p, std::vector<int>& out) {
  const Loop& loop = st.loops[p.loop];
  int n = static_cast<int>(loop.edges.size());
  out.push_back(loop.edges[p.index].uid);
  if (p.kind == ProbeKind::kJoin || p.kind == ProbeKind::kVertex) {
    out.push_back(loop.edges[(p.index + 1) % n].uid);
  }
  if (p.loop2 >= 0) out.push_back(st.loops[p.loop2].edges[p.index2].uid);
}

EventSearch Gather(const State& st, const std::vector<Root>& roots, double failTime,
                   const std::vector<int>& failing, double window) {
  EventSearch result;
  // Joins that stop evaluating before any probe fired part there (their half-chord probe may
  // still read a rounding above zero).
  double earliest = 1e300;
  for (const Root& r : roots) earliest = std::min(earliest, r.t);
  if (failTime >= 0 && !failing.empty() && earliest > failTime) {
    result.found = true;
    result.time = result.last = failTime;
    result.local.parting = failing;
    result.touched = failing;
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
  if (failTime >= 0 && failTime <= first + window) {
    result.last = std::max(result.last, failTime);
    for (int uid : failing) {
      result.touched.push_back(uid);
      if (std::find(result.local.parting.begin(), result.local.parting.end(), uid) ==
          result.local.parting.end()) {
        result.local.parting.push_back(uid);
      }
    }
  }
  return result;
}

}  // namespace wavefront
}  // namespace ormo
