#pragma once

// The road builders' stages: the checks and parameters of a request, the path processing that
// makes the loft's spine, the loft, the faceting, the trims at the spine's end extensions and
// the record of the created faces.
//
// Path geometry. Curves are walked in path order; the joint between curve i and curve i + 1 is
// the end of i and the start of i + 1. The half-angle of a joint is half the angle between the
// two curves as seen from it: pi/2 where the path runs straight on, 0 where it turns back. A
// road of half width w/2 needs (w/2) / tan(a) of a segment at a joint of half-angle a (its
// room; 0 for a straight joint), and (w/2) times the end sine at a path end. Lengths in mm.
//
// Face maps. A face map sends a face index of one body to a face index of the body it came
// from; the loft's map sends a loft face to its two section coedges. The maps of one BuildRoad
// call, in order: (0) loft face -> coedges, (1) facet -> lofted face, (2) re-created face ->
// facet, (3) start-trimmed face -> lofted (or faceted) face, (4) end-trimmed face -> face before
// the end trim.
//
// Ownership: every curve or body returned is new and the caller's; the path, sections, frames
// and the caller's track are never changed. Temporaries are held by scope guards.
//
// Files:
//   road_params.cpp     RoadParams, ValidateRoadInput, InitRoadParams, ComputeEndSines
//   path_process.cpp    ProcessPath, SplitSinglePathCurve, BoxCornersOnFrame
//   path_joints.cpp     GetJointHalfAngle, JointRoom, FindShortSegments, MakeCubic, CubicCopy
//   path_bridge.cpp     BridgeShortSegments
//   path_curvature.cpp  SplitAtHighCurvature
//   path_extend.cpp     ExtendEndSegments
//   road_loft.cpp       LoftRoadBody
//   road_facet.cpp      FacetLoftBody and its stages (declared in road_facet.h)
//   road_tessellate.cpp FacetLoftBodyEx, the tessellated fallback (road_facet.h)
//   road_trim.cpp       TrimRoadBody, GetSpineExtensions, RecordBooleanFaceMap
//   road_tracking.cpp   RecordCreatedFaces, ComposeFaceMaps, CheckCreatedFaces
//   road_body.cpp       BuildRoad, BuildRoadEx and their workers
//   bi_arc.cpp, smoothing*.cpp  GPavement's centre-line smoothing (declared in smoothing.h)
//   polygon_operator*.cpp, polygon_edit.cpp  CPolygonOperator, the polygon editor (its
//                       geometry declared in polygon_edit.h)

#include <map>
#include <vector>

#include "ormo/kernel/spine_loft.h"
#include "ormo/kernel/track.h"
#include "ormo/kernel/value_types.h"
#include "ormo/road.h"

namespace ormo {

class CBrepBody;
class CNurbsCurve3d;

using FaceMap = std::map<int, int>;
using LoftFaceMap = std::map<int, CTopolTrackFaceCreated::StruTwoCoedges>;

// ---------------------------------------------------------------------------------------------
// Request (road_params.cpp)

// Both sections and body set; a path of non-null curves; both sections IsValid(0x101F); each
// frame origin within g_DistEpsilon of its path end.
bool ValidateRoadInput(const CPolygon* startSection, const CPolygon* endSection,
                       const CCoord3<double>& startFrame, const CCoord3<double>& endFrame,
                       const std::vector<CCurve3d*>& path, CBody** body);

// The end sines |Z x t| of the path's start and end tangents; false when Z.t is below
// 8.72664625997054e-07 at either end (the path does not cross a section plane forwards).
bool ComputeEndSines(const std::vector<CCurve3d*>& path, const CCoord3<double>& startFrame,
                     const CCoord3<double>& endFrame, double& startSine, double& endSine);

// Width, frames, sections and sines of a road; false when the end sines fail.
bool InitRoadParams(CPolygon* startSection, CPolygon* endSection, const CCoord3<double>& startFrame,
                    const CCoord3<double>& endFrame, const std::vector<CCurve3d*>& path,
                    RoadParams& params);

// ---------------------------------------------------------------------------------------------
// Path processing (path_*.cpp)

// The corners of the box (min, max) laid on the frame: origin + X x + Y y, in the order
// (min x, min y), (max x, min y), (max x, max y), (min x, max y).
void BoxCornersOnFrame(const CBox2<double>& box, const CCoord3<double>& frame,
                       CVec3<double> corners[4]);

// The working parts of the path: for a path of one curve whose sections reach across each
// other's planes, the two halves of the curve (new curves, split = true); otherwise the path's
// own curves (split = false). False for a one-curve path whose curve is null, a missing
// section where the split test needs it, or a failed split.
bool SplitSinglePathCurve(const std::vector<CCurve3d*>& path, const RoadParams& params,
                          std::vector<CCurve3d*>& parts, bool& split);

// The half-angle at the joint at the start (atStart) or end of curve i; false for a missing
// neighbour or a zero tangent. The first and last curves that are not lines add their own
// turning to it.
bool GetJointHalfAngle(const std::vector<CCurve3d*>& curves, int i, bool atStart, double& angle);

// The room (w/2) / tan(a) at that joint, 0 for a half-angle above pi/2 - 1e-12; false when the
// half-angle fails or its tangent is below 1e-12.
bool JointRoom(const std::vector<CCurve3d*>& curves, int i, bool atStart, double halfWidth,
               double& room);

// The indices (ascending) of the curves too short for 0.006 width or for their rooms; false
// (list cleared) for a null curve or a failed room.
bool FindShortSegments(const std::vector<CCurve3d*>& curves, const RoadParams& params,
                       std::vector<int>& shortIndices);

// Raises a NURBS to degree 3; false for a degree above 3 (never lowered) or a failed raise.
bool MakeCubic(CNurbsCurve3d* curve);

// The cubic NURBS copy of a curve (new), or null when it has none or its degree exceeds 3.
CNurbsCurve3d* CubicCopy(const CCurve3d* curve);

// Appends to spine a clone of every part, bridging each run of short interior parts together
// with the next part into the curve before it. False on any failure (the curves appended so far
// stay in spine for the caller to release).
bool BridgeShortSegments(const std::vector<CCurve3d*>& parts, const RoadParams& params,
                         std::vector<CCurve3d*>& spine);

// Splits each NURBS curve of the spine whose plan curvature (projected across refV) has an
// extremum above maxCurvature at the sharpest one. False for a failed projection.
bool SplitAtHighCurvature(std::vector<CCurve3d*>& spine, double maxCurvature,
                          const CVec3<double>& refV);

// Lengthens the first and the last curve (of two or more) at the outer end when it is no longer
// than the room its section needs there. False for a failed room, NURBS copy or merge.
bool ExtendEndSegments(std::vector<CCurve3d*>& spine, const RoadParams& params);

// ---------------------------------------------------------------------------------------------
// Body stages (road_loft.cpp, road_trim.cpp, road_tracking.cpp; the faceting: road_facet.h)

// The spine loft between the sections; with loftTrack the loft's created-face record is
// appended to it. 0 with *out the body, the loft's own code with *out null, 1 for a null
// argument or a code that disagrees with the body.
LoftErrorCode LoftRoadBody(CPolygon* startSection, CPolygon* endSection,
                           const CCoord3<double>& startLoftFrame,
                           const CCoord3<double>& endLoftFrame, const std::vector<CCurve3d*>& spine,
                           const std::vector<std::vector<CVec2<int>>>& loftIndexPairs,
                           CBrepBody** out, CTopolTrack* loftTrack);

// The spine's end extensions: the unit direction from the spine's start to the path's start and
// its length, and from the path's end to the spine's end (zero vector and 0 when within
// g_DistEpsilon).
void GetSpineExtensions(const std::vector<CCurve3d*>& path, const std::vector<CCurve3d*>& spine,
                        CVec3<double>& dirS, double& dS, CVec3<double>& dirE, double& dE);

// The face map of a subtraction: face i of after -> face of before for the entries of kind 0,
// none for the cutter's faces (kind 1). False for bodies that are not B-reps, a track whose last
// record is not a Boolean record, an output map of another size than after's face count, an
// index outside before or another kind.
bool RecordBooleanFaceMap(const CBody* before, const CBody* after, const CTopolTrack* booleanTrack,
                          FaceMap& map);

// The body with the parts that the spine's extensions added cut off by prisms of the grown
// sections; the body itself when the spine has no extension. The body stays the caller's;
// *result is a new body or body itself; false (result null) on failure. The trim maps are
// filled when given.
bool TrimRoadBody(CBrepBody* body, CPolygon* startSection, CPolygon* endSection,
                  const CCoord3<double>& startCutFrame, const CCoord3<double>& endCutFrame,
                  const std::vector<CCurve3d*>& path, const std::vector<CCurve3d*>& spine,
                  const RoadParams& params, CBrepBody** result, FaceMap* startTrimMap,
                  FaceMap* endTrimMap);

// The survivors of the chain of maps 1-4 followed back from the last non-empty one: result face
// -> loft face (an entry missing in an earlier map is dropped). With maps 1-4 empty, the faces
// of map 0 themselves. False when every map is empty.
bool ComposeFaceMaps(const LoftFaceMap& loftMap, const std::vector<const FaceMap*>& maps,
                     FaceMap& composed);

// Appends a created-face record to track and fills it from the maps; false when the maps
// compose to nothing or an entry has no loft face (the record then stays, partly filled).
bool RecordCreatedFaces(const CTopolTrack& loftTrack, const FaceMap& facetMap,
                        const FaceMap& rebuiltMap, const FaceMap& startTrimMap,
                        const FaceMap& endTrimMap, CTopolTrack* track);

// The track's last record is a created-face record whose every face is a face of body, a B-rep.
bool CheckCreatedFaces(const CTopolTrack* track, const CBody* body);

}  // namespace ormo
