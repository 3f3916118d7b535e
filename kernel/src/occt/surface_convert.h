#pragma once

// Conversion of our surfaces to and from Open CASCADE Geom surfaces, with the parameter map
// of each class ((u_occ, v_occ) = A·(u, v) + c):
//
//   CPlane                Geom_Plane(gp_Ax3(O, DirU x DirV, DirU))   identity for unit orthogonal
//                         axes, else the 2x2 map of the axes' lengths and angle
//   CCylinder over an arc Geom_CylindricalSurface, axis through the arc's centre, X towards the
//                         arc's reference angle, Y reversed when the arc turns clockwise in
//                         the frame                                    (u / r, v)
//   CCylinder otherwise   Geom_SurfaceOfLinearExtrusion of the placed directrix along Z
//                         (the directrix's map, v·|Z|)
//   CBevel over a circle  Geom_ConicalSurface, tan(angle) = -R / h, reference radius R
//                         (a circular cone: CBevel::IsCircular, or an angle form over any arc,
//                         about the arc's centre)                      (u / R, v / cos(angle))
//   CBevel otherwise,     degree-1-in-v Geom_BSplineSurface over the v range: exact over lines
//   CRuledSurface         and NURBS, a cubic fit in u with our parameters otherwise  (u, v)
//   CTorus                Geom_SurfaceOfRevolution of the meridian about (C, Z), turning with
//                         the torus                         (u / a, the meridian's map)
//   CTorus on axes that are not unit and orthogonal, and
//   CHelicoid             bicubic Geom_BSplineSurface fitted with our parameters     (u, v)
//   CNurbsSurface         Geom_BSplineSurface                                         (u, v)
//
// Fitted conversions store their largest deviation (fitTolerance, g_DistEpsilon / 10 at most).
// The ranges of unbounded directions (±1e100) are given as OCCT's infinite parameters and must
// be clamped (ClampSurfaceRange) before an OCCT algorithm sees them; B-spline forms, which
// cannot be unbounded, are built over an unbounded v cut to ±1e6 (a bounded v is kept whole).
// From OCCT: planes, cylinders, cones and tori give CPlane, CCylinder (frame of the OCCT axis,
// an arc about its origin), CBevel (apex form) and CTorus (a circle meridian); extrusions of
// planar curves give CCylinder; revolutions of planar curves in a plane through the axis give
// CTorus; B-spline and Bezier surfaces CNurbsSurface; rectangular trims their basis over the
// trim; offsets of planes, cylinders and cones the offset surface; any other surface a NURBS
// approximation. Every entry catches Standard_Failure and reports a null result.
#include <Geom_Surface.hxx>

#include "occt/param_map.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/surface.h"

namespace ormo::occt {

struct SurfaceToOcc {
  Handle(Geom_Surface) surface;  // null on failure
  SurfaceParamMap map;           // ours to OCCT
  // Our parameter box mapped (for a non-diagonal map: the box of the mapped corners);
  // ±Precision::Infinite() in unbounded directions.
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  double fitTolerance = 0;  // 0 for an exact conversion, else the largest deviation (mm)

  bool IsNull() const { return surface.IsNull(); }
};

// Null for a degenerate surface or when no fit is reached.
ORMO_KERNEL_API SurfaceToOcc ToOcc(const CSurface& surface);

// Our surface over OCCT's parameter box [u0, u1] x [v0, v1] of the given surface, or null.
ORMO_KERNEL_API CSurface* FromOcc(const Handle(Geom_Surface) & surface, double u0, double u1,
                                  double v0, double v1);

// The OCCT parameter box of the part of a converted surface that lies near the box (mm,
// enlarged by margin): unbounded directions clamped to the parameters of the box's corners
// (by point inversion on our surface), bounded ones left as they are. False when nothing of
// the surface can be near the box.
ORMO_KERNEL_API bool ClampSurfaceRange(const SurfaceToOcc& conv, const CSurface& surface,
                                       const CBox3<double>& box, double margin, double& u0,
                                       double& u1, double& v0, double& v1);

}  // namespace ormo::occt
