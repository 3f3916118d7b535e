// Small operations from which the corner builders make their edges between two side surfaces:
// the intersection curve that rises, the cut of an edge at a point, the edge between two given
// points and the edge that starts at a given point.
#include "earthwork_engine/corner_edges.h"
#include "ormo/frame.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

void SlopeEngine::IntersectSideSurfacesUpward(const CSurface* S1, const CSurface* S2,
                                              CornerEdgeCurves& out) const {
  if (!S1 || !S2) return;
  SurfaceMeeting meeting(S1, S2, g_DistEpsilon);
  if (meeting.FirstKind() == 0 && meeting.TrimBounds() && meeting.results) {
    for (const CSurfSurfInt* r = meeting.results; r; r = r->next) {
      if (r->kind != 0 || !r->curve || !r->pcurve1 || !r->pcurve2) continue;
      const double d = r->curve->StartVt() * frame.Z;
      // A curve that starts level says nothing about which way is up: look further.
      if (d == 0) continue;
      out.Set(r->curve->Clone(), r->pcurve1->Clone(), r->pcurve2->Clone());
      if (d < 0) out.Reverse();
      return;
    }
    return;
  }
  // The surfaces meet in no curve: the start-U line of S2 over its whole height.
  const double u0 = S2->StartU();
  const CVec3<double> A = S2->GetPoint(u0, S2->StartV());
  const CVec3<double> B = S2->GetPoint(u0, S2->EndV());
  CVec2<double> a1, b1;
  if (!ParamsOn(S1, A, a1) || !ParamsOn(S1, B, b1)) return;
  out.Set(new CLine3d(A, B), new CLine2d(a1, b1),
          new CLine2d({u0, S2->StartV()}, {u0, S2->EndV()}));
}

void SlopeEngine::CutCornerEdgeAtPoint(const CSurface* S1, const CSurface* S2,
                                       CornerEdgeCurves& edge, const CVec3<double>& X,
                                       bool keepStart) {
  if (edge.curve) edge.curve->Subdivide(edge.curve->GetNearestT(X, g_DistEpsilon), keepStart);
  auto cutPcurve = [&](const CSurface* S, CCurve2d* pcurve) {
    CVec2<double> uv;
    if (pcurve && ParamsOn(S, X, uv))
      pcurve->Subdivide(pcurve->GetNearestT(uv, g_DistEpsilon), keepStart);
  };
  cutPcurve(S1, edge.pcurve1.Get());
  cutPcurve(S2, edge.pcurve2.Get());
}

void SlopeEngine::BuildCornerEdgeBetweenPoints(const CSurface* S1, const CSurface* S2,
                                               CornerEdgeCurves& out, const CVec3<double>& A,
                                               const CVec3<double>& B, double tol) {
  if (!S1 || !S2) return;
  if (S1->Type() == kSurfacePlane && S2->Type() == kSurfacePlane) {
    MakePlaneCornerEdge(S1, S2, A, B, out);
    return;
  }
  {
    SurfaceMeeting meeting(S1, S2, tol);
    if (meeting.FirstKind() == 0 && meeting.TrimBounds()) {
      for (const CSurfSurfInt* r = meeting.results; r; r = r->next) {
        if (r->kind != 0 || !r->curve || !r->pcurve1 || !r->pcurve2) continue;
        const CVec3<double> start = r->curve->StartPoint();
        const CVec3<double> end = r->curve->EndPoint();
        const bool forward = PointsNear(start, A, tol) && PointsNear(end, B, tol);
        if (!forward && !(PointsNear(start, B, tol) && PointsNear(end, A, tol))) continue;
        out.Set(r->curve->Clone(), r->pcurve1->Clone(), r->pcurve2->Clone());
        if (!forward) out.Reverse();
        break;
      }
    }
  }
  // No curve joins the two points: the straight edge.
  if (!out.IsComplete()) {
    out.Reset();
    MakeStraightCornerEdge(S1, S2, A, B, out);
  }
}

// The faces of a vanished face's neighbours are wider than their part beside it, so their
// common curve may run on below the point where the vanished face closes: keep the piece of
// the first curve through A (within tol) that rises from A.
void SlopeEngine::PickCurveAbovePoint(const CSurface* S1, const CSurface* S2,
                                      const CSurfSurfInt* results, const CVec3<double>& A,
                                      double tol, CornerEdgeCurves& out) const {
  for (const CSurfSurfInt* r = results; r; r = r->next) {
    if (r->kind != 0 || !r->curve || !r->pcurve1 || !r->pcurve2) continue;
    const CCurve3d& c = *r->curve;
    const double t = c.GetNearestT(A, tol);
    if (!c.GetRange().Contains(t, 0.0) || !PointsNear(c.GetPoint(t), A, tol)) continue;
    const bool risesToEnd =
        HeightInFrame(frame, c.EndPoint()) > HeightInFrame(frame, c.StartPoint());
    out.Set(c.Clone(), r->pcurve1->Clone(), r->pcurve2->Clone());
    CutCornerEdgeAtPoint(S1, S2, out, A, !risesToEnd);
    if (!risesToEnd) out.Reverse();
    return;
  }
}

void SlopeEngine::BuildCornerEdgeFromPoint(CoedgeKey keyA, const CoedgeKey& keyB,
                                           const SurfaceTable& sideSurfaces,
                                           CornerRecordMap& cornerRecords, const CVec3<double>& A,
                                           double tol) const {
  const CSurface* SA = TableSurface(sideSurfaces, keyA);
  const CSurface* SB = TableSurface(sideSurfaces, keyB);
  if (!SA || !SB) return;
  CornerEdgeCurves edge;
  if (keyA == keyB) {
    // One surface meets itself along its seam: from A up to the top of its start-U line.
    const double u0 = SB->StartU();
    const double u1 = SB->EndU();
    const double vTop = SB->EndV();
    CVec2<double> uvA;
    if (!ParamsOn(SB, A, uvA)) return;
    edge.Set(new CLine3d(A, SB->GetPoint(u0, vTop)), new CLine2d({u1, uvA.y}, {u1, vTop}),
             new CLine2d({u0, uvA.y}, {u0, vTop}));
  } else {
    SurfaceMeeting meeting(SA, SB, tol);
    if (meeting.FirstKind() == 0 && meeting.TrimBounds() &&
        !PickCurveThroughPoint(meeting.results, A, tol, edge))
      PickCurveAbovePoint(SA, SB, meeting.results, A, tol, edge);
  }
  FileCornerRecord(cornerRecords, keyB, keyA, keyB, edge);
}

}  // namespace ormo
