// BuildRoad and BuildRoadEx: check the request, derive the road's numbers, make the spine, then
// loft, facet when asked, trim the spine's extensions off and, in BuildRoad with a track, record
// the created faces.
#include "ormo/frame.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/track.h"
#include "road/road_facet.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

using LoftPairs = std::vector<std::vector<CVec2<int>>>;

// What the workers share: the caller's input, the road's numbers, the spine and the loft
// frames (the caller's frames with their origins moved to the spine's ends).
struct RoadRun {
  CPolygon* startSection;
  CPolygon* endSection;
  const CCoord3<double>& endFrame;
  const std::vector<CCurve3d*>& path;
  const LoftPairs& loftIndexPairs;
  const RoadParams& params;
  const std::vector<CCurve3d*>& spine;
  CCoord3<double> startLoftFrame;
  CCoord3<double> endLoftFrame;
};

// The body to trim (owned) replaced by its trimmed form; false when the trim fails.
bool Trim(const RoadRun& run, CBrepBody*& work, FaceMap* startTrimMap, FaceMap* endTrimMap) {
  CBrepBody* trimmed = nullptr;
  // The start cutter stands on the loft's start plane, the end cutter on the caller's end
  // plane, so that both run forward along the road.
  if (!TrimRoadBody(work, run.startSection, run.endSection, run.startLoftFrame, run.endFrame,
                    run.path, run.spine, run.params, &trimmed, startTrimMap, endTrimMap))
    return false;
  if (trimmed != work) {
    work->Free();
    work = trimmed;
  }
  return true;
}

LoftErrorCode BuildRoadBody(const RoadRun& run, bool faceted, CTopolTrack* track, CBrepBody** out) {
  CTopolTrack loftTrack;
  CBrepBody* work = nullptr;
  ScopeGuard releaseWork([&] { ReleaseObject(work); });
  const LoftErrorCode code =
      LoftRoadBody(run.startSection, run.endSection, run.startLoftFrame, run.endLoftFrame,
                   run.spine, run.loftIndexPairs, &work, track ? &loftTrack : nullptr);
  if (!work) return code;
  FaceMap facetMap, rebuiltMap, startTrimMap, endTrimMap;
  if (faceted) {
    CBrepBody* rebuilt =
        FacetRoadBody(work, track ? &facetMap : nullptr, track ? &rebuiltMap : nullptr);
    work = rebuilt;
    if (!work) return kLoftRoadFailure;
  }
  if (!Trim(run, work, track ? &startTrimMap : nullptr, track ? &endTrimMap : nullptr))
    return kLoftRoadFailure;
  if (track) {
    // The record stays in the caller's track even when its check fails.
    if (!RecordCreatedFaces(loftTrack, facetMap, rebuiltMap, startTrimMap, endTrimMap, track) ||
        !CheckCreatedFaces(track, work))
      return kLoftRoadFailure;
  }
  *out = work;
  work = nullptr;
  return kLoftOk;
}

LoftErrorCode BuildRoadBodyEx(const RoadRun& run, bool faceted, CBrepBody** out) {
  CBrepBody* work = nullptr;
  ScopeGuard releaseWork([&] { ReleaseObject(work); });
  const LoftErrorCode code =
      LoftRoadBody(run.startSection, run.endSection, run.startLoftFrame, run.endLoftFrame,
                   run.spine, run.loftIndexPairs, &work, nullptr);
  if (!work) return code;
  if (faceted) {
    // A failed faceting falls back to the unfaceted body.
    CBrepBody* rebuilt = FacetRoadBodyEx(work);
    work = rebuilt;
    if (!work) return kLoftRoadFailure;
  }
  if (!Trim(run, work, nullptr, nullptr)) return kLoftRoadFailure;
  *out = work;
  work = nullptr;
  return kLoftOk;
}

// The shared course of both entry points; worker lofts, trims and records.
template <class Worker>
LoftErrorCode RunRoad(CPolygon* startSection, CPolygon* endSection,
                      const CCoord3<double>& startFrame, const CCoord3<double>& endFrame,
                      const std::vector<CCurve3d*>& path, const LoftPairs& loftIndexPairs,
                      CBody** body, Worker worker) {
  if (!ValidateRoadInput(startSection, endSection, startFrame, endFrame, path, body))
    return kLoftRoadFailure;
  *body = nullptr;
  RoadParams params;
  if (!InitRoadParams(startSection, endSection, startFrame, endFrame, path, params))
    return kLoftRoadFailure;
  std::vector<CCurve3d*> spine;
  ScopeGuard releaseSpine([&] { ReleaseAll(spine); });
  if (!ProcessPath(path, params, spine)) return kLoftRoadFailure;
  RoadRun run{startSection, endSection, endFrame,   path,    loftIndexPairs,
              params,       spine,      startFrame, endFrame};
  run.startLoftFrame.origin = spine.front()->StartPoint();
  run.endLoftFrame.origin = spine.back()->EndPoint();
  CBrepBody* result = nullptr;
  const LoftErrorCode code = worker(run, &result);
  *body = result;
  return code;
}

}  // namespace

LoftErrorCode BuildRoad(CPolygon* startSection, CPolygon* endSection,
                        const CCoord3<double>& startFrame, const CCoord3<double>& endFrame,
                        const std::vector<CCurve3d*>& path, const LoftPairs& loftIndexPairs,
                        CBody** body, bool faceted, CTopolTrack* track) {
  return RunRoad(
      startSection, endSection, startFrame, endFrame, path, loftIndexPairs, body,
      [&](const RoadRun& run, CBrepBody** out) { return BuildRoadBody(run, faceted, track, out); });
}

LoftErrorCode BuildRoadEx(CPolygon* startSection, CPolygon* endSection,
                          const CCoord3<double>& startFrame, const CCoord3<double>& endFrame,
                          const std::vector<CCurve3d*>& path, const LoftPairs& loftIndexPairs,
                          CBody** body, bool faceted) {
  return RunRoad(
      startSection, endSection, startFrame, endFrame, path, loftIndexPairs, body,
      [&](const RoadRun& run, CBrepBody** out) { return BuildRoadBodyEx(run, faceted, out); });
}

}  // namespace ormo
