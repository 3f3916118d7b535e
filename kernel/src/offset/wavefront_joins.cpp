// Joining two edges after an event, connectors, and the events that act on single edges:
// collapse, closing arcs, reversal, parting carriers and arcs whose ends come round to meet.

#include <algorithm>
#include <cmath>

#include "offset/wavefront.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace wavefront {
namespace {

double Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

// Speed of the edge's points along the left normal of its direction of travel (mm per unit t).
double LeftSpeed(const Edge& e) { return e.reversed ? -e.car.d : e.car.d; }

double ParallelSine() { return std::max(g_ParallelEpsilon, 1e-12); }

bool SameSpeed(double a, double b) {
  return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

Join FlatJoin(const Vec2& x, double t, const Vec2& n, double d) {
  Join j;
  j.kind = JoinKind::kFlat;
  j.anchor = x;
  j.t0 = t;
  j.n = n;
  j.d = d;
  return j;
}

// a and b lie on one carrier at t (running opposite ways).
bool SameCarrier(const Edge& a, const Edge& b, double t, double tol) {
  if (a.car.arc != b.car.arc) return false;
  if (!a.car.arc) {
    if (std::fabs(Cross(a.car.u, b.car.u)) > ParallelSine()) return false;
    return std::fabs((b.car.Origin(t) - a.car.Origin(t)) * a.car.N()) <= tol;
  }
  return (a.car.c - b.car.c).Length() <= tol &&
         std::fabs(std::fabs(a.car.Radius(t)) - std::fabs(b.car.Radius(t))) <= tol;
}

void RotateLoop(Loop& loop, int k) {
  int n = static_cast<int>(loop.edges.size());
  if (n == 0) return;
  k = ((k % n) + n) % n;
  std::rotate(loop.edges.begin(), loop.edges.begin() + k, loop.edges.end());
  std::rotate(loop.joins.begin(), loop.joins.begin() + k, loop.joins.end());
}

void MakeClosedCircle(Loop& loop, const Vec2& x) {
  Edge e = loop.edges[0];
  e.closed = true;
  e.seam = AngleAbout(e.car.c, x);
  e.sweep = kTwoPi;
  loop.edges.assign(1, e);
  loop.joins.assign(1, Join());
}

// Length of edge i at t along its own carrier, from its start to x (to its end when x is null).
double LengthTo(const Loop& loop, int i, double t, const Vec2& from, const Vec2& to) {
  const Edge& e = loop.edges[i];
  if (!e.car.arc) return (to - from).Length();
  (void)t;
  return SweepNear(e, from, to, e.sweep) * std::fabs(e.car.Radius(t));
}

// Closed loop, edges[0] = A ending at x, edges[1] = B starting at x: gives A and B (or what is
// left of them) a join. vanished is set when nothing of the loop remains.
bool LinkClosed(Engine& eng, Loop& loop, const Vec2& x0, double t, bool& vanished) {
  Vec2 x = x0;
  for (int guard = 0; guard < 4 * static_cast<int>(loop.edges.size()) + 8; ++guard) {
    int n = static_cast<int>(loop.edges.size());
    if (n == 0) {
      vanished = true;
      return true;
    }
    if (n == 1) {
      if (loop.edges[0].car.arc) {
        MakeClosedCircle(loop, x);
      } else {
        vanished = true;
      }
      return true;
    }
    Join join, ja, jb;
    Edge conn;
    JoinOutcome out = JoinEdges(eng, loop.edges[0], loop.edges[1], t, x, join, conn, ja, jb);
    if (out == JoinOutcome::kJoined) {
      loop.joins[0] = join;
      return true;
    }
    if (out == JoinOutcome::kConnector) {
      conn.uid = eng.NewUid(-1, true);
      loop.joins[0] = ja;
      loop.edges.insert(loop.edges.begin() + 1, conn);
      loop.joins.insert(loop.joins.begin() + 1, jb);
      return true;
    }
    if (out == JoinOutcome::kFail) return false;
    // A fold: A runs into x and B runs back from x over the same carrier. The shorter of the
    // two vanishes and the longer one is cut where the shorter one started.
    if (n == 2) {
      vanished = true;
      return true;
    }
    Vec2 sa, eb;
    if (!StartPoint(loop, 0, t, sa) || !EndPoint(loop, 1, t, eb)) return false;
    double la = LengthTo(loop, 0, t, sa, x);
    double lb = LengthTo(loop, 1, t, x, eb);
    double tol = eng.Options().lengthTol;
    if (std::fabs(la - lb) <= tol) {
      // Both vanish; the edges before A and after B meet where A started.
      loop.edges.erase(loop.edges.begin(), loop.edges.begin() + 2);
      loop.joins.erase(loop.joins.begin(), loop.joins.begin() + 2);
      RotateLoop(loop, -1);
      x = (sa + eb) / 2;
    } else if (la < lb) {
      // A vanishes; the edge before it meets B where A started.
      loop.edges.erase(loop.edges.begin());
      loop.joins.erase(loop.joins.begin());
      RotateLoop(loop, -1);
      x = sa;
    } else {
      // B vanishes; A meets the edge after B where B ended.
      loop.edges.erase(loop.edges.begin() + 1);
      loop.joins.erase(loop.joins.begin() + 1);
      x = eb;
    }
  }
  return false;
}

int FindUid(const Loop& loop, int uid) {
  for (size_t i = 0; i < loop.edges.size(); ++i) {
    if (loop.edges[i].uid == uid) return static_cast<int>(i);
  }
  return -1;
}

bool Contains(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// The edge is marked to vanish in this cluster.
bool Vanishing(const LocalEvents& ev, int uid) {
  return Contains(ev.collapsing, uid) || Contains(ev.closing, uid);
}

// The events without the collapse of uid (a line that turned over instead).
LocalEvents Without(const LocalEvents& ev, int uid) {
  LocalEvents rest = ev;
  rest.collapsing.erase(std::remove(rest.collapsing.begin(), rest.collapsing.end(), uid),
                        rest.collapsing.end());
  return rest;
}

// The collapse point of edges [first, first + count) of the loop at t: where their vertices meet.
bool CollapsePoint(const Loop& loop, int first, int count, double t, bool closing, Vec2& x) {
  int n = static_cast<int>(loop.edges.size());
  if (count == 1 && closing) {
    x = loop.edges[first].car.c;
    return true;
  }
  Vec2 a, b;
  if (!StartPoint(loop, first, t, a) || !EndPoint(loop, (first + count - 1) % n, t, b)) {
    return false;
  }
  x = (a + b) / 2;
  return true;
}

// Removes the marked edges of one closed loop. vanished is set when the loop is gone.
bool CollapseClosed(Engine& eng, Loop& loop, const LocalEvents& ev, double t, bool& vanished) {
  for (int guard = 0; guard < 4 * static_cast<int>(loop.edges.size()) + 8; ++guard) {
    int n = static_cast<int>(loop.edges.size());
    auto marked = [&](int i) { return Vanishing(ev, loop.edges[i].uid); };
    int first = -1;
    for (int i = 0; i < n; ++i) {
      if (marked(i) && !marked((i + n - 1) % n)) {
        first = i;
        break;
      }
    }
    if (first < 0) {
      // Either nothing is marked or everything is.
      if (n > 0 && marked(0)) vanished = true;
      return true;
    }
    int count = 1;
    while (count < n && marked((first + count) % n)) ++count;
    if (count == n) {
      vanished = true;
      return true;
    }
    bool closing = count == 1 && Contains(ev.closing, loop.edges[first].uid);
    Vec2 x;
    if (!CollapsePoint(loop, first, count, t, closing, x)) return false;
    RotateLoop(loop, first - 1);
    // Now edges[0] is A, edges[1 .. count] the run, edges[count + 1] (or A itself) is B.
    if (count == 1 && !closing && !loop.edges[1].car.arc && n > 2) {
      // A line between two carriers that stay parallel does not vanish: it turns over.
      Join join, ja, jb;
      Edge conn;
      JoinOutcome out = JoinEdges(eng, loop.edges[0], loop.edges[2], t, x, join, conn, ja, jb);
      if (out == JoinOutcome::kConnector) {
        loop.edges[1].reversed = !loop.edges[1].reversed;
        // The reversal is done; keep it from being collapsed again in this cluster.
        return CollapseClosed(eng, loop, Without(ev, loop.edges[1].uid), t, vanished);
      }
    }
    loop.edges.erase(loop.edges.begin() + 1, loop.edges.begin() + 1 + count);
    loop.joins.erase(loop.joins.begin() + 1, loop.joins.begin() + 1 + count);
    if (!LinkClosed(eng, loop, x, t, vanished)) return false;
    if (vanished) return true;
  }
  return false;
}

// The same for an open chain; its ends become free ends where an end edge vanished.
bool CollapseOpen(Engine& eng, Loop& loop, const LocalEvents& ev, double t, bool& vanished) {
  for (int guard = 0; guard < 4 * static_cast<int>(loop.edges.size()) + 8; ++guard) {
    int n = static_cast<int>(loop.edges.size());
    auto marked = [&](int i) { return Vanishing(ev, loop.edges[i].uid); };
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i) {
      if (marked(i)) first = i;
    }
    if (first < 0) return true;
    int count = 1;
    while (first + count < n && marked(first + count)) ++count;
    if (count == n) {
      vanished = true;
      return true;
    }
    bool closing = count == 1 && Contains(ev.closing, loop.edges[first].uid);
    Vec2 x;
    if (!CollapsePoint(loop, first, count, t, closing, x)) return false;
    int last = first + count - 1;
    if (first == 0) {
      const Edge& b = loop.edges[last + 1];
      loop.start = FlatJoin(x, t, NormalAt(b, x, t), LeftSpeed(b));
      loop.edges.erase(loop.edges.begin(), loop.edges.begin() + count);
      loop.joins.erase(loop.joins.begin(), loop.joins.begin() + count);
      continue;
    }
    if (last == n - 1) {
      const Edge& a = loop.edges[first - 1];
      loop.joins[first - 1] = FlatJoin(x, t, NormalAt(a, x, t), LeftSpeed(a));
      loop.edges.erase(loop.edges.begin() + first, loop.edges.end());
      loop.joins.erase(loop.joins.begin() + first, loop.joins.end());
      continue;
    }
    Join join, ja, jb;
    Edge conn;
    JoinOutcome out =
        JoinEdges(eng, loop.edges[first - 1], loop.edges[last + 1], t, x, join, conn, ja, jb);
    // A line between neighbours that stay parallel turns over; in a chain that holds also when
    // they meet face to face on one carrier at this instant (a U-turn closing): they part
    // again at once, each moving to its own side.
    bool parallel = out == JoinOutcome::kConnector ||
                    (out == JoinOutcome::kFold && !loop.edges[first - 1].car.arc &&
                     !loop.edges[last + 1].car.arc);
    if (parallel && count == 1 && !closing && !loop.edges[first].car.arc) {
      loop.edges[first].reversed = !loop.edges[first].reversed;
      return CollapseOpen(eng, loop, Without(ev, loop.edges[first].uid), t, vanished);
    }
    if (out == JoinOutcome::kFold || out == JoinOutcome::kFail) return false;
    loop.edges.erase(loop.edges.begin() + first, loop.edges.begin() + first + count);
    loop.joins.erase(loop.joins.begin() + first, loop.joins.begin() + first + count);
    if (out == JoinOutcome::kJoined) {
      loop.joins[first - 1] = join;
    } else {
      conn.uid = eng.NewUid(-1, true);
      loop.joins[first - 1] = ja;
      loop.edges.insert(loop.edges.begin() + first, conn);
      loop.joins.insert(loop.joins.begin() + first, jb);
    }
  }
  return false;
}

// Arcs whose sweep reached a full turn: the arc's two ends meet, which pinches its loop there.
// The arc leaves as a closed circle in a loop of its own (appended) and the edges before and
// after it are joined at the meeting point. An arc that closes in the same cluster is left to
// the closing.
bool WrapArcs(Engine& eng, State& st, const LocalEvents& ev, double t) {
  for (int uid : ev.wrapping) {
    if (Contains(ev.closing, uid)) continue;
    for (size_t l = 0; l < st.loops.size(); ++l) {
      Loop& loop = st.loops[l];
      int i = FindUid(loop, uid);
      if (i < 0) continue;
      if (loop.open || loop.edges[i].closed || loop.edges.size() < 2) return false;
      Vec2 a, b;
      if (!StartPoint(loop, i, t, a) || !EndPoint(loop, i, t, b)) return false;
      Vec2 x = (a + b) / 2;
      Loop circle;
      circle.edges.assign(1, loop.edges[i]);
      MakeClosedCircle(circle, x);
      RotateLoop(loop, i - 1);
      loop.edges.erase(loop.edges.begin() + 1);
      loop.joins.erase(loop.joins.begin() + 1);
      bool vanished = false;
      if (!LinkClosed(eng, loop, x, t, vanished)) return false;
      if (vanished) st.loops.erase(st.loops.begin() + static_cast<long>(l));
      st.loops.push_back(circle);
      break;
    }
  }
  return true;
}

}  // namespace

JoinOutcome JoinEdges(Engine& eng, const Edge& a, const Edge& b, double t, const Vec2& x,
                      Join& join, Edge& connector, Join& joinA, Join& joinB, bool parting) {
  Vec2 ta = TangentAt(a, x, t), tb = TangentAt(b, x, t);
  double sn = Cross(ta, tb), cs = ta * tb;
  join = Join();
  if (!parting && std::fabs(sn) > ParallelSine()) {
    join.kind = JoinKind::kCross;
    join.branch = (a.car.arc || b.car.arc) ? BranchOf(a.car, b.car, t, x) : 1;
    Vec2 p;
    bool circle = a.car.arc || b.car.arc;
    bool meets = Meet(a.car, b.car, t, join.branch, p);
    if (!meets && !(circle && t > 0)) return JoinOutcome::kFail;
    // Edges joined at an event with a circle so nearly tangent that they miss each other, or
    // stop meeting before the wavefront is next evaluated, part at once.
    if (meets && (!(t > 0) || !circle || Meet(a.car, b.car, t + eng.Step(), 1, p))) {
      return JoinOutcome::kJoined;
    }
    parting = true;
    join = Join();
  }
  Vec2 n = ta.Perp();
  double va = LeftSpeed(a), vb = LeftSpeed(b);
  // Where the connector would go: from the end of a, moving along its left normal, to the start
  // of b, moving along its own.
  Vec2 gap = tb.Perp() * vb - n * va;
  if (cs < 0) {
    // Carriers touching while running opposite ways: one carrier folded back, or a tip whose
    // two sides stop meeting (it is cut off by a connector).
    if (SameCarrier(a, b, t, eng.Options().lengthTol)) return JoinOutcome::kFold;
    if (!(a.car.arc || b.car.arc) || gap.Length() <= 0) return JoinOutcome::kFail;
    if (MeetDiscriminant(a.car, b.car, t + 1e-6) > 0) {
      // A tip whose two sides cross just after t (a circle grown or moved over the other
      // carrier): the tip retreats to the crossing behind x along a; the one ahead would make
      // the loop cross itself there.
      Vec2 p, m;
      if (!Meet(a.car, b.car, t + 1e-6, 1, p) || !Meet(a.car, b.car, t + 1e-6, -1, m)) {
        return JoinOutcome::kFail;
      }
      join.kind = JoinKind::kCross;
      join.branch = (p - x) * ta <= (m - x) * ta ? 1 : -1;
      return JoinOutcome::kJoined;
    }
  } else if (SameSpeed(va, vb)) {
    // Both move along n at one speed: they stay tangent at the moving point.
    join = FlatJoin(x, t, n, va);
    return JoinOutcome::kJoined;
  }
  double ka = CurvatureAt(a, t), kb = CurvatureAt(b, t);
  // Locally the carriers are y = k x^2 / 2 + v (t' - t) along n: they cross after t exactly
  // when (vb - va) / (ka - kb) > 0. The crossing taken is the one ahead along a when a moves
  // further to the left than b (a cuts b off) and behind it otherwise.
  if (cs > 0 && (a.car.arc || b.car.arc) && std::fabs(ka - kb) > 1e-15 &&
      (vb - va) / (ka - kb) > 0) {
    double probe = t + 1e-6;
    Vec2 p, m;
    if (Meet(a.car, b.car, probe, 1, p) && Meet(a.car, b.car, probe, -1, m)) {
      double want = va > vb ? 1 : -1;
      join.kind = JoinKind::kCross;
      join.branch = ((p - x) * ta) * want >= ((m - x) * ta) * want ? 1 : -1;
      return JoinOutcome::kJoined;
    }
  }
  // The carriers part: a line along n from the end of a to the start of b.
  connector = Edge();
  connector.car.arc = false;
  connector.car.p = x;
  connector.car.u = gap / gap.Length();
  connector.car.d = 0;
  Edge unusedEdge;
  Join j1, j2;
  if (JoinEdges(eng, a, connector, t, x, joinA, unusedEdge, j1, j2) != JoinOutcome::kJoined ||
      JoinEdges(eng, connector, b, t, x, joinB, unusedEdge, j1, j2) != JoinOutcome::kJoined) {
    return JoinOutcome::kFail;
  }
  return JoinOutcome::kConnector;
}

bool PerformLocalEvents(Engine& eng, State& st, const LocalEvents& given, double t) {
  // Where two carriers part, an edge next to them that is shorter than the tolerance has
  // vanished with the join (a lens closing, an arc shrinking to the touching point); the
  // parting of a join whose edge vanishes is then moot.
  LocalEvents ev = given;
  // A wrapped arc and the edge before it get new joins, which settles their partings too.
  std::vector<int> rejoined;
  for (int uid : given.wrapping) {
    if (Contains(given.closing, uid)) continue;
    rejoined.push_back(uid);
    for (const Loop& loop : st.loops) {
      int i = FindUid(loop, uid);
      int n = static_cast<int>(loop.edges.size());
      if (i >= 0) rejoined.push_back(loop.edges[(i + n - 1) % n].uid);
    }
  }
  if (!WrapArcs(eng, st, given, t)) return false;
  // The frame is read only by partings.
  Frame f;
  if (!given.parting.empty()) f = MakeFrame(st, t, nullptr);
  ev.parting.clear();
  for (int uid : given.parting) {
    if (Contains(rejoined, uid)) continue;
    bool moot = false;
    for (size_t l = 0; l < st.loops.size() && f.ok; ++l) {
      const Loop& loop = st.loops[l];
      int i = FindUid(loop, uid);
      if (i < 0) continue;
      int n = static_cast<int>(loop.edges.size());
      // The touching point of two circles is known only to the rounding of the half-chord:
      // about 1e-7 of their radii.
      double r2 = 0;
      for (int k : {i, (i + 1) % n}) {
        double r = loop.edges[k].car.arc ? loop.edges[k].car.Radius(t) : 0;
        r2 += r * r;
      }
      double limit = eng.Options().lengthTol + 4 * std::sqrt(1e-14 * r2);
      for (int k : {i, (i + 1) % n}) {
        const Edge& e = loop.edges[k];
        if (e.closed) continue;
        if (std::fabs(f.loops[l][k].length) <= limit) {
          if (!Contains(ev.collapsing, e.uid)) ev.collapsing.push_back(e.uid);
          moot = true;
        }
        if (Vanishing(given, e.uid)) moot = true;
      }
    }
    if (!moot) ev.parting.push_back(uid);
  }
  // A loop left with two edges (the others vanishing now) whose carriers crossed and stop
  // meeting is a lens that has closed: nothing of it is left. (Carriers that only touched, at
  // tangent joins parting just after 0, keep the loop and get connectors.)
  for (const Loop& loop : st.loops) {
    if (!(t > 0) || loop.open || loop.edges.empty() || loop.edges[0].closed) continue;
    bool crossed = true;
    for (const Join& j : loop.joins) crossed = crossed && j.kind == JoinKind::kCross;
    if (!crossed) continue;
    std::vector<int> left;
    bool parts = false;
    for (const Edge& e : loop.edges) {
      if (!Vanishing(ev, e.uid)) left.push_back(static_cast<int>(&e - loop.edges.data()));
      if (Contains(ev.parting, e.uid)) parts = true;
    }
    if (left.size() != 2 || !parts) continue;
    const Edge& a = loop.edges[left[0]];
    const Edge& b = loop.edges[left[1]];
    if (!a.car.arc && !b.car.arc) continue;
    if (loop.edges.size() > 2 && !(MeetDiscriminant(a.car, b.car, t + eng.Step()) < 0)) continue;
    if (loop.edges.size() == 2 && !(Contains(ev.parting, a.uid) && Contains(ev.parting, b.uid)))
      continue;
    for (const Edge& e : loop.edges) {
      ev.parting.erase(std::remove(ev.parting.begin(), ev.parting.end(), e.uid), ev.parting.end());
      if (!Vanishing(ev, e.uid)) ev.collapsing.push_back(e.uid);
    }
  }
  for (size_t l = 0; l < st.loops.size();) {
    Loop& loop = st.loops[l];
    bool vanished = false;
    if (loop.edges.size() == 1 && loop.edges[0].closed) {
      vanished = Contains(ev.closing, loop.edges[0].uid);
    } else if (loop.open) {
      if (!CollapseOpen(eng, loop, ev, t, vanished)) return false;
    } else {
      if (!CollapseClosed(eng, loop, ev, t, vanished)) return false;
    }
    if (vanished || loop.edges.empty()) {
      st.loops.erase(st.loops.begin() + l);
      continue;
    }
    ++l;
  }
  // Carriers that stop meeting get a connector between them.
  for (int uid : ev.parting) {
    for (Loop& loop : st.loops) {
      int i = FindUid(loop, uid);
      if (i < 0) continue;
      int n = static_cast<int>(loop.edges.size());
      if (loop.edges[i].closed || (loop.open && i == n - 1)) break;
      int k = (i + 1) % n;
      Vec2 x;
      if (!EndPoint(loop, i, t, x)) return false;
      Join join, ja, jb;
      Edge conn;
      JoinOutcome out =
          JoinEdges(eng, loop.edges[i], loop.edges[k], t, x, join, conn, ja, jb, true);
      if (out == JoinOutcome::kJoined) {
        loop.joins[i] = join;
      } else if (out == JoinOutcome::kConnector) {
        conn.uid = eng.NewUid(-1, true);
        loop.joins[i] = ja;
        loop.edges.insert(loop.edges.begin() + i + 1, conn);
        loop.joins.insert(loop.joins.begin() + i + 1, jb);
      } else {
        return false;
      }
      break;
    }
  }
  return true;
}

}  // namespace wavefront
}  // namespace ormo
