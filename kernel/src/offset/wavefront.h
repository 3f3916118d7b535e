#pragma once

// The offset wavefront: loops of line and circle carriers that move with an offset parameter
// t in [0, 1], each carrier at t lying at t times its distance from where it started.
//
// Model. Every edge of a loop lies on a carrier: a line (a point p, a unit direction u, a
// distance d: the line p + t·d·n + λ·u, n = u turned +90° being the left normal) or a circle
// (centre c, radius r0, sense s = +1 counter-clockwise or -1 clockwise, distance d: radius
// r0 - s·d·t, so a positive distance moves the arc to its left). Consecutive edges meet at a
// join: the intersection of their carriers (for a circle, one of two, fixed by a branch sign),
// or, where two carriers touch along one normal and move with the same distance, the point
// moving along that normal (a flat join). The ends of an open chain are free joins of the same
// form. Edges have no stored end points: every point is evaluated from the joins at a given t.
//
// Events (collapse, closing arcs, reversal, separation, arcs wrapping, contacts) change the
// topology; the engine (wavefront_engine.cpp) finds them and records the wavefront after each
// cluster of simultaneous events. Everything here is a value type; curves and polygons of the
// kernel are converted at the entry points (polygon_offset.cpp, chain_offset.cpp).
//
// Files: wavefront_geometry.cpp (carriers, joins, evaluation), wavefront_joins.cpp (joining,
// connectors, local events), wavefront_resolve.cpp (crossings, winding numbers, loop surgery),
// wavefront_events.cpp (event search), wavefront_probes.cpp (its probes), wavefront_kinetic.cpp
// (the search kept between searches), wavefront_engine.cpp (the run), wavefront_patch.cpp
// (clusters as patches).

#include <memory>
#include <utility>
#include <vector>

#include "ormo/kernel/box.h"
#include "ormo/kernel/vec.h"

namespace ormo {
namespace wavefront {

using Vec2 = CVec2<double>;

// One curve handed to or returned by the engine: a segment, an arc or a full circle.
struct Piece {
  bool arc = false;
  Vec2 dir;           // line: unit direction (needed for a zero-length line)
  Vec2 a;             // start point
  Vec2 b;             // end point
  Vec2 c;             // arc: centre
  double r = 0;       // arc: radius (mm)
  int s = 1;          // arc: +1 counter-clockwise, -1 clockwise
  double a0 = 0;      // arc: angle of the start point (radians)
  double sweep = 0;   // arc: swept angle, in (0, 2π]; 2π for a full circle
  bool full = false;  // arc: a full circle alone in its loop
  int id = -1;        // input: unused; output: the edge's uid
};
using PieceLoop = std::vector<Piece>;

struct Carrier {
  bool arc = false;
  Vec2 p;         // line: a point of the carrier at t = 0
  Vec2 u;         // line: unit direction
  Vec2 c;         // arc: centre
  double r0 = 0;  // arc: radius at t = 0
  int s = 1;      // arc: sense
  double d = 0;   // distance at t = 1, positive to the left

  Vec2 N() const { return u.Perp(); }
  Vec2 Origin(double t) const { return p + u.Perp() * (d * t); }
  double Radius(double t) const { return r0 - s * d * t; }
};

enum class JoinKind { kCross, kFlat };

// The vertex between two consecutive edges (or a free end of a chain).
struct Join {
  JoinKind kind = JoinKind::kCross;
  int branch = 1;  // cross joins with a circle: which intersection (see BranchOf)
  Vec2 anchor;     // flat: the point at time t0
  double t0 = 0;
  Vec2 n;        // flat: unit direction of motion
  double d = 0;  // flat: speed along n (mm per unit t)
};

struct Edge {
  Carrier car;
  int uid = -1;           // identity of the edge; a split keeps it on one piece
  bool closed = false;    // a full circle alone in its loop (no joins)
  double seam = 0;        // closed: angle of its start point
  double sweep = 0;       // arc: swept angle at the state's time (tracked continuously)
  bool reversed = false;  // line running against u (after a reversal)
};

// edges[i] runs from the vertex before it to joins[i]; in a closed loop joins[n-1] joins the
// last edge to the first; an open chain has its start in `start` and joins[n-1] is its free end.
struct Loop {
  std::vector<Edge> edges;
  std::vector<Join> joins;
  bool open = false;
  Join start;
};

struct State {
  std::vector<Loop> loops;
  double time = 0;
};

// What the engine knows about every uid it made.
struct UidInfo {
  int parent = -1;         // the uid this piece was split from, -1 for an original or connector
  bool connector = false;  // a line inserted where two carriers part
};

// Geometry (wavefront_geometry.cpp).

// The direction of travel of an edge's curve at x (unit).
Vec2 TangentAt(const Edge& e, const Vec2& x, double t);
// The left normal of the edge's carrier at x (unit).
Vec2 NormalAt(const Edge& e, const Vec2& x, double t);
// Signed curvature of the carrier at t: 0 for lines, s / r for circles.
double CurvatureAt(const Edge& e, double t);
// Intersection of two carriers at t on the given branch; false when they do not meet.
bool Meet(const Carrier& a, const Carrier& b, double t, int branch, Vec2& out);
// The branch (+1 or -1) of the intersection of a and b at t nearest to x.
int BranchOf(const Carrier& a, const Carrier& b, double t, const Vec2& x);
// h^2 of the intersection of two carriers (half-chord squared; negative when they miss), mm^2.
double MeetDiscriminant(const Carrier& a, const Carrier& b, double t);
// Position of a join at t; false when its carriers do not meet.
bool JoinPoint(const Join& j, const Edge& a, const Edge& b, double t, Vec2& out);
// Start and end vertex of edge i of the loop at t.
bool StartPoint(const Loop& loop, int i, double t, Vec2& out);
bool EndPoint(const Loop& loop, int i, double t, Vec2& out);
// Angle of p about c, in (-π, π].
double AngleAbout(const Vec2& c, const Vec2& p);
// The sweep from a to b about the arc's centre in its sense, taken within π of ref.
double SweepNear(const Edge& arc, const Vec2& a, const Vec2& b, double ref);

// The geometry of every edge of a state at one time.
struct EdgeGeom {
  Vec2 a, b;
  double length = 0;  // lines: (b - a)·u, negative when reversed; arcs: sweep·radius
  double sweep = 0;   // arcs
  double radius = 0;  // arcs
  double a0 = 0;      // arcs: start angle
};
struct Frame {
  double t = 0;
  std::vector<std::vector<EdgeGeom>> loops;
  bool ok = true;
};
// Geometry of edge i of the loop at t, an arc's sweep taken within π of refSweep; false when a
// join cannot be evaluated.
bool EdgeAt(const Loop& loop, int i, double t, double refSweep, EdgeGeom& g);
// Geometry at t, arcs' sweeps unwrapped from prev (same topology) or from the edges' stored
// sweeps when prev is null.
Frame MakeFrame(const State& st, double t, const Frame* prev);
// The same into f, reusing its storage (prev must not be f).
void MakeFrameInto(const State& st, double t, const Frame* prev, Frame& f);
// True when some edge of the state runs on an arc.
bool HasArcs(const State& st);
// Geometry at t reached from the state's time in steps small enough to follow every sweep.
Frame FrameAt(const State& st, double t);
// FrameAt(st, t) into f, reusing its storage where the state has no arcs.
void FrameAtInto(const State& st, double t, Frame& f);
// Stores the frame's sweeps in the state's arcs and sets its time.
void AdoptFrame(State& st, const Frame& f);
// AdoptFrame(st, FrameAt(st, t)); false when that frame does not evaluate. A state of lines
// whose joins all evaluate only takes the time (its frames have no sweeps).
bool MoveTo(State& st, double t);
// The pieces of a state at t; false when a join cannot be evaluated.
bool Evaluate(const State& st, double t, std::vector<PieceLoop>& out);
// The piece of edge e where the frame has it as g.
Piece PieceOf(const Edge& e, const EdgeGeom& g);

// The run (wavefront_engine.cpp).

struct EngineOptions {
  double lengthTol = 1e-6;  // points closer than this coincide (mm)
  bool contacts = true;     // vertex/coedge contacts, splits and merges (closed polygons)
  bool open = false;        // the single loop is an open chain
  // The search and the crossing checks take their shortcuts for lines and local changes; the
  // results are the same without them (which the tests compare), only slower.
  bool shortcuts = true;
};

// How one loop of the wavefront after a cluster is made from the loops before it: runs of
// edges (each with the join after it) copied round a loop of the state before, and runs of
// edges of its own, in order.
struct LoopPatch {
  struct Run {
    int from = -1;  // loop of the state before; -1: edges[first ..] of this patch
    int first = 0;  // first edge of the run
    int count = 0;
  };
  bool open = false;
  Join start;
  std::vector<Run> runs;
  std::vector<Edge> edges;
  std::vector<Join> joins;
};

// One cluster of simultaneous events: its time and the wavefront just after it, as patches of
// the wavefront before it (most events change a few edges of a long loop).
struct Cluster {
  double time = 0;
  double stateTime = 0;  // the time of the wavefront after it
  std::vector<LoopPatch> loops;
  std::vector<int> vanished;  // uids of the wavefront before that the one after lacks
  std::vector<int> made;      // uids of the wavefront after that the one before lacks
  // The wavefront after it, kept whole where a vanished uid has a piece among the made ones
  // (the map then needs its numbering); null otherwise.
  std::shared_ptr<const State> whole;
};

// Whether two joins are the same, field by field.
bool SameJoin(const Join& a, const Join& b);
// The cluster that makes after from before (wavefront_patch.cpp).
Cluster MakeCluster(double time, const State& before, const State& after);
// The wavefront after cluster c from the one before it.
void ApplyCluster(const State& before, const Cluster& c, State& after);

// Why a run failed.
enum class RunError {
  kNone,
  kBadInput,      // a curve or loop that the engine cannot carry
  kInvalid,       // the input crosses or touches itself
  kUnresolved,    // an event the engine cannot perform
  kTooManyEvents  // the event bound was reached
};

struct EventSearch;
class EventCache;
std::shared_ptr<EventCache> MakeEventCache();

class Engine {
 public:
  explicit Engine(const EngineOptions& options) : m_opt(options), m_cache(MakeEventCache()) {}

  // Builds the wavefront of the loops with one distance per piece, in loop order.
  bool Start(const std::vector<PieceLoop>& loops, const std::vector<double>& distances);
  // Follows the wavefront to t = 1.
  bool Run();

  const State& Initial() const { return m_initial; }
  const std::vector<Cluster>& Clusters() const { return m_clusters; }
  const State& Current() const { return m_state; }
  const UidInfo& Info(int uid) const { return m_uids[uid]; }
  int UidCount() const { return static_cast<int>(m_uids.size()); }
  RunError Error() const { return m_error; }
  double Scale() const { return m_scale; }

  // Used by the event handlers.
  int NewUid(int parent, bool connector);
  const EngineOptions& Options() const { return m_opt; }
  // Tolerance for points that must be the same point (mm).
  double PointTol() const { return m_pointTol; }
  // Parameter step past an event at which the new topology is resolved.
  double Step() const { return m_step; }
  int RegionWinding() const { return m_regionWinding; }

 private:
  // The steps of Start: the scale and tolerances of the problem, the edges of one input loop
  // (uids from uid on) and their joins; false on input the engine cannot carry.
  bool SetScale(const std::vector<PieceLoop>& loops, const std::vector<double>& distances);
  bool MakeEdges(const PieceLoop& l, const std::vector<double>& distances, int& uid, Loop& loop);
  bool MakeJoins(const PieceLoop& l, Loop& loop);
  bool CheckInput(const State& st, const Frame& f);
  bool ProcessEventsAtZero();
  enum class ClusterOutcome { kDone, kEnd, kFailed };
  // Performs the events of one search: local events, then the crossings just after them.
  ClusterOutcome PerformCluster(const EventSearch& ev);
  // A contact whose crossings cannot be cut may be a graze: curves that touch and part again
  // within a few steps. Then the topology stays and the state moves on to the first such time
  // at which nothing crosses; false when there is none.
  bool PassGraze(double t);
  // Appends the cluster at t that makes next from the current state.
  void Record(double t, const State& next);
  // The events after the state's time up to tEnd (see FindEvents).
  EventSearch Search(double tEnd, double window);
  bool Clean(const State& st, double t) const;
  // The same with the state's frame at that time.
  bool Clean(const State& st, const Frame& f) const;

  EngineOptions m_opt;
  State m_initial;
  State m_state;
  std::vector<Cluster> m_clusters;
  std::vector<UidInfo> m_uids;
  RunError m_error = RunError::kNone;
  double m_scale = 1;
  double m_pointTol = 1e-12;
  double m_step = 1e-9;
  int m_regionWinding = 1;
  // The state's edges were all checked for crossings at its last cluster, and only the edges
  // of events changed since: the next cluster looks for crossings only among those.
  bool m_checked = false;
  std::vector<int> m_partingAtZero;     // uids whose end join parts just after t = 0
  std::vector<Frame> m_framePool;       // samples of the event search, kept between searches
  std::shared_ptr<EventCache> m_cache;  // the event search of polygons of lines
};

// Joins and local events (wavefront_joins.cpp).

enum class JoinOutcome { kJoined, kConnector, kFold, kFail };

// How edge a (ending at x) and edge b (starting at x) continue after time t: joined (join
// filled), parted by a connector (connector filled; its two joins in joinA and joinB), folded
// back onto one carrier, or impossible.
// parting: the carriers are known to touch at x (their join just stopped existing), so they
// are treated as tangent however they cross numerically.
JoinOutcome JoinEdges(Engine& eng, const Edge& a, const Edge& b, double t, const Vec2& x,
                      Join& join, Edge& connector, Join& joinA, Join& joinB, bool parting = false);

// Events of one cluster that act on single edges and joins.
struct LocalEvents {
  std::vector<int> collapsing;  // uids of edges whose length reached zero
  std::vector<int> closing;     // uids of arcs whose radius reached the tolerance
  std::vector<int> parting;     // uids of edges whose end join stopped existing
  std::vector<int> wrapping;    // uids of arcs whose sweep reached a full turn (closed loops)

  bool Empty() const {
    return collapsing.empty() && closing.empty() && parting.empty() && wrapping.empty();
  }
};

// Performs the local events at time t on the state; false when one cannot be performed.
bool PerformLocalEvents(Engine& eng, State& st, const LocalEvents& ev, double t);

// Crossings and winding numbers (wavefront_resolve.cpp).

// Winding numbers of the points qs with respect to every loop of the frame, in order.
std::vector<int> WindingNumbers(const State& st, const Frame& f, const std::vector<Vec2>& qs);
// Cuts the loops of st at their crossings at time f.t and keeps the boundary of the region of
// winding number eng.RegionWinding(); changed tells whether anything was cut. False when the
// crossings cannot be resolved. focus: where only the given edges (loop, edge) can cross
// anything (the rest crossed nothing before and none of it reached another edge since), the
// crossings are looked for only there; nothing is cut when they cross nothing.
bool ResolveCrossings(Engine& eng, State& st, const Frame& f, bool& changed,
                      const std::vector<std::pair<int, int>>* focus = nullptr);
// True when two non-adjacent edges of the frame cross or touch (within tol).
bool HasCrossings(const State& st, const Frame& f, double tol);

// Event search (wavefront_events.cpp).

struct EventSearch {
  bool found = false;
  double time = 0;           // earliest event
  double last = 0;           // latest event taken with it
  LocalEvents local;         // local events up to time + window
  bool contact = false;      // a vertex or arc reaches another edge up to time + window
  std::vector<int> touched;  // uids of the edges of every event taken
};

// The earliest events of the state's topology after its time and up to tEnd, with every other
// event up to window after the first. pool: frames whose storage the search reuses.
EventSearch FindEvents(const Engine& eng, const State& st, double tEnd, double window,
                       std::vector<Frame>& pool);

// Event search kept between searches (wavefront_kinetic.cpp).

// The same result as FindEvents for a polygon of lines whose joins all evaluate (contacts on);
// false, the cache let go, for any other state.
bool FindEventsCached(const Engine& eng, const State& st, double tEnd, double window,
                      EventCache& cache, EventSearch& out);
// Tells the cache which edges (loop, edge) of the state after a cluster its events changed.
void CacheChanged(EventCache& cache, const State& after,
                  const std::vector<std::pair<int, int>>& changed);
// Lets the cache go (loops cut and joined anew).
void CacheDrop(EventCache& cache);

}  // namespace wavefront
}  // namespace ormo
