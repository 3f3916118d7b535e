// The road's loft: the kernel's spine loft between the two sections, with its created-face
// record.
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/spine_loft.h"
#include "ormo/kernel/track.h"
#include "road/road_internal.h"

namespace ormo {

// Runs the spine loft, records its faces in loftTrack, and passes the new body to the caller, who
// then owns it.
LoftErrorCode LoftRoadBody(CPolygon* startSection, CPolygon* endSection,
                           const CCoord3<double>& startLoftFrame,
                           const CCoord3<double>& endLoftFrame, const std::vector<CCurve3d*>& spine,
                           const std::vector<std::vector<CVec2<int>>>& loftIndexPairs,
                           CBrepBody** out, CTopolTrack* loftTrack) {
  if (!startSection || !endSection || !out) return kLoftRoadFailure;
  *out = nullptr;
  CSpineLoft loft(startSection, endSection, &startLoftFrame, &endLoftFrame, spine, loftIndexPairs);
  CBrepBody* body = loft.CreateLoftBody();
  // The guard captures body by reference, so it releases whatever body holds at exit, including on
  // the mismatch return below.
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  CNamingTopologySupport::TrackMulPathLoftBody(body, startSection, endSection, spine,
                                               loftIndexPairs, loftTrack);
  const LoftErrorCode code = loft.GetErrorCode();
  // Code and body must agree: kLoftOk without a body, or an error with one, becomes
  // kLoftRoadFailure. An error without a body passes through with its own code and a null *out.
  if ((code != kLoftOk) == (body != nullptr)) return kLoftRoadFailure;
  *out = body;
  body = nullptr;
  return code;
}

}  // namespace ormo
