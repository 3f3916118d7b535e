#pragma once

// Private records of GEarthworkSlopeBuilder (include/ormo/earthwork_builder.h) and the map of
// the files that define its members:
//   builder_object.cpp       construction, tables, release, the face map
//   slope_validation.cpp     input checks, bottom elevations, merging and gap repair
//   slope_preprocessing.cpp  absolute values, the inclined bottom, splitting of closed curves,
//                            slope type, reversal
//   slope_build.cpp          the creating method, the simple build's wrapper, placement
//   loop_driver.cpp          the per-loop build: repair, records, rings, the skeleton run
//   coedge_connection.cpp    joining coedges, curve direction tests, range and edge refits
//   polyhedron.cpp           the loop body: chained skeleton faces as planar faces
//   face_adding.cpp          faces added to a body with their edges shared; the bottom face;
//                            supply faces
//   healing.cpp              patch faces over the openings left by collinear edges
//   caps.cpp                 bottom face, supply faces, top-edge groups and top faces
//   final_body.cpp           holes subtracted, the top polygon and the bottom-to-top map
//   cone_faces.cpp           arc facets replaced by cone faces: surfaces, faces, the pipeline
//   cone_infos.cpp           the records of the arc strips, their sides and orderings
//   planar_faces.cpp         line faces next to the strips reworked onto the cone curves
//   cone_intersections.cpp   the curve where a cone meets a neighbour, cut to the height range
//   cone_neighbours.cpp      a neighbour face cut back to that curve
//   cone_stitching.cpp       the cone faces' loops completed and joined into the body

#include <cstddef>
#include <functional>
#include <vector>

#include "ormo/kernel/curve3d.h"

#include "ormo/earthwork_builder.h"
#include "ormo/kernel/box.h"
#include "skeleton/skeleton.h"

namespace ormo {

// The largest tolerance a loop body may have: a shell whose faces close only within more than
// this has gaps, not rounding (a loop body's strict check alone would accept them, since the
// body's tolerance grows to cover its gaps).
inline constexpr double kLargestLoopBodyTolerance = 1.0;

// One ring of segment records handed to the skeleton engine for the current loop. Only the ring
// is read; the other fields keep their defaults.
struct tPolygon {
  std::vector<tLine*> ring;  // owned records, in loop order
  CBox2<double> box;         // empty
  void* reserved = nullptr;
  bool flag = true;
};

// Chains the boundary pairs of a skeleton face end to end into a closed polygon of 3-D points,
// starting with the first pair; the last point repeats the first within g_DistEpsilon. False
// for a face without pairs or one that does not close within n + 2 passes over its n pairs.
// Vertices of the input ring meet within 0.001, vertices made by events within 0.2 % of the
// face's shortest pair; a vertical face next to a vertex widens its tolerance. When arcs is
// given, (*arcs)[k] is the index of the pair that gave the polygon's side k -> k + 1.
bool ChainSkeletonFace(const ssFace& face, std::vector<CVec3<double>>& points,
                       std::vector<std::size_t>* arcs = nullptr);

// For each pair of each face, the one other face whose boundary holds a pair of the same two
// vertices (in either order), or null when no face or more than one does. Faces that are not
// in `placed` are neither searched nor given: a face that made no polyhedron face shares no
// edge. The result runs parallel to the faces and their pairs.
std::vector<std::vector<const ssFace*>> FacesAcrossPairs(const std::vector<ssFace*>& faces,
                                                         const std::vector<bool>& placed);

// The tolerances with which an edge is searched for the image curve of a new coedge, in order:
// g_DistEpsilon; 0.001 of its length; for a vertical source record, min(0.2 of the length,
// tan(0.01) times the height of its upper end + g_DistEpsilon); and once, when the image is not
// a space line or the source record's outline curve is not a line, 0.001 of the smaller square
// root of the face's and the outline's areas (mm^2). source may be null.
std::vector<double> EdgeSearchTolerances(const CCurve3d& image, const ssFace* source,
                                         double faceArea, double outlineArea);

// The first edge of the body, in index order, with a free side whose curve matches the image at
// tolerance t: midpoints within t, end points in either order within t, except that an end of
// the image at z = 0 must agree within g_DistEpsilon. -1 when none matches. When accept is
// given, an edge it refuses is passed over.
int MatchEdge(const CBrepBody& body, const CCurve3d& image, double t,
              const std::function<bool(const CEdge&)>& accept = nullptr);

// The bottom face's edge search: the first edge in edge order with a free side, an end at
// z <= 2 g_DistEpsilon and the image's end points in either order within g_DistEpsilon; failing
// that, within 0.0001 of the shorter of the two lengths when that is not below g_DistEpsilon.
int MatchBottomEdge(const CBrepBody& body, const CCurve3d& image);

// Within what the ends of two curves in a face's parameters count as meeting, and the
// tolerance their crossing is found with (coedge_connection.cpp): g_DistEpsilon per unit of the
// shorter curve's length, never less than g_DistEpsilon, at most 0.01 and, when modelSize is
// positive, at most g_DistEpsilon per unit of it (the model's own tolerance).
double MeetingTolerance(double shorter, double modelSize);

// ---- Healing (healing.cpp) ----
// The open edges that are neither at the height at both ends nor at the bottom at both ends.
std::vector<CEdge*> OpeningEdges(const CBrepBody& body, double height);
// Chains of the edges, each starting at the height and joined end to end within tol; false when
// some edges are left and none of them touches the height.
bool ChainOpenings(std::vector<CEdge*> remaining, double height, double tol,
                   std::vector<std::vector<CEdge*>>& chains);
// Part A: the edges up to the first one reaching the chain's lowest z; part B: the rest. False
// when either part would be empty. low: that edge's lower end.
bool SplitChainAtLowPoint(const std::vector<CEdge*>& chain, double height,
                          std::vector<CEdge*>& partA, std::vector<CEdge*>& partB,
                          CVec3<double>& low);
// The best-fit plane through the chain's points, its normal's z lowered by 1e-4, through low;
// owned by the caller, or null.
CPlane* PatchPlane(const std::vector<CEdge*>& partA, const std::vector<CEdge*>& partB,
                   const CVec3<double>& low);

// ---- Caps (caps.cpp) ----
// Closing tolerance of a top-edge group after an edge of the given length, the group's first
// edge being firstLength long: max(g_DistEpsilon, 0.001 of the shorter), never above 0.3 of
// the shortest top edge.
double TopGroupClosingTolerance(double firstLength, double length, double shortest);
// The open edges at the height joined end to end into closed groups, in joining order; groups
// that run out of edges are dropped. False when a group cannot be continued or outgrows the
// body's edge count.
bool CollectTopEdgeGroups(const CBrepBody& body, double height,
                          std::vector<std::vector<CEdge*>>& groups);
// Swaps the group of the largest plan area (the first on ties) to the front; the groups lie at
// the height.
void PutLargestGroupFirst(std::vector<std::vector<CEdge*>>& groups, double height);

// ---- Final body (final_body.cpp) ----
// Hole bodies (entries 1 on) whose boxes meet another hole's box (widened by g_DistEpsilon on
// every axis), and the others.
void SplitHoleBodies(const std::vector<CBrepBody*>& loopBodies,
                     std::vector<CBrepBody*>& overlapping, std::vector<CBrepBody*>& separate);
// The "lies on" test of the bottom-to-top map: both end parameters p1, p2 of an input curve on
// the bottom curve lie within its range [lo, hi] widened by g_DistEpsilon.
bool CurveLiesWithin(double p1, double p2, double lo, double hi);

}  // namespace ormo
