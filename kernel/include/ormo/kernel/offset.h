#pragma once

// Planar offsetting: polygons and chains of lines and arcs moved by one signed distance per
// coedge, followed from no offset to the full one, with the topology changes on the way.
//
// Sign. A positive distance moves a coedge to the LEFT of its direction of travel, a negative
// one to the right; a line moves parallel, an arc stays concentric with radius R - s·d (s = +1
// counter-clockwise, -1 clockwise). On a valid polygon (outer loops counter-clockwise, holes
// clockwise) the region lies left of every coedge, so negative distances grow the region and
// positive ones shrink it. Distances are listed coedge by coedge, loop 0 first, then loop 1, ...
// Lengths in mm.
//
// The offset family. O(t), t in [0, 1], is the polygon whose coedges lie on their sources'
// carriers moved by t times their distances, consecutive coedges meeting at the intersection of
// their carriers (a sharp join, never a rounding arc; for a circle the intersection that
// continues the shared vertex). Where two consecutive carriers touch along one normal at the
// vertex V (collinear lines, tangent line and arc or arcs) and move with the same distance they
// stay joined at the point moving along that normal. Where they part instead, a connector is
// inserted: a new line from the end of the first to the start of the second, on the line
// through the point where they parted along the normal there, which it keeps (distance 0). A
// connector has no source; only lines are inserted. Tangent carriers with different distances
// that cross after the vertex are joined at the crossing ahead of the first coedge when the
// first moves further to the left, behind it otherwise. Carriers whose directions differ by
// less than g_ParallelEpsilon (sine) count as parallel. O(0) is the input; every polygon handed
// out is an exact member of the family (no re-approximation).
//
// Events: the values of t where the loops, their coedges or their sources change.
//   collapse: a coedge's length reaches 0; it is removed and its neighbours joined. Where the
//     neighbours run back over one carrier (a spike) the shorter one vanishes with it.
//   arc closing: an arc's radius falls to the length tolerance; it is removed and its neighbours
//     joined at its centre; a full circle alone in its loop removes the loop.
//   reversal: a line's length passes 0 between two carriers that stay parallel (same direction,
//     no join possible); the line stays, with its source, running the other way (its StartVt
//     exactly opposite). An arc never reverses: one that would is removed and a connector
//     takes its place.
//   parting: two consecutive carriers stop meeting (at t = 0+ for collinear or tangent joins
//     with different distances); a connector is inserted. A loop left with two coedges (the
//     others vanishing at the same time) whose carriers stop meeting is a lens of an arc and a
//     line or of two arcs that has closed: it vanishes instead.
//   contact (polygons only): a vertex reaches another coedge or vertex, or an arc touches
//     another coedge. The loops are cut at the crossings just past the contact and the
//     boundary of the region is kept: a vertex reaching the inside of a coedge of its own loop
//     splits that coedge into two pieces (both with its source) and the loop into two; a vertex
//     reaching a vertex cuts the loop into two without splitting a coedge; loops that touch
//     become one, each touched coedge cut into two pieces, a touched full circle becoming one
//     open arc; a pinched-off part with nothing inside disappears. An arc whose two ends come
//     round to meet (its sweep reaching a full turn) pinches its loop there: the arc becomes a
//     closed circle in a loop of its own and its neighbours are joined. Curves that only graze
//     (touch and part again) change nothing.
//   vanishing: every coedge of a loop vanishes, or its last arc closes; the loop is removed. When
//     the other coedges of a loop vanish and an arc's ends meet, the loop becomes one closed
//     circle.
// Events within 1e-6 of each other in t (or closer, for small distances) are performed
// together, and up to 3.2e-5 apart where nearly tangent carriers do not let them be performed
// one by one. A contact exactly at t = 1 is not performed. A configuration the kernel cannot
// resolve makes the call fail; it never hands out a wrong topology.
//
// Numbering of every polygon handed out. Each coedge counts as the input coedge it descends
// from (its source; a piece that does not hold its source's start counts after the piece that
// does, by position along the source); a connector counts just after the coedge before it.
// Coedges keep their order round the loop; a loop starts at its lowest-counting coedge. A loop
// keeps the place of an input loop when it holds the lowest-counting coedge of everything
// descending from that input loop (so after a split the part with the lowest source keeps the
// index, after a merge the merged loop takes the lower index); such loops come first, in input
// order, and the other loops follow in order of their lowest coedges; removed loops close up.
// Loop 0 always runs counter-clockwise: a clockwise loop (a hole split off the outline) that
// would come first gives its place to the first counter-clockwise loop, which moves to the front.
// A split outer loop leaves several counter-clockwise loops: an offset polygon need not be one
// outer loop with holes. The numbering depends only on the polygon's topology, so every entry
// point numbers one topology the same way.
//
// Failure (null result, nothing appended, nothing changed): null polygon or list; distance
// count other than the coedge count; a non-finite distance; a coedge that is neither a line nor
// an arc; an input that is not a valid polygon (a vertex on or within the tolerance of another
// coedge, crossing loops, a loop that does not bound the region like the others, a spike); an
// event the kernel cannot perform; for an input that passes IsValid(0x101F), a polygon to be
// handed out that does not (StepOffset_A, PolygonOffset: parts of a loop meeting at one point
// that the events did not cut apart); an unknown connect option; a step tolerance outside
// (0, 1].
// All-zero distances are not a failure. A zero-length coedge that shrinks vanishes at t = 0+
// (an interval starting at 0), it is not dropped from the numbering.
//
// Ownership. Every polygon, list, map and interval returned or appended is new and owned by the
// caller, and shares no curve with the input or with any other result: polygons and lists are
// released with Free(), maps and intervals are deleted. The inputs are never changed.

#include <utility>
#include <vector>

#include "ormo/kernel/export.h"

namespace ormo {

class CCurve2d;
class CCoedgeList;
class CPolygon;

// A coedge of a polygon: first = loop index, second = coedge index in the loop; (-1, -1) means
// none.
using CoedgeIndexStru = std::pair<int, int>;

// How consecutive offset coedges are connected. Only the sharp joins and line connectors of
// the family above exist; any other value makes the operation fail.
enum OffsetConnectOption : int {
  kOffsetConnectSharp = 0,
};

// The correspondence between the coedges of two polygons: an initial side (the polygon before
// an offset) and an offset side (the polygon after it). Each side holds, per loop, one record
// per coedge: a record of the initial side names the coedge of the offset side that
// corresponds to that initial coedge, a record of the offset side names the initial coedge.
//
// The maps made by the offsetting operations: an initial record names the coedge that comes
// from that coedge (for a split coedge the piece holding the image of its start vertex, or,
// when that piece vanished, the first surviving piece; (-1, -1) when it vanished); an offset
// record names the coedge it comes from (both pieces of a split coedge name it; a connector has
// (-1, -1)).
// A map filled by hand (for instance made by InitOneToOneMap and given only initial records)
// means only what was set: its other side keeps what InitOneToOneMap put there.
// Plain object: copied deeply, deleted (never released through Free), not reference counted.
class ORMO_KERNEL_API COffsetCoedgeMap {
 public:
  COffsetCoedgeMap();
  COffsetCoedgeMap(const COffsetCoedgeMap& other);
  COffsetCoedgeMap& operator=(const COffsetCoedgeMap& other);
  ~COffsetCoedgeMap();

  // Sizing. Both sides take the loop and coedge counts of the polygons (a null polygon gives
  // a side without loops); every record (-1, -1).
  void Resize(const CPolygon* initial, const CPolygon* offset);
  // The same from counts: one entry per loop, its coedge count.
  void Resize(const std::vector<int>& initialCounts, const std::vector<int>& offsetCounts);
  // Both sides sized like the polygon, every record (l, c) <-> (l, c).
  void InitOneToOneMap(const CPolygon* polygon);

  int InitLoopCount() const { return static_cast<int>(m_init.size()); }
  // Coedge count of loop l of the initial side; 0 out of range.
  int InitCoedgeCount(int loop) const;
  int OffsetLoopCount() const { return static_cast<int>(m_offset.size()); }
  int OffsetCoedgeCount(int loop) const;

  // Record setters: only the named record changes; false (nothing changed) out of range.
  // The initial-side record of coedge (loop, coedge).
  bool SetCOffsetCoedge(int loop, int coedge, const CoedgeIndexStru& record);
  // The offset-side record of coedge (loop, coedge).
  bool SetInitCoedge(int loop, int coedge, const CoedgeIndexStru& record);

  // The partner in the offset polygon of initial coedge (loop, coedge). True exactly when it
  // exists; otherwise index becomes (-1, -1) and the answer is false, also out of range.
  bool GetCOffsetCoedge(int loop, int coedge, CoedgeIndexStru& index) const;
  // The partner in the initial polygon of offset coedge (loop, coedge); as above.
  bool GetInitCoedge(int loop, int coedge, CoedgeIndexStru& index) const;

 private:
  std::vector<std::vector<CoedgeIndexStru>> m_init;
  std::vector<std::vector<CoedgeIndexStru>> m_offset;
};

// One interval [s, e] of the stepped offset (StepOffset_A) around one event or a cluster of
// events: s < t* < e for each of its events, except that an event at t = 1 ends its interval.
//
// Fields: s and e (fractions of the full offset, 0 <= s < e <= 1); w = e - s (the height
// fraction of the interval, copied by callers); the start polygon O(s) and the end polygon O(e);
// the start map and the end map. B denotes the polygon at the bottom of the gap below the
// interval: the input for the first interval, the end polygon of the interval before it
// otherwise. Both maps have B on their initial side: the start map has the start polygon on its
// offset side (the identity: the start polygon has B's loops and coedges in B's order), the end
// map the end polygon. So a coedge of the input passed through the end map of every interval in
// order lands in the final offset.
// Owns its two polygons and two maps: the destructor releases the polygons (Free) and deletes
// the maps, once. Not copyable.
class ORMO_KERNEL_API COffsetInterval {
 public:
  // Takes over the four objects (any may be null).
  COffsetInterval(double s, double e, double w, CPolygon* startPolygon, CPolygon* endPolygon,
                  COffsetCoedgeMap* startMap, COffsetCoedgeMap* endMap);
  COffsetInterval(const COffsetInterval&) = delete;
  COffsetInterval& operator=(const COffsetInterval&) = delete;
  ~COffsetInterval();

  double Start() const { return m_s; }
  double End() const { return m_e; }
  double Weight() const { return m_w; }
  CPolygon* StartPolygon() const { return m_startPolygon; }
  CPolygon* EndPolygon() const { return m_endPolygon; }
  // Queried with GetInitCoedge (identity on B).
  COffsetCoedgeMap* StartMap() const { return m_startMap; }
  // Queried with GetCOffsetCoedge: from B to the end polygon.
  COffsetCoedgeMap* EndMap() const { return m_endMap; }

 private:
  double m_s;
  double m_e;
  double m_w;
  CPolygon* m_startPolygon;
  CPolygon* m_endPolygon;
  COffsetCoedgeMap* m_startMap;
  COffsetCoedgeMap* m_endMap;
};

// The stepped offset: returns O(1) and appends one interval per event or cluster of events to
// intervals (without clearing it), in increasing order of s.
// Step tolerance tau (in t, in (0, 1]): an event at t* gets [t* - tau/2, t* + tau/2] clipped to
// [0, 1]; an event with 0 < t* < tau/2 starts at s = t*/2 instead (nothing vanishes in an
// interval that starts at 0); an event at t = 0+ (a connector or a vanishing zero-length coedge)
// starts at s = 0, and then the start polygon is the input itself. Brackets that overlap, or
// whose gap would be below tau, are merged into one interval. Where the topology before (after)
// the events cannot be evaluated at the bracket's start (end), because two carriers stop meeting
// for a moment there, the bracket widens into the gap by tau, 2 tau, 4 tau, ... as far as the gap
// allows. So the gaps between intervals, below the first and above the last, hold no event and
// are at least tau wide.
// The returned polygon has the loops and coedges of the last interval's end polygon with the
// same indices, or the input's when there is no interval (then the topology never changed on
// [0, 1]); it is empty, not null, when everything has vanished. Across a gap only the seam of a
// full circle may move. The length tolerance is g_DistEpsilon. Null on failure (see above).
ORMO_KERNEL_API CPolygon* StepOffset_A(CPolygon* polygon, const std::vector<double>& distances,
                                       std::vector<COffsetInterval*>& intervals,
                                       double stepTolerance);

// The full offset with one distance per coedge: out = O(1), the same polygon (geometry and
// numbering) as StepOffset_A gives, events included; the returned map has the input on its
// initial side and out on its offset side, the end maps of the events chained, with one
// difference: a coedge split at one event whose chosen piece vanishes at a later one names the
// first piece of it that survives (a chain of interval maps, which follows one piece, loses
// it), so that an input coedge names nothing exactly when no coedge of out comes from it.
// tolerance (mm) is the length below which points coincide, a coedge counts as vanished and a
// vertex touches a coedge (g_DistEpsilon when it is not positive); StepOffset_A's polygon is the
// one with tolerance g_DistEpsilon. All-zero distances give a copy and the identity map. Null when
// it fails, and out is null too.
ORMO_KERNEL_API COffsetCoedgeMap* PolygonOffset(CPolygon* polygon, CPolygon*& out,
                                                const std::vector<double>& distances,
                                                OffsetConnectOption option, double tolerance);
// The same with one distance for every coedge.
ORMO_KERNEL_API COffsetCoedgeMap* PolygonOffset(CPolygon* polygon, CPolygon*& out, double distance,
                                                OffsetConnectOption option, double tolerance);

// The offset of an open chain of lines and arcs by one distance: every curve moved by it, the
// first offset curve starting at the chain's start moved along its start normal and the last
// ending at its end moved along its end normal (ends neither extended nor trimmed), consecutive
// curves joined as in the family above; a curve that vanishes (collapse, closing arc) is
// removed and its neighbours joined, connectors are inserted where carriers part, lines
// reverse as above. The chain counts as open even when its ends meet, and crossings between
// curves that are not neighbours are kept (no contacts). An arc of a full turn (a circle, alone
// or between other curves) is offset like any arc: one concentric arc, its ends moved along the
// normals there. out is a new list running like the chain, possibly holding no coedge; the map
// has one loop per side (the list, out). Null when it fails (null or empty list, a curve that is
// neither line nor arc, an unknown option), and out is null too.
ORMO_KERNEL_API COffsetCoedgeMap* CoedgeListOffset(CCoedgeList* list, CCoedgeList*& out,
                                                   double distance, OffsetConnectOption option,
                                                   double tolerance);

// A new plan curve at signed distance d from curve (positive to the left), running the same
// way, or null when that is impossible. A line gives a line, an arc an arc (null when its
// radius would fall to g_DistEpsilon). A free-form curve (type 3) or an elliptical arc (type 4)
// gives a cubic B-spline (CNurbsCurve2d) over the base curve's parameter range, parameter t of
// the offset beside parameter t of the base, within CurveOffsetTolerance(size) of the true
// offset (size: the larger side of the curve's box plus |d|); null where 1 - d·k(t) <= 0
// somewhere (k the signed curvature, positive turning left: a cusp), or where the result
// crosses itself. Other curves give null.
ORMO_KERNEL_API CCurve2d* Curve2dOffsetWithoutSelfIntersect(const CCurve2d* curve, double d);

// The accuracy of the free-form offsets (mm) for a curve of the given size (mm): 1e-5 mm, or
// 1e-9 of the size where that is larger (1e-5 mm up to 10 m, 1e-2 mm at 10 km).
inline double CurveOffsetTolerance(double size) {
  const double relative = 1e-9 * size;
  return relative > 1e-5 ? relative : 1e-5;
}

}  // namespace ormo
