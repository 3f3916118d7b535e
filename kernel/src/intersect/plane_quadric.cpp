// A plane against a cylinder or a cone over a circle, in closed form.
#include "intersect/surface_pairs.h"

namespace ormo::isect {

bool MeetPlaneQuadric(const CSurface&, const CSurface&, const CIntersectTolerance&,
                      SurfaceRecords&) {
  return false;
}

bool MeetSurfacesGeneral(const CSurface&, const CSurface&, const CIntersectTolerance&,
                         SurfaceRecords&) {
  return false;
}

}  // namespace ormo::isect
