#pragma once

// The measures and the path behind GArchiBodyBuilder::EllipseBeam (src/archi/elliptic_beam.cpp).
//
// Plan arcs are CEllipse2d: the parameter is the ellipse angle times the semi-axis a along the
// first axis. Curvatures and radii of planar curves are signed (positive turning left); those
// of space curves are not. Lengths in mm.

namespace ormo {

class CCurve3d;
class CEllipse2d;
class CNurbsCurve3d;

// The signed radius of curvature of smallest size along the arc: at the vertex on the first
// axis when the arc passes through the angle 0 or pi, else at the end of larger curvature.
// 1e100 for a null arc.
double EllipseArcMinCurvatureRadius(const CEllipse2d* arc);

// The plan arc lifted into a rising NURBS path: the arc's exact NURBS form (split at its middle
// and joined again when it has fewer than four control points) with the heights running from
// z0 to z1 along the plan length of the control polygon, the first two and the last two
// control points level, so that the path leaves the start and reaches the end horizontally.
// A new curve owned by the caller; null for a null arc or a control polygon without length.
CNurbsCurve3d* MakeNurbsPath3d(const CEllipse2d* arc, double z0, double z1);

// The smallest radius of curvature over 100 samples evenly spread over the curve's range
// (ends included); 1e100 when every sample is straight or the curve is null.
double MinCurvatureRadius(const CCurve3d* curve);

}  // namespace ormo
