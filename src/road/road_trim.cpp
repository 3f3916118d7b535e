// Trimming of a road body at the spine's end extensions. Where the spine was lengthened beyond
// the path's end, the loft carried the section past the host's section plane; a prism of the
// section grown by a tenth of the road's width, standing on the loft's end plane and reaching
// along the extension to the host's section plane, is subtracted, so that the body ends on that
// plane again.
#include <memory>

#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// Offset tolerance (mm) of the grown sections.
constexpr double kCutterOffsetTolerance = 0.0001;

// The prism of the section grown by -offset (a negative offset grows a valid polygon), placed
// in the frame and extruded along dir by length; null when either step fails.
CBrepBody* Cutter(CPolygon* section, const CCoord3<double>& frame, const CVec3<double>& dir,
                  double length, double offset) {
  CPolygon* grown = nullptr;
  delete PolygonOffset(section, grown, offset, kOffsetConnectSharp, kCutterOffsetTolerance);
  ScopeGuard releaseGrown([&] { ReleaseObject(grown); });
  if (!grown) return nullptr;
  GBodyBuilder builder(true, true);
  return builder.ExtrudeBody(frame, grown, dir, length, nullptr);
}

// body less the cutter prism over the section (new), with its face map when asked; null when
// the cutter, the subtraction or the map fails, or the difference is not a valid body.
CBrepBody* CutOff(const CBrepBody* body, CPolygon* section, const CCoord3<double>& frame,
                  const CVec3<double>& dir, double length, double offset, FaceMap* map) {
  CBrepBody* cutter = Cutter(section, frame, dir, length, offset);
  ScopeGuard releaseCutter([&] { ReleaseObject(cutter); });
  if (!cutter) return nullptr;
  CBooleanOperate op(true, true, true, true);
  CBrepBody* difference = op.Subtract(body, cutter, 0);
  ScopeGuard releaseDifference([&] { ReleaseObject(difference); });
  if (!difference) return nullptr;
  if (map) {
    std::unique_ptr<CTopolTrack> track(
        CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, difference));
    if (!RecordBooleanFaceMap(body, difference, track.get(), *map)) return nullptr;
  }
  if (!difference->IsValid(0x101F)) return nullptr;
  releaseDifference.Dismiss();
  return difference;
}

}  // namespace

void GetSpineExtensions(const std::vector<CCurve3d*>& path, const std::vector<CCurve3d*>& spine,
                        CVec3<double>& dirS, double& dS, CVec3<double>& dirE, double& dE) {
  dirS = path.front()->StartPoint() - spine.front()->StartPoint();
  dS = CVec3Normalize(dirS, g_DistEpsilon);
  dirE = spine.back()->EndPoint() - path.back()->EndPoint();
  dE = CVec3Normalize(dirE, g_DistEpsilon);
}

bool RecordBooleanFaceMap(const CBody* before, const CBody* after, const CTopolTrack* booleanTrack,
                          FaceMap& map) {
  if (!before || !after || before->Type() != CBody::kBodyBrep ||
      after->Type() != CBody::kBodyBrep || !booleanTrack)
    return false;
  const CTopolTrackBase* record = booleanTrack->Back();
  if (!record || record->Type() != kTrackBoolOperate) return false;
  const auto& sources = static_cast<const CTopolTrackBoolOperate*>(record)->GetFaceMapOfOutBody(0);
  const auto* beforeBrep = static_cast<const CBrepBody*>(before);
  const auto* afterBrep = static_cast<const CBrepBody*>(after);
  if (static_cast<int>(sources.size()) != afterBrep->FaceCount()) return false;
  map.clear();
  for (int i = 0; i < afterBrep->FaceCount(); ++i) {
    const CTopolTrackBoolOperate::Source& source = sources[i];
    if (source.operand == 1) continue;  // a face of the cutter
    if (source.operand != 0 || source.index < 0 || source.index >= beforeBrep->FaceCount())
      return false;
    map[i] = source.index;
  }
  return true;
}

bool TrimRoadBody(CBrepBody* body, CPolygon* startSection, CPolygon* endSection,
                  const CCoord3<double>& startCutFrame, const CCoord3<double>& endCutFrame,
                  const std::vector<CCurve3d*>& path, const std::vector<CCurve3d*>& spine,
                  const RoadParams& params, CBrepBody** result, FaceMap* startTrimMap,
                  FaceMap* endTrimMap) {
  if (!body || !startSection || !endSection || !result) return false;
  *result = nullptr;
  if (path.empty() || spine.empty()) return false;
  CVec3<double> dirS, dirE;
  double dS = 0, dE = 0;
  GetSpineExtensions(path, spine, dirS, dS, dirE, dE);
  if (dS <= g_DistEpsilon && dE <= g_DistEpsilon) {
    *result = body;
    return true;
  }
  const double offset = -0.1 * params.width;
  CBrepBody* current = body;
  ScopeGuard releaseCurrent([&] {
    if (current != body) ReleaseObject(current);
  });
  if (dS > g_DistEpsilon) {
    current = CutOff(body, startSection, startCutFrame, dirS, dS, offset, startTrimMap);
    if (!current) return false;
  }
  if (dE > g_DistEpsilon) {
    CBrepBody* cut = CutOff(current, endSection, endCutFrame, dirE, dE, offset, endTrimMap);
    if (!cut) return false;
    if (current != body) current->Free();
    current = cut;
  }
  *result = current;
  current = body;  // handed out: the guard keeps it
  return true;
}

}  // namespace ormo
