#pragma once

// Helpers shared by the surface classes. Private to the kernel.
#include "ormo/kernel/surface.h"

namespace ormo::geom {

// Lengthens the ranges of s in place by length on the sides of the ExtendOption; a direction
// that IsClosedU/V is left alone, and a change that would empty a range is skipped.
void ExtendRanges(CSurface& s, int option, double length);

// Point inversion by a grid of samples x samples over box (u range in x, v range in y) and a
// bounded Gauss-Newton refinement clamped to box. False for a non-finite point.
bool NearestUV(const CSurface& s, const CVec3<double>& p, double& u, double& v,
               const CBox2<double>& box, int samples);

}  // namespace ormo::geom
