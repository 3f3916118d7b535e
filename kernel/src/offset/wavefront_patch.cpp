// Clusters kept as patches of the wavefront before them, and the wavefront replayed from them.

#include <algorithm>
#include <utility>

#include "offset/wavefront.h"

namespace ormo {
namespace wavefront {
namespace {

// An edge's carrier is made with its uid and never changes.
bool SameEdge(const Edge& a, const Edge& b) {
  // The sweep is compared exactly, so an edge that differs even by rounding is stored in full and
  // replay gives back the same values.
  return a.uid == b.uid && a.closed == b.closed && a.seam == b.seam && a.sweep == b.sweep &&
         a.reversed == b.reversed;
}

}  // namespace

bool SameJoin(const Join& a, const Join& b) {
  return a.kind == b.kind && a.branch == b.branch && a.anchor == b.anchor && a.t0 == b.t0 &&
         a.n == b.n && a.d == b.d;
}

// Indexes the edges of before by uid, then walks after in order and describes each loop as runs:
// stretches copied from a loop of before, or stretches of edges stored in the patch. A uid must be
// non-negative and occur once per state, since the index keeps a single place for it.
Cluster MakeCluster(double time, const State& before, const State& after) {
  Cluster c;
  c.time = time;
  c.stateTime = after.time;
  // Where every uid of before is.
  int uids = 0;
  for (const State* st : {&before, &after}) {
    for (const Loop& loop : st->loops) {
      for (const Edge& e : loop.edges) uids = std::max(uids, e.uid + 1);
    }
  }
  // Kept per thread so that repeated calls reuse the memory; assign resets every entry, so nothing
  // carries over from the last call.
  thread_local std::vector<std::pair<int, int>> at;
  at.assign(uids, {-1, -1});
  for (size_t l = 0; l < before.loops.size(); ++l) {
    const Loop& loop = before.loops[l];
    for (size_t i = 0; i < loop.edges.size(); ++i) {
      at[loop.edges[i].uid] = {static_cast<int>(l), static_cast<int>(i)};
    }
  }
  thread_local std::vector<char> seen;
  seen.assign(uids, 0);
  for (const Loop& loop : after.loops) {
    for (const Edge& e : loop.edges) {
      seen[e.uid] = 1;
      if (at[e.uid].first < 0) c.made.push_back(e.uid);
    }
  }
  for (const Loop& loop : before.loops) {
    for (const Edge& e : loop.edges) {
      if (!seen[e.uid]) c.vanished.push_back(e.uid);
    }
  }
  c.loops.resize(after.loops.size());
  for (size_t k = 0; k < after.loops.size(); ++k) {
    const Loop& loop = after.loops[k];
    LoopPatch& p = c.loops[k];
    p.open = loop.open;
    p.start = loop.start;
    for (size_t i = 0; i < loop.edges.size(); ++i) {
      const Edge& e = loop.edges[i];
      auto [bl, bi] = at[e.uid];
      // The test for a negative loop comes first, as a made edge has no place in before to read.
      // The join must match too, because a run copies edges and joins by the same indices.
      bool kept = bl >= 0 && SameEdge(before.loops[bl].edges[bi], e) &&
                  SameJoin(before.loops[bl].joins[bi], loop.joins[i]);
      if (kept) {
        int nb = static_cast<int>(before.loops[bl].edges.size());
        LoopPatch::Run* run = p.runs.empty() ? nullptr : &p.runs.back();
        // The modulo lets a run pass the end of its source loop. With four edges in before, the
        // order 2, 3, 0, 1 becomes the single run first 2, count 4.
        if (run && run->from == bl && (run->first + run->count) % nb == bi) {
          ++run->count;
        } else {
          p.runs.push_back({bl, bi, 1});
        }
        continue;
      }
      if (!p.runs.empty() && p.runs.back().from < 0) {
        ++p.runs.back().count;
      } else {
        // A negative from marks stored edges; first is then their place in p.edges, so it is taken
        // before the push below.
        p.runs.push_back({-1, static_cast<int>(p.edges.size()), 1});
      }
      p.edges.push_back(e);
      p.joins.push_back(loop.joins[i]);
    }
  }
  return c;
}

// Rebuilds after from the state the cluster was made from. The two must be different objects,
// since the loops of after are cleared while before is still being read.
void ApplyCluster(const State& before, const Cluster& c, State& after) {
  after.time = c.stateTime;
  after.loops.resize(c.loops.size());
  for (size_t k = 0; k < c.loops.size(); ++k) {
    const LoopPatch& p = c.loops[k];
    Loop& loop = after.loops[k];
    loop.open = p.open;
    loop.start = p.start;
    loop.edges.clear();
    loop.joins.clear();
    for (const LoopPatch::Run& run : p.runs) {
      if (run.from < 0) {
        loop.edges.insert(loop.edges.end(), p.edges.begin() + run.first,
                          p.edges.begin() + run.first + run.count);
        loop.joins.insert(loop.joins.end(), p.joins.begin() + run.first,
                          p.joins.begin() + run.first + run.count);
        continue;
      }
      const Loop& src = before.loops[run.from];
      const int nb = static_cast<int>(src.edges.size());
      // The run round the loop: up to its end, then from its start.
      int head = std::min(run.count, nb - run.first);
      loop.edges.insert(loop.edges.end(), src.edges.begin() + run.first,
                        src.edges.begin() + run.first + head);
      loop.joins.insert(loop.joins.end(), src.joins.begin() + run.first,
                        src.joins.begin() + run.first + head);
      // With four edges, first 2 and count 4, head is 2: edges 2 and 3 are copied above, 0 and 1
      // here. A run that does not wrap has head equal to count and adds nothing.
      loop.edges.insert(loop.edges.end(), src.edges.begin(),
                        src.edges.begin() + (run.count - head));
      loop.joins.insert(loop.joins.end(), src.joins.begin(),
                        src.joins.begin() + (run.count - head));
    }
  }
}

}  // namespace wavefront
}  // namespace ormo
