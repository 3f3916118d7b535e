#pragma once

// The surfaces a slope builder stands on an outline: the cone or cylinder of an arc edge, framed
// about the arc's centre with its parameter seam opposite the arc's middle, and the plane of a
// line edge rising at a given gradient. Header only; every maker returns a new surface that the
// caller releases (hold it in test::Owned).
#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/coord.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/vec.h"

namespace ormo::test {

// An arc edge of an outline: centre, radius and the plan point at the middle of the arc.
struct SlopeArc {
  CVec2<double> centre;
  double radius = 1;
  CVec2<double> mid;
};

// The corner arc of the 10 x 10 square rounded with radius 2, at (10, 0): centre (8, 2), from
// (8, 0) to (10, 2), scaled by s.
inline SlopeArc RoundedSquareCorner(double s) {
  const double rt = std::sqrt(0.5);
  return SlopeArc{CVec2<double>(8, 2) * s, 2 * s, CVec2<double>(8 + 2 * rt, 2 - 2 * rt) * s};
}

// The frame of an arc's cone: origin at the centre, X from the arc's middle towards the centre,
// so that angle 0 of the base circle lies opposite the arc and the arc never crosses the seam.
inline CCoord3<double> SlopeArcFrame(const SlopeArc& arc) {
  CVec2<double> x = arc.centre - arc.mid;
  x = x / x.Length();
  return CCoord3<double>(CVec3<double>(arc.centre.x, arc.centre.y, 0), CVec3<double>(x.x, x.y, 0),
                         CVec3<double>(-x.y, x.x, 0), CVec3<double>(0, 0, 1));
}

// The apex-form cone over the arc's full circle: apex at height h above the centre (h < 0 puts
// it below and the cone widens upwards), v in [0, top]. flip reverses its normal.
inline CBevel* SlopeCone(const SlopeArc& arc, double h, double top, bool flip) {
  CArc2d circle(CVec2<double>(0, 0), arc.radius, 0.0, kTwoPi, 1);
  auto* cone = new CBevel(SlopeArcFrame(arc), h, CInterval<double>(0, top), &circle);
  if (flip) cone->Flip();
  return cone;
}

// The vertical cylinder over the arc's full circle, v in [0, top].
inline CCylinder* SlopeCylinder(const SlopeArc& arc, double top, bool flip) {
  CArc2d circle(CVec2<double>(0, 0), arc.radius, 0.0, kTwoPi, 1);
  CCoord3<double> f = SlopeArcFrame(arc);
  auto* cyl = new CCylinder(f.X, f.Y, f.Z, f.origin, CInterval<double>(0, top), &circle);
  if (flip) cyl->Flip();
  return cyl;
}

// The unbounded plane through the plan line p0 -> p1 at height 0 that moves by g per unit of
// height towards the side `out` (a unit plan vector across the line).
inline CPlane* SlopePlane(const CVec2<double>& p0, const CVec2<double>& p1,
                          const CVec2<double>& out, double g) {
  CVec3<double> along(p1.x - p0.x, p1.y - p0.y, 0);
  CVec3<double> rise(out.x * g, out.y * g, 1);
  auto* plane = new CPlane();
  plane->Create(CVec3<double>(p0.x, p0.y, 0), along ^ rise);
  return plane;
}

}  // namespace ormo::test
