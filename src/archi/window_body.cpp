// GArchiBodyBuilder: window openings through arc walls, ruled between the wall's two faces.
//
// The wall stands on a reference arc in the frame's XY plane and rises along the frame's Z; its
// faces are cylinders over the arc offset by d1 and by d1 - d2. The window section is given in
// 2-D coordinates whose origin is the placement point, x along the arc (arc length on the
// placement surface) and y up; it becomes a polygon in each face's parameter space (u the arc
// length of the face's directrix, v the height), and the opening is the ruled solid between
// the two.
#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// The first coordinate of every curve of the polygon scaled by k about the origin.
bool ScaleFirstCoordinate(CPolygon* polygon, double k) {
  CMatrix3<double> m;
  m(0, 0) = k;
  return polygon->Transform(m);
}

// Every curve other than a line or a free-form curve replaced, in place, by its NURBS form, so
// that the sections scale without changing their kind.
void ConvertToNurbs(CPolygon* polygon) {
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    CLoop* loop = polygon->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCurve2d* curve = loop->GetCurve(k);
      if (curve->Type() == kCurve2dLine || curve->Type() == kCurve2dNurbs) continue;
      CNurbsCurve2d* nurbs = curve->NurbsCurve();
      if (!nurbs) continue;
      loop->DeleteCoedge(k);
      loop->InsertCurve(k, nurbs, false);
    }
  }
}

}  // namespace

CBody* GArchiBodyBuilder::WindowBody(const CCoord3<double>& frame, const CArc2d* arc, double d1,
                                     double d2, const CPolygon* section, const CVec3<double>& point,
                                     int side) {
  ErrorCode error;
  // Input outside the modeling range is invalid input too.
  if (!arc || !section || !section->IsValid(0x101F) || !(d2 > m_distEpsilon) ||
      static_cast<unsigned>(side) > 1u || !IsModelFrame(frame) || !IsModelCurve(arc) ||
      !IsModelSize(arc->Radius()) || !IsModelLength(d1) || !IsModelSize(d2) ||
      !IsModelBox(section->Box()) || !IsModelPoint(point)) {
    error.code = 2;
    error.message = kMsgInvalidInput;
    return nullptr;
  }
  // The reference arc completed to its circle, and the two faces' arcs.
  CArc2d* reference = static_cast<CArc2d*>(arc->Clone());
  CArc2d* first = nullptr;
  CArc2d* second = nullptr;
  ScopeGuard releaseArcs([&] {
    ReleaseObject(reference);
    ReleaseObject(first);
    ReleaseObject(second);
  });
  reference->Extend();
  first = static_cast<CArc2d*>(reference->Clone());
  second = static_cast<CArc2d*>(reference->Clone());
  if (!first->Offset(d1) || !second->Offset(d1 - d2)) {
    error.code = 3;
    error.message = kMsgArcWallOffsetFailed;
    return nullptr;
  }
  const double rA = reference->Radius(), rB = first->Radius(), rC = second->Radius();
  if (g_DistEpsilon * 1000 * 100 > rB || g_DistEpsilon * 1000 * 100 > rC) {
    error.code = 3;
    error.message = kMsgWallFaceDegenerate;
    return nullptr;
  }

  const CInterval<double> heights(-1e100, 1e100);
  CCylinder* surfaceA = new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, heights, reference);
  CCylinder* surfaceB = new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, heights, first);
  CCylinder* surfaceC = new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, heights, second);
  CPolygon* sectionB = nullptr;
  CPolygon* sectionC = nullptr;
  ScopeGuard releaseSurfaces([&] {
    surfaceA->Free();
    surfaceB->Free();
    surfaceC->Free();
    ReleaseObject(sectionB);
    ReleaseObject(sectionC);
  });

  const CCylinder* placement = side == 0 ? surfaceA : surfaceB;
  if (!placement->CanGetNearestUV()) return nullptr;
  double u = 0, v = 0;
  if (!placement->GetNearestUV(point, u, v, g_DistEpsilon)) return nullptr;

  // The section in the placement surface's parameters, then in each face's: at one angle the
  // arc lengths of concentric arcs scale with their radii.
  sectionB = section->Clone();
  sectionB->Move({u, v});
  ConvertToNurbs(sectionB);
  if (side == 0 && !ScaleFirstCoordinate(sectionB, rB / rA)) return nullptr;
  sectionC = sectionB->Clone();
  if (!ScaleFirstCoordinate(sectionC, rC / rB)) return nullptr;
  // A section reaching once round the wall's circle would wrap onto itself.
  const CBox2<double> extent = sectionB->Box();
  if (!(extent.max.x - extent.min.x < first->Range().Length() - m_distEpsilon)) return nullptr;

  // Each face's directrix starts at the section's smallest first coordinate, so that the
  // section lies inside its parameter range.
  auto startAtSection = [](CCylinder* surface, const CArc2d* directrix, const CPolygon* polygon) {
    const CInterval<double> range = directrix->Range();
    const double shift = polygon->Box().min.x - range.low;
    surface->GetDirectrix()->SetRange(range.low + shift, range.high + shift);
  };
  startAtSection(surfaceB, first, sectionB);
  startAtSection(surfaceC, second, sectionC);

  GRuledHelper helper(surfaceB, surfaceC, sectionB, sectionC);
  ReleaseAndForget(sectionB);
  ReleaseAndForget(sectionC);
  // The helper is installed for this call only; the extrusion's face tags are not this
  // method's, so they are suppressed while it runs.
  GBodyHelper* const previous = Helper();
  const bool suppressed = IsTagSuppressed();
  SetHelper(&helper);
  SetTagSuppressed(true);
  ScopeGuard restore([&] {
    SetHelper(previous);
    SetTagSuppressed(suppressed);
  });
  return ExtrudeStraight();
}

}  // namespace ormo
