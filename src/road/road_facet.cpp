// Faceting of lofted road bodies. Not written yet: both conversions fail, so that a faceted
// request never silently succeeds with an unfaceted body (BuildRoad reports 1, BuildRoadEx
// falls back to the unfaceted body as it does for any failed faceting).
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "road/road_internal.h"

namespace ormo {

bool FacetLoftBody(CBrepBody* loftBody, CPolyhedronBody** out, FaceMap* facetMap) {
  if (out) *out = nullptr;
  if (facetMap) facetMap->clear();
  (void)loftBody;
  return false;
}

bool FacetLoftBodyEx(CBrepBody* loftBody, CBody** out) {
  if (!loftBody || !out) return false;
  *out = nullptr;
  // The conversion takes the lofted body over, whether it succeeds or not.
  loftBody->Free();
  return false;
}

}  // namespace ormo
