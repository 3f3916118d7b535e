#pragma once

// The surface/surface solvers behind CSurfSurfIntersector. Each fills a vector of records in
// the operands' order (pcurve1 on the first surface); LinkSurfaceRecords orders them by the
// rule of intersect.h and links them into a list.
#include <vector>

#include "ormo/kernel/intersect.h"
#include "ormo/kernel/surface.h"

namespace ormo::isect {

using SurfaceRecords = std::vector<CSurfSurfInt*>;

// Two planes, in closed form; false when either surface is not a plane.
bool MeetPlanes(const CSurface& a, const CSurface& b, const CIntersectTolerance& tol,
                SurfaceRecords& out);
// A plane and a cylinder or cone over a circle, in closed form where the section is a circle
// or rulings; false when the pair or the section is not of these kinds.
bool MeetPlaneQuadric(const CSurface& a, const CSurface& b, const CIntersectTolerance& tol,
                      SurfaceRecords& out);
// Two circular surfaces: on one axis, cylinders with parallel axes (complete set true), and
// the common ruling of two cones (complete false: other branches are the general solver's).
// False when nothing applies.
bool MeetQuadrics(const CSurface& a, const CSurface& b, const CIntersectTolerance& tol,
                  SurfaceRecords& out, bool& complete);
// Every other pair, through Open CASCADE; false when the solver failed.
bool MeetSurfacesGeneral(const CSurface& a, const CSurface& b, const CIntersectTolerance& tol,
                         SurfaceRecords& out);

// A kind-0 record of new curves (the record takes their references).
CSurfSurfInt* CurveRecord(CCurve3d* c3, CCurve2d* p1, CCurve2d* p2);
CSurfSurfInt* PointRecord(const CVec3<double>& p, const CVec2<double>& uv1,
                          const CVec2<double>& uv2);
CSurfSurfInt* ContactRecord();

// Orders (curves by decreasing length, ties by the smaller start point; then points; then
// contacts) and links; null for an empty vector.
CSurfSurfInt* LinkSurfaceRecords(SurfaceRecords& records);
void FreeSurfaceRecords(SurfaceRecords& records);
// Moves the candidates to recs, except kind-0 curves that lie on a curve recs already holds
// (those are released).
void AddNewRecords(SurfaceRecords& candidates, double tol, SurfaceRecords& recs);

// The records' curves trimmed to the parameter boxes of both surfaces: each kind-0 record is
// replaced by one record per piece inside both boxes (none when nothing is inside).
void TrimRecordsToBounds(const CSurface& a, const CSurface& b, double tol, SurfaceRecords& recs);

}  // namespace ormo::isect
