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
//   pending_steps.cpp       the builders and stages that later work provides; until then each
//                           gives up

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBrepBody;
class CCoedgeList;
class CCurve2d;
class CCurve3d;
class CFace;
class CLine2d;
class CPlane;
class CPolygon;
class CSurface;
class CSurfSurfIntersector;

// (loop index, coedge index within the loop), ordered by loop, then coedge.
using CoedgeKey = std::pair<int, int>;
using CoedgeKeyMap = std::map<CoedgeKey, CoedgeKey>;

// The key of no coedge.
inline constexpr CoedgeKey kNoCoedge{-1, -1};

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
  // Drivers (slope_driver.cpp; TrySkeletonBuilder and StepOffsetUnionFallback in
  // pending_steps.cpp until those builders are built)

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
  // The union of stepped frusta over the caller's polygon; refills indexMap with buildMap.
  CBrepBody* StepOffsetUnionFallback(const CCoord3<double>& frame, CPolygon* polygon,
                                     std::vector<double> slopes, double height);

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
  // made. The inputs are not changed; the pieces' tags go with the pieces.
  CBrepBody* BuildFrustumBodies(const CCoord3<double>& frame, CPolygon* bottom, CPolygon* top,
                                double height, bool simplifySmallArcs);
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
  // Stages that later work provides (pending_steps.cpp, together with TrySkeletonBuilder and
  // StepOffsetUnionFallback). Until then each gives up: no body, ok cleared, no plane.
  // Adds the faces and edges of every gap and band to body; success is ok afterwards.
  void AssembleBands(CBrepBody* body);
  // Appends the trimming planes of the outer loop's straight corners to cutPlanes.
  void CollectCutPlanes();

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

// The indices, increasing, of the loop's straight edges with left turns (above g_DistEpsilon)
// at both ends that lie on the loop's bounding box (axis-parallel lines) or have the whole loop
// on one side (others).
void FindSupportingLines(const CCoedgeList* loop, std::vector<int>& out);
// The loop lies on one side of the line's carrier (touching allowed).
bool IsLoopOnOneSide(const CCoedgeList* loop, const CLine2d* line);

}  // namespace ormo
