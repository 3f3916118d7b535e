#include "ormo/kernel/image_curves.h"
#include "construct/construct_internal.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"

namespace ormo::construct {

CCurve3d* PlaceCurve(const CCurve2d* curve, const CVec3<double>& origin, const CVec3<double>& x,
                     const CVec3<double>& y) {
  if (!curve) return nullptr;
  auto place = [&](const CVec2<double>& p) { return origin + x * p.x + y * p.y; };
  if (curve->Type() == kCurve2dLine)
    return new CLine3d(place(curve->StartPoint()), place(curve->EndPoint()));
  return new CPlaneCurve3d(origin, x, y, curve);
}

CCurve3d* ImageCurve(const CCurve2d* curve, const CSurface* surface) {
  if (!curve || !surface) return nullptr;
  return CImageCurve3d::CreateImageCurve(curve, surface, false);
}

CSurface* ExtrusionSurface(const CCoord3<double>& frame, const CVec3<double>& d,
                           const CCurve2d* curve) {
  if (!curve) return nullptr;
  const CInterval<double> unbounded(-1e100, 1e100);
  if (curve->Type() == kCurve2dLine) {
    // u is the line's own parameter: the plane starts at the line's base point and its first
    // axis is the placed unit direction, whatever the lengths of the frame's axes.
    const CLine2d* line = static_cast<const CLine2d*>(curve);
    CVec3<double> origin = frame.LocalToWorld(line->Pos());
    CVec3<double> along = frame.X * line->Dir().x + frame.Y * line->Dir().y;
    return new CPlane(origin, along, d, line->GetRange(), unbounded);
  }
  return new CCylinder(frame.X, frame.Y, d, frame.origin, unbounded, curve);
}

}  // namespace ormo::construct
