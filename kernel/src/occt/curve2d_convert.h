#pragma once

// Conversion of our planar curves to and from Open CASCADE Geom2d curves, with the parameter
// map of each class (t_occ = scale·t + shift):
//
//   CLine2d        Geom2d_Line at the base point Pos along Dir        t
//   CArc2d         Geom2d_Circle on gp_Ax22d(c, dir φref, s > 0)       t / r
//   CEllipse2d     Geom2d_Ellipse; major axis along u when a >= b      t / a
//                  (else along u⊥, the OCCT angle then lags by s·π/2)  t / a - s·π/2
//   CNurbsCurve2d  Geom2d_BSplineCurve (knots and multiplicities, weights)  t
//   CSpiralLine2d  Geom2d_BSplineCurve fitted with our parameters      t   (fit tolerance stored)
//
// Lines, circles and ellipses are given as unbounded carriers with the mapped range beside
// them; range ends at or beyond ±kUnbounded become OCCT's infinite parameter and must be
// clamped (ClampLineRange) before an OCCT algorithm sees them.
// From OCCT: lines, circles and ellipses give CLine2d, CArc2d (φref the circle's X direction,
// s from its sense) and CEllipse2d (u along the major axis); trimmed curves give their basis
// over the trim; B-spline and Bezier curves give CNurbsCurve2d; offset and other curves a
// fitted NURBS (within g_DistEpsilon/10) in OCCT's parameter. Ranges beyond ±kUnbounded come
// back as ±1e100. Every entry catches Standard_Failure and reports a null result.
#include <Geom2d_Curve.hxx>

#include "occt/param_map.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"

namespace ormo::occt {

struct Curve2dToOcc {
  Handle(Geom2d_Curve) curve;  // null on failure
  CurveParamMap map;           // ours to OCCT
  double first = 0;            // our range mapped; ±Precision::Infinite() when unbounded
  double last = 0;
  double fitTolerance = 0;  // 0 for an exact conversion, else the largest deviation (mm)

  bool IsNull() const { return curve.IsNull(); }
};

// Null for a degenerate curve and for a zero-length line (no OCCT carrier).
ORMO_KERNEL_API Curve2dToOcc ToOcc(const CCurve2d& curve);

// Our curve over the OCCT parameters [first, last] (first < last) of the given curve, or null.
ORMO_KERNEL_API CCurve2d* FromOcc(const Handle(Geom2d_Curve) & curve, double first, double last);

// A pcurve given in our (u, v) of a surface carried into OCCT's (u, v) of the converted surface
// (the affine image under the surface map, exact for lines, arcs, ellipses and NURBS; of other
// curves a fit, its deviation in fitTolerance), then converted; the returned curve map composes
// the two, so map.ToOcc(t) is OCCT's parameter of the pcurve point at our t.
ORMO_KERNEL_API Curve2dToOcc MapPCurveToOcc(const CCurve2d& pcurve, const SurfaceParamMap& map);

// The pcurve an OCCT algorithm gives in OCCT's (u, v) over [first, last], as our curve in our
// (u, v) (the inverse surface map applied); its parameter is a linear function of OCCT's
// (t = (u - shift)/scale with the returned curve map, when curveMap is given). Null on failure.
ORMO_KERNEL_API CCurve2d* MapPCurveFromOcc(const Handle(Geom2d_Curve) & pcurve, double first,
                                           double last, const SurfaceParamMap& map,
                                           CurveParamMap* curveMap = nullptr);

// The parameters of a converted line inside the box (mm, enlarged by margin on every side),
// as OCCT parameters within [conv.first, conv.last]; false when the carrier misses the box.
ORMO_KERNEL_API bool ClampLineRange(const Curve2dToOcc& conv, const CBox2<double>& box,
                                    double margin, double& first, double& last);

}  // namespace ormo::occt
