// Builders and stages of the slope chain that are not part of the library yet. Each gives up
// without making anything, so that the chain moves on to its next builder and a driver returns
// null where no builder remains. Each definition leaves this file when its stage is built:
//   TrySkeletonBuilder            the skeleton-based earthwork slope builder
#include "earthwork_engine/slope_engine.h"

namespace ormo {

CBrepBody* SlopeEngine::TrySkeletonBuilder(const CCoord3<double>& /*frame*/, CPolygon* /*polygon*/,
                                           const std::vector<double>& /*slopes*/, double /*height*/,
                                           CPolygon** /*topPolygon*/,
                                           COffsetCoedgeMap** /*indexMapOut*/) {
  return nullptr;
}

}  // namespace ormo
