// Numbering, intervals and coedge maps of a wavefront run.

#include "offset/offset_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace ormo {
namespace wavefront {
namespace {

struct Key {
  int source = -1;  // input flat index, -1 for a connector
  double pos = 0;   // order among pieces of one source

  bool operator<(const Key& o) const {
    if (source != o.source) return source < o.source;
    return pos < o.pos;
  }
};

constexpr double kFirst = -std::numeric_limits<double>::infinity();
constexpr double kLast = std::numeric_limits<double>::infinity();

// Twice the signed area of loop l of the state in the frame (positive counter-clockwise).
double TwiceArea(const State& st, const Frame& f, size_t l) {
  double area = 0;
  for (size_t i = 0; i < st.loops[l].edges.size(); ++i) {
    const Edge& e = st.loops[l].edges[i];
    const EdgeGeom& g = f.loops[l][i];
    area += g.a.Cross(g.b);
    if (e.car.arc) {
      double r = std::fabs(g.radius);
      area += e.car.s * r * r * (g.sweep - std::sin(g.sweep));
    }
  }
  return area;
}

}  // namespace

bool StepRun::Run(const std::vector<PieceLoop>& loops, const std::vector<double>& distances) {
  m_loopOfInput.clear();
  m_inputAngles.clear();
  for (size_t l = 0; l < loops.size(); ++l) {
    for (const Piece& p : loops[l]) {
      m_loopOfInput.push_back(static_cast<int>(l));
      m_inputAngles.push_back(p.arc ? p.a0 : 0);
    }
  }
  m_inputCount = static_cast<int>(m_loopOfInput.size());
  if (!m_engine.Start(loops, distances)) return false;
  return m_engine.Run();
}

std::vector<double> StepRun::EventTimes() const {
  std::vector<double> times;
  for (const Cluster& c : m_engine.Clusters()) times.push_back(c.time);
  return times;
}

namespace {

// The wavefronts before the clusters of a run, replayed from its patches in order of clusters.
class Replay {
 public:
  explicit Replay(const Engine& eng) : m_eng(eng), m_state(eng.Initial()) {}
  // The wavefront before cluster k (after cluster k - 1); k never goes back.
  const State& Before(int k) {
    for (; m_at < k; ++m_at) {
      ApplyCluster(m_state, m_eng.Clusters()[m_at], m_next);
      std::swap(m_state, m_next);
    }
    return m_state;
  }

 private:
  const Engine& m_eng;
  State m_state, m_next;
  int m_at = 0;
};

}  // namespace

std::vector<std::vector<int>> StepRun::UidsOf(const State& st, const Numbering& num) {
  std::vector<std::vector<int>> uids(num.order.size());
  for (size_t l = 0; l < num.order.size(); ++l) {
    for (auto [sl, se] : num.order[l]) uids[l].push_back(st.loops[sl].edges[se].uid);
  }
  return uids;
}

StepRun::Numbering StepRun::Number(const State& st) const {
  Numbering num;
  num.byUid.assign(m_engine.UidCount(), {-1, -1});
  Frame& f = m_frame;
  MakeFrameInto(st, st.time, nullptr, f);
  // Keys of every edge.
  std::vector<std::vector<Key>> keys(st.loops.size());
  for (size_t l = 0; l < st.loops.size(); ++l) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    keys[l].resize(n);
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      int a = e.uid;
      while (a >= m_inputCount) a = m_engine.Info(a).parent;
      Key& k = keys[l][i];
      k.source = a;
      if (a < 0) continue;
      if (e.uid < m_inputCount) {
        k.pos = kFirst;
      } else if (!e.car.arc) {
        k.pos = f.ok ? f.loops[l][i].a * e.car.u : 0;
      } else {
        double ang = f.ok ? e.car.s * (f.loops[l][i].a0 - m_inputAngles[a]) : 0;
        ang = std::fmod(ang, kTwoPi);
        k.pos = ang < 0 ? ang + kTwoPi : ang;
      }
    }
    // A connector counts just after the nearest edge before it that has a source.
    for (int i = 0; i < n; ++i) {
      if (keys[l][i].source >= 0) continue;
      for (int step = 1; step < n; ++step) {
        int p = loop.open ? i - step : (i + n - step) % n;
        if (p < 0) break;
        if (keys[l][p].source < 0 || keys[l][p].pos == kLast) continue;
        keys[l][i] = {keys[l][p].source, kLast};
        break;
      }
    }
  }
  // Rotation and loop order.
  int inputLoops = m_loopOfInput.empty() ? 0 : m_loopOfInput.back() + 1;
  std::vector<int> start(st.loops.size(), 0);
  std::vector<Key> minKey(st.loops.size());
  std::vector<bool> hasKey(st.loops.size(), false);
  for (size_t l = 0; l < st.loops.size(); ++l) {
    for (size_t i = 0; i < keys[l].size(); ++i) {
      if (keys[l][i].source < 0) continue;
      if (!hasKey[l] || keys[l][i] < minKey[l]) {
        minKey[l] = keys[l][i];
        hasKey[l] = true;
        start[l] = static_cast<int>(i);
      }
    }
    if (st.loops[l].open) start[l] = 0;
  }
  std::vector<int> keeperOf(inputLoops, -1);
  std::vector<Key> best(inputLoops);
  for (size_t l = 0; l < st.loops.size(); ++l) {
    for (const Key& k : keys[l]) {
      if (k.source < 0) continue;
      int m = m_loopOfInput[k.source];
      if (keeperOf[m] < 0 || k < best[m]) {
        keeperOf[m] = static_cast<int>(l);
        best[m] = k;
      }
    }
  }
  std::vector<int> firstKept(st.loops.size(), -1);
  for (int m = inputLoops - 1; m >= 0; --m) {
    if (keeperOf[m] >= 0) firstKept[keeperOf[m]] = m;
  }
  std::vector<int> order(st.loops.size());
  for (size_t l = 0; l < order.size(); ++l) order[l] = static_cast<int>(l);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    bool ka = firstKept[a] >= 0, kb = firstKept[b] >= 0;
    if (ka != kb) return ka;
    if (ka) return firstKept[a] < firstKept[b];
    if (hasKey[a] != hasKey[b]) return static_cast<bool>(hasKey[a]);
    return hasKey[a] && minKey[a] < minKey[b];
  });
  // Loop 0 runs counter-clockwise: a clockwise loop (a hole split off the outline) that would
  // come first gives its place to the first counter-clockwise loop.
  if (f.ok && !order.empty() && TwiceArea(st, f, order[0]) < 0) {
    for (size_t k = 1; k < order.size(); ++k) {
      if (TwiceArea(st, f, order[k]) > 0) {
        std::rotate(order.begin(), order.begin() + static_cast<long>(k),
                    order.begin() + static_cast<long>(k) + 1);
        break;
      }
    }
  }
  for (size_t k = 0; k < order.size(); ++k) {
    int l = order[k];
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    std::vector<std::pair<int, int>> seq;
    for (int i = 0; i < n; ++i) {
      int e = (start[l] + i) % n;
      seq.push_back({l, e});
      num.byUid[loop.edges[e].uid] = {static_cast<int>(k), i};
    }
    num.order.push_back(seq);
  }
  return num;
}

bool StepRun::Pieces(const State& st, const Numbering& num, double t,
                     std::vector<PieceLoop>& out) const {
  out.clear();
  Frame& f = m_frame;
  FrameAtInto(st, t, f);
  if (!f.ok) return false;
  out.resize(num.order.size());
  for (size_t k = 0; k < num.order.size(); ++k) {
    out[k].reserve(num.order[k].size());
    for (auto [l, e] : num.order[k]) out[k].push_back(PieceOf(st.loops[l].edges[e], f.loops[l][e]));
  }
  return true;
}

MapData StepRun::EndMap(const std::vector<std::vector<int>>& preUids, const Numbering& preNum,
                        const State& post, const Numbering& postNum) const {
  MapData m;
  // The coedge of the state before that a coedge after comes from.
  auto ancestor = [&](int uid) {
    while (uid >= 0 && preNum.byUid[uid].first < 0) uid = m_engine.Info(uid).parent;
    return uid;
  };
  m.init.resize(preNum.order.size());
  for (size_t l = 0; l < preNum.order.size(); ++l) {
    m.init[l].assign(preNum.order[l].size(), {-1, -1});
  }
  m.offset.resize(postNum.order.size());
  for (size_t l = 0; l < postNum.order.size(); ++l) {
    for (size_t c = 0; c < postNum.order[l].size(); ++c) {
      auto [sl, se] = postNum.order[l][c];
      int uid = post.loops[sl].edges[se].uid;
      int a = ancestor(uid);
      CoedgeRef from = a >= 0 ? preNum.byUid[a] : CoedgeRef(-1, -1);
      m.offset[l].push_back(from);
      if (a < 0) continue;
      // The first piece in the new numbering, unless the piece holding the start survives.
      CoedgeRef& rec = m.init[from.first][from.second];
      if (rec.first < 0) rec = {static_cast<int>(l), static_cast<int>(c)};
    }
  }
  for (size_t l = 0; l < preNum.order.size(); ++l) {
    for (size_t c = 0; c < preNum.order[l].size(); ++c) {
      int uid = preUids[l][c];
      if (postNum.byUid[uid].first >= 0) m.init[l][c] = postNum.byUid[uid];
    }
  }
  return m;
}

bool StepRun::Intervals(double tau, std::vector<StepInterval>& out) const {
  out.clear();
  const std::vector<Cluster>& clusters = m_engine.Clusters();
  struct Group {
    double s, e;
    int first, last;
  };
  std::vector<Group> groups;
  for (int i = 0; i < static_cast<int>(clusters.size()); ++i) {
    double t = clusters[i].time;
    double s = t <= 0 ? 0 : (t < tau / 2 ? t / 2 : t - tau / 2);
    double e = std::min(1.0, t + tau / 2);
    if (!groups.empty() && s - groups.back().e < tau) {
      groups.back().e = std::max(groups.back().e, e);
      groups.back().last = i;
      continue;
    }
    groups.push_back({s, e, i, i});
  }
  double below = 0;  // the end of the interval before, 0 for the first
  Replay replay(m_engine);
  // The groups take the clusters in order, so the state after one is the state before the
  // next: numbered once for both.
  Numbering preNum, postNum;
  for (size_t k = 0; k < groups.size(); ++k) {
    const Group& g = groups[k];
    const State& pre = replay.Before(g.first);
    preNum = k == 0 ? Number(pre) : std::move(postNum);
    StepInterval iv;
    iv.s = g.s;
    iv.e = g.e;
    // Where the topology before (after) the events does not evaluate at the bracket's end (two
    // carriers that part for a moment the events did not resolve), the bracket widens into the
    // gap beside it in steps of tau, keeping every gap at least tau wide.
    double sFloor = k == 0 ? std::min(tau, 0.5 * g.s) : below + tau;
    bool ok = Pieces(pre, preNum, iv.s, iv.start);
    for (double step = tau; !ok && g.s > 0 && g.s - step > sFloor; step *= 2) {
      iv.s = g.s - step;
      ok = Pieces(pre, preNum, iv.s, iv.start);
    }
    if (!ok) return false;
    std::vector<std::vector<int>> preUids = UidsOf(pre, preNum);
    const State& post = replay.Before(g.last + 1);
    postNum = Number(post);
    double eCeil = (k + 1 < groups.size() ? groups[k + 1].s : 1.0) - tau;
    ok = Pieces(post, postNum, iv.e, iv.end);
    for (double step = tau; !ok && g.e < 1 && g.e + step < eCeil; step *= 2) {
      iv.e = g.e + step;
      ok = Pieces(post, postNum, iv.e, iv.end);
    }
    if (!ok) return false;
    below = iv.e;
    iv.startMap.init.resize(preNum.order.size());
    for (size_t l = 0; l < preNum.order.size(); ++l) {
      for (size_t c = 0; c < preNum.order[l].size(); ++c) {
        iv.startMap.init[l].push_back({static_cast<int>(l), static_cast<int>(c)});
      }
    }
    iv.startMap.offset = iv.startMap.init;
    iv.endMap = EndMap(preUids, preNum, post, postNum);
    out.push_back(std::move(iv));
  }
  return true;
}

bool StepRun::Final(std::vector<PieceLoop>& out) const {
  const State& st = m_engine.Current();
  return Pieces(st, Number(st), 1.0, out);
}

MapData StepRun::Composed() const {
  const State& first = m_engine.Initial();
  const State& last = m_engine.Current();
  Numbering num = Number(first), numLast = Number(last);
  // Chained across the clusters, the map follows every coedge of the input to the piece that
  // stands for it: its own uid while that lives, then the first piece made from it (in the
  // numbering after the cluster) where it vanishes. A coedge of the result comes from the
  // input coedge at the root of its uid's parents (connectors come from none).
  const int uids = m_engine.UidCount();
  std::vector<int> rep(uids), owner(uids, -1);
  for (int u = 0; u < uids; ++u) rep[u] = u < m_inputCount ? u : -1;
  for (int u = 0; u < m_inputCount; ++u) owner[u] = u;
  for (const Cluster& c : m_engine.Clusters()) {
    for (int u : c.vanished) {
      int input = owner[u];
      if (input < 0) continue;
      owner[u] = -1;
      rep[input] = -1;
      if (!c.whole) continue;
      Numbering post = Number(*c.whole);
      CoedgeRef best(-1, -1);
      for (int w : c.made) {
        if (m_engine.Info(w).parent != u) continue;
        CoedgeRef at = post.byUid[w];
        if (at.first >= 0 && (best.first < 0 || at < best)) {
          best = at;
          rep[input] = w;
        }
      }
      if (rep[input] >= 0) owner[rep[input]] = input;
    }
  }
  MapData composed;
  composed.init.resize(num.order.size());
  for (size_t l = 0; l < num.order.size(); ++l) {
    for (auto [sl, se] : num.order[l]) {
      int r = rep[first.loops[sl].edges[se].uid];
      composed.init[l].push_back(r >= 0 ? numLast.byUid[r] : CoedgeRef(-1, -1));
    }
  }
  composed.offset.resize(numLast.order.size());
  for (size_t l = 0; l < numLast.order.size(); ++l) {
    for (auto [sl, se] : numLast.order[l]) {
      int root = last.loops[sl].edges[se].uid;
      while (m_engine.Info(root).parent >= 0) root = m_engine.Info(root).parent;
      composed.offset[l].push_back(root < m_inputCount ? num.byUid[root] : CoedgeRef(-1, -1));
    }
  }
  // A coedge split at one event whose chosen piece vanished at a later one still has a piece
  // in the result when another one survived: the first of those.
  for (size_t l = 0; l < composed.offset.size(); ++l) {
    for (size_t c = 0; c < composed.offset[l].size(); ++c) {
      const CoedgeRef& from = composed.offset[l][c];
      if (from.first < 0) continue;
      CoedgeRef& rec = composed.init[from.first][from.second];
      if (rec.first < 0) rec = {static_cast<int>(l), static_cast<int>(c)};
    }
  }
  return composed;
}

}  // namespace wavefront
}  // namespace ormo
