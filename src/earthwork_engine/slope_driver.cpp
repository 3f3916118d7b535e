// The slope drivers with their builder chain, and the band engine's own attempt.
#include <cfloat>
#include <cmath>
#include <utility>

#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

// -----------------------------------------------------------------------------------------------
// Drivers

CBrepBody* SlopeEngine::BuildSlopeWithFallbacks(const CCoord3<double>& requestFrame,
                                                CPolygon* polygon, std::vector<double> values,
                                                double h) {
  // Planes collected for this polygon must never cut the body of the next one.
  ScopeGuard releasePlanes([&] { ReleaseCutPlanes(); });
  buildMap = false;
  CBrepBody* body = nullptr;
  ScopeGuard releaseBody([&] { ReleaseBody(body); });

  body = TryBandEngine(requestFrame, polygon, values, h);
  bool madeBySkeleton = false;
  if (!body) {
    body = TrySkeletonBuilder(requestFrame, polygon, values, h, nullptr, nullptr);
    madeBySkeleton = body != nullptr;
  }
  // The planes of a rejected band attempt stay collected: they also trim the union's body.
  if (!body) body = StepOffsetUnionFallback(requestFrame, polygon, values, h);
  if (body && !body->IsEmpty() && !madeBySkeleton) CutByCollectedPlanes(body);

  releaseBody.Dismiss();
  return body;
}

CBrepBody* SlopeEngine::BuildSlopeWithCoedgeMap(const CCoord3<double>& requestFrame,
                                                CPolygon* polygon, std::vector<double> values,
                                                double h, CPolygon** topPolygon,
                                                COffsetCoedgeMap** coedgeMapOut) {
  // A negative height builds the same body upward; it is turned downward at the end.
  const bool downward = h < 0;
  h = std::fabs(h);

  ScopeGuard releasePlanes([&] { ReleaseCutPlanes(); });
  CBrepBody* body = nullptr;
  CPolygon* top = nullptr;
  COffsetCoedgeMap* handedMap = nullptr;
  ScopeGuard releaseOnUnwind([&] {
    ReleaseBody(body);
    ReleaseObject(top);
    if (handedMap != coedgeMap) delete handedMap;
    delete coedgeMap;
    coedgeMap = nullptr;
  });

  buildMap = true;
  indexMap.clear();
  InitIndexMap(polygon, indexMap);
  coedgeMap = new COffsetCoedgeMap();
  coedgeMap->InitOneToOneMap(polygon);
  handedMap = coedgeMap;

  body = TryBandEngine(requestFrame, polygon, values, h);
  if (!body) {
    // The band engine may have written its map before giving up: the fallbacks, and a request
    // that no builder can make, start from the one-to-one map.
    coedgeMap->InitOneToOneMap(polygon);
    indexMap.clear();
    COffsetCoedgeMap* skeletonMap = nullptr;
    body = TrySkeletonBuilder(requestFrame, polygon, values, h, &top, &skeletonMap);
    if (body) {
      handedMap = skeletonMap;
    } else {
      indexMap.clear();
      body = StepOffsetUnionFallback(requestFrame, polygon, values, h);
      WriteIndexMapToCoedgeMap();
    }
  }

  // The band engine and the union report no top polygon: it is the body's top face, taken
  // before a downward body is turned over.
  if (!top && body && topPolygon && !*topPolygon) top = FindTopPolygon(body, requestFrame, h);
  if (downward && body && !MirrorInFramePlane(body, requestFrame)) {
    // A slope that cannot be turned down would point the wrong way.
    ReleaseBody(body);
    ReleaseAndForget(top);
  }

  releaseOnUnwind.Dismiss();
  if (topPolygon && top)
    *topPolygon = top;
  else
    ReleaseObject(top);
  if (handedMap != coedgeMap) delete coedgeMap;
  coedgeMap = nullptr;
  if (coedgeMapOut)
    *coedgeMapOut = handedMap;
  else
    delete handedMap;
  return body;
}

CBrepBody* SlopeEngine::TryBandEngine(const CCoord3<double>& requestFrame, CPolygon* polygon,
                                      const std::vector<double>& values, double h) {
  CBrepBody* body = BuildSlopeBody(requestFrame, polygon, values, h);
  if (body && !IsAcceptedBody(body)) ReleaseBody(body);
  return body;
}

bool SlopeEngine::IsAcceptedBody(const CBrepBody* body) {
  return body && body->DistEpsilon() <= kAcceptedBodyTolerance;
}

void SlopeEngine::CutByCollectedPlanes(CBrepBody*& body) {
  ScopeGuard releasePlanes([&] { ReleaseCutPlanes(); });
  if (!body || cutPlanes.empty()) return;
  // The planes are half-spaces for the kernel; widening their ranges past the body keeps their
  // own faces, where a cut makes one, covering it.
  const double d = body->Box().Diagonal();
  for (CPlane*& plane : cutPlanes) {
    if (!plane) continue;
    const CInterval<double> u = plane->GetRangeU();
    const CInterval<double> v = plane->GetRangeV();
    plane->SetRangeU(u.low - d, u.high + d);
    plane->SetRangeV(v.low - d, v.high + d);
    CBrepBody* part = nullptr;
    ScopeGuard releasePart([&] { ReleaseObject(part); });
    CBooleanOperate boolean(true, true, true, true);
    boolean.SplitNegativeBody(plane, body, &part);
    if (part && !part->IsEmpty()) {
      ReleaseBody(body);
      body = part;
      part = nullptr;
    }
    ReleaseAndForget(plane);
  }
}

void SlopeEngine::ReleaseCutPlanes() {
  ReleaseAll(cutPlanes);
  cutPlanes.clear();
}

CPolygon* SlopeEngine::FindTopPolygon(const CBrepBody* body, const CCoord3<double>& topFrame,
                                      double h) {
  if (!body) return nullptr;
  // The top plane is the frame's XY plane raised by h: unit normal n = +-Z and
  // n.p + d = 0 at p = O + h Z, so d = -(n.Z) (O.Z + h). On an upright frame n.Z is c and O.Z
  // the origin's z.
  CVec3<double> z = topFrame.Z;
  CVec3Normalize(z, DBL_EPSILON);
  const double elevation = topFrame.origin * z + h;
  const double tol = g_DistEpsilon;
  const CFace* last = nullptr;
  for (int i = 0; i < body->FaceCount(); ++i) {
    const CFace* face = body->GetFace(i);
    const CSurface* surface = face ? face->Surface() : nullptr;
    if (!surface || surface->Type() != kSurfacePlane) continue;
    double a = 0, b = 0, c = 0, d = 0;
    static_cast<const CPlane*>(surface)->GetCoef(a, b, c, d);
    const CVec3<double> n{a, b, c};
    const bool alongZ = (n - z).SquareLength() <= tol * tol || (n + z).SquareLength() <= tol * tol;
    if (alongZ && DoubleIsEqual(d, -elevation * (n * z), tol)) last = face;
  }
  return last ? last->Clone() : nullptr;
}

bool SlopeEngine::MirrorInFramePlane(CBrepBody* body, const CCoord3<double>& mirrorFrame) {
  if (!body) return false;
  // p -> p - 2 ((p - O).Z) Z: the linear part I - 2 Z Z^T (symmetric, so the same in the
  // row-vector convention) and the translation 2 (O.Z) Z.
  CVec3<double> z = mirrorFrame.Z;
  if (CVec3Normalize(z, DBL_EPSILON) == 0.0) return false;
  const double k[3] = {z.x, z.y, z.z};
  CMatrix4<double> m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * k[i] * k[j];
  const CVec3<double> t = z * (2.0 * (mirrorFrame.origin * z));
  m(3, 0) = t.x;
  m(3, 1) = t.y;
  m(3, 2) = t.z;
  return body->Transform(m);
}

void SlopeEngine::WriteIndexMapToCoedgeMap() {
  if (!coedgeMap) return;
  for (const auto& [input, counterpart] : indexMap)
    coedgeMap->SetCOffsetCoedge(input.first, input.second, counterpart);
}

void SlopeEngine::ReleaseBody(CBrepBody*& body) {
  if (!body) return;
  if (faceTags) faceTags->erase(body);
  ReleaseAndForget(body);
}

// -----------------------------------------------------------------------------------------------
// Band engine

CBrepBody* SlopeEngine::BuildSlopeBody(const CCoord3<double>& requestFrame, CPolygon* polygon,
                                       const std::vector<double>& values, double h) {
  // Values that do not follow the coedges would be read past their end by the preparation.
  if (!polygon || values.size() != static_cast<size_t>(polygon->CoedgeCount())) return nullptr;
  frame = requestFrame;
  height = h;
  slopes = values;
  offsetPolygon = nullptr;
  workingPolygon = polygon->Clone();
  ScopeGuard releaseWorking([&] { ReleaseAndForget(workingPolygon); });

  PrepareWorkingPolygon();
  ok = true;
  CheckVertexOnEdge();
  if (!ok) return nullptr;

  ScopeGuard releaseOffset([&] { ReleaseOffsetResults(); });
  ComputeOffsetIntervals();
  if (!ok) return nullptr;
  return intervals.empty() ? BuildEventFreeBody() : BuildBandBody();
}

CBrepBody* SlopeEngine::BuildEventFreeBody() {
  if (!offsetPolygon || offsetPolygon->IsEmpty() || !offsetPolygon->IsValid(0x101F)) return nullptr;
  if (buildMap) WriteIndexMapToCoedgeMap();
  if (m_bodyStepForTests) return m_bodyStepForTests(*this);
  return BuildFrustumBodies(frame, workingPolygon, offsetPolygon, height, false);
}

CBrepBody* SlopeEngine::BuildBandBody() {
  AlignIntervalSeams();
  if (buildMap) {
    for (const COffsetInterval* interval : intervals)
      if (interval && interval->EndMap()) AdvanceIndexMap(indexMap, *interval->EndMap());
  }
  CollectCutPlanes();
  if (buildMap) WriteIndexMapToCoedgeMap();
  if (m_bodyStepForTests) return m_bodyStepForTests(*this);
  return AssembleCheckedBody();
}

CBrepBody* SlopeEngine::AssembleCheckedBody() {
  if (intervals.empty() || !offsetPolygon || offsetPolygon->LoopCount() == 0) return nullptr;
  CBrepBody* body = new CBrepBody();
  ScopeGuard releaseBody([&] { ReleaseBody(body); });
  // The assembly records its tags afresh: the tags of every earlier body go.
  if (faceTags) faceTags->clear();
  AssembleBands(body);
  if (!ok) return nullptr;
  releaseBody.Dismiss();
  return FinishAssembledBody(body);
}

CBrepBody* SlopeEngine::FinishAssembledBody(CBrepBody* body) {
  if (!body) return nullptr;
  ScopeGuard releaseBody([&] { ReleaseBody(body); });
  // Surfaces are shrunk to their faces only on a sound structure; the tolerance then measures
  // the real gaps.
  if (body->IsValid(0x1001)) {
    body->ShrinkSurfaces();
    body->CalDisEpsilon();
  }
  if (!body->IsValid(0x101F)) return nullptr;
  CBrepBody* merged = body->Clone();
  ScopeGuard releaseMerged([&] { ReleaseObject(merged); });
  merged->MergeFaces(g_DistEpsilon, g_AngleEpsilon, nullptr);
  merged->MergeEdges(g_DistEpsilon, g_AngleEpsilon, nullptr);
  if (!merged->IsValid(0x101F)) {
    releaseBody.Dismiss();
    return body;
  }
  // The merged copy is the body handed on: the tags recorded while assembling go with it.
  if (faceTags) {
    const auto tags = faceTags->find(body);
    if (tags != faceTags->end()) {
      (*faceTags)[merged] = std::move(tags->second);
      faceTags->erase(tags);
    }
  }
  CBrepBody* result = merged;
  merged = nullptr;
  return result;
}

void SlopeEngine::ReleaseOffsetResults() {
  CleanupOffsetIntervals(intervals, offsetPolygon);
  intervals.clear();
  offsetPolygon = nullptr;
}

// -----------------------------------------------------------------------------------------------
// Plane cut

void SlopeEngine::CutBodyByPlane(CBrepBody*& body, const CPlane* plane, bool keepSide) {
  if (!body || !plane) return;
  const bool up = plane->GetNormal().z >= -g_AngleEpsilon;
  CBooleanOperate boolean(true, true, true, true);
  boolean.SetTryAdjustPlane(false);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ScopeGuard releaseParts([&] {
    ReleaseObject(parts[0]);
    ReleaseObject(parts[1]);
  });
  if (!boolean.SplitBody(plane, body, parts)) return;
  // parts[0] lies on the normal's side. A side with nothing on it comes back null, and so does
  // the body then.
  const int kept = keepSide == up ? 0 : 1;
  ReleaseBody(body);
  body = parts[kept];
  parts[kept] = nullptr;
}

}  // namespace ormo
