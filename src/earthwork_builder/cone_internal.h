#pragma once

// Private helpers of the arc-to-cone steps of GEarthworkSlopeBuilder (cone_faces.cpp,
// cone_infos.cpp, planar_faces.cpp).

#include <vector>

#include "earthwork_builder/builder_internal.h"

namespace ormo {

class CBrepBody;
class CCoedge;
class CEdge;
class CFace;

// The outline curve a skeleton face's segment was cut from (the arc for every chord of an
// arc), or null when the face or its record is missing.
const CCurve2d* SourceCurveOf(const ssFace* face);

// The body's edge of a face's coedge, or null.
CEdge* EdgeOf(const CBrepBody& body, const CCoedge* coedge);

// The first cone face of the map, in map order, whose skeleton face was cut from arc; null when
// none is.
CFace* ConeFaceOfArc(const GEarthworkSlopeBuilder::FaceToSsFaceMap& coneFaces, const CCurve2d* arc);

// The key that orders an arc's facets: the distance along the arc from its end to the point
// nearest the middle of the face's first bottom chord (an edge with both ends at z = 0); 0 for
// a face without one, as if it lay at the arc's end.
double ChordFaceKey(CBrepBody& body, const GEarthworkSlopeBuilder::FaceToSsFaceMap& faceMap,
                    const CCurve2d* arc, const CFace* face);

// The record of one boundary edge of arc's strip: for an edge with one face only a copy of its
// curve; otherwise the face across the edge (the cone face of a neighbouring arc, the facet
// itself where that arc has none) with its skeleton face, the edge and a copy of its curve as
// planarCurve when that face is planar (else the copy as curve), and a copy of the neighbour
// coedge's parameter curve with its same-direction flag. The caller owns the copies.
GEarthworkSlopeBuilder::edgeInfo StripEdgeRecord(
    CBrepBody& body, const GEarthworkSlopeBuilder::FaceToSsFaceMap& faceMap,
    const GEarthworkSlopeBuilder::FaceToSsFaceMap& coneFaces, const CCurve2d* arc, CEdge* edge);

// The order key of a cone record: its top height in whole units of 1e-6 mm.
double ConeInfoOrderKey(double topHeight);
// Sorts the records stably by ConeInfoOrderKey, smallest first (records are moved, not copied).
void SortConeInfos(std::vector<GEarthworkSlopeBuilder::coneInfo>& infos);

// Releases the three owned curves of a record and nulls them.
void ReleaseEdgeInfoCurves(GEarthworkSlopeBuilder::edgeInfo& info);
// Releases the owned curves of every record on both sides of every cone record.
void ReleaseConeInfoCurves(std::vector<GEarthworkSlopeBuilder::coneInfo>& infos);

// The side of a strip's boundary edge by the coedge indices of the two faces it separates:
// i the strip's arc, j the neighbour, n the loop's coedge count. Next and previous are cyclic;
// in a clockwise loop the previous coedge lies on the near side, in a counter-clockwise loop the
// next one. Any other neighbour, and every neighbour in a loop of fewer than three coedges, is
// placed by the distances dS, dE of the edge from the arc's start and end: near when the edge
// lies nearer the arc's end (counter-clockwise, ties near) or its start (clockwise).
enum class StripSide { kNear, kFar };
StripSide SideByCoedgeIndex(int i, int j, int n, bool clockwise, double dS, double dE);

// The last step of a supply plane's normal (supply_planes.cpp): where the plane through point
// would split the edge two coedges before, or two after, the cut edge's coedge 0 in its loop,
// the normal's z is set from the distance of that edge's high end H to the plane: dist / H.z +
// 0.0001 when H lies on the plane's negative side or on it, else -(dist / H.z + 0.0001). Both
// edges are judged against the plane before any change; nothing happens unless both exist.
void AdjustSupplyTilt(const CBrepBody& body, const CEdge& edge, const CVec3<double>& point,
                      CVec3<double>& normal);

// Steps of the special loops of cone faces (cone_top_loops.cpp), on parameter curves.
// A curve of one list meets a curve of the other that is not the same object.
bool ListsCross(const std::vector<CCurve2d*>& a, const std::vector<CCurve2d*>& b);
// 1: consecutive curves all meet and the chain spans v0 to v1 (within g_DistEpsilon); 2: no two
// consecutive curves meet and one curve spans it; 0 otherwise (also for fewer than two curves).
int ClassifySide(const std::vector<CCurve2d*>& side, double v0, double v1);
// Consecutive curves that meet are cut back to their first meeting point.
void TrimChain(std::vector<CCurve2d*>& side);

}  // namespace ormo
