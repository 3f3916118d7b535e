// CNamingTopologySupport: tracks from Boolean operators and lofts.
#include <algorithm>

#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/track.h"

namespace ormo {

namespace {

// Copies the maps of body k of a record into body `into` of another.
void CopyBody(const CTopolTrackBoolOperate& from, int k, CTopolTrackBoolOperate& to, int into) {
  const auto& faces = from.GetFaceMapOfOutBody(k);
  const auto& edges = from.GetEdgeMapOfOutBody(k);
  to.ResizeTopolTrackStruForOneBody(into, static_cast<int>(faces.size()),
                                    static_cast<int>(edges.size()));
  for (size_t i = 0; i < faces.size(); ++i)
    to.RecordFace(into, static_cast<int>(i), faces[i].operand, faces[i].index);
  for (size_t i = 0; i < edges.size(); ++i)
    to.RecordEdge(into, static_cast<int>(i), edges[i].operand, edges[i].index);
}

// A one-body record holding body k of a record.
CTopolTrackBoolOperate* OneBody(const CTopolTrackBoolOperate& from, int k) {
  auto* r = new CTopolTrackBoolOperate;
  r->ResizeTopolTrackStru(1);
  CopyBody(from, k, *r, 0);
  return r;
}

}  // namespace

CTopolTrack* CNamingTopologySupport::GetTopolTrackStruBooleanOperate(const CBooleanOperate* op,
                                                                     const CBody* result) {
  if (!op || !op->GetHistory() || !result) return nullptr;
  const std::vector<const CBody*>& bodies = op->GetHistoryBodies();
  for (size_t k = 0; k < bodies.size(); ++k) {
    if (bodies[k] != result) continue;
    CTopolTrack* t = new CTopolTrack;
    t->AddTrackStru(OneBody(*op->GetHistory(), static_cast<int>(k)));
    return t;
  }
  return nullptr;
}

CTopolTrack* CNamingTopologySupport::GetTopolTrackStruBooleanOperate(const CBooleanOperate* op,
                                                                     CBrepBody* const* parts,
                                                                     int count) {
  if (!op || !op->GetHistory() || !parts || count <= 0) return nullptr;
  const CTopolTrackBoolOperate& h = *op->GetHistory();
  const std::vector<const CBody*>& bodies = op->GetHistoryBodies();
  auto* r = new CTopolTrackBoolOperate;
  r->ResizeTopolTrackStru(count);
  for (int k = 0; k < count; ++k) {
    // The history body that this part is (an absent part keeps empty maps).
    int src = -1;
    for (size_t j = 0; j < bodies.size(); ++j)
      if (parts[k] && bodies[j] == parts[k]) src = static_cast<int>(j);
    if (src >= 0) CopyBody(h, src, *r, k);
  }
  CTopolTrack* t = new CTopolTrack;
  t->AddTrackStru(r);
  return t;
}

CTopolTrack* CNamingTopologySupport::GetOneBodyTopolTrackStruBooleanOperate(
    const CTopolTrack* splitTrack, int count, int k) {
  if (!splitTrack || k < 0 || k >= count) return nullptr;
  for (int i = splitTrack->TrackStruCount() - 1; i >= 0; --i) {
    const CTopolTrackBase* rec = splitTrack->GetTrackStru(i);
    if (!rec || rec->Type() != kTrackBoolOperate) continue;
    const auto* b = static_cast<const CTopolTrackBoolOperate*>(rec);
    if (b->BodyCount() != count) continue;
    CTopolTrack* t = new CTopolTrack;
    t->AddTrackStru(OneBody(*b, k));
    return t;
  }
  return nullptr;
}

bool CNamingTopologySupport::TrackMulPathLoftBody(
    const CBody* body, const CPolygon* startSection, const CPolygon* endSection,
    const std::vector<CCurve3d*>& spine, const std::vector<std::vector<CVec2<int>>>& loftIndexPairs,
    CTopolTrack* track) {
  if (!track) return true;
  auto* rec = new CTopolTrackFaceCreated;
  track->AddTrackStru(rec);
  if (!body) return true;
  CBrepBody* owned = nullptr;
  const CBrepBody* brep = body->Type() == CBody::kBodyBrep ? static_cast<const CBrepBody*>(body)
                                                           : (owned = body->CreateBrepBody(false));
  if (!brep || !startSection || !endSection) {
    if (owned) owned->Free();
    return false;
  }
  int faces = brep->FaceCount();
  using Two = CTopolTrackFaceCreated::StruTwoCoedges;
  if (faces > 0) rec->RecordTwoCoedges(0, Two{-1, -1, -1, -1, 0});
  if (faces > 1) rec->RecordTwoCoedges(1, Two{-1, -1, -1, -1, 1});
  // Side faces: per loop, one per consecutive pair of correspondences (the last pair closing
  // the loop); a side narrows to a vertex where consecutive pairs share a section vertex. A pair
  // repeating the one before it (or, at the end, the first) makes no side, as in the spine loft.
  // The loft lays one ring of sides along each spine curve, loop by loop (an empty spine counts
  // as one curve).
  const int rings = std::max<int>(1, static_cast<int>(spine.size()));
  const int loops = std::min(startSection->LoopCount(), endSection->LoopCount());
  std::vector<std::vector<CVec2<int>>> ringPairs(loops);
  for (int l = 0; l < loops; ++l) {
    std::vector<CVec2<int>> given;
    if (l < static_cast<int>(loftIndexPairs.size()) && !loftIndexPairs[l].empty()) {
      given = loftIndexPairs[l];
    } else {
      int n =
          std::min(startSection->GetLoop(l)->CoedgeCount(), endSection->GetLoop(l)->CoedgeCount());
      for (int i = 0; i < n; ++i) given.push_back(CVec2<int>(i, i));
    }
    std::vector<CVec2<int>>& pairs = ringPairs[l];
    for (const CVec2<int>& p : given)
      if (pairs.empty() || pairs.back().x != p.x || pairs.back().y != p.y) pairs.push_back(p);
    while (pairs.size() > 1 && pairs.front().x == pairs.back().x &&
           pairs.front().y == pairs.back().y)
      pairs.pop_back();
  }
  int face = 2;
  for (int k = 0; k < rings && face < faces; ++k)
    for (int l = 0; l < loops && face < faces; ++l) {
      const std::vector<CVec2<int>>& pairs = ringPairs[l];
      const int m = static_cast<int>(pairs.size());
      for (int j = 0; j < m && face < faces; ++j, ++face) {
        const CVec2<int>& p = pairs[j];
        const CVec2<int>& q = pairs[(j + 1) % m];
        Two two;
        if (q.x != p.x) {
          two.startLoop = l;
          two.startCoedge = p.x;
        }
        if (q.y != p.y) {
          two.endLoop = l;
          two.endCoedge = p.y;
        }
        rec->RecordTwoCoedges(face, two);
      }
    }
  if (owned) owned->Free();
  return true;
}

}  // namespace ormo
