#pragma once

// Helpers shared by the surface classes. Private to the kernel.
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo::geom {

// The sides an ExtendOption names.
struct ExtendSides {
  bool uStart = false, uEnd = false, vStart = false, vEnd = false;
  explicit ExtendSides(int option);
};

// Lengthens the ranges of s in place by length on the sides of the ExtendOption; a direction
// that IsClosedU/V is left alone, and a change that would empty a range is skipped. withU and
// withV choose the directions handled here (a swept surface lengthens its directrix itself).
void ExtendRanges(CSurface& s, int option, double length, bool withU = true, bool withV = true);

// Lengthens a directrix at the chosen ends with its own Extend.
void ExtendCurve(CCurve2d& c, bool atStart, bool atEnd, double length);

// The box of two planar sections of a swept surface, each a 2-D box scaled about the frame's
// origin and lifted to a height: the surface lies in it when it is linear in v between them.
CBox3<double> SectionsBox(const CSweptSurface& s, const CBox2<double>& b0, double scale0, double z0,
                          const CBox2<double>& b1, double scale1, double z1);

// Point inversion by a grid of samples x samples over box (u range in x, v range in y; 2 to 256
// samples) and a bounded Gauss-Newton refinement, clamped to box, from each of the grid's few
// nearest local minima (a surface winding close to itself may put its nearest sample on another
// sheet). False for a non-finite point.
bool NearestUV(const CSurface& s, const CVec3<double>& p, double& u, double& v,
               const CBox2<double>& box, int samples);

// The Gauss-Newton refinement of NearestUV from the start (u, v), each step limited to
// (stepU, stepV) and the result clamped to box.
void RefineUV(const CSurface& s, const CVec3<double>& p, double& u, double& v,
              const CBox2<double>& box, double stepU, double stepV);

}  // namespace ormo::geom
