/*
 * Places a 2-D arc in a plane in space, keeping the held curve an arc: construction clones the
 * given one and SetCurve2d turns other curve types away.
 */
#include "ormo/kernel/arc3d.h"

#include "geometry/geom3d_util.h"

namespace ormo {

CArc3d::CArc3d() : CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nullptr) { Adopt(new CArc2d()); }

CArc3d::CArc3d(const CVec3<double>& origin, const CVec3<double>& xAxis, const CVec3<double>& yAxis,
               const CArc2d* arc)
    : CPlaneCurve3d(origin, xAxis, yAxis, nullptr) {
  CCurve2d* copy = arc ? arc->Clone() : nullptr;
  // Without an arc to copy, a zero-radius one stands in, so there is still a curve to evaluate.
  Adopt(copy ? copy : new CArc2d({0, 0}, 0.0, CInterval<double>(0, 0), 1));
}

CArc3d* CArc3d::Clone() const { return new CArc3d(*this); }

CVec3<double> CArc3d::Normal() const { return geom::UnitOrZero(XAxis() ^ YAxis()); }

bool CArc3d::SetCurve2d(const CCurve2d* curve) {
  if (!curve || curve->Type() != kCurve2dArc) return false;
  return CPlaneCurve3d::SetCurve2d(curve);
}

}  // namespace ormo
