// The record of the faces a road created: each face of the result traced back through the trims
// (and the faceting) to the loft face it came from, and given that face's two section coedges.
#include <memory>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/track.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// The loft's face map: the created-face record at the end of its track, or none.
LoftFaceMap LoftMapOf(const CTopolTrack& loftTrack) {
  const CTopolTrackBase* record = loftTrack.Back();
  if (!record || record->Type() != kTrackFaceCreated) return {};
  return static_cast<const CTopolTrackFaceCreated*>(record)->GetRecordedFaces();
}

}  // namespace

bool ComposeFaceMaps(const LoftFaceMap& loftMap, const std::vector<const FaceMap*>& maps,
                     FaceMap& composed) {
  composed.clear();
  int last = static_cast<int>(maps.size()) - 1;
  while (last >= 0 && (!maps[last] || maps[last]->empty())) --last;
  if (last < 0) {
    if (loftMap.empty()) return false;
    for (const auto& entry : loftMap) composed[entry.first] = entry.first;
    return true;
  }
  for (const auto& entry : *maps[last]) {
    int value = entry.second;
    bool traced = true;
    for (int j = last - 1; j >= 0 && traced; --j) {
      if (!maps[j] || maps[j]->empty()) continue;
      const auto found = maps[j]->find(value);
      traced = found != maps[j]->end();
      if (traced) value = found->second;
    }
    if (traced) composed[entry.first] = value;
  }
  return true;
}

bool RecordCreatedFaces(const CTopolTrack& loftTrack, const FaceMap& facetMap,
                        const FaceMap& rebuiltMap, const FaceMap& startTrimMap,
                        const FaceMap& endTrimMap, CTopolTrack* track) {
  if (!track) return false;
  const LoftFaceMap loftMap = LoftMapOf(loftTrack);
  FaceMap composed;
  if (!ComposeFaceMaps(loftMap, {&facetMap, &rebuiltMap, &startTrimMap, &endTrimMap}, composed))
    return false;
  auto* record = new CTopolTrackFaceCreated();
  track->AddTrackStru(record);
  for (const auto& entry : composed) {
    const int face = entry.first;
    const bool known = startTrimMap.count(face) || endTrimMap.count(face) ||
                       rebuiltMap.count(face) || loftMap.count(face);
    const auto source = loftMap.find(entry.second);
    if (!known || source == loftMap.end()) return false;
    record->RecordTwoCoedges(face, source->second);
  }
  return true;
}

bool CheckCreatedFaces(const CTopolTrack* track, const CBody* body) {
  if (!track || !body || body->Type() != CBody::kBodyBrep) return false;
  const CTopolTrackBase* record = track->Back();
  if (!record || record->Type() != kTrackFaceCreated) return false;
  const int faceCount = static_cast<const CBrepBody*>(body)->FaceCount();
  for (const auto& entry : static_cast<const CTopolTrackFaceCreated*>(record)->GetRecordedFaces())
    if (entry.first < 0 || entry.first >= faceCount) return false;
  return true;
}

}  // namespace ormo
