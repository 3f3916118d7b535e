#pragma once

// The offset-band slope engine behind EarthworkSlopeContext (ormo/earthwork_engine.h): the
// state of one slope request and the stages that run on it.
//
// The road of one connected polygon (BuildSlopeBody):
//   clone the polygon -> prepare it (degenerate loops, short curves, continuing neighbours)
//   -> vertex-on-edge check -> stepped offset intervals (with one finer retry)
//   -> no interval: frusta over the whole height
//   -> intervals: align circle seams, advance the index map, collect trimming planes,
//      assemble band by band (AssembleCheckedBody).
// The drivers wrap it in the builder chain (band engine, skeleton-based builder, union of
// stepped frusta) with the acceptance test, the final cut or the top-polygon scan.
//
// Geometry. Everything is expressed in `frame` (origin O, unit axes X, Y, Z): a 2-D point
// (x, y) of a polygon stands for O + x X + y Y, and a polygon at offset parameter t lies in the
// frame raised by t·height along Z (RaiseFrame). Band k spans the offset interval [s, e] of
// `intervals` (fractions of the full height): `bandFrameA` is the frame raised by s·height,
// `bandFrameB` by e·height, `bandHeight` = (e - s)·height, and its bottom and top polygons are
// the interval's start and end polygons. Between intervals lie gaps without topology events.
//
// Coedges are named by CoedgeKey (loop index, coedge index within the loop), the key of every
// table. The image of coedge k of an interval's start polygon in its end polygon goes through
// the interval's maps (IntervalImage). `slopes` stays parallel to the coedges of the working
// polygon: every step that deletes, merges or reorders coedges does the same to the values.
// `indexMap` maps each coedge of the caller's polygon to its current counterpart (working
// polygon while preparing, top polygon once advanced through the intervals), (-1, -1) for none;
// it is kept only while `buildMap` is set.
//
// Failure. A stage gives up by clearing `ok`; later stages test it at fixed points, and a cleared
// flag makes BuildSlopeBody return null, which sends the polygon to the next builder. Nothing
// records an error code.
//
// Ownership. The engine owns `workingPolygon`, `offsetPolygon` and `intervals` while
// BuildSlopeBody runs (released on every exit, unwinding included), the planes of `cutPlanes`
// until a driver returns, and `coedgeMap` until BuildSlopeWithCoedgeMap hands it out. It never
// owns the band polygons, `currentInterval` or the tag map. A body the engine releases loses its
// face tags (ReleaseBody).
//
// Members that the design gives the context as their first argument are members here. Files:
//   slope_context.cpp       construction, the public context, CleanupOffsetIntervals
//   slope_driver.cpp        drivers, acceptance, final cut, top polygon, BuildSlopeBody,
//                           AssembleCheckedBody, CutBodyByPlane
//   slope_tools.cpp         UniteBodies, SolveQuadratic, PointToFrameGlobal, RaiseFrame
//   polygon_preparation.cpp preparation, vertex-on-edge check, index-map upkeep,
//                           FindSupportingLines, IsLoopOnOneSide
//   offset_intervals.cpp    ComputeOffsetIntervals, HasSeparatedIntervals, IntervalImage,
//                           AlignIntervalSeams, AdvanceIndexMap
//   side_surfaces.h/.cpp    planes, cones and cylinders through edge curves (free functions)
//   frustum_bodies.cpp      frusta over event-free offsets: caps, edges, small corner arcs
//   frustum_side_faces.cpp  the side faces of a frustum and their surfaces
//   cut_planes.cpp          trimming planes at straight corners of the outer loop
//   union_fallback.cpp      the union of stepped frusta, the last builder of the chain
//   band_context.cpp        the current band: frames, images, band maps, surface tables
//   band_classification.cpp the events of a band's coedges, circle seams of a band
//   band_side_surfaces.cpp  the side and extra surfaces of a band
//   corner_seam_points.cpp  seam points at touching corners and circle changes
//   vanishing_seam_points.cpp seam points of vanishing and reversed coedges
//   corner_edges.h/.cpp     the corner edges of a band: dispatch, ordinary corners, circle
//                           seams, and the intersection helpers the corner builders share
//   corner_curve_tools.cpp  upward intersections, cuts, edges between and from points
//   vanishing_corners.cpp   corners of vanishing and circle-changing coedges
//   reshaped_corners.cpp    corners of reversed lines, inserted, split and touching coedges
//   band_assembly.cpp       the pass over gaps and bands, one band's steps, base and top faces
//   band_faces.cpp          a band's faces, bottom and corner edges, predicted top edges
//   band_face_loops.cpp     a band's side chains in order and the loops of its faces
//   gap_faces.cpp           the faces between bands
//   band_records.h          the records the band stages share (keys, states, tables)
//   skeleton_fallback.cpp   the skeleton-based builder as the chain's second builder

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

#include "earthwork_engine/band_records.h"

namespace ormo {

class CBrepBody;
class CCoedge;
class CCoedgeList;
class CCurve2d;
class CCurve3d;
class CFace;
class CLine2d;
class CPlane;
class CPolygon;
class CSurface;
class CSurfSurfIntersector;
struct CSurfSurfInt;
struct PlaneSlopeInput;

// A body is accepted from the band engine and the skeleton-based builder when its distance
// tolerance is at most this (mm).
inline constexpr double kAcceptedBodyTolerance = 1.0;

class SlopeEngine {
 public:
  explicit SlopeEngine(FaceTagMap* faceTags);
  SlopeEngine(const SlopeEngine&) = delete;
  SlopeEngine& operator=(const SlopeEngine&) = delete;
  // Empties the maps and vectors; releases no kernel object.
  ~SlopeEngine();

  // -------------------------------------------------------------------------------------------
  // State of the request (written by the stage that first needs a field before anything reads
  // it; BuildSlopeBody resets the polygon fields at each call).

  FaceTagMap* faceTags;                     // the owner's tag map; null records no tags
  CCoord3<double> frame;                    // the request frame
  double height = 0;                        // the full height H (mm)
  CPolygon* workingPolygon = nullptr;       // the engine's prepared clone of the polygon
  CPolygon* offsetPolygon = nullptr;        // the offset at the full height
  bool ok = false;                          // the success flag; cleared by a stage that gives up
  std::vector<double> slopes;               // one value per working-polygon coedge
  std::vector<COffsetInterval*> intervals;  // the stepped offset intervals, owned
  size_t intervalIndex = 0;                 // index of the interval being assembled
  COffsetInterval* currentInterval = nullptr;
  CCoord3<double> bandFrameA;             // the current band's bottom frame
  CCoord3<double> bandFrameB;             // its top frame
  CPolygon* bandBottomPolygon = nullptr;  // the current interval's start polygon (not owned)
  CPolygon* bandTopPolygon = nullptr;     // its end polygon (not owned)
  COffsetCoedgeMap* coedgeMap = nullptr;  // bottom-to-top map handed out with outputs
  double bandHeight = 0;                  // the current band's height (mm)
  CoedgeKeyMap cornerPartners;            // band corner partners
  CoedgeKeyMap touchPartners;             // band touch partners
  std::map<CoedgeKey, std::pair<CoedgeKey, CoedgeKey>> splitPieces;  // top pieces of a split
  std::map<CoedgeKey, CVec3<double>> seamPoints;  // where the side faces of a band meet
  CoedgeKeyMap indexMap;                          // caller's coedge -> current counterpart
  bool buildMap = false;                          // keep indexMap and coedgeMap up to date
  std::vector<CPlane*> cutPlanes;                 // trimming planes, owned until used

  // -------------------------------------------------------------------------------------------
  // Drivers (slope_driver.cpp; StepOffsetUnionFallback in union_fallback.cpp, TrySkeletonBuilder
  // in skeleton_fallback.cpp)

  CBrepBody* BuildSlopeWithFallbacks(const CCoord3<double>& frame, CPolygon* polygon,
                                     std::vector<double> slopes, double height);
  CBrepBody* BuildSlopeWithCoedgeMap(const CCoord3<double>& frame, CPolygon* polygon,
                                     std::vector<double> slopes, double height,
                                     CPolygon** topPolygon, COffsetCoedgeMap** coedgeMapOut);

  // The builder chain, one call site each. TryBandEngine and TrySkeletonBuilder return only an
  // accepted body (a rejected one is released there); the union's body is always accepted.
  CBrepBody* TryBandEngine(const CCoord3<double>& frame, CPolygon* polygon,
                           const std::vector<double>& slopes, double height);
  // With non-null outputs, an accepted body comes with a copy of the builder's top polygon and
  // its bottom-to-top map (both the caller's); without a body both stay null.
  CBrepBody* TrySkeletonBuilder(const CCoord3<double>& frame, CPolygon* polygon,
                                const std::vector<double>& slopes, double height,
                                CPolygon** topPolygon, COffsetCoedgeMap** indexMapOut);
  // StepOffsetUnionFallback, the union of stepped frusta over the caller's polygon (refilling
  // indexMap with buildMap), is declared with its stages below.

  // Tolerance at most kAcceptedBodyTolerance (a NaN tolerance is not accepted).
  static bool IsAcceptedBody(const CBrepBody* body);
  // The final cut: each collected plane, widened by the body's box diagonal, keeps the body's
  // part on its negative side when that part exists and is not empty. Releases every plane.
  void CutByCollectedPlanes(CBrepBody*& body);
  // Releases every plane of cutPlanes and empties the list.
  void ReleaseCutPlanes();
  // A copy of the last face on a plane whose normal is +-frame.Z and that lies at height
  // (measured along frame.Z from the frame's origin); null when there is none.
  static CPolygon* FindTopPolygon(const CBrepBody* body, const CCoord3<double>& frame,
                                  double height);
  // Reflects the body in the frame's XY plane (a rigid motion with a reflection: still valid).
  static bool MirrorInFramePlane(CBrepBody* body, const CCoord3<double>& frame);
  // For each entry (l, c) -> (l', c') of indexMap, coedgeMap's record of input coedge (l, c)
  // becomes (l', c').
  void WriteIndexMapToCoedgeMap();
  // Erases the body's face tags, releases it and nulls the pointer.
  void ReleaseBody(CBrepBody*& body);

  // Band engine (slope_driver.cpp): null when it gives up.
  CBrepBody* BuildSlopeBody(const CCoord3<double>& frame, CPolygon* polygon,
                            const std::vector<double>& slopes, double height);
  // The body over the offset when it has no interval, and over the intervals otherwise.
  CBrepBody* BuildEventFreeBody();
  CBrepBody* BuildBandBody();
  // Assembles a new body band by band, then checks and merges it.
  CBrepBody* AssembleCheckedBody();
  // The checks after the assembly: with IsValid(0x1001) the surfaces are shrunk to their faces
  // and the tolerance computed; a body failing IsValid(0x101F) is released (null); otherwise a
  // copy with merged faces and edges replaces it when that copy is still valid.
  CBrepBody* FinishAssembledBody(CBrepBody* body);
  // Deletes every interval, empties the list and releases the offset polygon.
  void ReleaseOffsetResults();

  // See EarthworkSlopeContext::CutBodyByPlane.
  void CutBodyByPlane(CBrepBody*& body, const CPlane* plane, bool keepSide);

  // -------------------------------------------------------------------------------------------
  // Polygon preparation (polygon_preparation.cpp). The steps take the polygon and its values
  // explicitly (the working polygon and `slopes` in BuildSlopeBody); with buildMap they keep
  // indexMap up to date.

  // Steps 1 to 3 on the working polygon and `slopes`.
  void PrepareWorkingPolygon();
  // Removes loops that are not counter-clockwise and enclose less than g_DistEpsilon (mm^2).
  void RemoveDegenerateLoops(CPolygon* polygon, std::vector<double>& values);
  // Absorbs a curve shorter than 0.1 mm into the following line longer than 0.1 mm (the line
  // keeps its value); the closing pair (last, first) is not examined.
  void AbsorbShortCurves(CPolygon* polygon, std::vector<double>& values);
  // Merges neighbours that continue each other and carry equal values (within g_AngleEpsilon),
  // the closing pair included.
  void MergeContinuingCurves(CPolygon* polygon, std::vector<double>& values);
  // The merger that decides which neighbours continue each other: lines and arcs, g_DistEpsilon,
  // g_AngleEpsilon, tangents checked, no closing merge, no zero-length absorption.
  static CurveMergeOption ContinuingCurvesOption();
  // Clears ok when a coedge start lies strictly inside another (or its own) curve.
  void CheckVertexOnEdge();

  // Index map upkeep: values change, keys never.
  // Inserts (l, c) -> (l, c) for each coedge of the polygon; existing keys keep their values.
  static void InitIndexMap(const CPolygon* polygon, CoedgeKeyMap& map);
  void UpdateMapForDeletedCurve(int loop, int index);
  void UpdateMapForDeletedLoop(int loop);
  // wrap false: coedge index + 1 merged into index; true: the last coedge `index` merged into 0.
  void UpdateMapForMergedCurve(int loop, int index, bool wrap);

  // -------------------------------------------------------------------------------------------
  // Offset intervals (offset_intervals.cpp)

  // offsetPolygon and intervals from the stepped offset of the working polygon at step 0.001,
  // retried at 0.0001 when two intervals touch; clears ok when they still touch.
  void ComputeOffsetIntervals();
  // Puts the seam of every full circle of the offset polygons at the seam (or the middle) of
  // the curve below it, inside each interval and across the gap above it.
  void AlignIntervalSeams();
  // The same from interval `first` on; with openArcs false only full circles over full
  // circles are aligned (inside each interval and across each gap).
  void AlignSeamsFrom(size_t first, bool openArcs);
  // Moves every value (l, c) of map to what end map M records for initial coedge (l, c); each
  // entry moves once; values that M does not know (such as (-1, -1)) stay.
  static void AdvanceIndexMap(CoedgeKeyMap& map, const COffsetCoedgeMap& endMap);

  // -------------------------------------------------------------------------------------------
  // Frusta (frustum_bodies.cpp, frustum_side_faces.cpp)
  //
  // A frustum joins a bottom polygon B in frame's XY plane to a top polygon T of the same loops
  // and coedges (loop i to loop i, coedge j to coedge j, a line to a line and an arc to a
  // concentric arc) in the plane raised by the height: B's offset without topology events.
  // Coedge k = off_i + j counts loop by loop (off_i coedges before loop i, n_i in it, N in
  // all). Faces: 0 the bottom, 1 the top, 2 + k the side over coedge k. Edges: k the bottom
  // edge of coedge k, N + k its top edge, 2N + k the lateral edge at its start (running up).
  // A side face's loop is its bottom edge (forward), the lateral edge at its end (up), its top
  // edge (backward) and the lateral edge at its start (down), at positions 0 to 3. Each face
  // gets its tag (1 bottom, 2 top, 4 side) under the body being built; the tag map is cleared
  // for each frustum.

  // The union of the frusta of the connected pieces of bottom and top (the kernel's pieces,
  // paired by order), top lying at height; with simplifySmallArcs, small corner arcs of the
  // bottom become chords first. Pieces whose frustum fails are left out; null when none is
  // made. The inputs are not changed; the pieces' tags go with the pieces. *complete (when
  // given) tells whether every piece's frustum was built.
  CBrepBody* BuildFrustumBodies(const CCoord3<double>& frame, CPolygon* bottom, CPolygon* top,
                                double height, bool simplifySmallArcs, bool* complete = nullptr);
  // One frustum, checked (IsValid 0x101F after the surfaces are shrunk); null when the
  // polygons do not correspond, a side surface cannot be made or the body is invalid.
  CBrepBody* BuildFrustumBody(const CCoord3<double>& frame, CPolygon* bottom, CPolygon* top,
                              const double& height);
  // Replaces bottom's small corner arcs (FindSmallCornerArcs) by their chords, in place, and
  // returns the top polygon offset anew from the changed bottom by the distances of the old
  // pair (caller releases it); null, bottom unchanged, when there is no small corner arc.
  CPolygon* SimplifySmallCornerArcs(CPolygon* bottom, CPolygon* top);
  // The face on frame's XY plane (normal -Z outward) bounded by the polygon's loops, its
  // coedges bound to edges 0 ... in global order; the plane is trimmed to the loops' box.
  void AddPolygonBaseFace(const CCoord3<double>& frame, CBrepBody* body, CPolygon* polygon);
  // The same on topFrame's XY plane facing up, bound to edges N ....
  void AddFrustumTopFace(const CCoord3<double>& topFrame, CBrepBody* body, CPolygon* top);
  // The bottom and top edges over the polygons' curves, on the planes of faces 0 and 1.
  void AddFrustumBottomEdges(CBrepBody* body, CPolygon* bottom);
  void AddFrustumTopEdges(CBrepBody* body, CPolygon* top);
  // The lateral edges: straight where both sides are planes, where the coedge after the
  // corner is short at both ends, for a one-coedge loop and where a cone's ruling meets a
  // plane; otherwise the intersection of the two side surfaces, whose parameter curves then
  // replace the lateral coedges' straight ones.
  void AddFrustumLateralEdges(const CCoord3<double>& frame, const CCoord3<double>& topFrame,
                              CBrepBody* body, CPolygon* bottom, CPolygon* top);
  // The curve of the lateral edge from Pb up to Pt between side faces before and after: the
  // first branch of their surfaces' intersection running between the two points (within
  // 0.5 mm), else the straight line. A branch found also sets the lateral coedges' pcurves.
  CCurve3d* IntersectLateralEdge(CSurfSurfIntersector& intersector, CBrepBody* body, int before,
                                 int after, const CVec3<double>& Pb, const CVec3<double>& Pt);

  // The side faces in global coedge order, tag 4 after each; false when a surface cannot be
  // made (nothing after that face is added).
  bool AddFrustumSideFaces(const CCoord3<double>& frame, CBrepBody* body, CPolygon* bottom,
                           CPolygon* top, const double& height);
  // The planar side face of line coedge (loop, coedge); false for a degenerate plane.
  bool AddFrustumPlaneSideFace(const CCoord3<double>& frame, const CCoord3<double>& topFrame,
                               CBrepBody* body, int loop, int coedge, CPolygon* bottom,
                               CPolygon* top);
  // The cylindrical or conical side face of arc coedge (loop, coedge); false without surface.
  bool AddFrustumArcSideFace(const CCoord3<double>& frame, CBrepBody* body, int loop, int coedge,
                             CPolygon* bottom, CPolygon* top, const double& height);
  // The cylinder (equal radii) or cone through the bottom and top arcs of (loop, coedge), its
  // base arc about (0, 0) covering both; corners receives the (u, v) of the bottom start,
  // bottom end, top start and top end corners. Null when there is no such surface.
  CSurface* MakeFrustumCylinderSurface(const CCoord3<double>& frame, int loop, int coedge,
                                       CPolygon* bottom, CPolygon* top, const double& height,
                                       CVec2<double> corners[4]);
  CSurface* MakeFrustumConeSurface(const CCoord3<double>& frame, int loop, int coedge,
                                   CPolygon* bottom, CPolygon* top, const double& height,
                                   CVec2<double> corners[4]);
  // The face's loop of four straight parameter lines through the corners (B0, B1, T0, T1),
  // numbered as the side face of (loop, coedge).
  void AddSideFaceQuadLoop(CFace* face, const CVec2<double> corners[4], int loop, int coedge,
                           CPolygon* bottom);

  // -------------------------------------------------------------------------------------------
  // Trimming planes (cut_planes.cpp)
  //
  // The chained counterpart of a working-polygon coedge is the coedge of the offset polygon
  // reached by passing it through the end map of every interval in list order; the chain stops
  // at the first step that has no partner.

  // Appends to cutPlanes the slope plane of each supporting line of the outer loop (through its
  // bottom line and its top counterpart) whose top line is a line running the same way and has
  // a top neighbour reaching across its carrier. Nothing without intervals.
  void CollectCutPlanes();
  // Whether the corner data of outer-loop coedge key (its neighbours and their counterparts)
  // exist and pass the checks: no counterpart runs against its bottom line, and no level edge
  // before a widening one has a successor that moved on in the top loop. neighboursOnLeft
  // (set false by the caller) tells, for a top line, whether both top neighbours lie wholly on
  // its left or on it.
  bool CheckCutCorner(const CoedgeKey& key, bool& neighboursOnLeft);
  // The chained counterpart of k; false (counterpart (-1, -1)) without one.
  bool ChainedCounterpart(const CoedgeKey& k, CoedgeKey& counterpart) const;

  // -------------------------------------------------------------------------------------------
  // Slopes down to an inclined bottom plane (bottom_plane_slopes.cpp; the traces, the direct
  // body and the free helpers in bottom_plane_slopes.h). Each builder takes one loop turned
  // counter-clockwise with a pointer to its first angle (radians from the vertical, one per
  // coedge; kept false for a loop that was reversed, whose angles are used negated and in
  // reverse order). The caller's angles and plane are never written. Null when the polygon has
  // not one loop or the body cannot be made; no tags are recorded.

  // Between the bottom plane and the level topLevel: traced at the top, then the stepped-offset
  // slope from the outline traced at lowLevel (below the plane) cut back by the plane, or the
  // body from the side surfaces.
  CBrepBody* BuildSlopeToPlaneGeneral(const CCoord3<double>& frame, CPolygon* polygon,
                                      const CPlane& bottomPlane, double lowLevel, double topLevel,
                                      const double* angles, bool kept);
  // A convex loop of lines: a box cut by the slope and corner planes, the plane and the level.
  CBrepBody* BuildSlopeToPlaneConvex(const CCoord3<double>& frame, CPolygon* polygon,
                                     const CPlane& bottomPlane, double topLevel,
                                     const double* angles, bool kept);
  // The angles in working order, the loop cleaned (continuing curves of equal angles merged),
  // the plane turned to face up and the loop projected onto it along its normal. False when the
  // polygon has not one loop, an angle is not finite or the projection fails.
  bool PrepareSlopeToPlane(const CCoord3<double>& frame, const CPolygon* polygon,
                           const CPlane& bottomPlane, const double* angles, bool kept,
                           PlaneSlopeInput& in);
  // Traces the low outline (filling the maps) and tells whether the stepped offset from it up to
  // topLevel keeps every base edge: false for no low outline or an edge whose coedge the end
  // maps of the intervals, chained in order, lose; true without intervals or offset.
  bool CheckOffsetKeepsAllEdges(const CCoord3<double>& frame, const CPlane* plane,
                                const CPolygon* projected, CPolygon* lowOutline, double lowLevel,
                                double topLevel, const std::vector<double>& S,
                                std::vector<int>& edgeOf, std::vector<int>& coedgeOf);
  // The ordinary slope from the low outline up to topLevel (BuildSlopeWithFallbacks), kept above
  // the caller's plane, trimmed by the slope planes of supporting edges where the low outline
  // reaches past them, faces and edges merged.
  CBrepBody* BuildSteppedSlopeToPlane(const CCoord3<double>& frame, const CPlane& bottomPlane,
                                      const PlaneSlopeInput& in, CPolygon* low, double lowLevel,
                                      double topLevel, const std::vector<int>& edgeOfLow,
                                      const std::vector<int>& coedgeOfLow);

  // -------------------------------------------------------------------------------------------
  // Union of stepped frusta (union_fallback.cpp)

  // The stack over the stepped offset of the caller's polygon with the caller's values (step
  // 0.001, no retry): StackOffsetFrusta on its results, which are released on every path. Null
  // when the polygon and values do not match or the result fails IsValid(0x101F).
  CBrepBody* StepOffsetUnionFallback(const CCoord3<double>& frame, CPolygon* polygon,
                                     std::vector<double> slopes, double height);
  // The stack on given offset results (list and offset stay the caller's; the list is merged in
  // place): one frustum over the whole height without intervals; otherwise, with buildMap,
  // indexMap advanced through every end map, the close intervals merged and the frusta stacked
  // between the intervals. Null when a frustum cannot be built whole or a union fails.
  CBrepBody* StackOffsetFrusta(const CCoord3<double>& frame, CPolygon* polygon, CPolygon* offset,
                               std::vector<COffsetInterval*>& list, double height);
  // BuildFrustumBodies with small arcs simplified, or null unless every piece was built.
  CBrepBody* BuildCompleteFrusta(const CCoord3<double>& frame, CPolygon* bottom, CPolygon* top,
                                 double height);
  // Merges each interval with the next when the gap between them is below 0.001 or a polygon
  // facing the gap is empty: [a.s, b.e] over copies of a's start and b's end polygon, with a's
  // maps copied. Then neighbours that continue each other in the polygons on both sides of a
  // gap become one curve on both. The list's intervals are deleted or moved into the new list.
  void MergeCloseIntervals(std::vector<COffsetInterval*>& list);

  // -------------------------------------------------------------------------------------------
  // The current band (band_context.cpp)
  //
  // A band spans the interval intervals[intervalIndex] = [s, e]. Its bottom polygon (the
  // interval's start polygon) lies in bandFrameA, its top polygon (the end polygon) in
  // bandFrameB. The image of a bottom coedge is the top coedge that comes from the same coedge
  // of the polygon below the gap under the band (IntervalImage); the band coedge of a top
  // coedge is the reverse (IntervalBandCoedge). The band maps (cornerPartners, touchPartners,
  // splitPieces, seamPoints) hold the current band's entries only. A seam point is present or
  // absent: a step that needs the seam point of a key without one gives up (clears ok).

  // Makes intervals[intervalIndex] the current band: its frames raised by s·height and
  // e·height, its polygons and its height (e - s)·height. An index without an interval leaves
  // no band (null interval and polygons) and clears ok.
  void SetBandFrames();
  // A current interval with both polygons.
  bool HasBand() const;
  // The image of bottom coedge k in the top polygon; false (image (-1, -1)) without one or
  // without a band.
  bool BandImage(const CoedgeKey& k, CoedgeKey& image) const;
  // The seam point of k (world coordinates), or null when none was recorded.
  const CVec3<double>* FindSeamPoint(const CoedgeKey& k) const;
  // Records p under k unless k holds a point already (the first point stays).
  void RecordSeamPoint(const CoedgeKey& k, const CVec3<double>& p);
  // Empties cornerPartners, touchPartners, splitPieces and seamPoints.
  void ClearBandMaps();

  // -------------------------------------------------------------------------------------------
  // Band coedge classification (band_classification.cpp)
  //
  // Each coedge of the band's bottom polygon gets the event at its start vertex (cornerKind,
  // the vertex shared with its predecessor) and on itself (edgeKind); the kCorner... and
  // kEdge... constants below name the values. The steps of the band choose their case by
  // them. Partners go to the band maps.

  // cornerKind of every bottom coedge, in loop and coedge order (cornerPartners for 1 and 2).
  void ClassifyBandCorners(CoedgeStateMap& coedgeStates);
  // The touch rules for a corner whose images are not one inserted coedge apart: 0 for
  // adjacent images, 4 or 2 (with its partner) for a vertex touch, else 0.
  void ClassifyCornerTouch(const CoedgeKey& key, int& kind);
  // Whether key's start vertex touches another coedge of its loop: kind 1 inside it (other is
  // that coedge), kind 0 near one of its ends or for a full-circle change.
  bool FindVertexTouch(const CoedgeKey& key, int& kind, CoedgeKey& other);
  // edgeKind of every bottom coedge (splitPieces and touchPartners for 3). Clears ok and stops
  // at a coedge vanishing in a band that starts at the base, a reversed coedge that is not a
  // reversed line, and a line stretched by more than 10% into another loop.
  void ClassifyBandCoedges(CoedgeStateMap& coedgeStates);
  // Exactly one of key's curve and its image's curve is a full circle (IsOneFullCircle).
  bool IsFullCircleChange(const CoedgeKey& key) const;
  // a is an arc and exactly one of a (span above 2 pi r - g_DistEpsilon) and b (an arc with a
  // span above (2 pi - g_AngleEpsilon) r) is a full circle; false when either is null.
  static bool IsOneFullCircle(const CCurve2d* a, const CCurve2d* b);
  // Every coedge of loop `loop` of the bottom polygon vanishes (edgeKind 1); true for a loop
  // without coedges. Missing entries are added as (0, 0).
  bool IsCollapsingLoop(CoedgeStateMap& coedgeStates, int loop) const;
  // Puts the seam of the full-circle image of a circle-changing coedge at its seam point, then
  // the seams of full circles that stay full, from the current interval up to the offset
  // polygon, at the seams below them.
  void AlignCircleSeams(CoedgeStateMap& coedgeStates);
  // The side surface of every circle-changing coedge made anew between its curve and its image
  // (after AlignCircleSeams); clears ok when one cannot be made.
  void RebuildCircleSurfaces(CoedgeStateMap& coedgeStates, SurfaceTable& sideSurfaces);

  // -------------------------------------------------------------------------------------------
  // Band side surfaces (band_side_surfaces.cpp)

  // The side surface of every bottom coedge that has a face in the band, and the extra
  // surfaces in front of inserted corners and above reversed lines; the seam points of
  // vanishing and reversed coedges on the way. Surfaces are stored by StoreSurface (the
  // tables own them). Clears ok, and returns, when a surface cannot be made or a seam point
  // it needs is absent.
  void BuildBandSideSurfaces(CoedgeStateMap& coedgeStates, SurfaceTable& sideSurfaces,
                             SurfaceTable& extraSurfaces);

  // -------------------------------------------------------------------------------------------
  // Seam points (corner_seam_points.cpp, vanishing_seam_points.cpp)

  // The seam points of splitting coedges touched by a vertex (cornerKind 2, recorded under the
  // split coedge) and of circle-changing arcs at a touch (cornerKind 4 with edgeKind 6), from
  // the band's side surfaces. Clears ok when a corner curve or a surface it needs is missing.
  void ComputeCornerSeamPoints(CoedgeStateMap& coedgeStates, SurfaceTable& sideSurfaces);
  // The highest point, along frame.Z, of the last curve longer than the bottom polygon's
  // tolerance in which S1 and S2 meet; point stays as it was without one.
  void HighestCornerPoint(const CSurface* S1, const CSurface* S2,
                          std::optional<CVec3<double>>& point) const;
  // Both planes, with unit normals at most g_DistEpsilon apart (positions not compared).
  static bool IsCodirectionalPlanePair(const CSurface* S1, const CSurface* S2);

  // The point where the face of vanishing coedge k (edgeKind 1) closes, from the gap below
  // the band (whose bottom is the previous interval's end polygon, or workingPolygon for the
  // first interval) and from the faces of its neighbours; nothing recorded where no rule
  // gives a point.
  void ComputeVanishingSeamPoint(CPolygon* workingPolygon, const CoedgeKey& k);
  // The point where reversed line k (edgeKind 2) pinches: where its two corner curves meet.
  // Nothing for a coedge that is not a reversed line or whose corner curves do not meet;
  // clears ok when a neighbour has no image or its side surface cannot be made.
  void ComputeReversedLineSeamPoint(const CoedgeKey& k);
  // The 2-D curve placed in frame raised by t·height: a CLine3d for a line, a CArc3d for an
  // arc; null for other curves. The caller releases it.
  static CCurve3d* LiftCurveToHeight(const CCoord3<double>& frame, const CCurve2d* curve, double t,
                                     double height);
  // The cases of a vanishing coedge k whose neighbours both have images; below is k's curve at
  // the bottom of the gap under the band, at parameter sBelow. X is set where a point is found.
  // An arc: where the corner curve of the neighbours' faces reaches up to the band's top.
  void ArcBetweenNeighbours(const CoedgeKey& k, std::optional<CVec3<double>>& X) const;
  // A line whose only neighbour is both prev and next: where its own slope plane, continued
  // from the gap below, meets the neighbour's face.
  void LineInTwoCoedgeLoop(const CoedgeKey& k, const CCurve2d* below, double sBelow,
                           std::optional<CVec3<double>>& X) const;
  // A line: where the corner curve of the neighbours' faces pierces its own slope plane.
  void LineBetweenNeighbours(const CoedgeKey& k, const CCurve2d* below, double sBelow,
                             std::optional<CVec3<double>>& X) const;

  // -------------------------------------------------------------------------------------------
  // Band corner edges (corner_edges.cpp: the dispatch, the ordinary corner, the seam of a
  // circle; corner_curve_tools.cpp; vanishing_corners.cpp: faces that end inside the band;
  // reshaped_corners.cpp: reversed lines, inserted, split and touching coedges)
  //
  // A corner edge is where two of the band's side or extra faces meet between its bottom and
  // top polygon: a space curve with a parameter curve on each face. The corner at the start
  // vertex of bottom coedge k lies between the face of the coedge before k and that of k.
  // Points: P is the start of k's curve placed in bandFrameA, Q the start of its image's curve
  // placed in bandFrameB, X a seam point (world coordinates). The corner tolerance is the
  // larger DistEpsilon of the band's two polygons. Surfaces come from the band's tables; a
  // corner whose surface is missing, or whose curves cannot be made, gets no record (the face
  // and edge step fails the band there). Under one key the edge that closes a face (apex,
  // seam, the edge between the neighbours of a vanished face) goes in before the corner edge.
  // Intersection lists are released on every path, exceptions included.

  // Every corner edge of the band, loop by loop and coedge by coedge, each corner handed to
  // its builder by the states of the coedge and its neighbours. Stops, with ok cleared, when
  // a split-edge corner fails; records filed so far stay.
  void BuildBandCornerEdges(CoedgeStateMap& coedgeStates, const SurfaceTable& sideSurfaces,
                            const SurfaceTable& extraSurfaces, CornerRecordMap& cornerRecords,
                            CornerPairMap& cornerPairs, CrossRecordMap& crossRecords);
  // The corner at the start of coedge key of the bottom polygon: the curve in which the faces
  // of its previous coedge and of key meet that passes through P (oriented to start there),
  // or the straight edge P -> Q when the faces do not meet in a curve. Q absent: no straight
  // edge.
  static void BuildOrdinaryCornerEdge(const CPolygon* bottomPolygon, const CoedgeKey& key,
                                      const SurfaceTable& sideSurfaces,
                                      CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                      const std::optional<CVec3<double>>& Q, double tol);
  // The seam P -> Q of a loop that is one full circle at both ends of the band: used twice by
  // its face, on u = EndU and on u = StartU of its surface.
  static void BuildCircleSeamEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                  CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                  const CVec3<double>& Q);

  // Corner curve tools (corner_curve_tools.cpp). The outputs of each start empty.
  // The curve where S1 and S2 meet that rises along frame.Z (the first kind-0 curve that does
  // not start level, reversed when it starts downwards); where they meet in no curve, the
  // start-U line of S2 from its V start to its V end. Empty when every curve starts level.
  void IntersectSideSurfacesUpward(const CSurface* S1, const CSurface* S2,
                                   CornerEdgeCurves& out) const;
  // Cuts the three curves at the point nearest to X: keepStart keeps the part before X, else
  // the part after it (the pcurves at X's parameters on S1 and S2). Empty curves stay empty.
  static void CutCornerEdgeAtPoint(const CSurface* S1, const CSurface* S2, CornerEdgeCurves& edge,
                                   const CVec3<double>& X, bool keepStart);
  // The edge A -> B on S1 and S2: the line with projected pcurves when both are planes, else a
  // curve where they meet that joins A and B (within tol), else the straight edge.
  static void BuildCornerEdgeBetweenPoints(const CSurface* S1, const CSurface* S2,
                                           CornerEdgeCurves& out, const CVec3<double>& A,
                                           const CVec3<double>& B, double tol);
  // Files under keyB the edge from A upward where the faces of keyA and keyB meet (the curve
  // that starts or ends at A, else the part above A, along frame.Z, of a curve through A), or
  // for keyA = keyB the seam of that surface from A to its top; at most one record.
  void BuildCornerEdgeFromPoint(CoedgeKey keyA, const CoedgeKey& keyB,
                                const SurfaceTable& sideSurfaces, CornerRecordMap& cornerRecords,
                                const CVec3<double>& A, double tol) const;

  // The piece above A, along frame.Z, of the first kind-0 curve of results that passes
  // within tol of A, oriented to start at A (curves on S1 and S2).
  void PickCurveAbovePoint(const CSurface* S1, const CSurface* S2, const CSurfSurfInt* results,
                           const CVec3<double>& A, double tol, CornerEdgeCurves& out) const;

  // Faces that end inside the band (vanishing_corners.cpp).
  // Vanishing coedge key with seam point X: the corner edge P -> X; where the face closes below
  // the band's top, the edge from X upward between its neighbours (under the next coedge); an
  // apex record where the face is a cone that closes at its apex.
  void BuildCornerAtVanishingEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                  CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                  const CVec3<double>& X, double tol);
  // Circle-changing coedge key: the corner edge through P (or the point where the faces
  // touch), preceded by the seam of the circle where that edge stops below the surface's top.
  // Nothing when both faces are planes.
  void BuildCornerAtCircleChange(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                 CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                 double tol);
  // The coedge after a circle-changing one: the corner edge through P, preceded, where the
  // circle's face ends below the top, by the edge above it between the coedge before the
  // circle and key.
  void BuildCornerAfterCircleChange(const CPolygon* bottomPolygon, const CoedgeKey& key,
                                    const SurfaceTable& sideSurfaces,
                                    CornerRecordMap& cornerRecords, const CVec3<double>& P);

  // Outlines that change more than by the offset (reshaped_corners.cpp).
  // Reversed line key: the corner edge P -> X, and the pair of edges from X to the two ends of
  // its image around its extra face.
  void BuildCornerAtReversedEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                 const SurfaceTable& extraSurfaces, CornerRecordMap& cornerRecords,
                                 CornerPairMap& cornerPairs, double tol);
  // A new top coedge begins at key's start vertex: the straight pair from P to its two ends.
  void BuildCornerAtInsertedTopEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                    const SurfaceTable& extraSurfaces, CornerPairMap& cornerPairs,
                                    const CVec3<double>& P);
  // Splitting coedge key touched by splitting coedge K: the upward corner edge, and the cross
  // edge with K's face from its lowest point on. False, with ok cleared, when K does not split
  // or that lowest point cannot be found.
  bool BuildCornerAtSplitEdge(const CoedgeKey& key, const CoedgeStateMap& coedgeStates,
                              const SurfaceTable& sideSurfaces, CornerRecordMap& cornerRecords,
                              CrossRecordMap& crossRecords);
  // key's start (or end) vertex runs into splitting coedge K: the corner edge (cut below K's
  // seam point at the start) and the cross edge with K's face above that point.
  void BuildCornerAtTouchingVertex(const CoedgeKey& key, const CoedgeStateMap& coedgeStates,
                                   const SurfaceTable& sideSurfaces, CornerRecordMap& cornerRecords,
                                   CrossRecordMap& crossRecords);

  // -------------------------------------------------------------------------------------------
  // Band assembly (band_assembly.cpp, band_faces.cpp, band_face_loops.cpp, gap_faces.cpp)
  //
  // The body rises from the working polygon at height 0 to the offset polygon at height H in
  // one pass: face 0 (the base), then gap k and band k alternately (gap k below interval k, the
  // gap above the last interval last; a gap of no height is skipped), then the top face.
  // Faces and edges are numbered in creation order from 0, and each step creates them in a
  // fixed order so that the numbers the steps predict hold:
  //  - Face 0 is the base. When the first interval starts at 0 it is an unbounded plane whose
  //    loops the first band adds with its bottom edges; otherwise it carries the working
  //    polygon bound to edges 0 .. N0 - 1, the bottom edges that gap 0 creates first.
  //  - A gap over a polygon of N coedges creates, coedge by coedge, a face and its bottom edge
  //    (shared with the face below), then its N corner edges; the N edges created next are its
  //    top edges, made by the step above (the next band's bottom edges or the top face's).
  //  - A band creates its faces (an extra face before the side face of a coedge that needs
  //    one), its bottom edges in coedge order, then its corner edges; its top edges are the
  //    next edges created, in the top polygon's coedge order, by the gap or top face above.
  // Loop positions are registered with AddEdge before the loops are built (the kernel resolves
  // them by search where they miss). Layouts: a side face's loop is its left chain (edges at
  // its start vertex, top first), its bottom edge, its right chain (bottom first), then its top
  // edge or the top pieces of a split coedge; an extra face's is the edge with the face before
  // it, the edge with the face after it, its top edge; a gap face's is the corner edge at its
  // start, its bottom edge, the corner edge at its end, its top edge.
  // Failure clears ok; the body keeps what was added and the caller releases it.

  // Assembles body over the intervals; success is ok afterwards. Without a cleared flag the
  // top face is made last.
  void AssembleBands(CBrepBody* body);
  // One band over the current interval (SetBandFrames): its tables live for the call.
  // topEdgePositions (keyed by top coedge) and facesBelow receive, for the step above, the
  // loop position and the face of each top edge.
  void AssembleBand(CBrepBody* body, CoedgeNumberMap& topEdgePositions,
                    CoedgeNumberMap& facesBelow);
  // The steps of AssembleBand on the tables given; stops at the first cleared flag.
  void AssembleBandSteps(CBrepBody* body, BandTables& tables, CoedgeNumberMap& topEdgePositions,
                         CoedgeNumberMap& facesBelow);
  // Face 0 for a first interval starting at 0: frame's XY plane, unbounded, facing down.
  static void AddBasePlaneFace(const CCoord3<double>& frame, CBrepBody* body);
  // The loops of that face: the working polygon's curves bound to the first band's bottom
  // edges.
  void AddBaseFaceLoops(CBrepBody* body, const CoedgeNumberMap& bottomEdges);
  // The top face on the offset polygon at height H, facing up (one face per connected piece),
  // with its edges: over the last band (its face and position of each top edge) or over the
  // last gap (position 3 of the gap face of each coedge; records the top tag of each face).
  void AddTopCapOnBand(CBrepBody* body, const CoedgeNumberMap& topEdgePositions,
                       const CoedgeNumberMap& facesBelow);
  void AddTopCapOnGap(CBrepBody* body, const CoedgeNumberMap& gapFaces);
  // Clears ok when a seam point lies below band frame A or above band frame B (along frame.Z,
  // g_DistEpsilon).
  void CheckSeamPointHeights();
  // The top faces (one per connected piece of the offset polygon) and their edges, the face
  // below coedge k and its position there given by below; returns the faces made.
  std::vector<int> AddTopCap(CBrepBody* body,
                             const std::function<std::pair<int, int>(const CoedgeKey&)>& below);

  // A band's faces and edges (band_faces.cpp).
  // Extra and side faces in loop and coedge order (one face for a circle or a loop that
  // closes); facesBelow gets the face carrying each coedge's top edge. Clears ok, before
  // adding a face, when its surface is missing.
  void AddBandFaces(CBrepBody* body, BandTables& tables, CoedgeNumberMap& facesBelow);
  // J of every coedge: its corner records, one more on the face after an extra face and on a
  // coedge whose start vertex runs into a split coedge.
  void CountCornerPieces(BandTables& tables);
  // The bottom edges in coedge order, shared with face 0 in a band starting at 0 and otherwise
  // with the gap face below.
  void AddBandBottomEdges(CBrepBody* body, BandTables& tables);
  // The bottom pcurve of every coedge of a loop that does not close on its side surface.
  void CollectBottomPcurves(BandTables& tables);
  // The line in s's (u, v) from the start to the end of curve placed in bandFrameA; on a
  // cylinder or cone over a closed circle the ends at its seam take the circle's start and end
  // parameters. Null when s cannot invert a point.
  CCurve2d* BottomPcurveOnSurface(const CCurve2d* curve, const CSurface* s) const;
  // The corner edges of the band from its records, each with the positions it takes on its two
  // faces, its pcurves filed in the chains. Clears ok at an ordinary corner without a record.
  void AddCornerEdges(CBrepBody* body, BandTables& tables, CrossRecordMap crossRecords);
  // The two edges around the extra face in front of key, from its corner pair.
  void AddNewCoedgeCornerEdges(CBrepBody* body, BandTables& tables, const CoedgeKey& key);
  // The position of each top coedge's edge in the loop of the face below it.
  void RecordTopEdgePositions(const BandTables& tables, CoedgeNumberMap& topEdgePositions) const;
  // The numbers the band's top edges will get (the next edges of the body, in the top
  // polygon's coedge order), by top coedge and by the bottom coedge below.
  void NumberTopEdges(const CBrepBody* body, BandTables& tables) const;
  // The same numbers for the inserted top coedges, by the corner they begin at.
  void NumberCornerTopEdges(const CBrepBody* body, BandTables& tables) const;

  // A band's loops (band_face_loops.cpp).
  // Clears ok when a side face of a loop that does not close lacks a left or right chain, or a
  // split coedge its top pieces.
  void CheckSideChains(BandTables& tables);
  // Puts each chain head to tail (left chains reversed to run down), moves right-chain pieces
  // that start left of the bottom to its far end, and makes the top pieces of split coedges.
  // Clears ok when the pieces of a side do not join.
  void OrderSideChains(BandTables& tables);
  // The loop of every face of the band.
  void BuildBandFaceLoops(CBrepBody* body, BandTables& tables);

  // The faces of gap k between bands (gap_faces.cpp): over the working polygon (k = 0), between
  // interval k - 1 and interval k, or from the last interval to the offset polygon (k = n).
  // gapFaces receives the gap face of each coedge. Clears ok, before adding a face, when a
  // surface or a corner edge cannot be made.
  void BuildGapFaces(CBrepBody* body, const CoedgeNumberMap& topEdgePositions,
                     const CoedgeNumberMap& facesBelow, CoedgeNumberMap& gapFaces, size_t k);

 private:
  friend struct SlopeEngineTestAccess;

  // The stepped offset (StepOffset_A; tests put their own in).
  using StepOffsetFunction = CPolygon* (*)(CPolygon*, const std::vector<double>&,
                                           std::vector<COffsetInterval*>&, double);
  StepOffsetFunction m_stepOffset;
  // Set by tests only: replaces the body step of BuildSlopeBody (frusta or band assembly) once
  // the polygon is prepared and offset.
  std::function<CBrepBody*(SlopeEngine&)> m_bodyStepForTests;
};

// -----------------------------------------------------------------------------------------------
// Free operations

// The union of the bodies in list order (g_DistEpsilon), starting from a copy of the first;
// null for an empty list, and null as soon as one union fails. Releases every body of the list
// (the entries are left as they are; the caller discards the list).
CBrepBody* UniteBodies(std::vector<CBrepBody*>& bodies);
// The real roots of a x^2 + b x + c = 0, ascending, with exact comparisons: -1 for a = b = 0
// (nothing written), 1 for a linear equation, 2 for two roots (a double root twice), 0 for none.
int SolveQuadratic(double a, double b, double c, double roots[2]);
// origin + p.x X + p.y Y + p.z Z.
CVec3<double> PointToFrameGlobal(const CVec3<double>& p, const CCoord3<double>& frame);
// The frame moved by h along its Z axis (same X and Y, rebuilt with CCoord3FromOriginXY).
CCoord3<double> RaiseFrame(const CCoord3<double>& frame, double h);

// True for fewer than two intervals, false when a consecutive pair touches
// (|e(i) - s(i + 1)| < g_DistEpsilon^2).
bool HasSeparatedIntervals(const std::vector<COffsetInterval*>& intervals);
// The image of coedge k of the interval's start polygon in its end polygon: through the start
// map's GetInitCoedge (unless the interval starts at 0) and the end map's GetCOffsetCoedge.
// False (image (-1, -1)) when there is none.
bool IntervalImage(const COffsetInterval& interval, const CoedgeKey& k, CoedgeKey& image);

// Small corner arcs: arcs of bottom at most 0.06 mm long whose top counterparts are at most
// 0.1 mm long, between two lines of their loop, each at least 1 / g_DistEpsilon times as long
// as the arc. Appends (loop, coedge) of each; true when one was found.
bool FindSmallCornerArcs(const CPolygon* bottom, const CPolygon* top, std::vector<CoedgeKey>& out);
// The parameter of point p on the base curve of a side surface: on a closed base, a point at
// its seam gets the start parameter when the curve there runs along direction d (an edge
// starting at the seam), else the end parameter; elsewhere the nearest parameter.
double ParamOnBaseCurve(const CCurve2d* base, const CVec2<double>& point,
                        const CVec2<double>& direction);

// The band coedge of coedge top of the interval's end polygon (the reverse of IntervalImage):
// through the end map's GetInitCoedge and, unless the interval starts at 0, the start map's
// GetCOffsetCoedge. False (band (-1, -1)) when there is none.
bool IntervalBandCoedge(const COffsetInterval& interval, const CoedgeKey& top, CoedgeKey& band);
// The curve of coedge k of the polygon; null when the polygon or the coedge does not exist.
CCurve2d* PolygonCurve(const CPolygon* polygon, const CoedgeKey& k);
// The coedge count of the polygon's loop; 0 when it does not exist.
int LoopCoedgeCount(const CPolygon* polygon, int loop);
// Gives the full circle on target the range [t, t + 2 pi r] (a new curve on the coedge).
void StartCircleAt(CCoedge* target, double t);
// The coedge before and after k in its loop (cyclic); k itself in a loop of one coedge.
CoedgeKey PrevCoedge(const CPolygon* polygon, const CoedgeKey& k);
CoedgeKey NextCoedge(const CPolygon* polygon, const CoedgeKey& k);

// Band tables
// The state of key, (0, 0) when it has none (nothing is added).
BandCoedgeState StateOf(const CoedgeStateMap& states, const CoedgeKey& key);
// Stores surface under k, or releases it when k holds a surface already (the first stays).
void StoreSurface(SurfaceTable& table, const CoedgeKey& k, CSurface* surface);
// Releases every surface of the table and empties it.
void ReleaseSurfaceTable(SurfaceTable& table);
// The surface under k, or null.
CSurface* TableSurface(const SurfaceTable& table, const CoedgeKey& k);

// Classification helpers
// The first coedge of the polygon, other than key, that key's curve comes nearer to than a
// thousandth of the polygon's box diagonal at a point farther than g_DistEpsilon from both of
// its ends.
bool FindTouchedCoedge(const CPolygon* polygon, const CoedgeKey& key, CoedgeKey& other);
// The two coedges of the end polygon that come from start-polygon coedge key, ordered along
// key's curve: pieces = (first loop, first index, second loop, second index). False unless
// there are exactly two.
bool FindSplitPieces(const COffsetInterval* interval, const CoedgeKey& key, int pieces[4]);
// Two lines of one direction (within g_DistEpsilon) whose lengths differ by more than a tenth
// of the longer one.
bool IsLineStretched(const CCurve2d* a, const CCurve2d* b);

// Seam-point helpers. Intersections take the tolerance given (or g_DistEpsilon); the curves
// written to *out are new (the caller releases them), and a function that finds nothing leaves
// *out null.
// A clone of the first curve longer than minLength where S1 and S2 meet (after trimming to
// both surfaces), a zero-length line at the point where they only touch, or null.
void CornerCurveLongerThan(const CSurface* S1, const CSurface* S2, CCurve3d** out,
                           double minLength);
// The point where the corner curve of S1 and S2 (CornerCurveLongerThan, tol) runs into target;
// point stays as it was when it does not. False when there is no corner curve.
bool CornerCurveHitPoint(const CSurface* S1, const CSurface* target, const CSurface* S2,
                         std::optional<CVec3<double>>& point, double tol);
// Among the coedges of k's loop that have an image through the interval, the nearest by index
// below or above k's (not cyclic; a tie goes above). False when no other coedge has one.
bool FindNearestSurvivingCoedge(const COffsetInterval* interval, const CPolygon* polygon,
                                const CoedgeKey& k, CoedgeKey* out);
// Lengthens the v range of a plane rising along frame.Z to [0, v] so that it reaches height z
// above frame's origin; a plane that does not rise (or is level within g_AngleEpsilon), already
// reaches z or is no plane stays.
void ExtendPlaneToHeight(const CCoord3<double>& frame, CSurface** plane, double z);
// The curve in which S1 and S2 meet that starts at P (or ends there, then reversed), trimmed
// to both; the straight line P -> Q when they meet in no curve; null when no curve touches P.
void CornerCurveThroughPoint(const CSurface* S1, const CSurface* S2, CCurve3d** out,
                             const CVec3<double>& P, const CVec3<double>& Q, double tol);

// Side codes of a curve against a line (ClassifyCurveSide).
inline constexpr int kCurveSideUnknown = -1;  // the position of a point could not be judged
inline constexpr int kCurveSideCrossing = 0;  // parts on both sides
inline constexpr int kCurveSideLeft = 1;      // on the left of the line's direction (or on it)
inline constexpr int kCurveSideRight = 2;     // on the right (or on it)
inline constexpr int kCurveSideOn = 3;        // on the line
// Where curve a lies against the carrier of line b: its pieces between the points where it
// crosses the carrier, judged at their middles (touching and overlapping count for no side).
int ClassifyCurveSide(const CCurve2d* a, const CLine2d* b);

// The indices, increasing, of the loop's straight edges with left turns (above g_DistEpsilon)
// at both ends that lie on the loop's bounding box (axis-parallel lines) or have the whole loop
// on one side (others).
void FindSupportingLines(const CCoedgeList* loop, std::vector<int>& out);
// The loop lies on one side of the line's carrier (touching allowed).
bool IsLoopOnOneSide(const CCoedgeList* loop, const CLine2d* line);

// Band assembly helpers
// ((p - origin) . X, (p - origin) . Y, (p - origin) . Z).
CVec3<double> PointToFrameLocal(const CVec3<double>& p, const CCoord3<double>& frame);
// The global index of coedge k of the polygon: the coedges of the loops before k's, plus k's
// index.
int GlobalCoedgeIndex(const CPolygon* polygon, const CoedgeKey& k);
// The entry under k, or 0.
int NumberOf(const CoedgeNumberMap& table, const CoedgeKey& k);
// The face below coedge top of the interval's end polygon and the position of top's edge in
// it: the face that carries the top edge of its band coedge, or, for a top coedge that began at
// a corner inside the band, position 2 of the extra face made just before the side face of the
// next coedge.
std::pair<int, int> FaceBelowTopCoedge(const COffsetInterval& interval, const CoedgeKey& top,
                                       const CoedgeNumberMap& topEdgePositions,
                                       const CoedgeNumberMap& facesBelow);

}  // namespace ormo
