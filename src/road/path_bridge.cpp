// Bridging of short interior segments: a run of segments too short for the road is replaced,
// together with the ends of its neighbours, by one cubic through the run's joints, merged
// tangent-continuously into the curve before it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// The spine's last curve made a cubic NURBS in place (a curve of another type is replaced by its
// NURBS copy and released); null when that fails (the spine keeps what it had).
CNurbsCurve3d* LastAsCubic(std::vector<CCurve3d*>& spine) {
  CCurve3d*& last = spine.back();
  if (last->Type() != kCurve3dNurbs) {
    CNurbsCurve3d* nurbs = last->NurbsCurve();
    if (!nurbs) return nullptr;
    last->Free();
    last = nurbs;
  }
  auto* prev = static_cast<CNurbsCurve3d*>(last);
  return MakeCubic(prev) ? prev : nullptr;
}

// The bridge from prev's end to nextN's start through the start points of parts first ... last
// + 1, leaving each end along its curve's tangent for half the distance to the nearest joint.
CNurbsCurve3d* BridgeCurve(const CNurbsCurve3d& prev, const CNurbsCurve3d& nextN,
                           const std::vector<CCurve3d*>& parts, int first, int last) {
  const CVec3<double> e = prev.EndPoint();
  const CVec3<double> s = nextN.StartPoint();
  CVec3<double> t = prev.EndVt();
  CVec3<double> u = nextN.StartVt();
  if (CVec3Normalize(t, DBL_EPSILON) == 0.0 || CVec3Normalize(u, DBL_EPSILON) == 0.0)
    return nullptr;
  std::vector<CVec3<double>> points;
  const CVec3<double> pFirst = parts[first]->StartPoint();
  const CVec3<double> pAfter = parts[last + 1]->StartPoint();
  points.push_back(e);
  points.push_back(e + t * ((pFirst - e).Length() / 2));
  for (int k = first; k <= last + 1; ++k) points.push_back(parts[k]->StartPoint());
  points.push_back(s - u * ((s - pAfter).Length() / 2));
  points.push_back(s);
  for (const CVec3<double>& p : points)
    if (!IsFinite(p)) return nullptr;
  if (points.size() < 4) return nullptr;
  return CreateNurbs3d(3, points.data(), static_cast<int>(points.size()));
}

// Bridges parts first ... last (short, interior) and absorbs part last + 1 into the spine's
// last curve.
bool BridgeRun(const std::vector<CCurve3d*>& parts, int first, int last,
               std::vector<CCurve3d*>& spine) {
  CNurbsCurve3d* prev = LastAsCubic(spine);
  if (!prev) return false;
  CNurbsCurve3d* nextN = CubicCopy(parts[last + 1]);
  ScopeGuard releaseNext([&] { ReleaseObject(nextN); });
  if (!nextN) return false;
  // Cut both neighbours back by a third of their range at most, or twice the run's end segments.
  const double tA = prev->EndT() - std::min(std::fabs(prev->EndT() - prev->StartT()) / 3.0,
                                            2 * parts[first]->Length());
  const double tB = nextN->StartT() + std::min(std::fabs(nextN->EndT() - nextN->StartT()) / 3.0,
                                               2 * parts[last]->Length());
  prev->Subdivide(tA, true);
  nextN->Subdivide(tB, false);
  CNurbsCurve3d* bridge = BridgeCurve(*prev, *nextN, parts, first, last);
  ScopeGuard releaseBridge([&] { ReleaseObject(bridge); });
  if (!bridge) return false;
  // Both merges join curves whose ends coincide by construction.
  prev->MergeCurve_G1(bridge, g_DistEpsilon);
  prev->MergeCurve_G1(nextN, g_DistEpsilon);
  return true;
}

}  // namespace

bool BridgeShortSegments(const std::vector<CCurve3d*>& parts, const RoadParams& params,
                         std::vector<CCurve3d*>& spine) {
  std::vector<int> shortIndices;
  if (!FindShortSegments(parts, params, shortIndices)) return false;
  const int count = static_cast<int>(parts.size());
  std::vector<bool> isShort(count, false);
  for (int i : shortIndices) isShort[i] = true;
  int i = 0;
  while (i < count) {
    // The first and the last part are never bridged.
    if (!isShort[i] || i == 0 || i == count - 1) {
      spine.reserve(spine.size() + 1);  // so that storing the clone cannot throw
      CCurve3d* clone = parts[i]->Clone();
      if (!clone) return false;
      spine.push_back(clone);
      ++i;
      continue;
    }
    int last = i;
    while (last + 1 < count - 1 && isShort[last + 1]) ++last;
    if (!BridgeRun(parts, i, last, spine)) return false;
    // The part after the run is in the bridged curve now.
    i = last + 2;
  }
  return true;
}

}  // namespace ormo
