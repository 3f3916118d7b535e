// The two builders of a slope down to an inclined bottom plane. A convex loop of lines is a
// large box cut by the slope plane of every edge (and corner planes), by the bottom plane and by
// the top level. Any other loop is traced at the top: either the ordinary stepped-offset slope
// grows from the outline traced below the plane and is cut back by it, or, where that offset
// would lose an edge (or a circle carries varying slopes), the body is built face by face.
#include <algorithm>
#include <cmath>

#include "earthwork_engine/bottom_plane_slopes.h"
#include "earthwork_engine/side_surfaces.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

// What both builders derive from their loop: the angles in working order, the cleaned copy of
// the loop, the bottom plane facing up and the loop projected onto it (in its (u, v)).
struct PlaneSlopeInput {
  std::vector<double> S;
  RefPtr<CPolygon> working;
  RefPtr<CPlane> plane;
  RefPtr<CPolygon> projected;
};

namespace {

// The stepped offset's step tolerance for the edge check.
constexpr double kCheckStep = 0.001;
// Half-width of the ranges of the convex builder's cutting planes (mm).
constexpr double kCutPlaneReach = 1e6;
// The convex builder's box is enlarged by this many of its sizes on each side.
constexpr double kBoxGrowth = 10.0;

// The plane through the horizontal line of start p and direction x and the point q below it,
// its normal x cross y, y running from the line towards q: the slope's inside is its positive
// side. Null when q lies on the line.
CPlane* PlaneFromLevelLine(const CVec3<double>& p, CVec3<double> x, const CVec3<double>& q) {
  CVec3<double> y = (x ^ (q - p)) ^ x;
  if (CVec3Normalize(x, 0) == 0.0 || CVec3Normalize(y, 0) == 0.0) return nullptr;
  return new CPlane(p, x, y, {-kCutPlaneReach, kCutPlaneReach}, {-kCutPlaneReach, kCutPlaneReach});
}

// The traces meet behind both of them, or never: their vertex vanished below the level.
bool NeedsCornerPlane(const CCurve2d* t, const CCurve2d* next) {
  const CVec2<double> a = t->StartVt();
  const CVec2<double> b = next->StartVt();
  const double cross = a.Cross(b);
  const double eps = g_DistEpsilon;
  if (cross * cross <= a.SquareLength() * b.SquareLength() * eps * eps) return true;
  if (t->Type() != kCurve2dLine || next->Type() != kCurve2dLine) return false;
  double s = 0, s2 = 0;
  if (!LineLineInter(*static_cast<const CLine2d*>(t), *static_cast<const CLine2d*>(next), s, s2))
    return false;
  return s < t->StartT() && s2 > next->EndT();
}

// Replaces body by its part on the positive (or negative) side of the plane; false, body
// released and null, when the split fails or leaves nothing.
bool KeepSide(CBody*& body, const CSurface* plane, bool positive) {
  CBrepBody* part = nullptr;
  CBooleanOperate boolean(true, true, true, true);
  const bool ran = positive ? boolean.SplitPositiveBody(plane, body, &part)
                            : boolean.SplitNegativeBody(plane, body, &part);
  ReleaseAndForget(body);
  if (!ran || !part) {
    ReleaseObject(part);
    return false;
  }
  body = part;
  return true;
}

// The keepSide flag of CutBodyByPlane (up = normal z >= -g_AngleEpsilon keeps the normal's
// side when the flag equals up) that keeps the side of the plane holding point.
bool KeepSideFlagFor(const CPlane& plane, const CVec3<double>& point) {
  const bool up = plane.GetNormal().z >= -g_AngleEpsilon;
  const bool pointOnNormalSide = (point - plane.Pos()) * plane.GetNormal() > 0;
  return pointOnNormalSide == up;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Helpers

void SlopeAnglesToOffsets(const std::vector<int>& edgeOf, const std::vector<double>& S, double dz,
                          std::vector<double>& out) {
  out.clear();
  for (const int e : edgeOf)
    out.push_back(e < 0 || e >= static_cast<int>(S.size()) ? 0.0 : std::tan(S[e]) * dz);
}

bool IsCircleWithVaryingSlopes(const CPolygon* polygon, const std::vector<double>& S) {
  if (!polygon || polygon->LoopCount() != 1) return false;
  const CLoop* loop = polygon->GetLoop(0);
  const int n = loop->CoedgeCount();
  if (n == 0) return false;
  const CCurve2d* first = loop->GetCurve(0);
  if (!first || first->Type() != kCurve2dArc) return false;
  const CArc2d* reference = static_cast<const CArc2d*>(first);
  const double eps = g_DistEpsilon;
  for (int i = 0; i < n; ++i) {
    const CCurve2d* curve = loop->GetCurve(i);
    if (!curve || curve->Type() != kCurve2dArc) return false;
    const CArc2d* arc = static_cast<const CArc2d*>(curve);
    if ((arc->CenterPt() - reference->CenterPt()).SquareLength() > eps * eps ||
        !DoubleIsEqual(arc->Radius(), reference->Radius(), eps))
      return false;
  }
  for (const double s : S)
    if (std::fabs(s - S[0]) > g_AngleEpsilon) return true;
  return false;
}

bool ChainIntervalMaps(const std::vector<COffsetInterval*>& intervals, const CoedgeKey& key,
                       CoedgeKey& counterpart) {
  counterpart = key;
  for (const COffsetInterval* interval : intervals) {
    const COffsetCoedgeMap* endMap = interval ? interval->EndMap() : nullptr;
    if (!endMap) {
      counterpart = kNoCoedge;
      break;
    }
    CoedgeKey next;
    const bool found = endMap->GetCOffsetCoedge(counterpart.first, counterpart.second, next);
    counterpart = next;
    if (!found || next.first < 0 || next.second < 0) break;
  }
  return counterpart.first >= 0 && counterpart.second >= 0;
}

void CollectLevelCutPlanes(const CCoord3<double>& planeFrame, const CCoord3<double>& lowFrame,
                           const CPolygon* projected, const CPolygon* lowOutline,
                           const std::vector<int>& coedgeOf, std::vector<CPlane*>& planes,
                           std::vector<bool>& keepSides, const CBox3<double>& box) {
  if (!projected || !lowOutline || projected->LoopCount() < 1 || lowOutline->LoopCount() < 1)
    return;
  const CLoop* base = projected->GetLoop(0);
  const CLoop* low = lowOutline->GetLoop(0);
  std::vector<int> candidates;
  FindSupportingLines(base, candidates);
  const double d = box.Diagonal();
  for (const int e : candidates) {
    if (e >= static_cast<int>(coedgeOf.size())) continue;
    const CCurve2d* c = low->GetCurve(coedgeOf[e]);
    if (!c || c->Type() != kCurve2dLine || IsLoopOnOneSide(low, static_cast<const CLine2d*>(c)))
      continue;
    const CCurve2d* b = base->GetCurve(e);
    auto atBase = [&](const CVec2<double>& p) {
      return PointToFrameGlobal({p.x, p.y, 0}, planeFrame);
    };
    const CLine3d line1(atBase(b->StartPoint()), atBase(b->EndPoint()));
    const CLine3d line2(PointToFrameGlobal({c->StartPoint().x, c->StartPoint().y, 0}, lowFrame),
                        PointToFrameGlobal({c->EndPoint().x, c->EndPoint().y, 0}, lowFrame));
    CSurface* surface = nullptr;
    PlaneThroughTwoLines(&line1, &line2, &surface);
    if (!surface) continue;
    CPlane* plane = static_cast<CPlane*>(surface);
    const CInterval<double> u = plane->GetRangeU();
    const CInterval<double> v = plane->GetRangeV();
    plane->SetRangeU(u.low - d, u.high + d);
    plane->SetRangeV(v.low - d, v.high + d);
    // The slope lies on the left of the base edge, on the bottom plane: the cut keeps that side.
    const CVec2<double> mid = b->GetPoint(0.5 * (b->StartT() + b->EndT()));
    const CVec2<double> left{-b->StartVt().y, b->StartVt().x};
    const double step = std::max(1e-3 * b->Length(), 10 * g_DistEpsilon);
    planes.push_back(plane);
    keepSides.push_back(KeepSideFlagFor(*plane, atBase(mid + left * step)));
  }
}

bool CollectConvexCutPlanes(const CCoord3<double>& frame, const CPlane& plane,
                            const CPolygon* projected, const std::vector<double>& S, double height,
                            bool kept, std::vector<CPlane*>& planes, int* cornerPlanes,
                            CBox3<double>& box) {
  if (cornerPlanes) *cornerPlanes = 0;
  if (!projected || projected->LoopCount() != 1) return false;
  const CLoop* loop = projected->GetLoop(0);
  const int m = loop->CoedgeCount();
  if (m < 1 || S.size() < static_cast<size_t>(m)) return false;
  const RefPtr<CPlane> level(NewLevelPlane(frame, height));
  const CVec3<double> n = plane.GetNormal(plane.StartU(), plane.StartV());
  std::vector<RefPtr<CCurve3d>> edges;
  std::vector<RefPtr<CCurve2d>> traces;
  for (int j = 0; j < m; ++j) {
    edges.emplace_back(PlaceOnPlane(plane, loop->GetCurve(j)));
    CCurve2d* trace = nullptr;
    if (!TraceSlopeEdgeAtLevel(edges[j].Get(), S[j], level.Get(), &trace, n)) return false;
    traces.emplace_back(trace);
  }
  // A point inside the convex base: the mean of its vertices.
  CVec3<double> inside{0, 0, 0};
  for (const RefPtr<CCurve3d>& edge : edges) inside = inside + edge->StartPoint() * (1.0 / m);
  for (int j = 0; j < m; ++j) {
    const RefPtr<CCurve3d> top(PlaceOnPlane(*level.Get(), traces[j].Get()));
    box.Add(edges[j]->Box());
    box.Add(top->Box());
    CPlane* slopePlane =
        PlaneFromLevelLine(top->StartPoint(), top->StartVt(), edges[j]->StartPoint());
    if (!slopePlane) return false;
    planes.push_back(slopePlane);
    const CCurve2d* next = traces[(j + 1) % m].Get();
    if (!kept || !NeedsCornerPlane(traces[j].Get(), next)) continue;
    const CLine2d connector(traces[j]->EndPoint(), next->StartPoint());
    const RefPtr<CCurve3d> placed(PlaceOnPlane(*level.Get(), &connector));
    CPlane* corner =
        PlaneFromLevelLine(placed->StartPoint(), placed->StartVt(), edges[j]->EndPoint());
    if (!corner) return false;
    // Where the traces meet behind both, the joining line runs against the loop: its left, the
    // positive side, would be the outside, and the cut would leave nothing. The plane touches the
    // body at the base vertex only; it keeps the side of the base's inside.
    if ((inside - corner->Pos()) * corner->GetNormal() < 0) corner->Negate();
    planes.push_back(corner);
    if (cornerPlanes) ++*cornerPlanes;
  }
  return true;
}

// -----------------------------------------------------------------------------------------------
// The builders

bool SlopeEngine::PrepareSlopeToPlane(const CCoord3<double>& requestFrame, const CPolygon* polygon,
                                      const CPlane& bottomPlane, const double* angles, bool kept,
                                      PlaneSlopeInput& in) {
  if (!polygon || polygon->LoopCount() != 1 || !angles) return false;
  const int count = polygon->GetLoop(0)->CoedgeCount();
  // A copy of the caller's angles: a reversed loop runs its coedges the other way, so each face
  // leans to the other side of its coedge and the values come in reverse order.
  in.S.assign(angles, angles + count);
  if (!kept) {
    for (double& s : in.S) s = -s;
    std::reverse(in.S.begin(), in.S.end());
  }
  for (const double s : in.S)
    if (!std::isfinite(s)) return false;
  in.working.Assign(polygon->Clone());
  buildMap = false;
  MergeContinuingCurves(in.working.Get(), in.S);
  in.plane.Assign(new CPlane(bottomPlane));
  if (in.plane->GetNormal().z < -g_AngleEpsilon) in.plane->Negate();
  in.projected.Assign(ProjectPolygon(requestFrame, in.working.Get(), in.plane->GetCoordinate()));
  return in.projected && in.projected->LoopCount() == 1 &&
         in.projected->GetLoop(0)->CoedgeCount() == static_cast<int>(in.S.size());
}

bool SlopeEngine::CheckOffsetKeepsAllEdges(const CCoord3<double>& requestFrame, const CPlane* plane,
                                           const CPolygon* projected, CPolygon* lowOutline,
                                           double lowLevel, double topLevel,
                                           const std::vector<double>& S, std::vector<int>& edgeOf,
                                           std::vector<int>& coedgeOf) {
  edgeOf.clear();
  coedgeOf.clear();
  if (!TraceSlopesAtLevel(requestFrame, plane, projected, lowOutline, lowLevel, S, edgeOf,
                          coedgeOf))
    return false;
  std::vector<double> offsets;
  SlopeAnglesToOffsets(edgeOf, S, topLevel - lowLevel, offsets);
  std::vector<COffsetInterval*> list;
  CPolygon* offset = nullptr;
  ScopeGuard releaseOffset([&] { CleanupOffsetIntervals(list, offset); });
  offset = m_stepOffset(lowOutline, offsets, list, kCheckStep);
  if (!offset || offset->IsEmpty() || list.empty()) return true;
  // Each base edge's low coedge passed through the end map of every interval in turn.
  for (const int k : coedgeOf) {
    CoedgeKey counterpart;
    if (!ChainIntervalMaps(list, {0, k}, counterpart)) return false;
  }
  return true;
}

CBrepBody* SlopeEngine::BuildSlopeToPlaneGeneral(const CCoord3<double>& requestFrame,
                                                 CPolygon* polygon, const CPlane& bottomPlane,
                                                 double lowLevel, double topLevel,
                                                 const double* angles, bool kept) {
  PlaneSlopeInput in;
  if (!PrepareSlopeToPlane(requestFrame, polygon, bottomPlane, angles, kept, in)) return nullptr;
  const RefPtr<CPolygon> top(new CPolygon());
  std::vector<int> edgeOfTop, coedgeOfTop;
  TraceSlopesAtLevel(requestFrame, in.plane.Get(), in.projected.Get(), top.Get(), topLevel, in.S,
                     edgeOfTop, coedgeOfTop);
  const RefPtr<CPolygon> low(new CPolygon());
  std::vector<int> edgeOfLow, coedgeOfLow;
  const bool direct =
      !top->IsEmpty() &&
      (!CheckOffsetKeepsAllEdges(requestFrame, in.plane.Get(), in.projected.Get(), low.Get(),
                                 lowLevel, topLevel, in.S, edgeOfLow, coedgeOfLow) ||
       IsCircleWithVaryingSlopes(polygon, in.S));
  if (direct)
    return BuildSlopeBodyFromSurfaces(requestFrame, in.plane.Get(), in.projected.Get(), top.Get(),
                                      topLevel, edgeOfTop, coedgeOfTop);
  if (low->IsEmpty() && !TraceSlopesAtLevel(requestFrame, in.plane.Get(), in.projected.Get(),
                                            low.Get(), lowLevel, in.S, edgeOfLow, coedgeOfLow))
    return nullptr;
  if (low->IsEmpty()) return nullptr;
  return BuildSteppedSlopeToPlane(requestFrame, bottomPlane, in, low.Get(), lowLevel, topLevel,
                                  edgeOfLow, coedgeOfLow);
}

CBrepBody* SlopeEngine::BuildSteppedSlopeToPlane(const CCoord3<double>& requestFrame,
                                                 const CPlane& bottomPlane,
                                                 const PlaneSlopeInput& in, CPolygon* low,
                                                 double lowLevel, double topLevel,
                                                 const std::vector<int>& edgeOfLow,
                                                 const std::vector<int>& coedgeOfLow) {
  const double dz = topLevel - lowLevel;
  std::vector<double> offsets;
  SlopeAnglesToOffsets(edgeOfLow, in.S, dz, offsets);
  CBrepBody* body = BuildSlopeWithFallbacks(FrameAtLevel(requestFrame, lowLevel), low, offsets, dz);
  ScopeGuard releaseBody([&] { ReleaseBody(body); });
  if (!body || body->IsEmpty() || !body->IsValid(0x101F)) return nullptr;
  CutBodyByPlane(body, &bottomPlane, true);
  if (!body) return nullptr;

  CCoord3<double> lowFrame;
  CCoord3FromOriginXY(lowFrame, {requestFrame.origin.x, requestFrame.origin.y, lowLevel},
                      requestFrame.X, requestFrame.Y);
  std::vector<CPlane*> planes;
  std::vector<bool> keepSides;
  ScopeGuard releasePlanes([&] { ReleaseAll(planes); });
  CollectLevelCutPlanes(in.plane->GetCoordinate(), lowFrame, in.projected.Get(), low, coedgeOfLow,
                        planes, keepSides, body->Box());
  for (size_t i = 0; i < planes.size() && body; ++i) CutBodyByPlane(body, planes[i], keepSides[i]);
  if (!body) return nullptr;
  // The cuts leave coplanar pieces and split edges: checked, then merged on a copy that is kept
  // while still valid.
  releaseBody.Dismiss();
  return FinishAssembledBody(body);
}

CBrepBody* SlopeEngine::BuildSlopeToPlaneConvex(const CCoord3<double>& requestFrame,
                                                CPolygon* polygon, const CPlane& bottomPlane,
                                                double topLevel, const double* angles, bool kept) {
  PlaneSlopeInput in;
  if (!PrepareSlopeToPlane(requestFrame, polygon, bottomPlane, angles, kept, in)) return nullptr;
  std::vector<CPlane*> planes;
  ScopeGuard releasePlanes([&] { ReleaseAll(planes); });
  CBox3<double> box;
  if (!CollectConvexCutPlanes(requestFrame, *in.plane.Get(), in.projected.Get(), in.S, topLevel,
                              kept, planes, nullptr, box))
    return nullptr;

  const CVec3<double> size = box.max - box.min;
  box.min = box.min - size * kBoxGrowth;
  box.max = box.max + size * kBoxGrowth;
  CBody* body = new CCuboidBody(box);
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  for (const CPlane* plane : planes)
    if (!KeepSide(body, plane, true)) return nullptr;

  // Above the bottom plane and below the top level.
  const CInterval<double> u = in.plane->GetRangeU();
  const CInterval<double> v = in.plane->GetRangeV();
  in.plane->SetRangeU(u.low - kCutPlaneReach, u.high + kCutPlaneReach);
  in.plane->SetRangeV(v.low - kCutPlaneReach, v.high + kCutPlaneReach);
  const RefPtr<CPlane> level(NewLevelPlane(requestFrame, topLevel));
  if (!KeepSide(body, in.plane.Get(), true) || !KeepSide(body, level.Get(), false)) return nullptr;
  releaseBody.Dismiss();
  return static_cast<CBrepBody*>(body);
}

}  // namespace ormo
