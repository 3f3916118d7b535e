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
//   face_adding.cpp          faces added to a body with their edges shared

#include <vector>

#include "ormo/kernel/curve3d.h"

#include "ormo/earthwork_builder.h"
#include "ormo/kernel/box.h"
#include "skeleton/skeleton.h"

namespace ormo {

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
// face's shortest pair; a vertical face next to a vertex widens its tolerance.
bool ChainSkeletonFace(const ssFace& face, std::vector<CVec3<double>>& points);

// The tolerances with which an edge is searched for the image curve of a new coedge, in order:
// g_DistEpsilon; 0.001 of its length; for a vertical source record, min(0.2 of the length,
// tan(0.01) times the height of its upper end + g_DistEpsilon); and once, when the image is not
// a space line or the source record's outline curve is not a line, 0.001 of the smaller square
// root of the face's and the outline's areas (mm^2). source may be null.
std::vector<double> EdgeSearchTolerances(const CCurve3d& image, const ssFace* source,
                                         double faceArea, double outlineArea);

// The first edge of the body, in index order, with a free side whose curve matches the image at
// tolerance t: midpoints within t, end points in either order within t, except that an end of
// the image at z = 0 must agree within g_DistEpsilon. -1 when none matches.
int MatchEdge(const CBrepBody& body, const CCurve3d& image, double t);

}  // namespace ormo
