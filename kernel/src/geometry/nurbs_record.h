#pragma once

// The conversions between the NURBS records of the curve and surface classes (Cartesian
// control points with separate weights) and the homogeneous splines of bspline.h, shared by
// CNurbsCurve2d, CNurbsCurve3d and CNurbsSurface. Private to the kernel.
#include <vector>

#include "geometry/bspline.h"
#include "ormo/kernel/nurbs_ctrl_pt.h"
#include "ormo/kernel/value_types.h"

namespace ormo::geom {

// The homogeneous spline (w x, w y[, w z], w) of a record.
bspline::Spline ToSpline(int degree, const std::vector<double>& knots,
                         const std::vector<NurbsCtrlPt2d>& pts);
bspline::Spline ToSpline(int degree, const std::vector<double>& knots,
                         const std::vector<NurbsCtrlPt3d>& pts);
// The Cartesian control points of a homogeneous spline of dimension 3 (planar) or 4 (space).
std::vector<NurbsCtrlPt2d> ToPoints2d(const bspline::Spline& s);
std::vector<NurbsCtrlPt3d> ToPoints3d(const bspline::Spline& s);

// The distinct knot values inside (t0, t1), with t0 and t1 around them, in increasing order.
std::vector<double> KnotBreaks(const std::vector<double>& knots, double t0, double t1);

// Control points moved, or mapped by an affine matrix (weights unchanged); false, and the
// points unchanged, for a projective matrix or a non-finite image.
void TranslateCtrlPts(std::vector<NurbsCtrlPt3d>& pts, const CVec3<double>& v);
bool TransformCtrlPts(std::vector<NurbsCtrlPt3d>& pts, const CMatrix4<double>& m);

}  // namespace ormo::geom
