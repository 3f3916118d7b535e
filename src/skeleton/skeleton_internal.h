#pragma once

// Private header of the skeleton engine: kernel includes, the engine's fixed constants, a thin
// wrapper of the kernel's curve intersector, the records of the split search and the engine
// class itself (skeleton::Engine), whose stages ssSkeleton hides from its callers.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "skeleton/skeleton.h"

namespace ormo {

class CCurve3d;
class CPlane;

namespace skeleton {

// Unit-direction normalisation floor of the engine: a vector shorter than this becomes zero.
constexpr double kNormalizeFloor = DBL_EPSILON;
// Lines that stand for rays or unbounded carriers are lengthened by this much (mm).
constexpr double kFar = 1e+100;
// Queue keys closer than this compare equal.
constexpr double kQueueTolerance = 1e-4;
// Heights below this count as an event at the start (mm).
constexpr double kNearZeroHeight = 1e-6;
// Margin of the initial height-limit test (mm).
constexpr double kInitialCapMargin = 1e-12;
// Lift of the events queued while the loop runs (mm).
constexpr double kLoopEventLift = 5e-11;
// Bias of an event per input vertex among its two vertices (mm).
constexpr double kInputNeighbourBias = 5e-12;
// Bias step per unit of slope angle and of swept arc angle (mm per radian).
constexpr double kAngleBiasStep = 0.1 * 1e-6;
// Bias of a split event below an edge event of the same geometry (mm).
constexpr double kSplitBias = 5 * 1e-6;
// The angle of a fresh tLine record, the reference of the slope term.
constexpr double kReferenceAngle = 45.0;
// Above this slope (tan of the angle; within 1e-8 rad of a right angle) an edge moves by less
// than the rounding of the heights that would be read over it: it stands still, as a vertical
// edge does.
constexpr double kStandingSlope = 1e8;
// The least slope of an edge whose record is flagged vertical: it moves by at most 1e-9 mm per mm
// of height.
constexpr double kWallSlope = 1e9;

// A vertical edge, or one so steep that it stands still (kStandingSlope).
inline bool StandsStill(const ssEdge* e) {
  return e && e->source && (e->source->vertical || e->slope > kStandingSlope);
}

// A normalised copy of v (CVec2Normalize with the engine's floor).
inline CVec2<double> Unit(CVec2<double> v) {
  CVec2Normalize(v, kNormalizeFloor);
  return v;
}

// |a x b|^2 <= |a|^2 |b|^2 tol^2: the sine of the angle between a and b is at most tol.
inline bool Parallel2d(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  double c = a.Cross(b);
  return c * c <= a.SquareLength() * b.SquareLength() * tol * tol;
}

inline bool Near2d(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

// The first intersection of two lines within their ranges (each widened by tol at its ends):
// its point and its parameters on c1 and on c2. False when they do not meet. Lines that cross
// are solved through the kernel's LineLineInter; parallel ones, which may overlap, go to the
// kernel's curve intersector, whose answer for crossing lines this is.
inline bool FirstCrossing(const CLine2d* c1, const CLine2d* c2, double tol, CVec2<double>* X,
                          double* t1, double* t2) {
  double s1 = 0;
  double s2 = 0;
  if (LineLineInter(*c1, *c2, s1, s2)) {
    double eps = tol > 0 && std::isfinite(tol) ? tol : 1e-12;
    CInterval<double> r1 = c1->GetRange();
    CInterval<double> r2 = c2->GetRange();
    if (!r1.Contains(s1, eps) || !r2.Contains(s2, eps)) return false;
    s1 = std::clamp(s1, r1.low, r1.high);
    s2 = std::clamp(s2, r2.low, r2.high);
    if (X) *X = c1->GetPoint(s1);
    if (t1) *t1 = s1;
    if (t2) *t2 = s2;
    return true;
  }
  CCurvCurvIntersector inter;
  inter.SetDistEpsilon(tol);
  CCurvCurvInt* list = nullptr;
  inter.Intersect(c1, c2, &list);
  if (!list) return false;
  if (X) *X = list->point1;
  if (t1) *t1 = list->t1;
  if (t2) *t2 = list->t2;
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  return true;
}

// Narrows [lo, hi] to the ray parameters t with c + t·s > -margin (empty: hi = -inf).
inline void KeepAboveMargin(double c, double s, double margin, double& lo, double& hi) {
  if (s > 0) {
    lo = std::max(lo, (-margin - c) / s);
  } else if (s < 0) {
    hi = std::min(hi, (-margin - c) / s);
  } else if (!(c > -margin)) {
    hi = -std::numeric_limits<double>::infinity();
  }
}

// The angle, counter-clockwise from the direction opposite to v's bisector, at which v sees
// the middle of candidate c's event edge, in [0, 2pi): the choice among near-equal candidates.
inline double ViewAngle(const ssVertex* v, const ssVertex* c) {
  CVec2<double> back = -v->bisector;
  const CLine2d* line = c->eventEdge->line;
  CVec2<double> M = line->GetPoint(line->GetRange().Middle());
  CVec2<double> d = M - v->point;
  double angle = std::atan2(back.Cross(d), back.Dot(d));
  return angle < 0 ? angle + kTwoPi : angle;
}

// The order of the event queue on the three keys: true when the first event comes after the
// second. Keys within the queue tolerance compare equal.
inline bool EventKeysAfter(double h1, double k1, int t1, double h2, double k2, int t2) {
  // The same as three nested tests; written without branches, since inside the heap's loops
  // its outcome cannot be predicted.
  bool heightDecides = std::fabs(h1 - h2) > kQueueTolerance;
  bool keyDecides = std::fabs(k1 - k2) > kQueueTolerance;
  bool byKeyOrType = (keyDecides & (k1 > k2)) | (!keyDecides & (t1 > t2));
  return (heightDecides & (h1 > h2)) | (!heightDecides & byKeyOrType);
}

// The moves of the event heap, for any element and "comes after" order: a binary max-heap in
// which "comes after" plays the part of "less", so that its top comes after no other element.
// Push and pop move elements exactly as the standard library's push_heap and pop_heap do;
// near-equal keys compare equal, so the arrangement decides which of them leaves first and the
// moves are part of the engine's behaviour.
template <class T, class After>
void HeapSiftUp(std::vector<T>& heap, size_t hole, T value, After after) {
  while (hole > 0) {
    size_t parent = (hole - 1) / 2;
    if (!after(heap[parent], value)) break;
    heap[hole] = heap[parent];
    hole = parent;
  }
  heap[hole] = value;
}

template <class T, class After>
void HeapPush(std::vector<T>& heap, T value, After after) {
  heap.push_back(value);
  HeapSiftUp(heap, heap.size() - 1, value, after);
}

// Takes the top out of a non-empty heap.
template <class T, class After>
T HeapPop(std::vector<T>& heap, After after) {
  T top = heap.front();
  T last = heap.back();
  heap.pop_back();
  size_t len = heap.size();
  if (len == 0) return top;
  // The hole left by the top moves down to the bottom level, into the right child unless the
  // right child comes after the left one.
  size_t hole = 0;
  size_t child = 0;
  while (child < (len - 1) / 2) {
    child = 2 * (child + 1);
    child -= static_cast<size_t>(after(heap[child], heap[child - 1]));
    heap[hole] = heap[child];
    hole = child;
  }
  if ((len & 1) == 0 && child == (len - 2) / 2) {
    // A lone left child at the end.
    child = 2 * (child + 1);
    heap[hole] = heap[child - 1];
    hole = child - 1;
  }
  // The former last element goes into the hole and rises as in a push.
  HeapSiftUp(heap, hole, last, after);
  return top;
}

// A set of records by address, kept in one array (open addressing, linear probing): the queue
// adds every event it hands out, so no element may cost an allocation.
class RecordSet {
 public:
  // False when p was in the set already.
  bool Insert(const ssVertex* p) {
    if (2 * (m_used + 1) > m_slots.size()) Grow();
    size_t i = Slot(p);
    if (m_slots[i] == p) return false;
    m_slots[i] = p;
    ++m_used;
    return true;
  }
  bool Contains(const ssVertex* p) const { return !m_slots.empty() && m_slots[Slot(p)] == p; }
  // Takes p out; its slot stays taken (the probes of others pass through it).
  void Erase(const ssVertex* p) {
    if (m_slots.empty()) return;
    const size_t i = Slot(p);
    if (m_slots[i] == p) m_slots[i] = Erased();
  }

 private:
  static const ssVertex* Erased() {
    static const ssVertex erased;
    return &erased;
  }
  // The slot that holds p, or the empty slot where its probe ends.
  size_t Slot(const ssVertex* p) const {
    uint64_t x = reinterpret_cast<uintptr_t>(p);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    const size_t mask = m_slots.size() - 1;
    size_t i = static_cast<size_t>(x) & mask;
    while (m_slots[i] && m_slots[i] != p) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<const ssVertex*> old;
    old.swap(m_slots);
    m_slots.assign(std::max<size_t>(64, 2 * old.size()), nullptr);
    m_used = 0;
    for (const ssVertex* p : old) {
      if (!p || p == Erased()) continue;
      m_slots[Slot(p)] = p;
      ++m_used;
    }
  }
  std::vector<const ssVertex*> m_slots;  // null: free; a power of two of them
  size_t m_used = 0;                     // slots holding a record or an erased mark
};

// The lines of one reflex vertex's split trials, which depend on the vertex alone.
struct SplitFrame {
  // The lines from the vertex to the next one and from the previous one to it, extended at
  // both ends: the orientation of an opposite line reads their directions and crossings.
  CLine2d outFull;
  CLine2d inFull;
  CLine2d L1;       // through the current ends of its left edge, extended at both ends
  CLine2d L2;       // the same for its right edge
  CLine2d ray;      // its bisector ray over [0, far]
  CLine2d rayFull;  // the same extended at both ends
};

// The line through the current ends of an opposite edge, extended at both ends, both ways.
struct OppositeLines {
  CLine2d forward;
  CLine2d reversed;
  double slope = 1;  // tan of the edge's slope angle
};

// An input edge as the split search reads it: its line as OppositeLines has it, its slope and
// its end vertices, which bound the region its trials must hit.
struct SplitEdge {
  CVec2<double> base;        // start point of its line
  CVec2<double> dir;         // unit direction of its line
  double slope = 1;          // tan of its slope angle
  double inverseSlope = 1;   // 1 / slope
  double angle = 0;          // its slope angle (radians)
  CVec2<double> startPoint;  // its start vertex and that vertex's bisector
  CVec2<double> startBisector;
  CVec2<double> endPoint;  // its end vertex and that vertex's bisector
  CVec2<double> endBisector;
};

// What InitEvents prepares for the split search of its reflex vertices.
struct SplitSearch {
  std::vector<SplitEdge> edges;  // the input edges, by position
  std::vector<int> ringBegin;    // per input vertex: the position of its ring's first vertex
  std::vector<int> ringSize;     // per input vertex: the number of vertices of its ring
  std::unordered_map<const ssVertex*, int> index;  // input vertex -> position
  double minSlope = 0;  // least and greatest tan of the input edges' slope angles
  double maxSlope = 0;
  double maxBase = 0;  // greatest |x| + |y| of the edges' start points (mm)
  // How far a point of an edge's region lies from the edge at most, per unit of its distance
  // from the edge's line (plus the region test's margin): 1 + the spread of its end vertices'
  // bisector lines, + 1; infinite where they do not bound it.
  std::vector<double> spread;
  // The edges near a point: square cells over the input's box, each listing the edges whose box
  // meets it (no cells: every edge is visited), and the edges of a spread above maxSpread,
  // which every search visits.
  double cellSize = 0;
  CVec2<double> origin;
  int columns = 0;
  int rows = 0;
  std::vector<int> cellStart;  // per cell, the first of its edges in cellEdges; one more at the end
  std::vector<int> cellEdges;
  std::vector<int> wideEdges;
  double maxSpread = 0;  // the greatest spread of the edges in the cells
};

// What the height floors of one reflex vertex's split trials read of the vertex.
struct SplitRay {
  CVec2<double> point;     // the vertex
  CVec2<double> bisector;  // its direction of travel
  CVec2<double> u1, u2;    // directions of the lines of its left and right edge
  double a1 = 0, a2 = 0;   // the slope angles of those edges (radians)
  double k1 = 0, k2 = 0;   // their tangents
  double margin = 0;       // the region test's margin of the trials (mm)
  double scale = 0;        // 1 + |x| + |y| of the vertex + the input's diagonal (mm)
};

// The sloped straight-skeleton engine behind ssSkeleton (skeleton.h states the model, the
// orientation, ownership, failure and tolerances). ssSkeleton owns one Engine and forwards its
// calls; the engine's files and tests use the stages below directly.
//
// The class is defined over several files, by stage:
//   skeleton_model.cpp       rings, input bisectors, convexity, active list, destruction
//   skeleton_queue.cpp       the event order and heap, key biases, choice of events
//   skeleton_refresh.cpp     the queue's refresh after a split
//   skeleton_candidates.cpp  weighted bisectors, edge and split candidates
//   skeleton_split_search.cpp  the split trials that can decide a vertex's event
//   skeleton_events.cpp      the event loop, edge and height-limit events
//   skeleton_loop_splits.cpp  split candidates of the wavefront while the loop runs
//   skeleton_split.cpp       split events
//   skeleton_heights.cpp     the two runs, heights and 3-D placement
//   skeleton_faces.cpp       output faces
//   skeleton.cpp             ssSkeleton, DestroyTLineVector
class Engine {
 public:
  // ---- What ssSkeleton forwards (see there) ----
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  void AddOuterPolygon(std::vector<tLine*>* ring);
  void AddInnerPolygon(std::vector<tLine*>* ring);
  void SetCollinearMode(int mode);
  bool ExtractSkeleton(double maxHeight);
  bool ExtractSkeletonClipped(double maxHeight);

  // ---- State (members in order; ssSkeleton::m_faces refers to m_faces) ----
  double m_distEpsilon;
  double m_parallelEpsilon = 1e-6;
  double m_maxHeight = DBL_MAX;
  double m_diagonal = 0;
  int m_inputCount = 0;
  std::vector<ssVertex*> m_vertices;  // input vertices first, then every node and queued event
  std::vector<ssEdge*> m_edges;       // input edges first, in ring order
  std::vector<ssVertex*> m_active;    // the current wavefront
  std::vector<ssVertex*> m_events;    // the event queue, a heap under EventOrder
  int m_collinearMode = 0;
  std::vector<ssArc> m_arcs;     // skeleton arcs in recording order
  std::vector<ssFace*> m_faces;  // output faces

  // ---- Stages (the engine's own files and its tests) ----

  // skeleton_model.cpp
  static ssVertex* CopyVertex(const ssVertex* v);
  CVec2<double> InputBisector(ssVertex* v);
  bool IsConvex(const ssVertex* v) const;
  static bool IsLeft(const CVec2<double>& A, const CVec2<double>& B, const CVec2<double>& C);
  void InsertActiveBefore(ssVertex* v, ssVertex* before);
  void RemoveActive(ssVertex* v);
  void ReplaceActive(ssVertex* oldVertex, ssVertex* newVertex);
  // Appends an edge to m_edges and to the index of edges by line.
  void AppendEdge(ssEdge* e);
  // The edges that share a line, in m_edges order (empty for an unknown line).
  const std::vector<ssEdge*>& EdgesOnLine(const CLine2d* line) const;

  // skeleton_queue.cpp
  static bool EventOrder(const ssVertex* a, const ssVertex* b);
  void PushEvent(ssVertex* e);
  // Takes the first event out of the queue; null when it is empty.
  ssVertex* PopEvent();
  // PopEvent without passing over the events handled early.
  ssVertex* PopQueued();
  // Events are left in the queue (the heap or the events set aside).
  bool EventsLeft() const;
  // Notes the height of the event taken out (m_now) and returns it.
  ssVertex* Popped(ssVertex* e);
  static void SortCandidates(std::vector<ssVertex*>& list);
  void ApplyKeyBiases(ssVertex* e);
  ssVertex* ComputeVertexEvent(ssVertex* prev, ssVertex* v, ssVertex* next);
  ssVertex* ChooseNearEqualCandidate(ssVertex* v, std::vector<ssVertex*> list);
  // True when sorting the list by height puts the candidates that ChooseNearEqualCandidate reads
  // in an order that does not change its choice: no two of them equal in height and angle.
  bool NearEqualOrderIsFixed(const ssVertex* v, const std::vector<ssVertex*>& list) const;
  void InitEvents();
  // After InitEvents: the split candidates of the input's reflex vertices below their initial
  // events, tried as the loop reaches them.
  void QueueInitialSplitLists();
  void QueueNewEvent(ssVertex* e);
  void QueueBetterCandidate(ssVertex*& c1, ssVertex*& c2, ssVertex* v);
  void RecomputeVertex(ssVertex* v);
  // After a split: every queued event is taken out in queue order and put back with PushEvent;
  // split and height-limit events whose vertex now neighbours P1 or P2 get those links. The
  // queue ends as those pops and pushes leave it, but for the order among void events (edge
  // events without an event, which nothing reads).
  void RefreshPendingEvents(ssVertex* P1, ssVertex* P2);

  // skeleton_candidates.cpp
  CVec2<double> WeightedBisector(ssVertex* v);
  CVec2<double> WeightedBisectorVertical(ssVertex* v);
  // WeightedBisector, or WeightedBisectorVertical when one of v's edges is vertical.
  CVec2<double> UpdateBisector(ssVertex* v);
  ssVertex* EdgeCandidate(ssVertex* a, ssVertex* b, bool atB);
  // Where the edge E from a to b, which stands still, collapses: the point of its line where
  // the slope planes of a's left and b's right edge (both sloped) meet it, and that height;
  // false when the ends never meet or met below where they stand.
  bool VerticalEdgeCollapse(const ssVertex* a, const ssVertex* b, const ssEdge* E, CVec2<double>& P,
                            double& height) const;
  // True when the edge E from a to b has run backwards since it collapsed, a moment (the queue
  // tolerance) below the height where the later of its ends was made.
  bool EndsHavePassed(const ssVertex* a, const ssVertex* b, const ssEdge* E) const;
  void SplitCandidates(ssVertex* prev, ssVertex* v, ssVertex* next, std::vector<ssVertex*>& out);
  void SplitCandidate(ssVertex* prev, ssVertex* v, ssVertex* next, ssVertex* w,
                      std::vector<ssVertex*>& out);
  bool OrientOppositeLine(CLine2d* outLine, CLine2d* inLine, CLine2d*& opposite);
  bool SplitPoint(ssVertex* v, ssEdge* e, bool reversed, CVec2<double>& P);

  // skeleton_events.cpp
  void ProcessEvents();
  void HandleEdgeEvent(ssVertex* e);
  void HandleHeightLimitEvent(ssVertex* e);
  ssVertex* MakeHeightLimitEvent(ssVertex* v);
  // x takes w's place in the wavefront (w's edges and neighbours); w leaves it, with an arc to x.
  void TakePlaceOf(ssVertex* w, ssVertex* x);
  bool IsEdgeEventValid(ssVertex* e);
  // Handles first the edge event of a neighbouring edge of e's that lies lower than e; true when
  // it did.
  bool TakeLowerNeighbourFirst(ssVertex* e);
  // The true height of an event: its point's height over its event edge's line (no key biases);
  // infinite for an event over an edge that stands still, or without a point.
  double TrueHeight(const ssVertex* e) const;
  // A queued event of x's (its next edge event or its queued split) not handled yet, lying
  // lower than the height h by more than rounding and less than the queue tolerance; null when
  // there is none.
  ssVertex* LowerPendingEvent(const ssVertex* x, double h) const;
  // Handles first the pending event of one of the vertices xs lying lower than the event e
  // within the queue tolerance (LowerPendingEvent); true when it did, and e is then to be
  // handled again.
  bool TakeLowerEventFirst(const ssVertex* e, std::initializer_list<const ssVertex*> xs);
  bool CollapseTriangle(ssVertex* e);
  // Closes the whole loop of e's ends at e when all its vertices arrive there at e's height.
  bool CollapseLoopAtPoint(ssVertex* e);
  // Where the wavefront vertex x stands at height H; false when neither of its edges gives it a
  // rise to read that from.
  bool PositionAt(const ssVertex* x, double H, CVec2<double>& at) const;
  bool HandleEdgeEventAtEndpoint(ssVertex* e);
  // The wavefront vertex at which the edge event e happens (null when none is found).
  ssVertex* VertexAtEdgeEvent(const std::vector<ssVertex*>& nearVertices, const ssVertex* e) const;
  void HandleEdgeEventAtVertex(std::vector<ssVertex*> nearVertices, ssVertex* e);
  // The collapsing edge of e meets the wavefront at w, away from its neighbours: the loop splits
  // in two at w.
  void SplitLoopAtVertex(ssVertex* e, ssVertex* w);
  void ApplyEdgeEvent(ssVertex* e);
  ssEdge* FindActiveEdge(ssVertex* e, int side);
  void FindActiveVerticesNear(const CVec2<double>& P, std::vector<ssVertex*>& out);
  void AddArc(ssVertex* from, ssVertex* to);
  void CloseVertexPair(ssVertex* v, ssVertex*& c1, ssVertex*& c2);
  // Upper bound of the walks along prev/next links: active vertices + 2, counting the start.
  size_t WalkBound() const { return m_active.size() + 2; }
  // The event loop stops after this many events, so that no input can make it run forever.
  size_t EventBudget() const;

  // skeleton_loop_splits.cpp
  // P lies in the region that the wavefront edge e sweeps from its current ends on (within the
  // tolerance): the test of the split trials, made on the edge as it stands.
  bool PieceHolds(const ssEdge* e, const CVec2<double>& P) const;
  // A reflex wavefront vertex's split candidates clearly below `horizon` (the height of its
  // next event) against the lines of the wavefront's edges, of which the lowest is queued; each
  // is tried when it is popped and the next queued when it does not apply. Nothing for a convex
  // vertex.
  void QueueSplitCandidates(ssVertex* v, double horizon);
  // A reflex vertex's bisector ray and its present height, as its split candidates read them.
  struct SplitReach {
    CVec2<double> point;
    CVec2<double> bisector;
    double rate = 0;    // height gained per unit along the ray
    double height = 0;  // the vertex's height now (mm)
    int line1 = -1;     // the lines of its own edges
    int line2 = -1;
  };
  // false for a convex vertex or one that does not rise along its ray.
  bool MakeSplitRay(const ssVertex* v, SplitReach& ray) const;
  // Where the ray reaches the offset of input line i: ray parameter and height (false when it
  // does not, or i is a line of the vertex's own).
  bool ReachLine(const SplitReach& ray, int i, double& height, double& t) const;
  // An active vertex other than v lies near P.
  bool OtherVertexNear(const ssVertex* v, const CVec2<double>& P);
  // The wavefront vertex x, travelling on, stands at the point of the event s at its height.
  bool NeighbourArrives(const ssVertex* x, const ssVertex* s) const;
  // Queues the next of v's split candidates whose line is still in the wavefront; false when
  // none is left.
  bool QueueNextSplit(ssVertex* v);
  // The state of a popped split event: one of v's listed candidates still standing, one that was
  // replaced (nothing to do), or an event of the initial pass.
  enum class SplitKind { kListed, kReplaced, kInitial };
  SplitKind KindOfSplit(const ssVertex* s) const;
  // QueueBetterCandidate, then the vertex's split candidates below the better edge candidate
  // when it is reflex.
  void QueueNextEvents(ssVertex* v, ssVertex*& c1, ssVertex*& c2);
  // Queues a wavefront vertex's events again (its bisector kept), after an event of it was
  // found to no longer apply.
  void RequeueVertex(ssVertex* v);
  // Ends v at a neighbouring node when both its neighbours have left the wavefront; false when
  // they have not.
  bool CloseStrandedVertex(ssVertex* v);
  // QueueNewEvent into the events set aside.
  void QueueAside(ssVertex* e);
  // Queues v's events again when e, which no longer applies, was v's next event.
  void RequeueIfNext(ssVertex* v, const ssVertex* e);

  // skeleton_split.cpp
  void HandleSplitEvent(ssVertex* s);
  ssEdge* LocateSplitEdge(ssVertex* s);
  void ApplySplitEvent(ssVertex* s);
  void ApplySplitAtVertex(std::vector<ssVertex*> nearVertices, ssVertex* s);
  // The wavefront vertex w, arriving at the point of the split s at its height, ends there in a
  // new node that takes its place in the wavefront; returns the node.
  ssVertex* ArriveAt(ssVertex* w, const ssVertex* s);

  // skeleton_heights.cpp
  double HeightOverEdge(const ssVertex* v, const CVec2<double>& P) const;
  double DistanceToEventEdge(const ssVertex* v) const;
  // The height of node v: over its event edge's line, or, when that edge stands still, over one
  // of v's edges that moves.
  double NodeHeight(const ssVertex* v) const;
  CPlane* MakeEdgePlane(const ssEdge* E) const;
  bool ComputeHeights();
  void RefineOnVerticalPlanes(ssVertex* v);
  bool ComputeClippedHeights();
  // Places the nodes on and beside vertical faces, in the passes below; false when a face has
  // no arcs.
  bool PlaceVerticalFaceVertices();
  void PlaceVerticalTriangleApexes();
  void PlaceStoppedBesideInputVertices();
  void PlaceTrianglesAtVerticalEdges();
  void WalkUpVerticalFaces();
  void PlaceStoppedAfterNodes();
  void PlaceBesideVerticalInputEdges();
  void PlaceRestOnVerticalPlanes();
  // Places x on the vertical planes of its edges; false when x must stay unplaced.
  bool PlaceOnVerticalPlanes(ssVertex* x, bool projectParallel) const;
  // A new curve (the caller frees it) where the planes of two edges meet; null when none.
  CCurve3d* IntersectEdgePlanes(const ssEdge* E1, const ssEdge* E2) const;
  bool IntersectLineWithEdgePlane(const ssEdge* E, const CCurve3d* L, CVec3<double>& X) const;
  bool IntersectLineWithTopPlane(const CCurve3d* L, CVec3<double>& X) const;
  void PropagateSplitPoint(ssVertex* q);

  // skeleton_faces.cpp
  bool BuildFaces();
  bool BuildClippedFaces();
  ssFace* FaceOfLine(const CLine2d* line) const;
  // The face's arcs chain into one loop from its input edge back to the edge's start, running
  // counter-clockwise in plan, with its corners on the face's slope plane when onPlane is set.
  bool FaceCloses(const ssFace& face, bool onPlane = true) const;
  // Every input edge's face closes.
  bool FacesClose(bool onPlane = true) const;
  // How far the loop's corners lie above or below the face's slope plane (mm), and how far they
  // may (the rounding of heights found over other edges' lines).
  double PlaneOffset(const ssFace& face, const std::vector<CVec3<double>>& loop) const;
  double PlaneTolerance(const std::vector<CVec3<double>>& loop) const;
  // No vertex is left in the wavefront but those stopped at a finite maximum height.
  bool WavefrontFinished() const;

 private:
  // Adds the ring's vertices and edges from position base on; false when the ring is rejected.
  bool AppendRing(std::vector<tLine*>* ring, int ringIndex);
  // Gives the lines, ranges, bisectors and convexity to the ring that starts at position base.
  void FinishRing(size_t base, bool updateDiagonal);
  // The two bisectors in one: with perpendicularToCollinear a vertex between collinear edges
  // moves along their left normal whatever their slopes.
  CVec2<double> SlopeBisector(ssVertex* v, bool perpendicularToCollinear);
  // The faces of the input edges, one each, appended to m_faces (reversed for a clipped run).
  size_t MakeFaces(bool reversed);
  // Places every arc end (the height passes); capped at m_maxHeight and without refinement
  // when clipped. False when a node has no event edge.
  bool PlaceArcEnds(bool clipped);
  // A vertex of a split at s's point with the split flags, made from v.
  ssVertex* NewSplitVertex(const ssVertex* s, ssVertex* v) const;
  // Split trials (skeleton_candidates.cpp): the lines of one reflex vertex and of one opposite
  // edge, one trial, the orientation of the opposite line and the split point on given lines.
  bool MakeSplitFrame(ssVertex* prev, ssVertex* v, ssVertex* next, SplitFrame& frame) const;
  static OppositeLines MakeOppositeLines(const ssEdge* e);
  void TrySplit(const SplitFrame& frame, ssVertex* prev, ssVertex* v, ssVertex* next, ssEdge* e,
                const OppositeLines& opposite, std::vector<ssVertex*>& out);
  bool OppositeRunsBackwards(const CLine2d& outFull, const CLine2d& inFull,
                             const CLine2d& opposite) const;
  // True when the split point's parameter on v's ray lies clearly outside [lo, hi], for the
  // orientation of e's line given (1 forward, -1 reversed, 0 both).
  bool SplitParameterOutside(const SplitFrame& frame, const ssVertex* v, const ssEdge* e,
                             const OppositeLines& opposite, double lo, double hi, double margin,
                             int orientation) const;
  // skeleton_split_search.cpp (while InitEvents runs): the interval of v's ray that one split
  // trial's region test can pass (false when none), a floor under the height of any candidate
  // of the trial on it, and v's split candidates that can decide its event: the trials whose
  // floor lies clearly above the lowest candidate (`lowest` to start with, the lowest edge
  // candidate) are left out. The candidates come in the order SplitCandidates gives them; the
  // result is false when a trial was left out.
  std::unique_ptr<SplitSearch> MakeSplitSearch() const;
  bool SplitRegion(const SplitRay& ray, const SplitEdge& opposite, double& lo, double& hi) const;
  double SplitHeightFloor(const SplitRay& ray, const SplitEdge& opposite, double lo,
                          double hi) const;
  bool LowSplitCandidates(ssVertex* prev, ssVertex* v, ssVertex* next, double lowest,
                          std::vector<ssVertex*>& out);
  // The state and the stages of one vertex's search (skeleton_split_search.cpp).
  struct LowSplitTrials;
  // Y: where the extended ray of v meets the opposite line.
  bool SplitPointOn(const SplitFrame& frame, const ssVertex* v, const ssEdge* e, const CLine2d& Lo,
                    const CVec2<double>& Y, CVec2<double>& P) const;

  // The opposite lines of the input edges while InitEvents runs (empty otherwise).
  std::vector<OppositeLines> m_opposites;
  // What the split search reads while InitEvents runs (empty otherwise).
  std::unique_ptr<SplitSearch> m_splitSearchData;

  // The input edges' lines: each line's position among the input edges, and per position the
  // edges on that line in m_edges order (FindActiveEdge, LocateSplitEdge, the loop's split
  // candidates).
  std::unordered_map<const CLine2d*, int> m_lineIndex;
  std::vector<std::vector<ssEdge*>> m_lineEdges;
  // Per input edge: its line's start point and unit direction, and tan of its slope angle.
  struct LineFrame {
    CVec2<double> base;
    CVec2<double> dir;
    double slope;
  };
  std::vector<LineFrame> m_lineFrames;
  // The event loop ran out of its budget and stopped with events left.
  bool m_budgetExhausted = false;
  // The height of the event being applied (its queue key; 0 before the loop).
  double m_now = 0;
  // The events the initial pass and the handlers queue go to m_events; those that a vertex needs
  // beyond them (the split candidates tried as the loop reaches them, the events of a vertex
  // queued again) wait in a second heap, so that they leave the order among the others as it
  // is. PushEvent puts an event there while m_queueAside is set.
  std::vector<ssVertex*> m_asideEvents;
  bool m_queueAside = false;
  // The height of each input vertex's initial event (InitEvents).
  std::vector<double> m_initialHorizons;
  // A split candidate of a wavefront vertex: where it meets an input edge's line, how high.
  struct SplitChoice {
    double height;
    CVec2<double> point;
    int line;
  };
  // A reflex vertex's split candidates not tried yet (a heap, the lowest on top) and the one
  // queued.
  struct SplitList {
    std::vector<SplitChoice> choices;
    const ssVertex* queued = nullptr;
  };
  std::unordered_map<const ssVertex*, SplitList> m_splitLists;
  // The order of a vertex's split candidates: true when a comes after b (higher, or as high on a
  // later line).
  static bool HigherSplit(const SplitChoice& a, const SplitChoice& b);
  // Events taken out of the queue (popped, or handled early by TakeLowerEventFirst): an event
  // handled early is passed over when the queue hands it out later.
  RecordSet m_handled;
  // The edge or height-limit events last queued as a vertex's next (one or two).
  std::unordered_map<const ssVertex*, std::array<const ssVertex*, 2>> m_nextEvents;
  // The split events of the initial pass.
  std::unordered_set<const ssVertex*> m_initialSplits;
  // Faces by their line (FaceOfLine): the first face of m_faces with that line.
  std::unordered_map<const CLine2d*, ssFace*> m_faceByLine;
};

}  // namespace skeleton
}  // namespace ormo
