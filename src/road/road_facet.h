#pragma once

// Faceted road bodies: a lofted road rebuilt as a polyhedral body whose facets follow the loft's
// faces exactly, and the tessellated fallback of BuildRoadEx.
//
// The lofted body. Faces 0 and 1 are the caps (planar, one loop each); faces 2 onwards are the
// side faces, each with one loop of three or four edges. Its tolerance is the one CalDisEpsilon
// gives it; the polyhedral body takes that tolerance, and every vertex added gets it plus 1e-5
// as its own merging distance.
//
// Facets. A face's points are the starts of its coedges as they run outwards (counter-clockwise
// seen from outside): in loop order on a face whose sense is true, backwards otherwise; an edge
// shorter than the tolerance gives no point. A cap becomes one facet of all its points. A side
// face's points are first turned so that its lowest point (below) leads; three points make a
// triangle, four coplanar ones (within the tolerance) a quadrilateral, four others the two
// triangles (p0, p1, p2) and (p0, p2, p3), split along the diagonal from the lowest point.
//
// Lowest point: the smallest x; where two x lie within g_DistEpsilon of each other, the smaller
// y; where the y do too, the smaller z. Two points within g_DistEpsilon in all three coordinates
// make the face fail.
//
// Ownership. Bodies returned are new and the caller's. FacetLoftBody leaves the lofted body the
// caller's; FacetLoftBodyEx and the worker steps take it over.
//
// Files: road_facet.cpp (the exact conversion and BuildRoad's step), road_tessellate.cpp (the
// tessellation, FacetLoftBodyEx and BuildRoadEx's step).

#include <vector>

#include "ormo/kernel/value_types.h"
#include "road/road_internal.h"

namespace ormo {

// Each polyhedral vertex merges with the points within this much more than the body's tolerance.
constexpr double kFacetVertexMargin = 1e-5;

class CBody;
class CBrepBody;
class CFace;
class CPolyhedralFace;
class CPolyhedronBody;

// ---------------------------------------------------------------------------------------------
// Exact conversion (road_facet.cpp)

// The face's points, in its outward order. False for a face with other than one loop, a face
// outside a B-rep body, a coedge without an edge curve, or a closed edge (its ends closer than
// the body's tolerance although it is not shorter than it).
bool FaceLoopPoints(const CFace* face, std::vector<CVec3<double>>& points);

// Turns points so that the lowest one leads (the order otherwise kept). False for two points
// within g_DistEpsilon in all three coordinates.
bool RotateToLowestPoint(std::vector<CVec3<double>>& points);

// A new facet of body with one loop through the points; null for no points, a point that is not
// a number, a point that merges into the vertex of the point before it, or an edge whose ends
// merge (the facet stays in the body, which the caller then discards).
CPolyhedralFace* AddFacet(CPolyhedronBody& body, const std::vector<CVec3<double>>& points);

// The facet of cap face index (0 or 1) of the lofted body: false when it is not a plane, has
// not one loop of at least one coedge, or its points fail.
bool AddCapFacet(const CBrepBody& loftBody, int index, CPolyhedronBody& body);

// The facets of side faces 2 onwards, each mapped to its face in facetMap when given. False for
// a face of other than three or four coedges, failed points, a lowest-point tie or a failed
// facet.
bool AddSideFacets(const CBrepBody& loftBody, CPolyhedronBody& body, FaceMap* facetMap);

// The exact faceting of the lofted body (its tolerance recomputed by CalDisEpsilon): the caps'
// facets 0 and 1, then the side facets, twinned and fitted with planes; it must pass
// IsStrictlyValid. facetMap (optional, cleared first) gets facet -> side face. False with *out
// null on any failure. The lofted body stays the caller's.
bool FacetLoftBody(CBrepBody* loftBody, CPolyhedronBody** out, FaceMap* facetMap);

// BuildRoad's faceting step: the exact faceting of lofted (which is released and nulled)
// rebuilt as a B-rep. With maps, facetMap gets facet -> lofted face (the two caps included) and
// rebuiltMap re-created face -> facet. Null when the faceting or the re-creation fails.
CBrepBody* FacetRoadBody(CBrepBody*& lofted, FaceMap* facetMap, FaceMap* rebuiltMap);

// ---------------------------------------------------------------------------------------------
// Tessellated fallback (road_tessellate.cpp)

// A polyhedral body of triangles from a mesh: vertices as x, y, z floats, three vertex indices
// per triangle (edges i0 -> i1 -> i2 -> i0), the body and its vertices at tolerance tol (mm; the
// vertices' own tol + 1e-5). Null for a mesh whose vertex list is not whole triples or whose
// index list is not whole triangles. An index outside the vertex list throws std::out_of_range
// (nothing leaks).
CPolyhedronBody* PolyhedronFromMesh(const std::vector<float>& vertices,
                                    const std::vector<int>& triangles, double tol);

// The tessellated polyhedral body of the lofted body (mesh deflections 500 mm and pi/4), or null
// when the mesh fails or the polyhedron is not strictly valid.
CPolyhedronBody* TessellateLoftBody(const CBrepBody& loftBody);

// The faceted B-rep of the lofted body: the exact faceting when it succeeds and re-creates a
// B-rep, else the tessellation's. Takes the lofted body over: it is released whenever both
// arguments are set (exceptions included). False with *out null when neither gives a body.
bool FacetLoftBodyEx(CBrepBody* loftBody, CBody** out);

// BuildRoadEx's faceting step: FacetLoftBodyEx on lofted (taken over, nulled), falling back to
// a clone of the unfaceted body made beforehand; the clone is released when it is not used.
CBrepBody* FacetRoadBodyEx(CBrepBody*& lofted);

}  // namespace ormo
