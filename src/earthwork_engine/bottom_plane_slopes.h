#pragma once

// Slopes down to an inclined bottom plane: the traces of slope faces at a level, the body built
// face by face from those traces, and the helpers of the two plane builders
// (SlopeEngine::BuildSlopeToPlaneGeneral and BuildSlopeToPlaneConvex, slope_engine.h).
//
// Geometry. The base outline lies on the working bottom plane (the caller's plane turned to face
// up) in that plane's (u, v): the point (u, v) stands for Pos + u DirU + v DirV. Every base edge
// carries a slope angle a from the vertical: its slope face contains the edge, and its unit
// normal d has the vertical component sin(a) and lies on the right of the edge's direction, so
// that on a counter-clockwise outline a positive angle leans the face inward as it rises (the
// face runs out tan(a) horizontally per unit of rise, to the left of the edge).
// A level is an absolute z: the level plane at z passes through (O.x, O.y, z), O the frame's
// origin, and is spanned by the frame's X and Y axes; outlines at a level are in its (u, v).
//
// A traced outline comes with two maps: edgeOf[k] is the base edge that outline coedge k traces
// (-1 for a connecting line between two traces), coedgeOf[e] the outline coedge that traces base
// edge e.
//
// Ownership. Curves and polygons written to out-parameters are new and the caller's; inputs are
// never changed. Files: slope_outline_at_level.cpp (traces and outlines), direct_slope_body.cpp
// (the body from side surfaces), bottom_plane_slopes.cpp (the plane builders and their helpers).

#include <vector>

#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBrepBody;
class CCoedgeList;
class CCurve2d;
class CCurve3d;
class CPlane;
class CPlaneCurve3d;
class CPolygon;
struct CCurvCurvInt;

// Levels and placement

// The unbounded level plane at z (new; the caller releases it).
CPlane* NewLevelPlane(const CCoord3<double>& frame, double z);
// The frame with its origin's z replaced by z (axes unchanged).
CCoord3<double> FrameAtLevel(const CCoord3<double>& frame, double z);
// The 2-D curve placed on the plane (Pos, DirU, DirV); new, the caller releases it.
CPlaneCurve3d* PlaceOnPlane(const CPlane& plane, const CCurve2d* curve);

// Traces (slope_outline_at_level.cpp)

// The unit normal d of the slope face through an edge of tangent T at angle a: the candidate
// (x, y, sin a) with d.T = 0 and |d| = 1 on the right of T (d.x T.y - d.y T.x >= -1e-12). False
// when there is no candidate (a vertical edge, a face too steep for the edge); d stays as it was
// when no candidate lies on the right.
bool SlopeFaceNormal(CVec3<double> T, double a, CVec3<double>& d);
// Where the fall line of the slope face through P (edge tangent T, angle a) reaches the level
// plane: out in the level plane's (u, v). False when the normal cannot be found, when the face
// is parallel to the bottom plane of normal n, or when |cos a| < 1e-12.
bool SlopePointAtLevel(const CVec3<double>& P, const CVec3<double>& T, double a,
                       const CPlane* level, CVec2<double>& out, const CVec3<double>& n);
// The trace of base edge E at the level: a line through the images of its ends, an arc through
// the images of three of its points (a full circle for a closed edge); *trace stays null and the
// result is false when a point fails, an open arc would turn against E, or an arc runs against
// E's direction (the face passed the centre: it closed below the level).
bool TraceSlopeEdgeAtLevel(const CCurve3d* baseEdge, double a, const CPlane* level,
                           CCurve2d** trace, const CVec3<double>& n);
// The outline at level z of the slope faces of loop 0 of the projected base, the bottom plane
// (facing up) placing it; S holds one angle per base coedge. When a trace fails nothing is
// changed and the result is false. Otherwise out is refilled (empty when the outline is
// rejected), edgeOf and coedgeOf written (coedgeOf sized to the base's coedge count, entries
// without a trace 0); true when an outline stands.
bool TraceSlopesAtLevel(const CCoord3<double>& frame, const CPlane* bottomPlane,
                        const CPolygon* projectedBase, CPolygon* out, double z,
                        const std::vector<double>& S, std::vector<int>& edgeOf,
                        std::vector<int>& coedgeOf);
// Joins the traces, in base order, into loop 0 of out (cleared first): neighbours that do not
// meet are trimmed or extended to their intersection, or joined by a connecting line (edgeOf
// -1). The traces are trimmed in place and shared by the outline. An outline that is empty,
// coarser than 1000 g_DistEpsilon, not strictly valid or with overlapping curves is cleared
// (edgeOf emptied).
void AssembleLevelOutline(CPolygon* out, const std::vector<CCurve2d*>& traces,
                          std::vector<int>& edgeOf);
// The meetings of consecutive traces a and b: where they cross, or else where one of them
// extended (lines by 20 box diagonals, arcs to the full circle) reaches the other. *result gets
// a new list (null when they never meet; released with CCurvCurvIntersector::ClearCurvCurvInt);
// its first record is the join.
void JoinAdjacentTraces(const CCurve2d* a, const CCurve2d* b, CCurvCurvInt** result);
// Some loop holds two curves that overlap (CurvesOverlap).
bool HasOverlappingCurves(const CPolygon* polygon);
// Curves of one type: an end of one lies strictly inside the other; of different types: their
// first meeting is not a single point.
bool CurvesOverlap(const CCurve2d* a, const CCurve2d* b);

// The body from side surfaces (direct_slope_body.cpp)
//
// Faces: 0 the base on the plane, 1 + k the side face of top coedge k, n + 1 the top (n top
// coedges). Edges: e for base coedge e (N0 of them), N0 + k the lateral edge at the start of top
// coedge k, N0 + n + k the top edge of top coedge k. A side face over base edge e is a quad:
// left lateral down, base edge, right lateral up, top edge back (positions 0 to 3); over a
// connecting line a triangle: down to the base vertex, up, top edge back (0 to 2).

// A new valid body, or null (outlines not of one loop, an invalid result).
CBrepBody* BuildSlopeBodyFromSurfaces(const CCoord3<double>& frame, const CPlane* plane,
                                      const CPolygon* projectedBase, const CPolygon* topOutline,
                                      double height, const std::vector<int>& edgeOf,
                                      const std::vector<int>& coedgeOf);

// Helpers of the plane builders (bottom_plane_slopes.cpp)

// For each outline coedge k: tan(S[edgeOf[k]]) dz, or 0 for a connecting line.
void SlopeAnglesToOffsets(const std::vector<int>& edgeOf, const std::vector<double>& S, double dz,
                          std::vector<double>& out);
// One loop of arcs of one centre and radius whose angles are not all equal (g_AngleEpsilon).
bool IsCircleWithVaryingSlopes(const CPolygon* polygon, const std::vector<double>& S);
// The counterpart of key through the end map of every interval in list order; false
// (counterpart (-1, -1)) as soon as a step has none.
bool ChainIntervalMaps(const std::vector<COffsetInterval*>& intervals, const CoedgeKey& key,
                       CoedgeKey& counterpart);
// The slope plane (through the base edge and its trace at the low level) of each supporting
// line of the projected base whose low trace is a line not having the low outline on one side,
// its ranges widened past the box; appended to planes (the caller's). keepSides gets, per plane,
// the side flag of EarthworkSlopeContext::CutBodyByPlane that keeps the slope's inside.
void CollectLevelCutPlanes(const CCoord3<double>& planeFrame, const CCoord3<double>& lowFrame,
                           const CPolygon* projected, const CPolygon* lowOutline,
                           const std::vector<int>& coedgeOf, std::vector<CPlane*>& planes,
                           std::vector<bool>& keepSides, const CBox3<double>& box);
// The cutting planes of the convex builder, in order: per edge of the projected base (in the
// bottom plane's (u, v), S one angle per edge) the slope plane through its trace at the top and
// its base edge (inside on the positive side), then, for a loop that kept its direction, a
// corner plane through the base vertex and the line joining the traces at the vertex when they
// are parallel or meet behind both. box grows by the base edges and the traces. False (planes
// appended so far stay the caller's) when a trace or a plane cannot be made.
bool CollectConvexCutPlanes(const CCoord3<double>& frame, const CPlane& plane,
                            const CPolygon* projected, const std::vector<double>& S, double height,
                            bool kept, std::vector<CPlane*>& planes, int* cornerPlanes,
                            CBox3<double>& box);

}  // namespace ormo
