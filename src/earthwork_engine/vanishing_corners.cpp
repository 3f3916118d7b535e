// Corners where a side face does not run from the band's bottom to its top in one piece: the
// coedge vanishes inside the band, or it is an arc that is a full circle at one end of the band
// only. Besides the corner edge at the start vertex these corners file the short edges that
// close the face where it ends, always before the corner edge under the same key:
//   apex record   the zero-length edge where a cone closes at its apex: {zero-length line at
//                 the corner edge's end on the previous face, the cone's apex line from the
//                 corner edge's end to (EndU, EndV), zero-length space line};
//   circle seam   the seam of a cone or cylinder from the corner edge's end E up to its top:
//                 {u = EndU and u = StartU from E's v to EndV, E -> (StartU, EndV)};
//   edge above    where the faces on both sides of a vanished face meet above it.
#include "earthwork_engine/corner_edges.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Below this length a direction counts as none.
constexpr double kUnitLength = 2.220446049250313e-16;

// The apex of a cone: where its radius reaches zero on its axis. False for other surfaces and
// for a cone without one.
bool ConeApex(const CSurface* surface, CVec3<double>& apex) {
  if (!surface || surface->Type() != kSurfaceCone || surface->IsDegenerate()) return false;
  const CBevel::BevelStru cone = static_cast<const CBevel*>(surface)->GetBevelStru();
  if (!(cone.height != 0 && std::isfinite(cone.height))) return false;
  apex = cone.frame.origin + cone.frame.Z * cone.height;
  return true;
}

// The apex record of a corner edge on the faces of p and k, S the current (conical) surface.
void FileApexRecord(CornerRecordMap& records, const CoedgeKey& p, const CoedgeKey& k,
                    const CSurface* S, const CornerEdgeCurves& corner) {
  const CVec3<double> E = corner.curve->EndPoint();
  const CVec2<double> a = corner.pcurve1->EndPoint();
  const CVec2<double> b = corner.pcurve2->EndPoint();
  CornerEdgeCurves apex;
  apex.Set(new CLine3d(E, E), new CLine2d(a, a), new CLine2d(b, {S->EndU(), S->EndV()}));
  FileCornerRecord(records, k, p, k, apex);
}

// The seam record of k from the end of its corner edge up to the top of its surface S.
void FileCircleSeamRecord(CornerRecordMap& records, const CoedgeKey& k, const CSurface* S,
                          const CornerEdgeCurves& corner) {
  const CVec3<double> E = corner.curve->EndPoint();
  const double vE = corner.pcurve2->EndPoint().y;
  const CVec3<double> R = S->GetPoint(S->StartU(), S->EndV());
  CornerEdgeCurves seam;
  seam.Set(new CLine3d(E, R), new CLine2d({S->EndU(), vE}, {S->EndU(), S->EndV()}),
           new CLine2d({S->StartU(), vE}, {S->StartU(), S->EndV()}));
  FileCornerRecord(records, k, k, k, seam);
}

// Whether the corner edge stops below the top of S: its end and S's (StartU, EndV) point at
// heights along frame.Z more than g_DistEpsilon apart.
bool EndsBelowTop(const CCoord3<double>& frame, const CSurface* S, const CornerEdgeCurves& corner) {
  const CVec3<double> R = S->GetPoint(S->StartU(), S->EndV());
  return std::fabs(HeightInFrame(frame, corner.curve->EndPoint()) - HeightInFrame(frame, R)) >
         g_DistEpsilon;
}

// The zero-length edge at point T with parameters uv1 on the first and uv2 on the second face.
void MakePointEdge(const CVec3<double>& T, const CVec2<double>& uv1, const CVec2<double>& uv2,
                   CornerEdgeCurves& out) {
  out.Set(new CLine3d(T, T), new CLine2d(uv1, uv1), new CLine2d(uv2, uv2));
}

}  // namespace

void SlopeEngine::BuildCornerAtVanishingEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                             CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                             const CVec3<double>& X, double tol) {
  const CoedgeKey p = PrevCoedge(bandBottomPolygon, key);
  const CoedgeKey n = NextCoedge(bandBottomPolygon, key);
  const CSurface* Sprev = TableSurface(sideSurfaces, p);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  if (!Sprev || !Scur) return;

  // The corner edge P -> X.
  CornerEdgeCurves c;
  if (Sprev->Type() == kSurfacePlane && Scur->Type() == kSurfacePlane) {
    MakePlaneCornerEdge(Sprev, Scur, P, X, c);
  } else {
    SurfaceMeeting meeting(Sprev, Scur, tol);
    // Faces that only touch in points (whatever the angle between them there) get the
    // straight edge below, as do faces with no curve through P.
    if (meeting.FirstKind() == 0 && meeting.TrimBounds() &&
        PickCurveThroughPoint(meeting.results, P, tol, c)) {
      // The chords of the curve and of its pcurves, from the end at P.
      c.Set(new CLine3d(c.curve->StartPoint(), c.curve->EndPoint()),
            new CLine2d(c.pcurve1->StartPoint(), c.pcurve1->EndPoint()),
            new CLine2d(c.pcurve2->StartPoint(), c.pcurve2->EndPoint()));
    }
    if (!c.IsComplete()) {
      c.Reset();
      MakeStraightCornerEdge(Sprev, Scur, P, X, c);
    }
  }
  if (!c.IsComplete()) return;

  const CVec3<double> E = c.curve->EndPoint();
  const double h = std::fabs(HeightInFrame(bandFrameA, E) - bandHeight);
  if (h <= tol) {
    // The face reaches the band's top; a cone closing there ends in its apex.
    CVec3<double> apex;
    if (ConeApex(Scur, apex) && PointsNear(E, apex, g_DistEpsilon))
      FileApexRecord(cornerRecords, p, key, Scur, c);
  } else {
    // The face closes inside the band: its neighbours' faces meet from X upward.
    BuildCornerEdgeFromPoint(p, n, sideSurfaces, cornerRecords, X, tol);
    const CCurve2d* bottom = PolygonCurve(bandBottomPolygon, key);
    if (bottom && bottom->Type() == kCurve2dArc) {
      // An arc closing on its axis closes in the apex of its cone.
      CVec3<double> d = X - bandFrameA.LocalToWorld(static_cast<const CArc2d*>(bottom)->CenterPt());
      CVec3Normalize(d, kUnitLength);
      if (CVec3IsParallel(d, bandFrameA.Z, g_DistEpsilon))
        FileApexRecord(cornerRecords, p, key, Scur, c);
    }
  }
  FileCornerRecord(cornerRecords, key, p, key, c);
}

void SlopeEngine::BuildCornerAtCircleChange(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                            CornerRecordMap& cornerRecords, const CVec3<double>& P,
                                            double tol) {
  const CoedgeKey p = PrevCoedge(bandBottomPolygon, key);
  const CSurface* Sprev = TableSurface(sideSurfaces, p);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  if (!Sprev || !Scur) return;
  if (Sprev->Type() == kSurfacePlane && Scur->Type() == kSurfacePlane) return;

  CornerEdgeCurves c;
  {
    SurfaceMeeting meeting(Sprev, Scur, tol);
    if (meeting.FirstKind() == 0) {
      if (meeting.TrimBounds()) PickCurveThroughPoint(meeting.results, P, tol, c);
    } else if (meeting.FirstKind() == 2) {
      // The faces touch at the seam point: the corner is that point.
      const CVec3<double>* X = FindSeamPoint(key);
      CVec2<double> uv;
      if (X && ParamsOn(Sprev, *X, uv)) MakePointEdge(*X, uv, {Scur->StartU(), Scur->StartV()}, c);
    }
  }
  if (!c.IsComplete()) return;
  if (EndsBelowTop(frame, Scur, c)) FileCircleSeamRecord(cornerRecords, key, Scur, c);
  FileCornerRecord(cornerRecords, key, p, key, c);
}

void SlopeEngine::BuildCornerAfterCircleChange(const CPolygon* bottomPolygon, const CoedgeKey& key,
                                               const SurfaceTable& sideSurfaces,
                                               CornerRecordMap& cornerRecords,
                                               const CVec3<double>& P) {
  if (!bottomPolygon) return;
  const double tol = bottomPolygon->DistEpsilon();
  const CoedgeKey p = PrevCoedge(bottomPolygon, key);
  const CoedgeKey pp = PrevCoedge(bottomPolygon, p);
  const CSurface* Sprev = TableSurface(sideSurfaces, p);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  const CSurface* Spp = TableSurface(sideSurfaces, pp);
  if (!Sprev || !Scur) return;

  CornerEdgeCurves c;
  {
    SurfaceMeeting meeting(Sprev, Scur, tol);
    if (meeting.FirstKind() == 0) {
      if (meeting.TrimBounds()) PickCurveThroughPoint(meeting.results, P, tol, c);
    } else if (meeting.FirstKind() == 2) {
      const CSurfSurfInt& touch = *meeting.results;
      MakePointEdge(touch.point, touch.uv1, touch.uv2, c);
    }
  }
  if (!c.IsComplete()) return;

  if (Spp && EndsBelowTop(frame, Scur, c)) {
    // The circle's face ends below the top: above it the faces of pp and key meet.
    CornerEdgeCurves above;
    if (!IsCodirectionalPlanePair(Spp, Scur)) {
      const CVec3<double>* Y = FindSeamPoint(p);
      // Without the circle's seam point there is no point to start the edge above from.
      if (Y) {
        IntersectSideSurfacesUpward(Spp, Scur, above);
        CutCornerEdgeAtPoint(Spp, Scur, above, *Y, false);
      }
    } else {
      // Faces of one direction meet nowhere: the edge runs up the current face's parameter
      // line from the corner edge's end to the top.
      const CVec3<double> E = c.curve->EndPoint();
      const CVec2<double> uvE = c.pcurve2->EndPoint();
      const CVec2<double> top(uvE.x, Scur->EndV());
      const CVec3<double> R = Scur->GetPoint(top);
      CVec2<double> a0, a1;
      if (ParamsOn(Spp, E, a0) && ParamsOn(Spp, R, a1))
        above.Set(new CLine3d(E, R), new CLine2d(a0, a1), new CLine2d(uvE, top));
    }
    FileCornerRecord(cornerRecords, key, pp, key, above);
  }
  FileCornerRecord(cornerRecords, key, p, key, c);
}

}  // namespace ormo
