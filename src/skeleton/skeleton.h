#pragma once

// The sloped straight-skeleton engine.
//
// The engine shrinks a planar outline whose edges each carry their own slope angle and returns
// one sloped face per input edge. Every edge moves to its left by 1/tan(angle) per unit of
// height, so a point at horizontal distance d from the line of an edge lies at height
// d·tan(angle) on that edge's slope plane. Lengths are in mm, angles in radians.
//
// Orientation: the region the wavefront sweeps lies to the left of every edge. An outer ring
// runs counter-clockwise and a hole clockwise; a caller that wants the wavefront to grow
// outward hands the ring in the other orientation.
//
// Use: construct with new, add rings (the outer ring first), optionally set the collinear mode,
// run once (ExtractSkeleton or ExtractSkeletonClipped), read m_faces directly, delete the engine,
// then free the rings with DestroyTLineVector. An engine serves one run.
//
// Ownership: the caller owns the tLine records, their rings and their curves; the records must
// live until the faces have been read. The engine owns every ssVertex (m_vertices), every ssEdge
// (m_edges) with the CLine2d of each input edge, and every ssFace (m_faces); it frees them in its
// destructor. Kernel objects are released through Free(), never deleted.
//
// Failure: the event loop reports nothing; an event that no longer applies is dropped and the run
// goes on. ExtractSkeleton returns false when the run leaves a vertex in the wavefront (other than
// those stopped at a finite maximum height), a face whose arcs do not close into one loop, or a
// node without a height; ExtractSkeletonClipped returns false when a node has no event edge or a
// face ends with no arcs or does not close. Either way the faces stay readable; callers treat
// false as an error.
//
// Tolerances: nearness is a squared 2-D distance against m_distEpsilon squared (the kernel's
// g_DistEpsilon when the engine is made); parallelism uses m_parallelEpsilon (1e-6, a sine).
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

#include <array>
#include <cfloat>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ormo/kernel/value_types.h"

namespace ormo {

class CCurve2d;
class CLine2d;
class CCurve3d;
class CPlane;

struct ssEdge;
struct ssFace;

namespace skeleton {
struct SplitFrame;
struct OppositeLines;
struct SplitEdge;
struct SplitRay;
struct SplitSearch;
}  // namespace skeleton

// One input edge record, made, filled and owned by the caller (fields in this order).
struct tLine {
  CCurve2d* curve = nullptr;  // the caller's curve of the edge; an arc (type 2) matters
  CCurve2d* outlineCurve =
      nullptr;                 // the outline curve the record was cut from (an arc for chords)
  CLine2d* segment = nullptr;  // owned: from the record's start point to its end point
  double angle = 45.0;         // slope angle, radians in (0, pi/2); 45.0 until set
  double auxValue = 0;         // the caller's own value, not read
  double edgeHeight =
      std::numeric_limits<double>::quiet_NaN();  // the caller's, not read; NaN = not set
  bool vertical = false;                         // the edge's face is vertical
  int loopIndex = -1;                            // outline loop of the record (0 = outer), not used
  bool arcConvex = true;       // for chords of an arc: see the arc term of the key biases
  int edgeIndex = -1;          // the caller's running number, not read
  bool perpendicular = false;  // collinear neighbours of this edge move perpendicular to it
};

// A wavefront vertex, a skeleton node, an event candidate or a queued event (fields in order).
struct ssVertex {
  CVec2<double> point;       // where the vertex was made, or where its event happens
  CVec3<double> point3d;     // placed after the event loop
  CVec2<double> bisector;    // unit direction of travel as the wavefront rises
  ssVertex* prev = nullptr;  // wavefront neighbours; for an event, its two vertices
  ssVertex* next = nullptr;
  ssEdge* leftEdge = nullptr;        // the wavefront edge that ends here
  ssEdge* rightEdge = nullptr;       // the wavefront edge that starts here
  ssEdge* eventEdge = nullptr;       // collapsing (edge), opposite (split) or left (height limit)
  ssVertex* sourceVertex = nullptr;  // for an event: the vertex whose event it is
  bool splitCreated = false;         // made by a split event
  ssVertex* splitEvent = nullptr;    // the split event record that made it
  bool convex = true;
  bool isNode = false;         // false only for the vertices of the input rings
  bool processed = false;      // left the wavefront; the placed flag after the loop
  double height = 0;           // event height: first key of the queue order
  double secondaryKey = -1.0;  // second key of the queue order
  int type = 1;                // 1 edge event, 0 split event, 3 height-limit event
};

// One wavefront edge (fields in order).
struct ssEdge {
  ssVertex* initialStart = nullptr;  // input vertices of an input edge; null on event edges
  ssVertex* initialEnd = nullptr;
  ssVertex* start = nullptr;  // current end vertices
  ssVertex* end = nullptr;
  tLine* source = nullptr;               // the input record (event edges take their input edge's)
  CLine2d* line = nullptr;               // the input edge's line, shared by every descendant edge
  CInterval<double> range;               // parameter interval of the edge on its line
  bool active = true;                    // part of the wavefront
  int ring = -1;                         // 0 outer ring, 1.. inner rings, -1 made by an event
  std::vector<ssVertex*> splitVertices;  // vertices that split events placed on the edge
};

using ssArc = std::pair<ssVertex*, ssVertex*>;

// A neighbour of a face across one of its arcs.
struct ssNeighbour {
  ssFace* neighbour = nullptr;
  ssArc arc;
};

// One output face per input edge (fields in order). Its arcs, chained end to end by their 3-D
// points, close the face's boundary; the first arc is the input edge in its own direction.
struct ssFace {
  std::vector<ssArc> arcs;
  CLine2d* line = nullptr;              // the input edge's line, owned by the edge
  std::vector<ssNeighbour> neighbours;  // non-vertical faces across an assigned arc
  tLine* source = nullptr;
};

class ssSkeleton {
 public:
  // ---- What the callers use ----
  ssSkeleton();
  ~ssSkeleton();
  ssSkeleton(const ssSkeleton&) = delete;
  ssSkeleton& operator=(const ssSkeleton&) = delete;

  // Adds the outer ring (ring index 0); it must come first: on an engine that already holds a
  // ring it adds nothing. A null or empty ring, or one with a record without a segment, adds
  // nothing.
  void AddOuterPolygon(std::vector<tLine*>* ring);
  // Adds a further ring (index = last ring + 1, or 1 on an empty engine); same rejections.
  void AddInnerPolygon(std::vector<tLine*>* ring);
  // 0 (default) or 1: with 1, a vertex between collinear edges next to a vertical face moves
  // perpendicular to them. Set before the run.
  void SetCollinearMode(int mode);
  // Full run up to maxHeight (DBL_MAX: to the end); false when the run did not finish (a
  // vertex left in the wavefront, a face that does not close, a node without a height), the
  // faces readable all the same.
  bool ExtractSkeleton(double maxHeight);
  // Run with every height capped at maxHeight; false when a node has no event edge or a face
  // ends with no arcs or does not close.
  bool ExtractSkeletonClipped(double maxHeight);

  // ---- State (members in order; m_faces is read by the callers) ----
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

  // ---- Engine stages (the engine's own files and its tests) ----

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
  bool IsEdgeEventValid(ssVertex* e);
  bool CollapseTriangle(ssVertex* e);
  bool HandleEdgeEventAtEndpoint(ssVertex* e);
  void HandleEdgeEventAtVertex(std::vector<ssVertex*> nearVertices, ssVertex* e);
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
  // QueueNewEvent into the events set aside.
  void QueueAside(ssVertex* e);
  // Queues v's events again when e, which no longer applies, was v's next event.
  void RequeueIfNext(ssVertex* v, const ssVertex* e);

  // skeleton_split.cpp
  void HandleSplitEvent(ssVertex* s);
  ssEdge* LocateSplitEdge(ssVertex* s);
  void ApplySplitEvent(ssVertex* s);
  void ApplySplitAtVertex(std::vector<ssVertex*> nearVertices, ssVertex* s);

  // skeleton_heights.cpp
  double HeightOverEdge(const ssVertex* v, const CVec2<double>& P) const;
  double DistanceToEventEdge(const ssVertex* v) const;
  CPlane* MakeEdgePlane(const ssEdge* E) const;
  bool ComputeHeights();
  void RefineOnVerticalPlanes(ssVertex* v);
  bool ComputeClippedHeights();
  bool PlaceVerticalFaceVertices();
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
  bool MakeSplitFrame(ssVertex* prev, ssVertex* v, ssVertex* next,
                      skeleton::SplitFrame& frame) const;
  static skeleton::OppositeLines MakeOppositeLines(const ssEdge* e);
  void TrySplit(const skeleton::SplitFrame& frame, ssVertex* prev, ssVertex* v, ssVertex* next,
                ssEdge* e, const skeleton::OppositeLines& opposite, std::vector<ssVertex*>& out);
  bool OppositeRunsBackwards(const CLine2d& outFull, const CLine2d& inFull,
                             const CLine2d& opposite) const;
  // True when the split point's parameter on v's ray lies clearly outside [lo, hi], for the
  // orientation of e's line given (1 forward, -1 reversed, 0 both).
  bool SplitParameterOutside(const skeleton::SplitFrame& frame, const ssVertex* v, const ssEdge* e,
                             const skeleton::OppositeLines& opposite, double lo, double hi,
                             double margin, int orientation) const;
  // skeleton_split_search.cpp (while InitEvents runs): the interval of v's ray that one split
  // trial's region test can pass (false when none), a floor under the height of any candidate
  // of the trial on it, and v's split candidates that can decide its event: the trials whose
  // floor lies clearly above the lowest candidate (`lowest` to start with, the lowest edge
  // candidate) are left out. The candidates come in the order SplitCandidates gives them; the
  // result is false when a trial was left out.
  std::unique_ptr<skeleton::SplitSearch> MakeSplitSearch() const;
  bool SplitRegion(const skeleton::SplitRay& ray, const skeleton::SplitEdge& opposite, double& lo,
                   double& hi) const;
  double SplitHeightFloor(const skeleton::SplitRay& ray, const skeleton::SplitEdge& opposite,
                          double lo, double hi) const;
  bool LowSplitCandidates(ssVertex* prev, ssVertex* v, ssVertex* next, double lowest,
                          std::vector<ssVertex*>& out);
  // Y: where the extended ray of v meets the opposite line.
  bool SplitPointOn(const skeleton::SplitFrame& frame, const ssVertex* v, const ssEdge* e,
                    const CLine2d& Lo, const CVec2<double>& Y, CVec2<double>& P) const;

  // The opposite lines of the input edges while InitEvents runs (empty otherwise).
  std::vector<skeleton::OppositeLines> m_opposites;
  // What the split search reads while InitEvents runs (empty otherwise).
  std::unique_ptr<skeleton::SplitSearch> m_splitSearchData;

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
  // The edge or height-limit events last queued as a vertex's next (one or two).
  std::unordered_map<const ssVertex*, std::array<const ssVertex*, 2>> m_nextEvents;
  // The split events of the initial pass.
  std::unordered_set<const ssVertex*> m_initialSplits;
  // Faces by their line (FaceOfLine): the first face of m_faces with that line.
  std::unordered_map<const CLine2d*, ssFace*> m_faceByLine;
};

// Deletes the caller's records of one ring (each releases its segment through Free) and frees
// the vector's storage; the records' curves stay the caller's.
void DestroyTLineVector(std::vector<tLine*>& ring);

}  // namespace ormo
