// ProcessPath: the host's path turned into the spine the loft follows, stage by stage (split a
// lone curve whose sections cross, bridge short segments, split at curvature peaks, lengthen the
// end segments).
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// +1, -1 or 0 for a point ahead of, behind or within g_DistEpsilon of the frame's XY plane.
int SideOfPlane(const CCoord3<double>& frame, const CVec3<double>& p) {
  const double d = frame.Z * (p - frame.origin);
  if (d > g_DistEpsilon) return 1;
  if (d < -g_DistEpsilon) return -1;
  return 0;
}

// All four corners of the section, laid on its own frame, strictly on one side of the other
// frame's plane.
bool SectionClearOfPlane(const CPolygon& section, const CCoord3<double>& own,
                         const CCoord3<double>& other) {
  CVec3<double> corners[4];
  BoxCornersOnFrame(section.Box(), own, corners);
  const int side = SideOfPlane(other, corners[0]);
  if (side == 0) return false;
  for (int k = 1; k < 4; ++k)
    if (SideOfPlane(other, corners[k]) != side) return false;
  return true;
}

}  // namespace

void BoxCornersOnFrame(const CBox2<double>& box, const CCoord3<double>& frame,
                       CVec3<double> corners[4]) {
  const double xs[4] = {box.min.x, box.max.x, box.max.x, box.min.x};
  const double ys[4] = {box.min.y, box.min.y, box.max.y, box.max.y};
  for (int k = 0; k < 4; ++k) corners[k] = frame.origin + frame.X * xs[k] + frame.Y * ys[k];
}

bool SplitSinglePathCurve(const std::vector<CCurve3d*>& path, const RoadParams& params,
                          std::vector<CCurve3d*>& parts, bool& split) {
  split = false;
  parts.clear();
  parts.reserve(2);  // so that storing the halves cannot throw
  if (path.size() != 1) {
    parts = path;
    return true;
  }
  const CCurve3d* curve = path.front();
  if (!curve) return false;
  parts.push_back(path.front());
  // Parallel section planes never reach across each other.
  if ((params.startFrame.Z ^ params.endFrame.Z).Length() < 1e-12) return true;
  if (!params.startSection || !params.endSection) return false;
  if (SectionClearOfPlane(*params.startSection, params.startFrame, params.endFrame) &&
      SectionClearOfPlane(*params.endSection, params.endFrame, params.startFrame))
    return true;
  CCurve3d* first = nullptr;
  CCurve3d* second = nullptr;
  const double middle = (curve->StartT() + curve->EndT()) / 2;
  if (!curve->Subdivide(middle, first, second, g_DistEpsilon) || !first || !second) {
    ReleaseObject(first);
    ReleaseObject(second);
    return false;
  }
  parts = {first, second};
  split = true;
  return true;
}

bool ProcessPath(const std::vector<CCurve3d*>& path, const RoadParams& params,
                 std::vector<CCurve3d*>& spine) {
  spine.clear();
  if (path.empty()) return false;
  // Numbers that would only carry NaNs into the spine.
  if (!(params.width >= 0) || !std::isfinite(params.width) || !std::isfinite(params.startSine) ||
      !std::isfinite(params.endSine))
    return false;
  bool ok = false;
  std::vector<CCurve3d*> parts;
  bool split = false;
  ScopeGuard finish([&] {
    if (split) ReleaseAll(parts);
    if (ok) return;
    ReleaseAll(spine);
    spine.clear();
  });
  if (!SplitSinglePathCurve(path, params, parts, split)) return false;
  if (path.size() == 1 && !split) {
    spine.reserve(1);
    CCurve3d* clone = path.front()->Clone();
    if (!clone) return false;
    spine.push_back(clone);
    ok = true;
    return true;
  }
  CVec3<double> refV{0, 0, 1};
  ok = BridgeShortSegments(parts, params, spine) && CSpineLoft::EstimateReferenceV(spine, refV) &&
       SplitAtHighCurvature(spine, 2.0 / params.width, refV) && ExtendEndSegments(spine, params);
  return ok;
}

}  // namespace ormo
