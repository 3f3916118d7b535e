// The slope chain's second builder: the skeleton-based earthwork slope builder on the caller's
// own polygon and values, with no bottom plane.
#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

CBrepBody* SlopeEngine::TrySkeletonBuilder(const CCoord3<double>& frame, CPolygon* polygon,
                                           const std::vector<double>& slopes, double height,
                                           CPolygon** topPolygon, COffsetCoedgeMap** indexMapOut) {
  if (topPolygon) *topPolygon = nullptr;
  if (indexMapOut) *indexMapOut = nullptr;
  GEarthworkSlopeBuilder builder(frame, polygon, slopes, height, nullptr);
  CBrepBody* body = builder.CreateEarchworkSlope(false);
  if (!body) return nullptr;
  if (!IsAcceptedBody(body)) {
    ReleaseBody(body);
    return nullptr;
  }
  if (topPolygon && builder.GetTopPolygon()) *topPolygon = builder.GetTopPolygon()->Clone();
  if (indexMapOut) *indexMapOut = builder.GetIndexMap();
  return body;
}

}  // namespace ormo
