// The event search of a polygon of lines, kept from one search to the next.
//
// Every probe of a wavefront of lines is linear in t (see wavefront_probes.cpp), so when the
// cache is built for a window [t0, t1] it knows for every probe whether, and over which times,
// its line comes near zero; probes that never do are not kept. A search within the window then
// takes the kept probes whose times meet its range, and makes afresh every probe that reads an
// edge changed since the build (an event's edges, the edges of joins made by events, new
// pieces): those are found through grids of the swept boxes of the build's vertices and edges,
// and against each other directly. Each probe taken is then scanned over the search's own
// samples exactly as the sampled search does; every probe of the sampled search that can fire
// is among those taken (a vertex that touches an edge lies within the tolerance of the edge's
// swept box, whichever swept boxes are used), so the result is the same. The cache is built
// again when a search passes its window or when the changed edges become many (past
// 8 + 2 sqrt(n)), so that a search makes a few probes afresh instead of all; what stays linear
// in the wavefront's size is a pass that finds every uid in the state.

#include <algorithm>
#include <cmath>
#include <memory>

#include "offset/box_grid.h"
#include "offset/wavefront.h"
#include "offset/wavefront_probes.h"

namespace ormo {
namespace wavefront {

namespace {

// A probe the cache keeps: a length (edge a) or a vertex (between edges a and b) against edge
// e, by uids, and the times over which its line comes near zero.
struct Record {
  ProbeKind kind = ProbeKind::kLength;
  int a = -1, b = -1, e = -1;
  double ta = 0, tb = 0;
};

constexpr int kNone = -1;

}  // namespace

class EventCache {
 public:
  bool valid = false;
  double t0 = 0, t1 = 0;         // the window of the build
  std::vector<Record> records;   // by ta
  size_t next = 0;               // records before next have been taken into active
  std::vector<Record> active;    // records whose times have begun
  std::vector<char> flagged;     // per uid: changed since the build (or made since)
  std::vector<int> flaggedList;  // the uids flagged
  int firstNew = 0;              // uids from this on were made after the build
  // The build's swept boxes of vertices (by the uid of the edge before) and edges, and grids.
  std::vector<CBox2<double>> vboxes, eboxes;
  std::vector<int> vuid, euid;
  std::unique_ptr<BoxGrid> vgrid, egrid;
  // Per search: where every uid is in the state ((-1, -1) for none).
  std::vector<std::pair<int, int>> pos;
  std::vector<int> stamp;
  int query = 0;

  void Drop() {
    valid = false;
    vgrid.reset();
    egrid.reset();
  }
  bool Flagged(int uid) const {
    return uid >= firstNew ||
           (uid >= 0 && static_cast<size_t>(uid) < flagged.size() && flagged[uid]);
  }
  void Flag(int uid) {
    if (uid >= firstNew) return;
    if (!flagged[uid]) {
      flagged[uid] = 1;
      flaggedList.push_back(uid);
    }
  }
};

std::shared_ptr<EventCache> MakeEventCache() { return std::make_shared<EventCache>(); }

void CacheChanged(EventCache& cache, const State& after,
                  const std::vector<std::pair<int, int>>& changed) {
  if (!cache.valid) return;
  for (auto [l, i] : changed) cache.Flag(after.loops[l].edges[i].uid);
}

void CacheDrop(EventCache& cache) { cache.Drop(); }

namespace {

// What a search through the cache needs.
struct Kinetic {
  const Engine& eng;
  const State& st;
  EventCache& cache;
  double meet;            // boxes this near may hold a touch (mm)
  double unit;            // rounding unit of the probes' values (mm)
  double slack;           // times this near a probe's window count as in it
  std::vector<int> flat;  // first flat edge index of every loop
};

bool LinesMeetEverywhere(const State& st) {
  for (const Loop& loop : st.loops) {
    if (loop.open) return false;
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      if (e.car.arc || e.closed) return false;
      const Join& j = loop.joins[i];
      if (j.kind != JoinKind::kCross) continue;
      // Lines that are parallel never meet (see MeetLines).
      const Vec2& u = e.car.u;
      const Vec2& w = loop.edges[(i + 1) % n].car.u;
      if (std::fabs(u.x * w.y - u.y * w.x) < 1e-14) return false;
    }
  }
  return true;
}

void Locate(const State& st, const Engine& eng, EventCache& cache, std::vector<int>& flat) {
  cache.pos.assign(eng.UidCount(), {kNone, kNone});
  flat.assign(st.loops.size() + 1, 0);
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    for (size_t i = 0; i < loop.edges.size(); ++i) {
      cache.pos[loop.edges[i].uid] = {static_cast<int>(l), static_cast<int>(i)};
    }
    flat[l + 1] = flat[l] + static_cast<int>(loop.edges.size());
  }
  if (cache.flagged.size() < static_cast<size_t>(eng.UidCount()) && cache.valid) {
    cache.flagged.resize(eng.UidCount(), 0);
  }
  if (cache.stamp.size() < static_cast<size_t>(eng.UidCount())) {
    cache.stamp.resize(eng.UidCount(), 0);
  }
}

// The probe of a record at the state's positions; false when an edge is gone.
bool ProbeOf(const Kinetic& k, const Record& r, Probe& p) {
  auto [l, i] = k.cache.pos[r.a];
  if (l < 0) return false;
  p = Probe{r.kind, l, i};
  if (r.kind == ProbeKind::kVertex) {
    auto [l2, e] = k.cache.pos[r.e];
    if (l2 < 0) return false;
    p.loop2 = l2;
    p.index2 = e;
  }
  return true;
}

// The probe's place in the order the sampled search makes probes: lengths by edge, then
// vertices by vertex and, for one vertex, by the other edge.
size_t Order(const Kinetic& k, const Probe& p) {
  const size_t total = static_cast<size_t>(k.flat.back());
  size_t own = static_cast<size_t>(k.flat[p.loop] + p.index);
  if (p.kind == ProbeKind::kLength) return own;
  return total + own * total + static_cast<size_t>(k.flat[p.loop2] + p.index2);
}

// The times over which a probe's line through v0 at ta and v1 at tb comes within reach of the
// band about zero that its scan tests; false when it does not within [ta, tb].
bool NearTimes(double v0, double v1, double ta, double tb, double reach, double& lo, double& hi) {
  double slope = (v1 - v0) / (tb - ta);
  if (!std::isfinite(slope)) {
    lo = ta;
    hi = tb;
    return true;
  }
  if (slope == 0) {
    lo = ta;
    hi = tb;
    return std::fabs(v0) <= reach;
  }
  double x = ta + (-reach - v0) / slope, y = ta + (reach - v0) / slope;
  lo = std::max(ta, std::min(x, y));
  hi = std::min(tb, std::max(x, y));
  return lo <= hi;
}

// The reach of a probe's band: its contact band and four times its rounding bound.
double Reach(const Kinetic& k, const Probe& p, double noise) {
  return (Contact(p.kind) ? noise : 0) + 4 * LinearError(k.st, p, k.unit);
}

// Adds the record of probe p over [ta, tb] when its line comes near zero in it.
void Keep(const Kinetic& k, const Probe& p, const Record& key, double ta, double tb, double noise) {
  double v0 = 0, v1 = 0;
  if (!ProbeAt(p, k.st, ta, nullptr, 0, v0) || !ProbeAt(p, k.st, tb, nullptr, 0, v1)) return;
  Record r = key;
  if (!NearTimes(v0, v1, ta, tb, Reach(k, p, noise), r.ta, r.tb)) return;
  r.ta -= k.slack;
  r.tb += k.slack;
  k.cache.records.push_back(r);
}

// The box a vertex (the end of edge i) sweeps over [ta, tb], and the box an edge does.
CBox2<double> VertexBox(const Loop& loop, int i, double ta, double tb) {
  Vec2 a, b;
  EndPoint(loop, i, ta, a);
  EndPoint(loop, i, tb, b);
  CBox2<double> box{a, a};
  BoxGrow(box, b);
  return box;
}
CBox2<double> EdgeBox(const Loop& loop, int i, double ta, double tb) {
  Vec2 p[4];
  StartPoint(loop, i, ta, p[0]);
  EndPoint(loop, i, ta, p[1]);
  StartPoint(loop, i, tb, p[2]);
  EndPoint(loop, i, tb, p[3]);
  CBox2<double> box{p[0], p[0]};
  for (int q = 1; q < 4; ++q) BoxGrow(box, p[q]);
  return box;
}

// Whether vertex j of loop l is probed against edge e of loop l2 (not its own edges).
bool Probed(const State& st, int l, int j, int l2, int e) {
  int n = static_cast<int>(st.loops[l].edges.size());
  return !(l == l2 && (e == j || e == (j + 1) % n));
}

// Builds the cache for the window [t0, t1]: every probe whose line comes near zero in it, and
// the grids of the swept boxes.
void Build(Kinetic& k, double t0, double t1, double noise) {
  EventCache& c = k.cache;
  const State& st = k.st;
  c.Drop();
  c.valid = true;
  c.t0 = t0;
  c.t1 = t1;
  c.records.clear();
  c.active.clear();
  c.next = 0;
  c.firstNew = k.eng.UidCount();
  c.flagged.assign(c.firstNew, 0);
  c.flaggedList.clear();
  c.vboxes.clear();
  c.eboxes.clear();
  c.vuid.clear();
  c.euid.clear();
  std::vector<std::pair<int, int>> at;  // (loop, index) of every box
  for (int l = 0; l < static_cast<int>(st.loops.size()); ++l) {
    const Loop& loop = st.loops[l];
    for (int i = 0; i < static_cast<int>(loop.edges.size()); ++i) {
      Record key;
      key.a = loop.edges[i].uid;
      Keep(k, Probe{ProbeKind::kLength, l, i}, key, t0, t1, noise);
      c.vboxes.push_back(VertexBox(loop, i, t0, t1));
      c.eboxes.push_back(EdgeBox(loop, i, t0, t1));
      c.vuid.push_back(key.a);
      c.euid.push_back(key.a);
      at.push_back({l, i});
    }
  }
  c.vgrid = std::make_unique<BoxGrid>(c.vboxes, k.meet);
  c.egrid = std::make_unique<BoxGrid>(c.eboxes, k.meet);
  for (size_t v = 0; v < c.vboxes.size(); ++v) {
    auto [l, j] = at[v];
    const Loop& loop = st.loops[l];
    int b = loop.edges[(j + 1) % loop.edges.size()].uid;
    c.egrid->Near(c.vboxes[v], [&](int id) {
      auto [l2, e] = at[id];
      if (!Probed(st, l, j, l2, e)) return;
      Record key{ProbeKind::kVertex, c.vuid[v], b, c.euid[id]};
      Keep(k, Probe{ProbeKind::kVertex, l, j, l2, e}, key, t0, t1, noise);
    });
  }
  std::sort(c.records.begin(), c.records.end(),
            [](const Record& x, const Record& y) { return x.ta < y.ta; });
}

// The probes of the search from the records: those whose times meet [t0, tEnd] and that read
// no changed edge. Records whose times have passed, or that read a changed or vanished edge,
// are let go.
template <class Emit>
void FromRecords(const Kinetic& k, double t0, double tEnd, Emit emit) {
  EventCache& c = k.cache;
  while (c.next < c.records.size() && c.records[c.next].ta <= tEnd) {
    c.active.push_back(c.records[c.next++]);
  }
  size_t kept = 0;
  for (size_t q = 0; q < c.active.size(); ++q) {
    const Record& r = c.active[q];
    if (r.tb < t0 || c.Flagged(r.a) || c.Flagged(r.b) || c.Flagged(r.e)) continue;
    Probe p;
    if (!ProbeOf(k, r, p)) continue;
    c.active[kept++] = r;
    if (r.ta <= tEnd) emit(p, r.ta);
  }
  c.active.resize(kept);
}

// The probes that read a changed edge, made afresh: lengths of changed edges, vertices at a
// changed edge against every edge near, and the other vertices against changed edges near.
template <class Emit>
void Fresh(const Kinetic& k, double t0, double tEnd, Emit emit) {
  EventCache& c = k.cache;
  const State& st = k.st;
  std::vector<std::pair<int, int>> edges;  // changed edges present, (loop, index)
  for (int uid : c.flaggedList) {
    if (c.pos[uid].first >= 0) edges.push_back(c.pos[uid]);
  }
  for (int uid = c.firstNew; uid < static_cast<int>(c.pos.size()); ++uid) {
    if (c.pos[uid].first >= 0) edges.push_back(c.pos[uid]);
  }
  std::vector<CBox2<double>> boxes;
  for (auto [l, i] : edges) {
    emit(Probe{ProbeKind::kLength, l, i});
    boxes.push_back(EdgeBox(st.loops[l], i, t0, tEnd));
  }
  // Vertices at either end of a changed edge, each once, against every edge near.
  ++c.query;
  for (auto [l, i] : edges) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    for (int j : {i, (i + n - 1) % n}) {
      int a = loop.edges[j].uid;
      if (c.stamp[a] == c.query) continue;
      c.stamp[a] = c.query;
      CBox2<double> vb = VertexBox(loop, j, t0, tEnd);
      c.egrid->Near(vb, [&](int id) {
        if (c.Flagged(c.euid[id])) return;
        auto [l2, e] = c.pos[c.euid[id]];
        if (l2 >= 0 && Probed(st, l, j, l2, e)) emit(Probe{ProbeKind::kVertex, l, j, l2, e});
      });
      for (size_t q = 0; q < edges.size(); ++q) {
        auto [l2, e] = edges[q];
        if (BoxesMeet(vb, boxes[q], k.meet) && Probed(st, l, j, l2, e)) {
          emit(Probe{ProbeKind::kVertex, l, j, l2, e});
        }
      }
    }
  }
  // Unchanged vertices against changed edges.
  for (size_t q = 0; q < edges.size(); ++q) {
    auto [l2, e] = edges[q];
    c.vgrid->Near(boxes[q], [&](int id) {
      int a = c.vuid[id];
      if (c.Flagged(a) || c.stamp[a] == c.query) return;
      auto [l, j] = c.pos[a];
      if (l < 0) return;
      const Loop& loop = st.loops[l];
      if (c.Flagged(loop.edges[(j + 1) % loop.edges.size()].uid)) return;
      if (Probed(st, l, j, l2, e)) emit(Probe{ProbeKind::kVertex, l, j, l2, e});
    });
  }
}

}  // namespace

bool FindEventsCached(const Engine& eng, const State& st, double tEnd, double window,
                      EventCache& cache, EventSearch& out) {
  out = EventSearch();
  if (!eng.Options().contacts || !LinesMeetEverywhere(st)) {
    cache.Drop();
    return false;
  }
  const double t0 = st.time;
  if (!(tEnd > t0)) return true;
  const double tol = eng.Options().lengthTol;
  const double noise = 1e-12 * eng.Scale();
  // The rounding unit of a linear probe: 100 point tolerances, 1e-9 of the largest coordinate.
  Kinetic k{eng,
            st,
            cache,
            2 * tol + 100 * eng.PointTol(),
            100 * eng.PointTol(),
            1e-12 * std::max(1.0, tEnd),
            {}};
  Locate(st, eng, cache, k.flat);
  const size_t changedLimit =
      8 + 2 * static_cast<size_t>(std::sqrt(static_cast<double>(k.flat.back())));
  size_t made = cache.flaggedList.size() +
                (cache.pos.size() - std::min<size_t>(cache.pos.size(), cache.firstNew));
  if (!cache.valid || tEnd > cache.t1 || t0 < cache.t0 || made > changedLimit) {
    Build(k, t0, std::min(1.0, std::max(tEnd, t0 + 4 * (tEnd - t0))), noise);
    Locate(st, eng, cache, k.flat);
  }
  // The probes to scan, by the time from which they may fire (the fresh ones from the start).
  std::vector<std::pair<double, Probe>> probes;
  FromRecords(k, t0 - k.slack, tEnd + k.slack, [&](const Probe& p, double from) {
    probes.push_back({from, p});
  });
  Fresh(k, t0, tEnd, [&](const Probe& p) { probes.push_back({t0 - 1, p}); });
  std::stable_sort(probes.begin(), probes.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Firing> firings;
  ScanContext sc{st, tol, noise, window};
  // A probe that may fire only after a sample step past the earliest root found so far and the
  // window after it fires, if at all, in an interval the scan does not reach.
  const double step = (tEnd - t0) / kSamples;
  double limit = tEnd;
  bool found = false;
  for (const auto& [from, p] : probes) {
    if (found && from > limit + step) break;
    double v0 = 0, vEnd = 0;
    if (!ProbeAt(p, st, t0, nullptr, 0, v0) ||
        !ProbeAt(p, st, SampleTime(t0, tEnd, kSamples), nullptr, 0, vEnd)) {
      continue;
    }
    size_t first = firings.size();
    LinearFirings(sc, p, Order(k, p), t0, tEnd, LinearError(st, p, k.unit), v0, vEnd, firings);
    for (size_t q = first; q < firings.size(); ++q) {
      if (NarrowFiring(sc, t0, tEnd, firings[q])) {
        found = true;
        limit = std::min(limit, firings[q].root + window);
      }
    }
  }
  std::vector<Root> roots = RootsOfFirings(sc, firings, t0, tEnd);
  out = Gather(st, roots, -1, {}, window);
  return true;
}

}  // namespace wavefront
}  // namespace ormo
