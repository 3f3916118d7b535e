// Splitting NURBS spine pieces at curvature peaks: where a piece bends in plan more sharply than
// the road's half width allows, the loft's sections would fold over on the inside of the bend,
// so the piece is cut at its sharpest point and the loft places a section there.
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// The curve's plan across refV: on the plane through its start point with normal refV, in that
// plane's (u, v). Null unless the kernel gives a planar NURBS.
CCurve2d* PlanOf(const CCurve3d& curve, const CVec3<double>& refV) {
  CPlane plane;
  if (!plane.Create(curve.StartPoint(), refV)) return nullptr;
  CCoord3<double> frame;
  CCoord3FromOriginXY(frame, plane.Pos(), plane.DirU(), plane.DirV());
  CCurve2d* plan = OrientProjectCurve3d(&curve, frame, frame.Z, false);
  if (plan && plan->Type() != kCurve2dNurbs) {
    plan->Free();
    return nullptr;
  }
  return plan;
}

// The parameter of the sharpest extremum (maxima, minima and jumps) above maxCurvature, the
// earliest of equal ones; false when there is none.
bool SharpestPoint(const CCurve2d& plan, double maxCurvature, double& t) {
  std::vector<CurvatureExtremum> extrema;
  CurvatureExtremals(&plan, g_DistEpsilon, extrema);
  double sharpest = 0;
  bool found = false;
  for (const CurvatureExtremum& e : extrema) {
    if (e.kind != kCurvatureMaximum && e.kind != kCurvatureMinimum && e.kind != kCurvatureJump)
      continue;
    const double k = std::fabs(e.curvature);
    if (k > maxCurvature && (!found || k > sharpest)) {
      sharpest = k;
      t = e.t;
      found = true;
    }
  }
  return found;
}

}  // namespace

bool SplitAtHighCurvature(std::vector<CCurve3d*>& spine, double maxCurvature,
                          const CVec3<double>& refV) {
  for (size_t i = 0; i < spine.size(); ++i) {
    CCurve3d* curve = spine[i];
    if (curve->Type() != kCurve3dNurbs) continue;
    CCurve2d* plan = PlanOf(*curve, refV);
    ScopeGuard releasePlan([&] { ReleaseObject(plan); });
    if (!plan) return false;
    double t = 0;
    if (!SharpestPoint(*plan, maxCurvature, t) || !curve->CanSubdivide(t)) continue;
    CCurve3d* rest = curve->Subdivide(t);
    if (!rest) return false;
    ScopeGuard releaseRest([&] { rest->Free(); });
    // The piece before t stays in place, the rest follows it; the walk goes on after both.
    spine.insert(spine.begin() + i + 1, rest);
    releaseRest.Dismiss();
    ++i;
  }
  return true;
}

}  // namespace ormo
