#pragma once

// Conversion of our space curves to and from Open CASCADE Geom curves, with the parameter map
// of each class (t_occ = scale·t + shift):
//
//   CLine3d                 Geom_Line at the base point Pos along Dir                  t
//   CArc3d, CPlaneCurve3d   the base 2-D curve's conversion (curve2d_convert.h) placed
//                           on gp_Pln(O, X, Y) by GeomAPI::To3d: a line, circle,
//                           ellipse or B-spline                    the base curve's map
//   CEllipse3d              as the CPlaneCurve3d over its CEllipse2d                  t / a
//   CNurbsCurve3d           Geom_BSplineCurve (knots and multiplicities, weights)      t
//   CSpiralLine             Geom_BSplineCurve fitted with our parameters               t
//                           (fit tolerance stored)
//
// A plane curve whose axes are not unit and orthogonal: over an arc or an ellipse the
// Geom_Ellipse that is its affine image (a linear map: the parameter turned to the principal
// axes), over a line or a NURBS its exact NURBS form (map t), over any other curve a fitted
// NURBS (fit tolerance stored). Lines, circles and ellipses are given as unbounded carriers with
// the mapped range beside them; range ends at or beyond ±kUnbounded become OCCT's infinite
// parameter and must be clamped (ClampLineRange) before an OCCT algorithm sees them. From OCCT:
// Geom_Line gives CLine3d; circles give a CPlaneCurve3d over a CArc2d about the origin of the
// circle's frame, ellipses a CPlaneCurve3d over a CEllipse2d (both in OCCT's parameter times the
// radius, so the arc is by arc length); trimmed curves give their basis over the trim; B-spline and
// Bezier curves a CNurbsCurve3d; offset and other curves a fitted NURBS (within g_DistEpsilon/10)
// in OCCT's parameter. Ranges beyond ±kUnbounded come back as ±1e100. Every entry catches
// Standard_Failure and reports a null result.
#include <Geom_Curve.hxx>

#include "occt/param_map.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"

namespace ormo::occt {

struct Curve3dToOcc {
  Handle(Geom_Curve) curve;  // null on failure
  CurveParamMap map;         // ours to OCCT
  double first = 0;          // our range mapped; ±Precision::Infinite() when unbounded
  double last = 0;
  double fitTolerance = 0;  // 0 for an exact conversion, else the largest deviation (mm)

  bool IsNull() const { return curve.IsNull(); }
};

// Null for a degenerate curve (a zero-length line has no OCCT carrier).
ORMO_KERNEL_API Curve3dToOcc ToOcc(const CCurve3d& curve);

// Our curve over the OCCT parameters [first, last] (first < last) of the given curve, or null.
ORMO_KERNEL_API CCurve3d* FromOcc(const Handle(Geom_Curve) & curve, double first, double last);

// The parameters of a converted line inside the box (mm, enlarged by margin on every side), as
// OCCT parameters within [conv.first, conv.last]; false when the carrier misses the box.
ORMO_KERNEL_API bool ClampLineRange(const Curve3dToOcc& conv, const CBox3<double>& box,
                                    double margin, double& first, double& last);

}  // namespace ormo::occt
