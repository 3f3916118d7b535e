#pragma once

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/plane_curve3d.h"

namespace ormo {

// A circular arc in space, type 106 (kCurve3dArc): a CArc2d placed on a plane.
//
// The point at t is O + a(t).x X + a(t).y Y for the planar arc a (see CArc2d: parameters are
// arc lengths, the derivative is unit), on the plane (O, X, Y) with unit orthogonal X and Y.
// It is a CPlaneCurve3d whose base curve is always an arc: the constructor copies the arc
// (the caller keeps and releases its own), SetCurve2d accepts arcs only. A null arc gives a
// degenerate arc of radius 0. Released with Free().
class ORMO_KERNEL_API CArc3d : public CPlaneCurve3d {
 public:
  // The unit circle about the origin in the plane z = 0.
  CArc3d();
  CArc3d(const CVec3<double>& origin, const CVec3<double>& xAxis, const CVec3<double>& yAxis,
         const CArc2d* arc);
  CArc3d(const CArc3d&) = default;

  int Type() const override { return kCurve3dArc; }
  CArc3d* Clone() const override;

  // The planar arc, owned by this curve; callers may edit it in place.
  CArc2d* GetArc2d() const { return static_cast<CArc2d*>(GetCurve2d()); }
  // The centre in space and the radius (mm).
  CVec3<double> CenterPt() const { return Place(GetArc2d()->CenterPt()); }
  double Radius() const { return GetArc2d()->Radius(); }
  // Unit normal X x Y of the arc's plane.
  CVec3<double> Normal() const;

  bool SetCurve2d(const CCurve2d* curve) override;
};

}  // namespace ormo
