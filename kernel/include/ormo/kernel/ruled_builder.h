#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CCurve3d;
class CPolygon;
class CSurface;

// Ruled faces between two curves, or between a point and a curve, with their boundaries.
//
// Corners. With the first curve running w0 -> w1 and the second w3 -> w2 (a point stands for a
// curve of no length), the face's boundary is the loop w0 -> w1, w1 -> w2, w2 -> w3, w3 -> w0:
// coedge 0 along the first curve, 1 the straight side at their ends, 2 along the second curve
// backward, 3 the straight side at their starts. The boundary polygon (the caller's, emptied
// first) receives that loop in the surface's (u, v), counter-clockwise; a side of no length (a
// point) is a zero-length line at its index (0 for a point first, 2 for a point last).
//
// Surface. A plane (type 200) when both curves lie in one plane with the straight sides (two
// coplanar lines, a line and a point, two concentric arcs in one plane), its normal such that
// the loop runs counter-clockwise about it; a cylinder (201) or cone (203) when both curves are
// arcs on one axis that span the same angle from the same start angle (u along the arcs, v the
// height along the axis from the first to the second); otherwise the CRuledSurface from the
// first curve to the second (209; u over the first curve's range, v over [0, 1], or over the
// given interval). Cylinders, cones and ruled surfaces may come turned over (Flip) so that the
// loop runs counter-clockwise in (u, v); the orientation of the face in space is the caller's.
//
// The curves stay the caller's (the surface keeps copies); the surface is new. Null (the
// polygon left empty) for null or non-finite input or two curves that coincide in a point.
// The bool arguments are reserved: pass false (and true for the interval form, as its callers
// do); they change nothing.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CCurve3d* first, const CCurve3d* second,
                                             CPolygon* boundary, bool reserved = false);
// The ruled surface over the part of the rulings from v = range.low to v = range.high (a
// fraction of the way from the first curve to the second; [0, 1] is the whole band).
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CCurve3d* first, const CCurve3d* second,
                                             const CInterval<double>& range, bool reserved,
                                             CPolygon* boundary, bool reserved2 = false);
// A point first: the degenerate side is coedge 0.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CVec3<double>& point, const CCurve3d* curve,
                                             CPolygon* boundary);
// A point last: the degenerate side is coedge 2.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CCurve3d* curve, const CVec3<double>& point,
                                             CPolygon* boundary);

}  // namespace ormo
