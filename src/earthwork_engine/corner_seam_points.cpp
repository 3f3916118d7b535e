// Seam points that need every side surface of the band: where a vertex runs into a coedge that
// splits, and where an arc changes between a full circle and an open arc at a touch.
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Below this length a normal counts as none.
constexpr double kUnitLength = 2.220446049250313e-16;

// The highest point of the curve along direction; false when it cannot be found.
bool HighestPoint(const CCurve3d* curve, const CVec3<double>& direction, ExtremalPoint& highest) {
  ExtremalPoint lowest;
  lowest.value = 1e100;
  highest.value = -1e100;
  return Curve3dExtremalPoints(curve, direction, lowest, highest);
}

}  // namespace

void SlopeEngine::ComputeCornerSeamPoints(CoedgeStateMap& coedgeStates,
                                          SurfaceTable& sideSurfaces) {
  if (!HasBand()) {
    ok = false;
    return;
  }
  const double tol = bandBottomPolygon->DistEpsilon();
  for (const auto& [k, state] : coedgeStates) {
    const CoedgeKey prev = PrevCoedge(bandBottomPolygon, k);
    const CoedgeKey next = NextCoedge(bandBottomPolygon, k);
    std::optional<CVec3<double>> X;
    if (state.cornerKind == kCornerOnSplitEdge) {
      // The corner curve at k's start vertex runs into the face of the coedge it splits.
      const auto partner = cornerPartners.find(k);
      if (partner == cornerPartners.end()) continue;
      const CoedgeKey K = partner->second;
      if (StateOf(coedgeStates, K).edgeKind != kEdgeSplit) continue;
      const CSurface* Sprev = TableSurface(sideSurfaces, prev);
      const CSurface* SK = TableSurface(sideSurfaces, K);
      const CSurface* Sk = TableSurface(sideSurfaces, k);
      if (!Sprev || !SK || !Sk || !CornerCurveHitPoint(Sprev, SK, Sk, X, tol)) {
        ok = false;
        return;
      }
      if (X) RecordSeamPoint(K, *X);
      continue;
    }
    if (state.cornerKind != kCornerTouch || state.edgeKind != kEdgeCircleChange) continue;
    // A circle alone in its loop has no neighbour whose faces could meet its own.
    if (prev == k) continue;
    const CSurface* Sp = TableSurface(sideSurfaces, prev);
    const CSurface* Sk = TableSurface(sideSurfaces, k);
    const CSurface* Sn = TableSurface(sideSurfaces, next);
    if (!Sp || !Sk || !Sn) {
      ok = false;
      return;
    }
    if (prev == next) {
      // A loop of two coedges: the arc's face and its neighbour's meet along one curve.
      HighestCornerPoint(Sp, Sk, X);
    } else if (!IsCodirectionalPlanePair(Sp, Sn)) {
      if (!CornerCurveHitPoint(Sp, Sk, Sn, X, tol)) {
        ok = false;
        return;
      }
    } else {
      // Neighbours on parallel planes facing the same way have no corner curve: the higher
      // of their curves with the arc's face, or the middle of the gap they leave at the bottom.
      CCurve3d* C1 = nullptr;
      CCurve3d* C2 = nullptr;
      ScopeGuard release([&] {
        ReleaseObject(C1);
        ReleaseObject(C2);
      });
      CornerCurveLongerThan(Sp, Sk, &C1, tol);
      CornerCurveLongerThan(Sn, Sk, &C2, tol);
      if (C1 && C2 && C1->Length() >= g_DistEpsilon && C2->Length() >= g_DistEpsilon) {
        ExtremalPoint h1, h2;
        if (HighestPoint(C1, frame.Z, h1) && HighestPoint(C2, frame.Z, h2))
          X = h1.value > h2.value ? h1.point : h2.point;
      } else {
        const CVec2<double> a = PolygonCurve(bandBottomPolygon, prev)->EndPoint();
        const CVec2<double> b = PolygonCurve(bandBottomPolygon, next)->StartPoint();
        X = bandFrameA.LocalToWorld((a + b) * 0.5);
      }
    }
    if (X) RecordSeamPoint(k, *X);
  }
}

void SlopeEngine::HighestCornerPoint(const CSurface* S1, const CSurface* S2,
                                     std::optional<CVec3<double>>& point) const {
  const double tol = bandBottomPolygon ? bandBottomPolygon->DistEpsilon() : g_DistEpsilon;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(tol);
  CSurfSurfInt* results = nullptr;
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(results); });
  intersector.Intersect(S1, S2, &results);
  if (!results || results->kind != 0 || !intersector.TrimBounds(S1, S2, &results)) return;
  for (const CSurfSurfInt* r = results; r; r = r->next) {
    if (r->kind != 0 || !r->curve || !(r->curve->Length() > tol)) continue;
    ExtremalPoint highest;
    if (HighestPoint(r->curve, frame.Z, highest)) point = highest.point;
  }
}

bool SlopeEngine::IsCodirectionalPlanePair(const CSurface* S1, const CSurface* S2) {
  if (!S1 || !S2 || S1->Type() != kSurfacePlane || S2->Type() != kSurfacePlane) return false;
  CVec3<double> n1 = static_cast<const CPlane*>(S1)->GetNormal();
  CVec3<double> n2 = static_cast<const CPlane*>(S2)->GetNormal();
  CVec3Normalize(n1, kUnitLength);
  CVec3Normalize(n2, kUnitLength);
  return (n1 - n2).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
}

void CornerCurveLongerThan(const CSurface* S1, const CSurface* S2, CCurve3d** out,
                           double minLength) {
  if (!out) return;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(minLength);
  CSurfSurfInt* results = nullptr;
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(results); });
  intersector.Intersect(S1, S2, &results);
  if (!results) return;
  if (results->kind == 2) {
    // The surfaces only touch: the corner is that point.
    *out = new CLine3d(results->point, results->point);
    return;
  }
  if (results->kind != 0 || !intersector.TrimBounds(S1, S2, &results)) return;
  for (const CSurfSurfInt* r = results; r; r = r->next) {
    if (r->kind == 0 && r->curve && r->curve->Length() > minLength) {
      *out = r->curve->Clone();
      return;
    }
  }
}

bool CornerCurveHitPoint(const CSurface* S1, const CSurface* target, const CSurface* S2,
                         std::optional<CVec3<double>>& point, double tol) {
  CCurve3d* C = nullptr;
  ScopeGuard releaseC([&] { ReleaseObject(C); });
  CornerCurveLongerThan(S1, S2, &C, tol);
  if (!C) return false;
  CCurvSurfIntersector intersector;
  intersector.SetDistEpsilon(tol);
  CCurvSurfInt* hits = nullptr;
  ScopeGuard clear([&] { CCurvSurfIntersector::ClearCurvSurfInt(hits); });
  intersector.Intersect(C, target, &hits);
  if (hits && hits->kind == 0) point = C->GetPoint(hits->t);
  return true;
}

}  // namespace ormo
