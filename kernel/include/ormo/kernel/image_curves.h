#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// Images of parameter curves on surfaces, and parameter curves of space curves on surfaces.
// Both return a new curve (released with Free()) or null; the inputs are never changed.
// Lengths in mm; a tolerance of 0 means 1e-12 relative.

// The space curve S(c(t)) of a parameter curve c on a surface S.
//
// Type-preserving where the image is exact:
// - a line on a plane: a CLine3d (100) with the same parameter (on a plane whose axes are not
//   unit and orthogonal: a CPlaneCurve3d over a copy of the line, same parameter);
// - any other curve on a plane: a CPlaneCurve3d (102) in the plane's frame over a copy of c,
//   same parameter;
// - a line of constant v on a cylinder or cone: a CPlaneCurve3d over the section at that height
//   (the directrix, scaled by 1 - v/h on a cone; over an arc directrix a CArc2d of the section's
//   radius centred at the plane's origin). Its parameter is the section's own: the same as c's
//   on a cylinder, c's times (1 - v/h) on a cone, so that arcs stay parameterised by arc length.
//   Over another directrix (ellipse, NURBS, spiral) of a cylinder or an apex-form cone the base
//   curve is a copy of the directrix over the line's u span (reversed when the line runs
//   towards -u), scaled by 1 - v/h on a cone: a NURBS is reparameterised to c's parameter, the
//   others keep the directrix's own parameter over that span. (An angle-form cone's sections
//   over such curves are offset curves, not exact: they are fitted.)
// - a line of constant u on a cylinder, cone or ruled surface (a ruling): a CLine3d, by arc
//   length (c's parameter times the ruling's stretch, 1 on a cylinder with a unit axis).
// Otherwise a CNurbsCurve3d (101) fitted to S(c(t)) within g_DistEpsilon / 10, with c's
// parameter; with exact = true null is returned instead of such a fit.
// Null for a null or degenerate input, or when no fit is reached.
class ORMO_KERNEL_API CImageCurve3d {
 public:
  static CCurve3d* CreateImageCurve(const CCurve2d* curve, const CSurface* surface, bool exact);
};

// The parameter curve, in the surface's (u, v), of a space curve lying on the surface within
// tol; the direction follows the space curve.
//
// - a line on a plane: a CLine2d (1) by its own arc length in (u, v) (the line's parameter
//   when the plane's axes are unit and orthogonal);
// - a planar curve (CPlaneCurve3d, CArc3d, CEllipse3d) in the plane: the affine image of its
//   base curve: a circle gives a CArc2d (2), an ellipse a CEllipse2d (4) or an arc, a line a
//   CLine2d, a NURBS a CNurbsCurve2d;
// - a NURBS on a plane: its control points projected (3);
// - a circle about a cylinder's or cone's axis at constant height (its radius the surface's
//   there), a ruling, a helix on its cylinder: a CLine2d by its own arc length in (u, v);
// Otherwise a CNurbsCurve2d fitted through the point inversions of the curve, within tol in
// space; on a surface closed in u or v the inversions are unwrapped across the seam so that the
// parameter curve stays continuous. Null when the curve does not lie on the surface within tol
// (checked at samples), for null or degenerate input, or when no fit is reached.
class ORMO_KERNEL_API CPreimageCurve2d {
 public:
  static CCurve2d* CreatePreimageCurve(const CSurface* surface, const CCurve3d* curve, double tol);
};

}  // namespace ormo
