// The corner edges of a band: which builder makes the corner at each bottom vertex, the
// ordinary corner between two neighbouring faces, the seam of a loop that is one full circle,
// and the helpers every corner builder shares.
#include "earthwork_engine/corner_edges.h"

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {


// An arc whose parameter, an arc length, spans a full turn but for the angle tolerance.
bool IsFullCircle(const CCurve2d* curve) {
  if (!curve || curve->Type() != kCurve2dArc) return false;
  const double radius = static_cast<const CArc2d*>(curve)->Radius();
  return std::fabs(curve->EndT() - curve->StartT()) > (kTwoPi - g_AngleEpsilon) * radius;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Shared helpers

void CornerEdgeCurves::Reverse() {
  if (curve) curve->Reverse();
  if (pcurve1) pcurve1->Reverse();
  if (pcurve2) pcurve2->Reverse();
}

void CornerEdgeCurves::Set(CCurve3d* c, CCurve2d* p1, CCurve2d* p2) {
  curve.Assign(c);
  pcurve1.Assign(p1);
  pcurve2.Assign(p2);
}

void CornerEdgeCurves::Reset() { Set(nullptr, nullptr, nullptr); }

SurfaceMeeting::SurfaceMeeting(const CSurface* s1, const CSurface* s2, double tol)
    : S1(s1), S2(s2) {
  intersector.SetDistEpsilon(tol);
  intersector.Intersect(S1, S2, &results);
}

SurfaceMeeting::~SurfaceMeeting() { CSurfSurfIntersector::ClearSurfSurfInt(results); }

bool SurfaceMeeting::TrimBounds() { return intersector.TrimBounds(S1, S2, &results); }

bool PointsNear(const CVec3<double>& a, const CVec3<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

double HeightInFrame(const CCoord3<double>& frame, const CVec3<double>& p) {
  return (p - frame.origin) * frame.Z;
}

bool ParamsOn(const CSurface* surface, const CVec3<double>& p, CVec2<double>& uv) {
  double u = 0, v = 0;
  if (!surface || !surface->GetNearestUV(p, u, v, g_DistEpsilon)) return false;
  uv = {u, v};
  return true;
}

bool PickCurveThroughPoint(const CSurfSurfInt* results, const CVec3<double>& A, double tol,
                           CornerEdgeCurves& out) {
  for (const CSurfSurfInt* r = results; r; r = r->next) {
    if (r->kind != 0 || !r->curve || !r->pcurve1 || !r->pcurve2) continue;
    const bool starts = PointsNear(r->curve->StartPoint(), A, tol);
    if (!starts && !PointsNear(r->curve->EndPoint(), A, tol)) continue;
    out.Set(r->curve->Clone(), r->pcurve1->Clone(), r->pcurve2->Clone());
    if (!starts) out.Reverse();
    return true;
  }
  return false;
}

void MakeStraightCornerEdge(const CSurface* S1, const CSurface* S2, const CVec3<double>& A,
                            const CVec3<double>& B, CornerEdgeCurves& out) {
  CVec2<double> a1, b1, a2, b2;
  if (!ParamsOn(S1, A, a1) || !ParamsOn(S1, B, b1) || !ParamsOn(S2, A, a2) || !ParamsOn(S2, B, b2))
    return;
  out.Set(new CLine3d(A, B), new CLine2d(a1, b1), new CLine2d(a2, b2));
}

void MakePlaneCornerEdge(const CSurface* S1, const CSurface* S2, const CVec3<double>& A,
                         const CVec3<double>& B, CornerEdgeCurves& out) {
  auto uv = [](const CSurface* S, const CVec3<double>& X) {
    const CPlane* plane = static_cast<const CPlane*>(S);
    const CVec3<double> d = X - plane->Pos();
    return CVec2<double>(d * plane->DirU(), d * plane->DirV());
  };
  out.Set(new CLine3d(A, B), new CLine2d(uv(S1, A), uv(S1, B)), new CLine2d(uv(S2, A), uv(S2, B)));
}

cornerEdgeInfo CornerRecord(const CoedgeKey& keyA, const CoedgeKey& keyB,
                            const CornerEdgeCurves& edge) {
  cornerEdgeInfo record;
  record.pcurveA = edge.pcurve1;
  record.pcurveB = edge.pcurve2;
  record.keyA = keyA;
  record.keyB = keyB;
  record.curve = edge.curve;
  return record;
}

void FileCornerRecord(CornerRecordMap& records, const CoedgeKey& key, const CoedgeKey& keyA,
                      const CoedgeKey& keyB, const CornerEdgeCurves& edge) {
  if (edge.IsComplete()) records.emplace(key, CornerRecord(keyA, keyB, edge));
}

// -----------------------------------------------------------------------------------------------
// Dispatch

void SlopeEngine::BuildBandCornerEdges(CoedgeStateMap& coedgeStates,
                                       const SurfaceTable& sideSurfaces,
                                       const SurfaceTable& extraSurfaces,
                                       CornerRecordMap& cornerRecords, CornerPairMap& cornerPairs,
                                       CrossRecordMap& crossRecords) {
  if (!HasBand()) return;
  const double tol = std::max(bandTopPolygon->DistEpsilon(), bandBottomPolygon->DistEpsilon());
  auto bottomStart = [&](const CoedgeKey& k) {
    return bandFrameA.LocalToWorld(PolygonCurve(bandBottomPolygon, k)->StartPoint());
  };
  auto imageStart = [&](const CoedgeKey& k) -> std::optional<CVec3<double>> {
    CoedgeKey image;
    if (!BandImage(k, image)) return std::nullopt;
    return bandFrameB.LocalToWorld(PolygonCurve(bandTopPolygon, image)->StartPoint());
  };

  for (int l = 0; l < bandBottomPolygon->LoopCount(); ++l) {
    const int n = LoopCoedgeCount(bandBottomPolygon, l);
    if (n == 1) {
      // One closed curve: only a full circle at both ends has a corner, its seam.
      const CoedgeKey k{l, 0};
      CoedgeKey image;
      if (BandImage(k, image) && IsFullCircle(PolygonCurve(bandTopPolygon, image)))
        BuildCircleSeamEdge(k, sideSurfaces, cornerRecords, bottomStart(k), *imageStart(k));
      continue;
    }
    // A loop that vanishes as a whole is closed by one cap: no corners.
    if (IsCollapsingLoop(coedgeStates, l)) continue;
    for (int i = 0; i < n; ++i) {
      const CoedgeKey k{l, i};
      const CoedgeKey prev = PrevCoedge(bandBottomPolygon, k);
      const CoedgeKey next = NextCoedge(bandBottomPolygon, k);
      const BandCoedgeState v = StateOf(coedgeStates, k);
      const BandCoedgeState w = StateOf(coedgeStates, prev);
      const CVec3<double> P = bottomStart(k);
      if (v.edgeKind == kEdgeVanishes) {
        // The corner runs to the point where the face closes; without it there is no corner.
        if (const CVec3<double>* X = FindSeamPoint(k))
          BuildCornerAtVanishingEdge(k, sideSurfaces, cornerRecords, P, *X, tol);
        continue;
      }
      if (v.cornerKind == kCornerInserted) {
        BuildCornerAtInsertedTopEdge(k, sideSurfaces, extraSurfaces, cornerPairs, P);
        continue;
      }
      const std::optional<CVec3<double>> Q = imageStart(k);
      if (w.edgeKind == kEdgeVanishes) {
        BuildOrdinaryCornerEdge(bandBottomPolygon, k, sideSurfaces, cornerRecords, P, Q, tol);
      } else if (v.edgeKind == kEdgeCircleChange) {
        BuildCornerAtCircleChange(k, sideSurfaces, cornerRecords, P, tol);
      } else if (v.edgeKind == kEdgeReversed) {
        BuildCornerAtReversedEdge(k, sideSurfaces, extraSurfaces, cornerRecords, cornerPairs, tol);
      } else if (v.edgeKind == kEdgeSplit) {
        if (!touchPartners.count(k)) {
          BuildOrdinaryCornerEdge(bandBottomPolygon, k, sideSurfaces, cornerRecords, P, Q, tol);
        } else if (!BuildCornerAtSplitEdge(k, coedgeStates, sideSurfaces, cornerRecords,
                                           crossRecords)) {
          return;
        }
      } else if (w.edgeKind == kEdgeCircleChange) {
        BuildCornerAfterCircleChange(bandBottomPolygon, k, sideSurfaces, cornerRecords, P);
      } else if (v.cornerKind == kCornerOnSplitEdge ||
                 StateOf(coedgeStates, next).cornerKind == kCornerOnSplitEdge) {
        BuildCornerAtTouchingVertex(k, coedgeStates, sideSurfaces, cornerRecords, crossRecords);
      } else {
        BuildOrdinaryCornerEdge(bandBottomPolygon, k, sideSurfaces, cornerRecords, P, Q, tol);
      }
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Ordinary corners and circle seams

void SlopeEngine::BuildOrdinaryCornerEdge(const CPolygon* bottomPolygon, const CoedgeKey& key,
                                          const SurfaceTable& sideSurfaces,
                                          CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                          const std::optional<CVec3<double>>& Q, double tol) {
  const CoedgeKey p = PrevCoedge(bottomPolygon, key);
  const CSurface* Sprev = TableSurface(sideSurfaces, p);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  if (!Sprev || !Scur) return;
  SurfaceMeeting meeting(Sprev, Scur, tol);
  CornerEdgeCurves edge;
  const int kind = meeting.FirstKind();
  if (kind == -1 || kind == 1 || kind == 2) {
    // The faces do not cross (parallel planes, or a touch in points), or they touch without a
    // curve (one plane, as two coedges on one line meeting again after an event; quadrics along
    // a ruling): the straight corner, which the body check confirms.
    if (Q) MakeStraightCornerEdge(Sprev, Scur, P, *Q, edge);
  } else if (kind == 0 && meeting.TrimBounds()) {
    PickCurveThroughPoint(meeting.results, P, tol, edge);
  }
  // Two side planes through P and Q meet exactly along PQ. Where their coedges are a hair from
  // collinear, the intersection line is so ill-conditioned that its trimming or the pick at P
  // loses it: the straight corner then.
  if (!edge.IsComplete() && Q && Sprev->Type() == kSurfacePlane && Scur->Type() == kSurfacePlane)
    MakeStraightCornerEdge(Sprev, Scur, P, *Q, edge);
  FileCornerRecord(cornerRecords, key, p, key, edge);
}

void SlopeEngine::BuildCircleSeamEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                      CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                      const CVec3<double>& Q) {
  const CSurface* S = TableSurface(sideSurfaces, key);
  CVec2<double> uvP, uvQ;
  if (!S || !ParamsOn(S, P, uvP) || !ParamsOn(S, Q, uvQ)) return;
  // Both ends of the surface's u range lie on the seam: the face uses the edge twice.
  CornerEdgeCurves edge;
  edge.Set(new CLine3d(P, Q), new CLine2d({S->EndU(), uvP.y}, {S->EndU(), uvQ.y}),
           new CLine2d({S->StartU(), uvP.y}, {S->StartU(), uvQ.y}));
  FileCornerRecord(cornerRecords, key, key, key, edge);
}

}  // namespace ormo
