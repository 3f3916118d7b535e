#pragma once

#include "ormo/kernel/coord.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"

namespace ormo {

class CNurbsCurve2d;
class CNurbsCurve3d;

// Single-curve utilities in space. Lengths in mm. Functions that return a curve return a new
// object (release it with Free()) or null on failure; input curves are never changed unless
// the function says it works in place.

// The curve carried along dir onto the XY plane of frame, in the frame's 2-D coordinates (the
// point o + x X + y Y has coordinates (x, y); frame.Z is not used). The map is affine, so
// lines stay lines, planar curves keep their type where the map allows (an arc becomes an
// ellipse under a map that is not a similarity), NURBS stay NURBS (type 3, control points
// mapped, same knots). Other curves (spirals) have no exact image: with exact = true the
// result is null, with false the image of their NURBS fit. Null when dir is parallel to the
// frame's plane, the frame's X and Y are parallel, or the curve is null or degenerate.
ORMO_KERNEL_API CCurve2d* OrientProjectCurve3d(const CCurve3d* curve, const CCoord3<double>& frame,
                                               const CVec3<double>& dir, bool exact);

// The NURBS of the given degree (cubic as a rule) interpolating count points at chord-length
// parameters: the range is [0, total chord], the curve passes point i at the chord length up
// to it. Null for fewer than degree + 1 points, a degree outside 1..24, coincident
// consecutive points or non-finite points.
ORMO_KERNEL_API CNurbsCurve3d* CreateNurbs3d(int degree, const CVec3<double>* points, int count);

// Two NURBS curves made compatible: the same degree (the higher one, by degree elevation), the
// same knot vector (the union, by knot insertion) and so the same number of control points,
// both reparameterised linearly onto [0, 1]; the shapes are unchanged. The first form gives
// two new curves (null, and false, on failure); the second works in place (false, and both
// unchanged, on failure).
ORMO_KERNEL_API bool MatchTwoNurbsCurve(const CNurbsCurve3d* a, const CNurbsCurve3d* b,
                                        CNurbsCurve3d*& a2, CNurbsCurve3d*& b2);
ORMO_KERNEL_API bool MatchTwoNurbsCurve(CNurbsCurve3d* a, CNurbsCurve3d* b);
ORMO_KERNEL_API bool MatchTwoNurbsCurve(const CNurbsCurve2d* a, const CNurbsCurve2d* b,
                                        CNurbsCurve2d*& a2, CNurbsCurve2d*& b2);
ORMO_KERNEL_API bool MatchTwoNurbsCurve(CNurbsCurve2d* a, CNurbsCurve2d* b);

}  // namespace ormo
