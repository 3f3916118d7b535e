#pragma once

// The side surfaces of slope faces, and the merges of two edge curves into one.
//
// Every side face of a slope joins a curve of one offset polygon to the matching curve of a
// higher one, or a curve to the point where the face ends. The polygons hold lines and arcs and
// arcs offset concentrically, so three kinds suffice: a plane through two lines (or a line and a
// point), a cone (CBevel, apex form) through two coaxial arcs of different radii (or an arc and
// a point), and a cylinder (CCylinder) through two coaxial arcs of equal radius.
//
// Conventions.
// - A 2-D curve placed in frame F is the space curve of the points F.origin + x F.X + y F.Y;
//   F raised by h is RaiseFrame(F, h) (slope_engine.h). Frames are unit and orthogonal.
// - Planes are CPlane(origin, u direction, v direction, u range, v range) with unit axes; the
//   normal is u x v. Ranges are lengths (mm) from the origin along the axes.
// - Cones: the frame's origin is the centre of the reference circle, the apex lies at the signed
//   height `height` along Z (where the radius reaches 0), the V range is the extent along Z from
//   the origin; the directrix is an arc about (0, 0) with the radius at the origin and the span of
//   the surface. Cylinders: the origin is the centre of the bottom circle, V the height range.
// - Arc radii are those of the 2-D arcs (for a space arc or plane curve, its 2-D arc); arc
//   parameters are arc lengths (a full circle spans 2 pi r).
// - Tolerances g_DistEpsilon and g_AngleEpsilon; unit(v) is v / |v|, or zero below DBL_EPSILON.
//
// Results. Each function writes a new object to *out, which the caller has set to null and then
// owns (release with Free()); a function that makes nothing leaves *out unchanged, and callers
// treat that as a failure of their step. Inputs are never changed; temporaries are released on
// every path. No surface is made where its normal or axis would be the zero vector (two lines
// through one line, an arc and a point in its own plane, coincident centres) or where the kernel
// would report it degenerate.

#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CCurve2d;
class CCurve3d;
class CLine2d;
class CLine3d;
class COffsetInterval;
class CSurface;

// Side surfaces between curves placed in frames

// Between bottom placed in A and top placed in A raised by h; the kind of top (line or arc)
// decides, and bottom must be of the same kind.
void MakeSideSurface(const CCoord3<double>& A, const CCurve2d* bottom, const CCurve2d* top,
                     CSurface** out, double h);
// The same for coedge k of the interval's start polygon and its image in the end polygon; the
// kind of the bottom curve decides.
void MakeSideSurfaceOfCoedge(const CCoord3<double>& A, const COffsetInterval* interval,
                             const CoedgeKey& k, CSurface** out, double h);
// From bottom placed in A up to the point P.
void MakeSurfaceToPoint(const CCoord3<double>& A, const CCurve2d* bottom, const CVec3<double>& P,
                        CSurface** out);
// The plane from P to the line placed in F; nothing for other curves.
void MakePlaneFromPoint(const CCoord3<double>& F, const CVec3<double>& P, const CCurve2d* curve,
                        CSurface** out);

// Surfaces through space curves

// A plane through two lines, a cone or cylinder through two arcs (space arcs or plane curves
// over arcs) whose centres lie on one line parallel to A.Z; nothing otherwise.
void SurfaceBetweenCurves(const CCoord3<double>& A, const CCurve3d* c1, const CCurve3d* c2,
                          CSurface** out);
// Origin l1's start, u along l1, v towards l2: u covers both lines, v starts at min(0, ...).
void PlaneThroughTwoLines(const CLine3d* l1, const CLine3d* l2, CSurface** out);
// Origin P, u along l, v towards l: both ranges start at 0 or below.
void PlaneThroughPointAndLine(const CVec3<double>& P, const CLine3d* l, CSurface** out);
// Origin l's start, u along l, v towards P.
void PlaneThroughLineAndPoint(const CLine3d* l, const CVec3<double>& P, CSurface** out);
// c1 the lower arc, c2 the upper one: the reference circle is the larger one.
void ConeBetweenArcs(const CCoord3<double>& A, const CCurve3d* c1, const CCurve3d* c2,
                     CSurface** out);
void CylinderBetweenArcs(const CCoord3<double>& A, const CCurve3d* c1, const CCurve3d* c2,
                         CSurface** out);
// From the arc c placed in A up to the point P (P above the centre: P is the apex).
void ConeThroughArcAndPoint(const CCoord3<double>& A, const CArc2d* c, const CVec3<double>& P,
                            CSurface** out);
// From the arc c placed in A up to a point P above the arc's circle.
void CylinderThroughArcAndPoint(const CCoord3<double>& A, const CArc2d* c, const CVec3<double>& P,
                                CSurface** out);

// Merges of two curves

// Two arcs of one centre as one arc covering both, with a's centre, radius, sense and
// parameterisation: the short way round when they are apart.
void MergeCoaxialArcs(const CArc2d* a, const CArc2d* b, CCurve2d** out);
// A copy of c reaching Q (a point of its circle beyond its ends), lengthened at the nearer end
// (before the start on a tie); a plain copy when Q already lies on c; nothing when Q is off the
// circle.
void ExtendArcToPoint(const CArc2d* c, const CVec2<double>& Q, CCurve2d** out);
// Lines: MergeCollinearLines; arcs: MergeCoaxialArcs; nothing otherwise.
void MergeCurvePair(const CCurve2d* c1, const CCurve2d* c2, CCurve2d** out);
// A copy of l1 whose range reaches the projections of l2's ends onto l1.
void MergeCollinearLines(const CLine2d* l1, const CCurve2d* l2, CCurve2d** out);

}  // namespace ormo
