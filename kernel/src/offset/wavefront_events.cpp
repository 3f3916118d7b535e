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
// A wavefront of lines is sampled at the two ends of the range only: its probes follow lines
// between them, and only the samples near their roots are evaluated (wavefront_probes.cpp).
// Polygons of lines are searched by the cache of wavefront_kinetic.cpp, with the same result.

#include <algorithm>
#include <cmath>

#include "offset/box_grid.h"
#include "offset/wavefront.h"
#include "offset/wavefront_probes.h"
#include "ormo/kernel/box.h"

namespace ormo {
namespace wavefront {
namespace {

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
      if (side == 0 || !Narrow(sc, probes[k], floors[k], side, fa.t, fb.t, &fa, at)) continue;
      roots.push_back({at, probes[k]});
      limit = std::min(limit, at + sc.window);
    }
    if (!roots.empty() && fb.t >= limit) break;
  }
  return roots;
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
    double v0 = Value(p, sc.st, smp.frames[0], 0), vEnd = Value(p, sc.st, smp.frames[1], 0);
    LinearFirings(sc, p, order++, t0, tEnd, LinearError(sc.st, p, unit), v0, vEnd, firings);
  };
  LocalProbes(eng, sc.st, test);
  if (eng.Options().contacts) ContactProbes(sc.st, smp, sc.tol, test);
  return RootsOfFirings(sc, firings, t0, tEnd);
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
  const bool linear = eng.Options().shortcuts && !arcs && TakeEndSamples(st, t0, tEnd, smp);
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
  return Gather(st, roots, smp.failTime, smp.failing, window);
}

}  // namespace wavefront
}  // namespace ormo
