// The general surface/surface solver.
#include "intersect/surface_pairs.h"

namespace ormo::isect {

bool MeetSurfacesGeneral(const CSurface&, const CSurface&, const CIntersectTolerance&,
                         SurfaceRecords&) {
  return false;
}

}  // namespace ormo::isect
