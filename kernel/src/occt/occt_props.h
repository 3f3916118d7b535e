#pragma once

// Mass properties and validity of Open CASCADE shapes, for the body bridge and its tests.
//
// Integration runs face by face with Open CASCADE's Gauss rules, chosen per face. The
// fixed-order rule is exact to rounding on faces whose surface and boundary pcurves are each
// one analytic or one polynomial piece (planes, quadrics, tori, extrusions and revolutions of
// lines and conics, one-span polynomial patches, lines and conics in (u, v)); it is one rule over
// the whole face, so across the knots of a piecewise or rational B-spline it can be percent off.
// Such faces take the adaptive rule at a relative error of kAdaptiveTolerance per face, which is
// less trustworthy than the fixed rule on analytic faces: on faces bounded by or lying on
// B-spline curves of several spans it misses by up to about 1e-2 (the kernel's own integration,
// topology/face_integrals.h, serves the body services; this one is their second opinion and
// fallback). Lengths in mm; the properties are relative to the origin. Failures give false
// (and empty properties).
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "ormo/kernel/export.h"

namespace ormo::occt {

// Relative error asked of the adaptive rule per face.
constexpr double kAdaptiveTolerance = 1e-8;

// Whether the face needs the adaptive rule: a surface or pcurve of several B-spline spans, a
// rational one, or one of no known form.
ORMO_KERNEL_API bool NeedsAdaptiveIntegration(const TopoDS_Face& face);

// Volume properties of the FORWARD and REVERSED faces of the shape (a solid or compound of
// solids: the mass is its volume, mm^3). False on failure.
ORMO_KERNEL_API bool VolumeProperties(const TopoDS_Shape& shape, GProp_GProps& props);

// Surface properties of all faces of the shape (the mass is their area, mm^2). False on failure.
ORMO_KERNEL_API bool SurfaceProperties(const TopoDS_Shape& shape, GProp_GProps& props);

// Volume of a solid or compound of solids (mm^3); 0 for anything else or on failure.
ORMO_KERNEL_API double ShapeVolume(const TopoDS_Shape& shape);

// Total area of the faces of a shape (mm^2); 0 on failure.
ORMO_KERNEL_API double ShapeArea(const TopoDS_Shape& shape);

// Open CASCADE's own analyzer: true when the shape is valid. False on failure.
ORMO_KERNEL_API bool ShapeIsValid(const TopoDS_Shape& shape);

}  // namespace ormo::occt
