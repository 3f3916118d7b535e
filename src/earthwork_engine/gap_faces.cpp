// The faces of a gap between bands: the polygons at its bottom and top have the same loops and
// coedges, so one side face per coedge fills it, with corner edges between neighbours.
#include <algorithm>
#include <map>

#include "earthwork_engine/corner_edges.h"
#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"

namespace ormo {
namespace {

// A gap's plane reaches this fraction of its u range past each end, so that the corner
// intersections with its neighbours stay on it.
constexpr double kPlaneWidening = 0.2;

using GapCornerMap = std::map<CoedgeKey, CornerEdgeCurves>;

// Loop for loop and coedge for coedge the same counts.
bool SameCoedges(const CPolygon* a, const CPolygon* b) {
  if (a->LoopCount() != b->LoopCount()) return false;
  for (int l = 0; l < a->LoopCount(); ++l)
    if (LoopCoedgeCount(a, l) != LoopCoedgeCount(b, l) || LoopCoedgeCount(a, l) == 0) return false;
  return true;
}

// The side surface of every coedge of bottom up to the same coedge of top; planes widened in u.
// False when one cannot be made (surfaces already made stay in the table).
bool BuildGapSurfaces(const CCoord3<double>& bottomFrame, const CPolygon* bottom,
                      const CPolygon* top, double gapHeight, SurfaceTable& surfaces) {
  for (int i = 0; i < bottom->LoopCount(); ++i)
    for (int j = 0; j < LoopCoedgeCount(bottom, i); ++j) {
      CSurface* surface = nullptr;
      MakeSideSurface(bottomFrame, PolygonCurve(bottom, {i, j}), PolygonCurve(top, {i, j}),
                      &surface, gapHeight);
      if (!surface) return false;
      if (surface->Type() == kSurfacePlane) {
        CPlane* wide = static_cast<CPlane*>(surface->Clone());
        surface->Free();
        const CInterval<double> u = wide->GetRangeU();
        const double w = std::fabs(u.high - u.low) * kPlaneWidening;
        wide->SetRangeU(u.low - w, u.high + w);
        surface = wide;
      }
      StoreSurface(surfaces, {i, j}, surface);
    }
  return true;
}

// The vertical seam P -> Q of a full circle's gap face, on u = EndU (first) and u = StartU.
void GapSeamEdge(const CSurface* S, CornerEdgeCurves& out, const CVec3<double>& P,
                 const CVec3<double>& Q) {
  CVec2<double> p, q;
  if (!ParamsOn(S, P, p) || !ParamsOn(S, Q, q)) return;
  out.Set(new CLine3d(P, Q), new CLine2d({S->EndU(), p.y}, {S->EndU(), q.y}),
          new CLine2d({S->StartU(), p.y}, {S->StartU(), q.y}));
}

// The loop of the gap face of key: the corner edge at its start (its pcurve reversed to run
// down), the bottom edge, the corner edge at its end, the top edge, which is the N-th edge
// after the corner edge at its start (the corner edges are created in one run, and the N
// edges after them are the top edges in the same order).
void BuildGapFaceLoop(CFace* face, const CPolygon* bottom, const CoedgeKey& key,
                      GapCornerMap& corners, const CoedgeNumberMap& bottomEdges,
                      const CoedgeNumberMap& cornerEdges) {
  const int N = bottom->CoedgeCount();
  const CoedgeKey next = NextCoedge(bottom, key);
  CCurve2d* a = corners[key].pcurve2.Get();
  const CCurve2d* b = corners[next].pcurve1.Get();
  a->Reverse();
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  loop->AddCurve(a, NumberOf(cornerEdges, key), false, false);
  const RefPtr<CCurve2d> bottomLine(new CLine2d(a->EndPoint(), b->StartPoint()));
  loop->AddCurve(bottomLine.Get(), NumberOf(bottomEdges, key), true, false);
  loop->AddCurve(const_cast<CCurve2d*>(b), NumberOf(cornerEdges, next), true, false);
  const RefPtr<CCurve2d> topLine(new CLine2d(b->EndPoint(), a->StartPoint()));
  loop->AddCurve(topLine.Get(), NumberOf(cornerEdges, key) + N, false, false);
}

}  // namespace

void SlopeEngine::BuildGapFaces(CBrepBody* body, const CoedgeNumberMap& topEdgePositions,
                                const CoedgeNumberMap& facesBelow, CoedgeNumberMap& gapFaces,
                                size_t k) {
  const size_t n = intervals.size();
  if (k > n || n == 0) {
    ok = false;
    return;
  }
  // The gap's polygons and heights: from the working polygon, or the interval below's end
  // polygon, up to the interval above's start polygon, or the full offset.
  const COffsetInterval* below = k > 0 ? intervals[k - 1] : nullptr;
  const COffsetInterval* above = k < n ? intervals[k] : nullptr;
  const CPolygon* bottom = below ? below->EndPolygon() : workingPolygon;
  const CPolygon* top = above ? above->StartPolygon() : offsetPolygon;
  const double bottomHeight = below ? height * below->End() : 0.0;
  const double gapHeight = (above ? height * above->Start() : height) - bottomHeight;
  if (!bottom || !top || !SameCoedges(bottom, top)) {
    ok = false;
    return;
  }
  const CCoord3<double> bottomFrame = RaiseFrame(frame, bottomHeight);
  const CCoord3<double> topFrame = RaiseFrame(bottomFrame, gapHeight);
  const double tol = std::max(bottom->DistEpsilon(), top->DistEpsilon());

  // Surfaces and corner curves first: a gap that cannot be made adds nothing.
  SurfaceTable surfaces;
  ScopeGuard releaseSurfaces([&] { ReleaseSurfaceTable(surfaces); });
  if (!BuildGapSurfaces(bottomFrame, bottom, top, gapHeight, surfaces)) {
    ok = false;
    return;
  }
  GapCornerMap corners;
  for (int i = 0; i < bottom->LoopCount(); ++i) {
    const int count = LoopCoedgeCount(bottom, i);
    for (int j = 0; j < count; ++j) {
      const CoedgeKey key{i, j};
      const CVec3<double> P = bottomFrame.LocalToWorld(PolygonCurve(bottom, key)->StartPoint());
      const CVec3<double> Q = topFrame.LocalToWorld(PolygonCurve(top, key)->StartPoint());
      CornerEdgeCurves& corner = corners[key];
      if (count == 1)
        GapSeamEdge(TableSurface(surfaces, key), corner, P, Q);
      else
        BuildCornerEdgeBetweenPoints(TableSurface(surfaces, PrevCoedge(bottom, key)),
                                     TableSurface(surfaces, key), corner, P, Q, tol);
      if (!corner.IsComplete()) {
        ok = false;
        return;
      }
    }
  }

  // Faces and their bottom edges, alternately, coedge by coedge: the bottom edges get
  // consecutive numbers in coedge order, as the band below predicted for its top edges.
  CoedgeNumberMap faces;
  CoedgeNumberMap bottomEdges;
  for (int i = 0; i < bottom->LoopCount(); ++i)
    for (int j = 0; j < LoopCoedgeCount(bottom, i); ++j) {
      const CoedgeKey key{i, j};
      const int F = body->AddFace(TableSurface(surfaces, key), true, false);
      const RefPtr<CCurve3d> curve(new CPlaneCurve3d(bottomFrame.origin, bottomFrame.X,
                                                     bottomFrame.Y, PolygonCurve(bottom, key)));
      int faceBelow = 0, loopBelow = i, positionBelow = j;
      if (below) {
        const std::pair<int, int> under =
            FaceBelowTopCoedge(*below, key, topEdgePositions, facesBelow);
        faceBelow = under.first;
        loopBelow = 0;
        positionBelow = under.second;
      }
      bottomEdges[key] = body->AddEdge(curve.Get(), F, 0, 1, faceBelow, loopBelow, positionBelow,
                                       false);
      faces[key] = F;
      gapFaces[key] = F;
    }

  // Corner edges, between each face and the one before it (a circle's seam twice on its face).
  CoedgeNumberMap cornerEdges;
  for (int i = 0; i < bottom->LoopCount(); ++i)
    for (int j = 0; j < LoopCoedgeCount(bottom, i); ++j) {
      const CoedgeKey key{i, j};
      const int F = faces[key];
      const int before = NumberOf(faces, PrevCoedge(bottom, key));
      cornerEdges[key] = body->AddEdge(corners[key].curve.Get(), F, 0, 0, before, 0, 2, false);
    }

  for (const auto& [key, F] : faces)
    BuildGapFaceLoop(body->GetFace(F), bottom, key, corners, bottomEdges, cornerEdges);
}

}  // namespace ormo
