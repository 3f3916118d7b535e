// GArchiBodyBuilder: thickness bodies, slabs of given thickness over a planar surface.
#include <cmath>

#include "ormo/archi_builder.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

CBody* GArchiBodyBuilder::ThicknessBody(const CVec2<double>& planOrigin, CPolygon* outline,
                                        CSurface* surface, double* const offsets,
                                        CVec3<double>* direction) {
  if (!surface || surface->Type() != kSurfacePlane || !offsets || !outline) return nullptr;
  const CPlane* plane = static_cast<const CPlane*>(surface);
  CCoord3<double> frame;
  if (!CCoord3FromOriginXY(frame, plane->Pos(), plane->DirU(), plane->DirV())) return nullptr;
  // Within the modeling range: the plane's frame, the outline, and a slab whose offsets, and
  // thickness along the (unnormalised) direction, are lengths of it.
  const double e0 = offsets[0], e1 = offsets[1];
  const double stretch = direction ? direction->Length() : 1.0;
  if (!IsModelFrame(frame) || !IsModelPoint(planOrigin) || !IsModelBox(outline->Box()) ||
      !IsModelLength(e0 * stretch) || !IsModelLength(e1 * stretch) ||
      !IsModelSize(std::fabs(e1 - e0) * stretch) || (direction && !IsFinite(*direction)))
    return nullptr;
  const CCoord3<double> plan({planOrigin.x, planOrigin.y, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  CPolygon* projected = ProjectPolygon(plan, outline, frame);
  if (!projected) return nullptr;
  ScopeGuard releaseProjected([&] { projected->Free(); });

  // The slab covers the offsets e0 to e1 along the direction and is always extruded towards
  // the normal's side: a direction against the normal starts from e1 and runs back.
  CVec3<double> along = frame.Z;
  if (!direction) {
    frame.origin += frame.Z * e0;
  } else if (*direction * frame.Z < 0) {
    along = *direction * -1.0;
    frame.origin += *direction * e1;
  } else {
    along = *direction;
    frame.origin += *direction * e0;
  }
  return ExtrudeBody(frame, projected, along, e1 - e0, nullptr);
}

}  // namespace ormo
