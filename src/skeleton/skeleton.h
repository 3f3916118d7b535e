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
// live until the faces have been read. The engine owns every ssVertex, every ssEdge with the
// CLine2d of each input edge, and every ssFace (m_faces); it frees them in its destructor.
// Kernel objects are released through Free(), never deleted.
//
// Failure: the event loop reports nothing; an event that no longer applies is dropped and the run
// goes on. ExtractSkeleton returns false when the run leaves a vertex in the wavefront (other than
// those stopped at a finite maximum height), a face whose arcs do not close into one loop, or a
// node without a height; ExtractSkeletonClipped returns false when a node has no event edge or a
// face ends with no arcs or does not close. Either way the faces stay readable; callers treat
// false as an error.
//
// Tolerances: nearness is a squared 2-D distance against the engine's distance tolerance squared
// (the kernel's g_DistEpsilon when the engine is made); parallelism uses 1e-6, a sine.
//
// The engine's stages and state live behind this face, in skeleton::Engine (skeleton_internal.h);
// ssSkeleton forwards to it and shows its faces.

#include <cfloat>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "ormo/kernel/value_types.h"

namespace ormo {

class CCurve2d;
class CLine2d;

struct ssEdge;
struct ssFace;

namespace skeleton {
class Engine;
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
  int type = kEdgeEvent;       // the kind of event, one of the three below (the third key)

  // The kinds of event in `type`. Their values order the queue among events of equal keys:
  // a split comes before an edge event, an edge event before a height-limit event.
  static constexpr int kSplitEvent = 0;
  static constexpr int kEdgeEvent = 1;
  static constexpr int kHeightLimitEvent = 3;
};

// One wavefront edge (fields in order).
struct ssEdge {
  ssVertex* initialStart = nullptr;  // input vertices of an input edge; null on event edges
  ssVertex* initialEnd = nullptr;
  ssVertex* start = nullptr;  // current end vertices
  ssVertex* end = nullptr;
  tLine* source = nullptr;  // the input record (event edges take their input edge's)
  // tan of the record's slope angle, set with `source`: the height gained per mm of distance
  // from the edge's line. The edge moves at 1/slope mm per unit of height.
  double slope = 1;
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

// The engine as its callers use it: rings in, one run, faces out.
class ssSkeleton {
 public:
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

  // The engine's stages and state, for the engine's own files and tests (skeleton_internal.h).
  skeleton::Engine& Stages() { return *m_engine; }
  const skeleton::Engine& Stages() const { return *m_engine; }

 private:
  // Declared before m_faces, which refers into it.
  std::unique_ptr<skeleton::Engine> m_engine;

 public:
  // The output faces of the run, one per input edge in ring order (the engine's own list).
  std::vector<ssFace*>& m_faces;
};

// Deletes the caller's records of one ring (each releases its segment through Free) and frees
// the vector's storage; the records' curves stay the caller's.
void DestroyTLineVector(std::vector<tLine*>& ring);

}  // namespace ormo
