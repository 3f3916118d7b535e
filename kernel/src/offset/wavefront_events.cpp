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

}  // namespace

EventSearch FindEvents(const Engine& eng, const State& st, double tEnd, double window,
                       std::vector<Frame>& pool) {
  EventSearch result;
  const double tol = eng.Options().lengthTol;
  const double noise = 1e-12 * eng.Scale();
  const double t0 = st.time;
  if (!(tEnd > t0)) return result;

  // Samples, refined where an arc's sweep moves fast: the first nf frames of the pool (their
  // storage is kept from one search to the next).
  std::vector<Frame>& frames = pool;
  size_t nf = 0;
  auto slot = [&](size_t k) -> Frame& {
    if (frames.size() <= k) frames.resize(k + 1);
    return frames[k];
  };
  // Swept boxes of vertices and edges over the samples, grown as each sample is taken, and the
  // largest step of a vertex between samples, kept squared (the root of the largest square is
  // the largest root).
  const bool contacts = eng.Options().contacts;
  bool arcs = false;
  for (const Loop& loop : st.loops) {
    for (const Edge& e : loop.edges) arcs = arcs || e.car.arc;
  }
  std::vector<std::vector<CBox2<double>>> vbox(st.loops.size()), ebox(st.loops.size());
  double margin2 = 0;
  if (contacts) {
    for (size_t l = 0; l < st.loops.size(); ++l) {
      vbox[l].resize(st.loops[l].edges.size());
      ebox[l].resize(st.loops[l].edges.size());
    }
  }
  auto commit = [&]() {
    const size_t k = nf++;
    if (!contacts) return;
    for (size_t l = 0; l < st.loops.size(); ++l) {
      const Loop& loop = st.loops[l];
      const std::vector<EdgeGeom>& cur = frames[k].loops[l];
      std::vector<CBox2<double>>& vb = vbox[l];
      std::vector<CBox2<double>>& eb = ebox[l];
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
          margin2 = std::max(margin2, (g.b - frames[k - 1].loops[l][i].b).SquareLength());
        }
      }
    }
  };
  MakeFrameInto(st, t0, nullptr, slot(nf));
  commit();
  // Where sampling stopped because some joins no longer evaluate: the last time they do, and
  // the uids of the edges ending at those joins.
  double failTime = -1;
  std::vector<int> failing;
  // Some carriers stop meeting before t: sample up to the last time the joins evaluate.
  auto stopBefore = [&](double t) {
    double lo = frames[nf - 1].t, hi = t;
    for (int it = 0; it < 200 && hi - lo > 1e-15 * std::max(1.0, hi); ++it) {
      double tm = (lo + hi) / 2;
      Frame& trial = slot(nf);
      MakeFrameInto(st, tm, &frames[nf - 1], trial);
      (trial.ok ? lo : hi) = tm;
    }
    if (lo > frames[nf - 1].t) {
      Frame& f = slot(nf);
      MakeFrameInto(st, lo, &frames[nf - 1], f);
      commit();
    }
    failTime = frames[nf - 1].t;
    for (const Loop& loop : st.loops) {
      int n = static_cast<int>(loop.edges.size());
      for (int i = 0; i < n; ++i) {
        if (loop.edges[i].closed || (loop.open && i == n - 1)) continue;
        Vec2 x;
        if (!JoinPoint(loop.joins[i], loop.edges[i], loop.edges[(i + 1) % n], hi, x)) {
          failing.push_back(loop.edges[i].uid);
        }
      }
    }
  };
  for (int k = 1; k <= kSamples && failTime < 0; ++k) {
    double t = t0 + (tEnd - t0) * k / kSamples;
    Frame& f = slot(nf);
    MakeFrameInto(st, t, &frames[nf - 1], f);
    if (!f.ok) {
      stopBefore(t);
      break;
    }
    const Frame& last = frames[nf - 1];
    // Only arcs have sweeps (a line's is 0 in every frame).
    double jump = 0;
    for (size_t l = 0; l < f.loops.size() && arcs; ++l) {
      for (size_t i = 0; i < f.loops[l].size(); ++i) {
        jump = std::max(jump, std::fabs(f.loops[l][i].sweep - last.loops[l][i].sweep));
      }
    }
    if (jump > 0.5) {
      // Follow the sweep with finer steps up to t.
      double cur = last.t, h = (t - cur) / 16;
      for (int guard = 0; cur < t && guard < 4096; ++guard) {
        double next = std::min(t, cur + h);
        Frame& gn = slot(nf);
        MakeFrameInto(st, next, &frames[nf - 1], gn);
        // Carriers that part and meet again between two samples.
        if (!gn.ok) {
          stopBefore(next);
          break;
        }
        commit();
        cur = next;
      }
      continue;
    }
    commit();
  }

  // Radius floor: an arc has closed when its radius falls below the tolerance (or, for an arc
  // already that small, below half of what it is now).
  auto radiusFloor = [&](const Edge& e) {
    return std::min(tol, 0.5 * std::fabs(e.car.Radius(t0)));
  };

  // Probes.
  std::vector<Probe> probes;
  std::vector<double> floors;
  for (int l = 0; l < static_cast<int>(st.loops.size()); ++l) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      if (!e.closed) probes.push_back({ProbeKind::kLength, l, i});
      if (e.car.arc) probes.push_back({ProbeKind::kRadius, l, i});
      // An open arc of a polygon whose ends come round to meet pinches its loop.
      if (e.car.arc && !e.closed && !loop.open && eng.Options().contacts) {
        probes.push_back({ProbeKind::kWrap, l, i});
      }
      if (!e.closed && !(loop.open && i == n - 1) && loop.joins[i].kind == JoinKind::kCross &&
          (e.car.arc || loop.edges[(i + 1) % n].car.arc)) {
        probes.push_back({ProbeKind::kJoin, l, i});
      }
    }
  }
  if (contacts) {
    double margin = std::sqrt(margin2) + tol;
    std::vector<CBox2<double>> flat;
    std::vector<std::pair<int, int>> edgeOf;  // (loop, edge) of each grid box
    for (size_t l = 0; l < st.loops.size(); ++l) {
      for (size_t i = 0; i < ebox[l].size(); ++i) {
        flat.push_back(ebox[l][i]);
        edgeOf.push_back({static_cast<int>(l), static_cast<int>(i)});
      }
    }
    BoxGrid grid(flat, margin);
    for (int l = 0; l < static_cast<int>(st.loops.size()); ++l) {
      const Loop& loop = st.loops[l];
      int n = static_cast<int>(loop.edges.size());
      for (int j = 0; j < n; ++j) {
        // A vertex against the edges that are not its own.
        if (!loop.edges[j].closed && !(loop.open && j == n - 1)) {
          grid.Near(vbox[l][j], [&](int id) {
            auto [l2, e] = edgeOf[id];
            if (l == l2 && (e == j || e == (j + 1) % n)) return;
            probes.push_back({ProbeKind::kVertex, l, j, l2, e});
          });
        }
        // An arc against another edge, each unordered pair once.
        if (!loop.edges[j].car.arc) continue;
        grid.Near(ebox[l][j], [&](int id) {
          auto [l2, e] = edgeOf[id];
          if (l == l2 && (e == j || e == (j + 1) % n || j == (e + 1) % n)) return;
          const Edge& b = st.loops[l2].edges[e];
          if (b.car.arc && (l2 < l || (l2 == l && e < j))) return;
          ProbeKind kind = b.car.arc ? ProbeKind::kTangentArc : ProbeKind::kTangentLine;
          probes.push_back({kind, l, j, l2, e, 0});
          probes.push_back({kind, l, j, l2, e, 1});
        });
      }
    }
  }
  floors.resize(probes.size(), 0);
  for (size_t k = 0; k < probes.size(); ++k) {
    if (probes[k].kind == ProbeKind::kRadius) {
      floors[k] = radiusFloor(st.loops[probes[k].loop].edges[probes[k].index]);
    }
  }

  std::vector<double> prev(probes.size());
  for (size_t k = 0; k < probes.size(); ++k) prev[k] = Value(probes[k], st, frames[0], floors[k]);

  std::vector<Root> roots;
  double limit = tEnd;
  for (size_t s = 1; s < nf && frames[s - 1].t <= limit; ++s) {
    const Frame& fa = frames[s - 1];
    const Frame& fb = frames[s];
    for (size_t k = 0; k < probes.size(); ++k) {
      const Probe& p = probes[k];
      double va = prev[k];
      double vb = Value(p, st, fb, floors[k]);
      prev[k] = vb;
      int side = 0;
      if (Contact(p.kind)) {
        if (va > noise && vb <= noise) side = 1;
        if (va < -noise && vb >= -noise) side = -1;
      } else if (va > 0 && vb <= 0) {
        side = 1;
      }
      if (side == 0) continue;
      // Bisection on the side the probe started from.
      double level = Contact(p.kind) ? noise : 0;
      double lo = fa.t, hi = fb.t;
      for (int it = 0; it < 200 && hi - lo > 1e-15 * std::max(1.0, hi); ++it) {
        double tm = (lo + hi) / 2;
        double vm = 0;
        if (!ProbeAt(p, st, tm, fa, floors[k], vm) || side * vm <= level) {
          hi = tm;
        } else {
          lo = tm;
        }
      }
      if (Contact(p.kind) && !ContactHits(p, st, hi, fa, tol) && !ContactHits(p, st, lo, fa, tol)) {
        continue;
      }
      roots.push_back({hi, p});
      limit = std::min(limit, hi + window);
    }
    if (!roots.empty() && fb.t >= limit) break;
  }
  // Joins that stop evaluating before any probe fired part there (their half-chord probe may
  // still read a rounding above zero).
  double earliest = 1e300;
  for (const Root& r : roots) earliest = std::min(earliest, r.t);
  if (failTime >= 0 && !failing.empty() && earliest > failTime) {
    roots.clear();
    result.found = true;
    result.time = result.last = failTime;
    result.local.parting = failing;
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
