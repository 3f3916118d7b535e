// The checks of a road request and the parameters it derives from its sections and path.
#include <algorithm>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// cos(89.99995 degrees): the path must cross each section plane by more than this.
constexpr double kMinCrossing = 8.72664625997054e-07;

}  // namespace

RoadParams::RoadParams()
    : width(0.0),
      startFrame(CCoord3Identity()),
      endFrame(CCoord3Identity()),
      startSection(nullptr),
      endSection(nullptr),
      startSine(0.0),
      endSine(0.0) {}

bool ValidateRoadInput(const CPolygon* startSection, const CPolygon* endSection,
                       const CCoord3<double>& startFrame, const CCoord3<double>& endFrame,
                       const std::vector<CCurve3d*>& path, CBody** body) {
  if (!startSection || !endSection || !body) return false;
  if (path.empty()) return false;
  for (const CCurve3d* curve : path)
    if (!curve) return false;
  if (!startSection->IsValid(0x101F) || !endSection->IsValid(0x101F)) return false;
  return CVec3IsEqual(startFrame.origin, path.front()->StartPoint(), g_DistEpsilon) &&
         CVec3IsEqual(endFrame.origin, path.back()->EndPoint(), g_DistEpsilon);
}

bool ComputeEndSines(const std::vector<CCurve3d*>& path, const CCoord3<double>& startFrame,
                     const CCoord3<double>& endFrame, double& startSine, double& endSine) {
  const CVec3<double> ts = path.front()->StartVt();
  const CVec3<double> te = path.back()->EndVt();
  // Written as !(x >= margin) so that a tangent that is not a number fails too.
  if (!(startFrame.Z * ts >= kMinCrossing) || !(endFrame.Z * te >= kMinCrossing)) return false;
  startSine = (startFrame.Z ^ ts).Length();
  endSine = (endFrame.Z ^ te).Length();
  return true;
}

bool InitRoadParams(CPolygon* startSection, CPolygon* endSection, const CCoord3<double>& startFrame,
                    const CCoord3<double>& endFrame, const std::vector<CCurve3d*>& path,
                    RoadParams& params) {
  const CBox2<double> a = startSection->Box();
  const CBox2<double> b = endSection->Box();
  double startSine = 0, endSine = 0;
  if (!ComputeEndSines(path, startFrame, endFrame, startSine, endSine)) return false;
  params.width = std::max(a.max.x - a.min.x, b.max.x - b.min.x);
  params.startFrame = startFrame;
  params.endFrame = endFrame;
  params.startSection = startSection;
  params.endSection = endSection;
  params.startSine = startSine;
  params.endSine = endSine;
  return true;
}

}  // namespace ormo
