#pragma once

// Candidate meetings of a space curve and a surface, before they become a result list.
#include <vector>

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/surface.h"

namespace ormo::isect {

struct SurfaceHit {
  double t = 0;
  CVec2<double> uv;
};

struct SurfaceOverlap {
  double t = 0, tEnd = 0;
  CVec2<double> uv, uvEnd;
};

struct SurfaceMeetings {
  std::vector<SurfaceHit> hits;
  std::vector<SurfaceOverlap> overlaps;
};

// Lines against planes in closed form; other pairs by the sampled signed distance.
void MeetCurveSurface(const CCurve3d& c, const CSurface& s, const CIntersectTolerance& tols,
                      SurfaceMeetings& out);
// A curve against a curved surface through Open CASCADE; false when the solver cannot run (the
// caller then samples).
bool MeetCurveSurfaceOcct(const CCurve3d& c, const CSurface& s, double tol, SurfaceMeetings& out);
CCurvSurfInt* FinishSurfaceMeetings(const CCurve3d& c, const CSurface& s, double tol,
                                    SurfaceMeetings& m);

}  // namespace ormo::isect
