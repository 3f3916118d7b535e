// The run of the wavefront from t = 0 to t = 1, event cluster by event cluster.

#include <algorithm>
#include <cmath>
#include <utility>

#include "offset/wavefront.h"

namespace ormo {
namespace wavefront {
namespace {

// Bound on the clusters of one run: every event removes, reverses, splits or joins something,
// so a sound run stays far below it.
int EventBound(int edges) { return 64 * edges + 256; }

Vec2 Normalized(const Vec2& v) {
  double len = v.Length();
  return len > 0 ? v / len : Vec2(0, 0);
}

// Unit tangent of a piece at its start and end.
Vec2 PieceStartTangent(const Piece& p) {
  if (!p.arc) return p.dir;
  return Vec2(-std::sin(p.a0), std::cos(p.a0)) * p.s;
}
Vec2 PieceEndTangent(const Piece& p) {
  if (!p.arc) return p.dir;
  double a1 = p.a0 + p.s * p.sweep;
  return Vec2(-std::sin(a1), std::cos(a1)) * p.s;
}

// The edges of after (loop, edge) that events may have moved against the rest: those with a
// uid in touched or made since before (uids from firstNew on), and both edges of every join
// that is not as it was in before.
std::vector<std::pair<int, int>> ChangedEdges(const State& before, const State& after,
                                              const std::vector<int>& touched, int firstNew,
                                              int uidCount) {
  // Per uid of before: the uid after it and the join between them (-2: not in before).
  std::vector<int> nextOf(uidCount, -2);
  std::vector<const Join*> joinOf(uidCount, nullptr);
  std::vector<const Edge*> edgeOf(uidCount, nullptr);
  std::vector<char> mark(uidCount, 0);
  for (const Loop& loop : before.loops) {
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      int uid = loop.edges[i].uid;
      bool end = loop.open && i == n - 1;
      nextOf[uid] = end ? -1 : loop.edges[(i + 1) % n].uid;
      joinOf[uid] = &loop.joins[i];
      edgeOf[uid] = &loop.edges[i];
    }
  }
  for (int uid : touched) mark[uid] = 1;
  std::vector<std::pair<int, int>> out;
  for (size_t l = 0; l < after.loops.size(); ++l) {
    const Loop& loop = after.loops[l];
    int n = static_cast<int>(loop.edges.size());
    std::vector<char> moved(n, 0);
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      int uid = e.uid;
      bool end = loop.open && i == n - 1;
      int next = end ? -1 : loop.edges[(i + 1) % n].uid;
      if (uid >= firstNew || !edgeOf[uid]) {
        moved[i] = 1;
        if (!end) moved[(i + 1) % n] = 1;
        continue;
      }
      if (mark[uid] || e.closed != edgeOf[uid]->closed || e.reversed != edgeOf[uid]->reversed) {
        moved[i] = 1;
      }
      if (nextOf[uid] != next || !SameJoin(*joinOf[uid], loop.joins[i])) {
        moved[i] = 1;
        if (!end) moved[(i + 1) % n] = 1;
      }
    }
    // The start of an open chain.
    if (loop.open && n > 0 &&
        !(before.loops.size() == 1 && before.loops[0].open &&
          SameJoin(before.loops[0].start, loop.start))) {
      moved[0] = 1;
    }
    for (int i = 0; i < n; ++i) {
      if (moved[i]) out.push_back({static_cast<int>(l), i});
    }
  }
  return out;
}

}  // namespace

int Engine::NewUid(int parent, bool connector) {
  UidInfo info;
  info.parent = parent;
  info.connector = connector;
  m_uids.push_back(info);
  return static_cast<int>(m_uids.size()) - 1;
}

bool Engine::Start(const std::vector<PieceLoop>& loops, const std::vector<double>& distances) {
  m_error = RunError::kBadInput;
  m_uids.clear();
  m_clusters.clear();
  m_partingAtZero.clear();
  m_checked = false;
  CacheDrop(*m_cache);
  size_t total = 0;
  for (const PieceLoop& l : loops) total += l.size();
  if (total != distances.size()) return false;
  if (m_opt.open && loops.size() != 1) return false;
  if (!SetScale(loops, distances)) return false;
  State st;
  st.time = 0;
  int uid = 0;
  for (const PieceLoop& l : loops) {
    Loop loop;
    if (!MakeEdges(l, distances, uid, loop) || !MakeJoins(l, loop)) return false;
    st.loops.push_back(loop);
  }
  Frame f = MakeFrame(st, 0, nullptr);
  if (!f.ok) return false;
  if (!m_opt.open && !CheckInput(st, f)) {
    return false;
  }
  m_initial = st;
  m_state = st;
  m_error = RunError::kNone;
  return true;
}

bool Engine::SetScale(const std::vector<PieceLoop>& loops, const std::vector<double>& distances) {
  size_t total = distances.size();
  // Scale of the problem: box of the input grown by the largest distance.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300}, dmax = 0;
  for (double d : distances) {
    if (!std::isfinite(d)) return false;
    dmax = std::max(dmax, std::fabs(d));
  }
  for (const PieceLoop& l : loops) {
    for (const Piece& p : l) {
      if (!IsFinite(p.a) || !IsFinite(p.b)) return false;
      for (const Vec2& q : {p.a, p.b}) {
        lo[0] = std::min(lo[0], q.x);
        lo[1] = std::min(lo[1], q.y);
        hi[0] = std::max(hi[0], q.x);
        hi[1] = std::max(hi[1], q.y);
      }
      if (p.arc) {
        if (!IsFinite(p.c) || !(p.r > 0) || !std::isfinite(p.r) || !(p.sweep > 0) ||
            !std::isfinite(p.sweep)) {
          return false;
        }
        lo[0] = std::min(lo[0], p.c.x - p.r);
        lo[1] = std::min(lo[1], p.c.y - p.r);
        hi[0] = std::max(hi[0], p.c.x + p.r);
        hi[1] = std::max(hi[1], p.c.y + p.r);
      }
    }
  }
  double extent = total ? std::max(hi[0] - lo[0], hi[1] - lo[1]) : 0;
  double far =
      total ? std::max({std::fabs(lo[0]), std::fabs(lo[1]), std::fabs(hi[0]), std::fabs(hi[1])})
            : 0;
  m_scale = std::max({1.0, extent + dmax, far * 1e-3});
  m_pointTol = 1e-11 * std::max(m_scale, far);
  // Far enough past an event that its crossings are well above rounding, and short of the
  // next one (events closer than this are performed together).
  double speed = std::max(dmax, 1e-300);
  m_step = std::clamp(1e-7 * m_scale / speed, 1e-10, 1e-6);

  return true;
}

bool Engine::MakeEdges(const PieceLoop& l, const std::vector<double>& distances, int& uid,
                       Loop& loop) {
  loop.open = m_opt.open;
  int n = static_cast<int>(l.size());
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    const Piece& p = l[i];
    Edge e;
    e.uid = uid;
    e.car.d = distances[uid];
    e.car.arc = p.arc;
    if (!p.arc) {
      Vec2 dir = Normalized(p.b - p.a);
      if ((p.b - p.a).Length() <= 1e-12 * m_scale) {
        dir = Normalized(p.dir);
        if (dir.SquareLength() == 0 && n > 1) {
          // A zero-length line without a direction lies along its neighbours' mean tangent.
          dir = Normalized(PieceEndTangent(l[(i + n - 1) % n]) + PieceStartTangent(l[(i + 1) % n]));
        }
        if (dir.SquareLength() == 0) return false;
      }
      e.car.p = p.a;
      e.car.u = dir;
    } else {
      e.car.c = p.c;
      e.car.r0 = p.r;
      e.car.s = p.s >= 0 ? 1 : -1;
      e.sweep = p.sweep;
      if (p.full || p.sweep >= kTwoPi - 1e-12) {
        if (n != 1 || m_opt.open) return false;
        e.closed = true;
        e.seam = p.a0;
        e.sweep = kTwoPi;
      }
    }
    loop.edges.push_back(e);
    NewUid(-1, false);
    ++uid;
  }
  return true;
}

bool Engine::MakeJoins(const PieceLoop& l, Loop& loop) {
  int n = static_cast<int>(l.size());
  if (n == 1 && !loop.edges[0].closed && !m_opt.open) return false;
  loop.joins.resize(n);
  m_error = RunError::kInvalid;
  for (int i = 0; i < n; ++i) {
    if (loop.edges[i].closed) continue;
    if (m_opt.open && i == n - 1) break;
    int k = (i + 1) % n;
    Vec2 x = (l[i].b + l[k].a) / 2;
    Join join, ja, jb;
    Edge conn;
    JoinOutcome out = JoinEdges(*this, loop.edges[i], loop.edges[k], 0, x, join, conn, ja, jb);
    if (out == JoinOutcome::kFail || out == JoinOutcome::kFold) return false;
    if (out == JoinOutcome::kConnector) {
      // Until the connector appears just after 0 the two carriers touch at x.
      join = Join();
      join.kind = JoinKind::kFlat;
      join.anchor = x;
      m_partingAtZero.push_back(loop.edges[i].uid);
    }
    loop.joins[i] = join;
  }
  if (m_opt.open) {
    const Edge& first = loop.edges.front();
    const Edge& last = loop.edges.back();
    Vec2 a = l.front().a, b = l.back().b;
    auto speed = [](const Edge& e) { return e.reversed ? -e.car.d : e.car.d; };
    loop.start.kind = JoinKind::kFlat;
    loop.start.anchor = a;
    loop.start.n = NormalAt(first, a, 0);
    loop.start.d = speed(first);
    Join& end = loop.joins[n - 1];
    end = Join();
    end.kind = JoinKind::kFlat;
    end.anchor = b;
    end.n = NormalAt(last, b, 0);
    end.d = speed(last);
  }
  return true;
}

bool Engine::CheckInput(const State& st, const Frame& f) {
  if (HasCrossings(st, f, m_opt.lengthTol)) {
    return false;
  }
  // Every edge must bound the region the same way: one winding number on its left. The points
  // just left and right of each edge's middle, then their winding numbers in one pass.
  std::vector<Vec2> probes;
  for (size_t l = 0; l < st.loops.size(); ++l) {
    for (size_t i = 0; i < st.loops[l].edges.size(); ++i) {
      const Edge& e = st.loops[l].edges[i];
      const EdgeGeom& g = f.loops[l][i];
      Vec2 m, n;
      if (!e.car.arc) {
        m = (g.a + g.b) / 2;
        n = e.car.N();
      } else {
        double ang = g.a0 + e.car.s * g.sweep / 2;
        m = e.car.c + Vec2(std::cos(ang), std::sin(ang)) * g.radius;
        n = NormalAt(e, m, 0);
      }
      double mu = std::min(0.5 * m_opt.lengthTol, 0.01 * std::fabs(g.length));
      if (!(mu > 0)) mu = 1e-9 * m_scale;
      probes.push_back(m + n * mu);
      probes.push_back(m - n * mu);
    }
  }
  std::vector<int> windings = WindingNumbers(st, f, probes);
  int w = 0;
  for (size_t k = 0; k < windings.size(); k += 2) {
    int left = windings[k];
    int right = windings[k + 1];
    if (left != right + 1) {
      return false;
    }
    if (k == 0) w = left;
    if (left != w) return false;
  }
  m_regionWinding = w;
  return true;
}

bool Engine::Clean(const State& st, double t) const { return Clean(st, MakeFrame(st, t, nullptr)); }

bool Engine::Clean(const State& st, const Frame& f) const {
  if (!f.ok) return false;
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    if (loop.edges.empty()) return false;
    if (!loop.open && loop.edges.size() == 1 && !loop.edges[0].closed) return false;
    for (size_t i = 0; i < loop.edges.size(); ++i) {
      const Edge& e = loop.edges[i];
      const EdgeGeom& g = f.loops[l][i];
      if (e.car.arc) {
        if (!(g.radius > 0)) return false;
        if (!e.closed && !(g.sweep > 0 && g.sweep <= kTwoPi + 1e-9)) return false;
      } else {
        double len = e.reversed ? -g.length : g.length;
        if (!(len > 0)) return false;
      }
    }
  }
  return true;
}

bool Engine::ProcessEventsAtZero() {
  // Collinear and tangent joins whose carriers part get their connectors; zero-length edges
  // that shrink and arcs already below the tolerance vanish.
  LocalEvents ev;
  bool any = false;
  State probe = m_state;
  Frame later = MakeFrame(probe, m_step, nullptr);
  Frame now = MakeFrame(probe, 0, nullptr);
  for (size_t l = 0; l < m_state.loops.size(); ++l) {
    const Loop& loop = m_state.loops[l];
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      if (e.closed) {
        if (e.car.r0 <= m_opt.lengthTol && e.car.Radius(m_step) < e.car.r0) {
          ev.closing.push_back(e.uid);
          any = true;
        }
        continue;
      }
      if (std::find(m_partingAtZero.begin(), m_partingAtZero.end(), e.uid) !=
          m_partingAtZero.end()) {
        ev.parting.push_back(e.uid);
        any = true;
      }
      double len0 = e.car.arc ? now.loops[l][i].length : std::fabs(now.loops[l][i].length);
      double len1 = later.loops[l][i].length;
      if (e.car.arc) len1 = later.loops[l][i].sweep;
      if (len0 <= 1e-12 * m_scale && len1 < -1e-13 * m_scale) {
        ev.collapsing.push_back(e.uid);
        any = true;
      }
      if (e.car.arc && e.car.r0 <= m_opt.lengthTol && e.car.Radius(m_step) < e.car.r0) {
        ev.closing.push_back(e.uid);
        any = true;
      }
    }
  }
  if (!any) return true;
  State next = m_state;
  if (!PerformLocalEvents(*this, next, ev, 0)) return false;
  AdoptFrame(next, FrameAt(next, m_step));
  if (!Clean(next, m_step)) return false;
  Record(0, next);
  m_state = std::move(next);
  return true;
}

Engine::ClusterOutcome Engine::PerformCluster(const EventSearch& ev) {
  double t = ev.time;
  bool local = !ev.local.Empty();
  // A touch exactly at the end is not performed: the full offset just touches.
  if (!local && t > 1 - 1e-12) return ClusterOutcome::kEnd;
  const int firstNew = UidCount();
  State next = m_state;
  MoveTo(next, t);
  if (local && !PerformLocalEvents(*this, next, ev.local, t)) return ClusterOutcome::kFailed;
  double after = std::max(t, ev.last) + m_step;
  Frame fa = FrameAt(next, after);
  if (!fa.ok) return ClusterOutcome::kFailed;
  AdoptFrame(next, fa);
  bool checked = m_checked && m_opt.shortcuts;
  // The edges the events changed: where the crossings are looked for, what the event search
  // makes afresh.
  std::vector<std::pair<int, int>> focus =
      ChangedEdges(m_state, next, ev.touched, firstNew, UidCount());
  bool cut = false;
  if (m_opt.contacts) {
    bool changed = false;
    if (!ResolveCrossings(*this, next, fa, changed, checked ? &focus : nullptr)) {
      if (!local && PassGraze(t)) {
        m_checked = false;
        return ClusterOutcome::kDone;
      }
      return ClusterOutcome::kFailed;
    }
    // Cut loops are checked again in full at the next cluster.
    checked = !changed;
    cut = changed;
    if (changed) {
      fa = MakeFrame(next, after, nullptr);
      AdoptFrame(next, fa);
    } else if (!local) {
      // A touch that crosses nothing changes nothing: no cluster.
      m_state = next;
      m_checked = checked;
      return ClusterOutcome::kDone;
    }
  }
  // The frame at after is the state's own there (its arcs took their sweeps from it).
  if (!Clean(next, fa)) return ClusterOutcome::kFailed;
  if (cut) {
    CacheDrop(*m_cache);
  } else {
    CacheChanged(*m_cache, next, focus);
  }
  Record(t, next);
  m_state = std::move(next);
  m_checked = checked;
  return ClusterOutcome::kDone;
}

EventSearch Engine::Search(double tEnd, double window) {
  EventSearch ev;
  if (m_opt.shortcuts && FindEventsCached(*this, m_state, tEnd, window, *m_cache, ev)) return ev;
  return FindEvents(*this, m_state, tEnd, window, m_framePool);
}

void Engine::Record(double t, const State& next) {
  Cluster c = MakeCluster(t, m_state, next);
  for (int uid : c.made) {
    int parent = m_uids[uid].parent;
    if (parent >= 0 &&
        std::find(c.vanished.begin(), c.vanished.end(), parent) != c.vanished.end()) {
      c.whole = std::make_shared<const State>(next);
      break;
    }
  }
  m_clusters.push_back(std::move(c));
}

bool Engine::PassGraze(double t) {
  for (double k = 2; k <= 64; k *= 2) {
    double at = t + k * m_step;
    if (at >= 1) break;
    Frame f = FrameAt(m_state, at);
    if (!f.ok || HasCrossings(m_state, f, m_pointTol) || !Clean(m_state, at)) continue;
    AdoptFrame(m_state, f);
    return true;
  }
  return false;
}

bool Engine::Run() {
  m_error = RunError::kUnresolved;
  if (!ProcessEventsAtZero()) return false;
  int edges = 0;
  for (const Loop& l : m_initial.loops) edges += static_cast<int>(l.edges.size());
  int bound = EventBound(edges);
  // Events are searched over a horizon, so that the swept boxes of the contact test stay
  // small: it doubles while nothing happens and follows the spacing of the events.
  double horizon = 1.0 / 16, last = 0;
  for (int count = 0, steps = 0;; ++steps) {
    if (count > bound || steps > 4 * bound) {
      m_error = RunError::kTooManyEvents;
      return false;
    }
    if (m_state.loops.empty() || m_state.time >= 1) break;
    double tEnd = std::min(1.0, m_state.time + horizon);
    EventSearch ev = Search(tEnd, m_step);
    if (!ev.found) {
      if (tEnd >= 1) break;
      if (!MoveTo(m_state, tEnd)) return false;
      horizon = std::min(1.0, 2 * horizon);
      continue;
    }
    ++count;
    horizon = std::clamp(4 * (ev.time - last), 1.0 / 256, 1.0 / 8);
    last = ev.time;
    // When a cluster cannot be performed, the events just after it (closer than the rounding
    // of nearly tangent carriers lets them be told apart) join it.
    ClusterOutcome outcome = ClusterOutcome::kFailed;
    for (int widen : {1, 8, 32}) {
      if (widen > 1) ev = Search(tEnd, widen * m_step);
      if (!ev.found) break;
      outcome = PerformCluster(ev);
      if (outcome != ClusterOutcome::kFailed) break;
    }
    if (outcome == ClusterOutcome::kFailed) return false;
    if (outcome == ClusterOutcome::kEnd) break;
  }
  m_error = RunError::kNone;
  return true;
}

}  // namespace wavefront
}  // namespace ormo
