#pragma once

// Geometry shared by the closed-form loops (closed_form_loops.cpp) and the small cones
// (small_cones.cpp) of GEarthworkSlopeBuilder: the slope face of a line neighbour, the chord
// plane and cone surface of an arc, the cone pieces of an arc and the corner test. Defined in
// cone_solids.cpp. The builder works with the bottom at z = 0 and the top at z = H (mm).

#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CBevel;
class CBrepBody;
class CCurve2d;
class CLoop;
class CCurve3d;
class CPlane;
struct CSurfSurfInt;

// The loops built as closed-form solids instead of on the skeleton.
enum class ClosedFormShape { kOther, kSingleArc, kLineArc, kDoubleArc };
// One arc; an arc and a line in either order; two arcs; anything else (a coedge without a curve
// included).
ClosedFormShape ShapeOfLoop(const CLoop& loop);

// A neighbour's face is vertical when its angle from the horizontal, pi/2 - beta, reaches this
// (beta = atan(|s| / H) <= 0.001, a face steeper than 1000 : 1).
constexpr double kVerticalNeighbourAngle = 1.5697963267948967;

// Whether the side face of a line of a loop moves to the right of the line's direction: away
// from the enclosed area on loop 0 (outer), into the hole on any other loop. sense is the
// loop's ClockSign (+1 counter-clockwise).
bool FaceMovesRight(bool outer, int sense);

// The side face of a line as a new plane (owned by the caller), null when it cannot be made:
// through the line at z = 0, rising at gradient H / |s| = tan(pi/2 - beta) towards the side the
// face moves to (CreateSlope's convention: normal up). A face within 0.001 of the vertical is
// the vertical plane through the line whose normal is the limit of that sloped plane's, the
// side it moves away from.
CPlane* LineSlopeFace(const CCurve2d& line, double beta, bool movesRight);

// The vertical plane through an arc's chord, its normal pointing from the arc's middle towards
// the chord (a new plane owned by the caller); null for an arc without a chord direction.
CPlane* ChordPlane(const CCurve2d& arc);

// Whether the arc's middle lies strictly left of its chord from start to end.
bool BulgesLeft(const CCurve2d& arc);

// The cone surface over the arc's full circle whose radius shrinks to 0 at tan(gamma) r above
// z = 0, its height range stopping at H; its frame's X points from the centre to the arc's
// middle. A new surface owned by the caller, null for a degenerate cone.
CBevel* ArcConeSurface(const CArc2d& arc, double gamma, double height);

// The curve of a surface-surface intersection list that passes through q: a single curve
// record as it is; otherwise the first curve whose nearest parameter to q lies within 0.001 of
// its range and whose point there lies within 0.001 of its length from q. Null for none; the
// curve stays the list's.
CCurve3d* CurveThroughPoint(CSurfSurfInt* list, const CVec3<double>& q);

// Whether the corner from the first curve's end into the second's start turns against the
// loop's enclosed side (right on loop 0, left on the others); collinear curves never do.
bool IsReflexCorner(const CCurve2d& first, const CCurve2d& second, bool outer);

// The widening piece of an arc: from radius r at z = 0 to r + s at z = H.
CBrepBody* WideningPiece(const CArc2d& arc, double s, double height);
// The narrowing piece: to radius r - s at H when that exceeds minTopRadius, else the cone whose
// apex lies at H r / s (at H when r = s within g_DistEpsilon).
CBrepBody* NarrowingPiece(const CArc2d& arc, double s, double height, double minTopRadius = 0);

}  // namespace ormo
