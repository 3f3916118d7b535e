#pragma once

// Private helpers of the skeleton engine's files: kernel includes, the engine's fixed
// constants and a thin wrapper of the kernel's curve intersector.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "skeleton/skeleton.h"

namespace ormo {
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
  return angle < 0 ? angle + 2 * M_PI : angle;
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

}  // namespace skeleton
}  // namespace ormo
