// Seam points of coedges whose faces end inside a band: a coedge that vanishes (its face closes
// in a point where its neighbours' faces meet) and a line that shrinks to a point and grows
// again reversed (its face is pinched there).
//
// Heights are measured along frame.Z from frame's origin; a point of the top polygon stands in
// band frame B, of the bottom polygon in band frame A. The gap below a band runs from the end
// of the interval before it (or from the working polygon at t = 0) to the band's start, and
// keeps its coedges: coedge k of the band's bottom is coedge k there, at a lower offset.
#include <algorithm>
#include <cmath>

#include "earthwork_engine/corner_edges.h"
#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

using OptionalPoint = std::optional<CVec3<double>>;

// A surface made by one of the makers, released at the end of the scope.
struct HeldSurface {
  CSurface* surface = nullptr;
  HeldSurface() = default;
  HeldSurface(const HeldSurface&) = delete;
  HeldSurface& operator=(const HeldSurface&) = delete;
  ~HeldSurface() { ReleaseObject(surface); }
};

// The surface of the face of bottom coedge `neighbour` through the band, from its curve at s
// to its image at e (null without an image or a surface).
void NeighbourFace(const SlopeEngine& engine, const CoedgeKey& neighbour, CSurface** out) {
  CoedgeKey image;
  if (!engine.BandImage(neighbour, image)) return;
  const COffsetInterval& band = *engine.currentInterval;
  const RefPtr<CCurve3d> lower(SlopeEngine::LiftCurveToHeight(
      engine.frame, PolygonCurve(engine.bandBottomPolygon, neighbour), band.Start(),
      engine.height));
  const RefPtr<CCurve3d> upper(SlopeEngine::LiftCurveToHeight(
      engine.frame, PolygonCurve(engine.bandTopPolygon, image), band.End(), engine.height));
  SurfaceBetweenCurves(engine.bandFrameA, lower.Get(), upper.Get(), out);
}

// The start of the image of bottom coedge k, at the band's top.
CVec3<double> ImageStart(const SlopeEngine& engine, const CoedgeKey& k) {
  CoedgeKey image;
  engine.BandImage(k, image);
  return engine.bandFrameB.LocalToWorld(PolygonCurve(engine.bandTopPolygon, image)->StartPoint());
}

}  // namespace

CCurve3d* SlopeEngine::LiftCurveToHeight(const CCoord3<double>& liftFrame, const CCurve2d* curve,
                                         double t, double h) {
  if (!curve) return nullptr;
  const CCoord3<double> F = RaiseFrame(liftFrame, t * h);
  if (curve->Type() == kCurve2dLine)
    return new CLine3d(F.LocalToWorld(curve->StartPoint()), F.LocalToWorld(curve->EndPoint()));
  if (curve->Type() == kCurve2dArc)
    return new CArc3d(F.origin, F.X, F.Y, static_cast<const CArc2d*>(curve));
  return nullptr;
}

// -----------------------------------------------------------------------------------------------
// Vanishing coedges

void SlopeEngine::ComputeVanishingSeamPoint(CPolygon* working, const CoedgeKey& k) {
  if (!HasBand()) return;
  const CCurve2d* b = PolygonCurve(bandBottomPolygon, k);
  if (!b) return;
  // The gap below the band.
  const COffsetInterval* previous = intervalIndex > 0 ? intervals[intervalIndex - 1] : nullptr;
  const CPolygon* below =
      intervalIndex > 0 ? (previous ? previous->EndPolygon() : nullptr) : working;
  const double sBelow = previous ? previous->End() : 0.0;
  const CCurve2d* bBelow = PolygonCurve(below, k);
  const double s = currentInterval->Start();

  const CoedgeKey prev = PrevCoedge(bandBottomPolygon, k);
  const CoedgeKey next = NextCoedge(bandBottomPolygon, k);
  CoedgeKey prevImage, nextImage;
  const bool hasPrev = BandImage(prev, prevImage);
  const bool hasNext = BandImage(next, nextImage);
  auto topStart = [&](const CoedgeKey& top) {
    return bandFrameB.LocalToWorld(PolygonCurve(bandTopPolygon, top)->StartPoint());
  };
  auto topEnd = [&](const CoedgeKey& top) {
    return bandFrameB.LocalToWorld(PolygonCurve(bandTopPolygon, top)->EndPoint());
  };
  auto seamOf = [&](const CoedgeKey& key) -> OptionalPoint {
    const CVec3<double>* p = FindSeamPoint(key);
    return p ? OptionalPoint(*p) : std::nullopt;
  };

  OptionalPoint X;
  if (b->Type() == kCurve2dArc) {
    const CArc2d* arc = static_cast<const CArc2d*>(b);
    const double r2 = arc->Radius();
    const double r1 =
        bBelow && bBelow->Type() == kCurve2dArc ? static_cast<const CArc2d*>(bBelow)->Radius() : r2;
    if (r1 - r2 > g_DistEpsilon) {
      // The radius falls linearly with t: it reaches 0 at t* where the arc closes to its centre.
      const double tStar = (r1 * s - r2 * sBelow) / (r1 - r2);
      const CVec2<double> c = arc->CenterPt();
      X = frame.LocalToWorld(CVec3<double>{c.x, c.y, tStar * height});
    } else if (hasPrev && hasNext) {
      ArcBetweenNeighbours(k, X);
    } else if (hasPrev) {
      X = seamOf(next);
      if (!X) X = topEnd(prevImage);
    } else {
      X = seamOf(prev);
      CoedgeKey j, jImage;
      if (!X && FindNearestSurvivingCoedge(currentInterval, bandBottomPolygon, k, &j) &&
          BandImage(j, jImage))
        X = j.second < k.second ? topEnd(jImage) : topStart(jImage);
    }
  } else if (b->Type() == kCurve2dLine) {
    if (hasPrev && hasNext) {
      if (prev == next)
        LineInTwoCoedgeLoop(k, bBelow, sBelow, X);
      else
        LineBetweenNeighbours(k, bBelow, sBelow, X);
    } else if (hasPrev) {
      X = topEnd(prevImage);
    } else {
      X = seamOf(prev);
      if (!X && hasNext) X = topStart(nextImage);
    }
  }
  if (X) RecordSeamPoint(k, *X);
}

void SlopeEngine::ArcBetweenNeighbours(const CoedgeKey& k, OptionalPoint& X) const {
  const double s = currentInterval->Start();
  const double e = currentInterval->End();
  const CoedgeKey prev = PrevCoedge(bandBottomPolygon, k);
  const CoedgeKey next = NextCoedge(bandBottomPolygon, k);
  HeldSurface Sp, Sn;
  NeighbourFace(*this, prev, &Sp.surface);
  NeighbourFace(*this, next, &Sn.surface);
  // Without both faces there is no corner to follow.
  if (!Sp.surface || !Sn.surface) return;
  const CVec3<double> nextTopStart = ImageStart(*this, next);

  const SurfaceMeeting meeting(Sp.surface, Sn.surface, g_DistEpsilon);
  const CSurfSurfInt* first = meeting.results;
  if (!first || first->kind == 2) {
    X = nextTopStart;
    return;
  }
  if (first->kind != 0) return;
  // The lower end of a corner curve that reaches the band's top.
  const double top = e * height;
  const double bottom = s * height;
  for (const CSurfSurfInt* r = first; r; r = r->next) {
    if (r->kind != 0 || !r->curve) continue;
    const CVec3<double> start = r->curve->StartPoint();
    const CVec3<double> end = r->curve->EndPoint();
    const double zS = HeightInFrame(frame, start);
    const double zE = HeightInFrame(frame, end);
    if (std::fabs(zE - top) < g_DistEpsilon && zS > bottom + g_DistEpsilon) {
      X = start;
      return;
    }
    if (std::fabs(zE - top) >= g_DistEpsilon && std::fabs(zS - top) < g_DistEpsilon &&
        zE > bottom + g_DistEpsilon) {
      X = end;
      return;
    }
  }
  X = nextTopStart;
}

void SlopeEngine::LineInTwoCoedgeLoop(const CoedgeKey& k, const CCurve2d* below, double sBelow,
                                      OptionalPoint& X) const {
  const double s = currentInterval->Start();
  const double e = currentInterval->End();
  const RefPtr<CCurve3d> E1(LiftCurveToHeight(frame, below, sBelow, height));
  const RefPtr<CCurve3d> E2(
      LiftCurveToHeight(frame, PolygonCurve(bandBottomPolygon, k), s, height));
  HeldSurface Se, Sn;
  // The coedge's own slope plane through the gap below, continued up to the band's top.
  SurfaceBetweenCurves(bandFrameA, E1.Get(), E2.Get(), &Se.surface);
  ExtendPlaneToHeight(frame, &Se.surface, e * height);
  NeighbourFace(*this, NextCoedge(bandBottomPolygon, k), &Sn.surface);
  if (!Se.surface || !Sn.surface || !E2) return;
  const CVec3<double> P = E2->StartPoint();

  SurfaceMeeting meeting(Se.surface, Sn.surface, g_DistEpsilon);
  if (!meeting.results || meeting.results->kind != 0 || !meeting.TrimBounds()) return;
  for (const CSurfSurfInt* r = meeting.results; r; r = r->next) {
    if (r->kind != 0 || !r->curve) continue;
    if (PointsNear(r->curve->StartPoint(), P, g_DistEpsilon)) {
      X = r->curve->EndPoint();
      return;
    }
    if (PointsNear(r->curve->EndPoint(), P, g_DistEpsilon)) {
      X = r->curve->StartPoint();
      return;
    }
  }
}

void SlopeEngine::LineBetweenNeighbours(const CoedgeKey& k, const CCurve2d* below, double sBelow,
                                        OptionalPoint& X) const {
  const double s = currentInterval->Start();
  const double e = currentInterval->End();
  const CoedgeKey next = NextCoedge(bandBottomPolygon, k);
  const RefPtr<CCurve3d> e0(LiftCurveToHeight(frame, below, sBelow, height));
  const RefPtr<CCurve3d> e1(
      LiftCurveToHeight(frame, PolygonCurve(bandBottomPolygon, k), s, height));
  HeldSurface Sp, Sn, Pe;
  NeighbourFace(*this, PrevCoedge(bandBottomPolygon, k), &Sp.surface);
  NeighbourFace(*this, next, &Sn.surface);
  if (e0 && e1 && e0->Type() == kCurve3dLine && e1->Type() == kCurve3dLine) {
    // The coedge's own slope plane through the gap below, continued up to the band's top.
    PlaneThroughTwoLines(static_cast<const CLine3d*>(e0.Get()),
                         static_cast<const CLine3d*>(e1.Get()), &Pe.surface);
    ExtendPlaneToHeight(frame, &Pe.surface, e * height);
  }
  if (!Sp.surface || !Sn.surface) return;
  const CVec3<double> nextTopStart = ImageStart(*this, next);

  const SurfaceMeeting meeting(Sp.surface, Sn.surface, g_DistEpsilon);
  const CSurfSurfInt* first = meeting.results;
  if (!first) return;
  if (first->kind == 2) {
    X = nextTopStart;
    return;
  }
  if (first->kind != 0) return;
  const CSurfSurfInt* corner = first;
  while (corner && (corner->kind != 0 || !corner->curve)) corner = corner->next;
  X = nextTopStart;
  if (!corner || !Pe.surface) return;
  CCurvSurfIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CCurvSurfInt* hits = nullptr;
  ScopeGuard clear([&] { CCurvSurfIntersector::ClearCurvSurfInt(hits); });
  intersector.Intersect(corner->curve, Pe.surface, &hits);
  if (hits && hits->kind == 0) X = Pe.surface->GetPoint(hits->u, hits->v);
}

bool FindNearestSurvivingCoedge(const COffsetInterval* interval, const CPolygon* polygon,
                                const CoedgeKey& k, CoedgeKey* out) {
  if (!interval || !out) return false;
  const int n = LoopCoedgeCount(polygon, k.first);
  int below = -1;
  int above = -1;
  for (int j = 0; j < n; ++j) {
    CoedgeKey image;
    if (j == k.second || !IntervalImage(*interval, {k.first, j}, image)) continue;
    if (j < k.second) below = j;
    if (j > k.second && above < 0) above = j;
  }
  if (below < 0 && above < 0) return false;
  const bool takeBelow = below >= 0 && (above < 0 || k.second - below < above - k.second);
  *out = {k.first, takeBelow ? below : above};
  return true;
}

void ExtendPlaneToHeight(const CCoord3<double>& F, CSurface** plane, double z) {
  if (!plane || !*plane || (*plane)->Type() != kSurfacePlane) return;
  CPlane* p = static_cast<CPlane*>(*plane);
  const CInterval<double> range = p->GetRangeV();
  const double span = std::fabs(range.high - range.low);
  const double slope = p->DirV() * F.Z;
  const double rise = span * slope;
  const double z0 = HeightInFrame(F, p->Pos());
  // A plane level within the angle tolerance does not rise: rounding in a tilted frame would
  // otherwise stretch it without bound.
  if (z0 + rise < z && rise > 0 && slope > g_AngleEpsilon)
    p->SetRangeV(0.0, (z - z0) * span / rise);
}

// -----------------------------------------------------------------------------------------------
// Reversed lines

void SlopeEngine::ComputeReversedLineSeamPoint(const CoedgeKey& k) {
  if (!HasBand()) return;
  CoedgeKey image;
  const CCurve2d* b = PolygonCurve(bandBottomPolygon, k);
  if (!b || !BandImage(k, image)) return;
  const CCurve2d* t = PolygonCurve(bandTopPolygon, image);
  if (b->Type() != kCurve2dLine || t->Type() != kCurve2dLine ||
      (b->StartVt() + t->StartVt()).SquareLength() > g_DistEpsilon * g_DistEpsilon)
    return;
  const CoedgeKey prev = PrevCoedge(bandBottomPolygon, k);
  const CoedgeKey next = NextCoedge(bandBottomPolygon, k);
  CoedgeKey unused;
  if (!BandImage(prev, unused) || !BandImage(next, unused)) {
    ok = false;
    return;
  }
  HeldSurface Sp, Sn, Pe;
  MakeSideSurfaceOfCoedge(bandFrameA, currentInterval, prev, &Sp.surface, bandHeight);
  MakeSideSurfaceOfCoedge(bandFrameA, currentInterval, next, &Sn.surface, bandHeight);
  if (!Sp.surface || !Sn.surface) {
    ok = false;
    return;
  }
  // The line's own slope plane through its bottom position and its reversed top position.
  const CVec3<double> bStart = bandFrameA.LocalToWorld(b->StartPoint());
  const CVec3<double> bEnd = bandFrameA.LocalToWorld(b->EndPoint());
  const CVec3<double> tStart = bandFrameB.LocalToWorld(t->StartPoint());
  const CVec3<double> tEnd = bandFrameB.LocalToWorld(t->EndPoint());
  const CLine3d Eb(bStart, bEnd);
  const CLine3d Et(tEnd, tStart);
  PlaneThroughTwoLines(&Eb, &Et, &Pe.surface);
  if (!Pe.surface) return;

  const double tol = std::max(bandTopPolygon->DistEpsilon(), bandBottomPolygon->DistEpsilon());
  CCurve3d* C1 = nullptr;
  CCurve3d* C2 = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(C1);
    ReleaseObject(C2);
  });
  // The corners at the line's start and end, each rising from the bottom position of that end
  // to the top position of the same end: they cross where the line has no length.
  CornerCurveThroughPoint(Sp.surface, Pe.surface, &C1, bStart, tStart, tol);
  CornerCurveThroughPoint(Pe.surface, Sn.surface, &C2, bEnd, tEnd, tol);
  if (!C1 || !C2) return;
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(tol);
  CCurve3dInt* meetings = nullptr;
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCCurve3dInt(meetings); });
  intersector.Intersect(C1, C2, &meetings);
  if (meetings && meetings->kind == 0) RecordSeamPoint(k, meetings->point1);
}

void CornerCurveThroughPoint(const CSurface* S1, const CSurface* S2, CCurve3d** out,
                             const CVec3<double>& P, const CVec3<double>& Q, double tol) {
  if (!out) return;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(tol);
  CSurfSurfInt* results = nullptr;
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(results); });
  intersector.Intersect(S1, S2, &results);
  if (!results || results->kind != 0 || !intersector.TrimBounds(S1, S2, &results)) {
    *out = new CLine3d(P, Q);
    return;
  }
  for (const CSurfSurfInt* r = results; r; r = r->next) {
    if (r->kind == 0 && r->curve && PointsNear(r->curve->StartPoint(), P, tol)) {
      *out = r->curve->Clone();
      return;
    }
  }
  for (const CSurfSurfInt* r = results; r; r = r->next) {
    if (r->kind == 0 && r->curve && PointsNear(r->curve->EndPoint(), P, tol)) {
      CCurve3d* reversed = r->curve->Clone();
      reversed->Reverse();
      *out = reversed;
      return;
    }
  }
}

}  // namespace ormo
