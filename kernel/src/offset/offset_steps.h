#pragma once

// From a wavefront run to what the offsetting entry points hand out: the numbering of every
// polygon, the intervals around the events and the coedge maps, still as value types.
//
// Numbering. Each wavefront state is numbered by the input coedges it comes from: an edge's
// key is the input coedge it descends from (its flat index) and, for a piece that does not
// hold its source's start, its position along the source; a connector counts just after the
// edge before it. A loop starts at its lowest key. A loop keeps the place of an input loop when
// it holds the lowest key among everything that descends from that input loop; loops that keep
// a place come first, in input loop order, the others follow in order of their lowest keys.
// Loops of an open chain are never rotated. The numbering depends on the state only, so a
// polygon is numbered the same whichever intervals the events are grouped into.

#include <utility>
#include <vector>

#include "offset/wavefront.h"

namespace ormo {
namespace wavefront {

using CoedgeRef = std::pair<int, int>;  // (loop, coedge); (-1, -1) for none

// The records of a coedge map: one per coedge of each side.
struct MapData {
  std::vector<std::vector<CoedgeRef>> init;
  std::vector<std::vector<CoedgeRef>> offset;
};

struct StepInterval {
  double s = 0, e = 0;
  std::vector<PieceLoop> start, end;
  MapData startMap, endMap;
};

class StepRun {
 public:
  explicit StepRun(const EngineOptions& options) : m_engine(options) {}

  // Runs the wavefront of the loops (one distance per piece, loop after loop) to t = 1.
  bool Run(const std::vector<PieceLoop>& loops, const std::vector<double>& distances);
  RunError Error() const { return m_engine.Error(); }
  const Engine& GetEngine() const { return m_engine; }

  // Times of the event clusters, in increasing order.
  std::vector<double> EventTimes() const;
  // The intervals for step tolerance tau (see offset.h for the bracketing rule).
  bool Intervals(double tau, std::vector<StepInterval>& out) const;
  // The offset at t = 1, numbered like the end of the last interval.
  bool Final(std::vector<PieceLoop>& out) const;
  // The map from the input to the offset at t = 1: the end maps of every cluster, chained.
  MapData Composed() const;

 private:
  struct Numbering {
    std::vector<std::vector<std::pair<int, int>>> order;  // per loop: (state loop, edge)
    std::vector<std::pair<int, int>> byUid;               // uid -> (loop, coedge) or (-1, -1)
  };
  Numbering Number(const State& st) const;
  bool Pieces(const State& st, const Numbering& num, double t, std::vector<PieceLoop>& out) const;
  // The uid of every coedge of a state in its numbering.
  static std::vector<std::vector<int>> UidsOf(const State& st, const Numbering& num);
  // The map across the clusters from a state (its coedges' uids in preUids, its numbering
  // preNum) to post.
  MapData EndMap(const std::vector<std::vector<int>>& preUids, const Numbering& preNum,
                 const State& post, const Numbering& postNum) const;

  Engine m_engine;
  std::vector<int> m_loopOfInput;     // input flat index -> input loop
  std::vector<double> m_inputAngles;  // input flat index -> start angle (arcs)
  int m_inputCount = 0;
  mutable Frame m_frame;  // the storage of the frames Number and Pieces make
};

}  // namespace wavefront
}  // namespace ormo
