// The general surface/surface solver: Open CASCADE's intersection of the converted surfaces,
// its curves brought back as ours with pcurves in our parameters.
#include <GeomInt_IntSS.hxx>
#include <Geom_Curve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

#include "exact/analytic.h"
#include "intersect/surface_pairs.h"
#include "occt/curve3d_convert.h"
#include "occt/surface_convert.h"
#include "ormo/kernel/image_curves.h"

namespace ormo::isect {

namespace {

// The working box: ten times the box of the bounded operands (their union), so that unbounded
// ranges never reach the solver; a large cube about the origins when both are unbounded.
CBox3<double> WorkingBox(const CSurface& a, const CSurface& b) {
  CBox3<double> box;
  for (const CSurface* s : {&a, &b})
    if (IsBounded(s->GetRangeU()) && IsBounded(s->GetRangeV())) box.Add(s->Box());
  if (box.IsEmpty()) {
    CVec3<double> c = (a.GetPoint(0, 0) + b.GetPoint(0, 0)) * 0.5;
    box.Add(c);
    box.Enlarge(1e5);
    return box;
  }
  CVec3<double> c = box.Center(), h = (box.max - box.min) * 5.0;
  double floor = std::max({h.x, h.y, h.z}) * 1e-3 + 1.0;
  return CBox3<double>(c - h - CVec3<double>(floor, floor, floor),
                       c + h + CVec3<double>(floor, floor, floor));
}

Handle(Geom_Surface)
    Trimmed(const occt::SurfaceToOcc& conv, const CSurface& s, const CBox3<double>& box) {
  double u0, u1, v0, v1;
  if (!occt::ClampSurfaceRange(conv, s, box, 0.0, u0, u1, v0, v1)) return nullptr;
  if (!(u1 > u0) || !(v1 > v0)) return nullptr;
  return new Geom_RectangularTrimmedSurface(conv.surface, u0, u1, v0, v1);
}

}  // namespace

bool MeetSurfacesGeneral(const CSurface& a, const CSurface& b, const CIntersectTolerance& tols,
                         SurfaceRecords& out) {
  double tol = UsableTolerance(tols.m_distEpsilon);
  try {
    occt::SurfaceToOcc ca = occt::ToOcc(a), cb = occt::ToOcc(b);
    if (ca.IsNull() || cb.IsNull()) return false;
    CBox3<double> box = WorkingBox(a, b);
    Handle(Geom_Surface) sa = Trimmed(ca, a, box), sb = Trimmed(cb, b, box);
    if (sa.IsNull() || sb.IsNull()) return true;  // nothing of one surface near the other
    GeomInt_IntSS inter;
    inter.Perform(sa, sb, std::max(tol, Precision::Confusion()), Standard_True);
    if (!inter.IsDone()) return false;
    for (int i = 1; i <= inter.NbLines(); ++i) {
      Handle(Geom_Curve) c = inter.Line(i);
      if (c.IsNull()) continue;
      double first = c->FirstParameter(), last = c->LastParameter();
      if (Precision::IsInfinite(first) || Precision::IsInfinite(last)) continue;
      CCurve3d* c3 = occt::FromOcc(c, first, last);
      if (!c3) continue;
      CCurve2d* p1 = CPreimageCurve2d::CreatePreimageCurve(&a, c3, std::max(tol, 1e-9) * 10);
      CCurve2d* p2 = CPreimageCurve2d::CreatePreimageCurve(&b, c3, std::max(tol, 1e-9) * 10);
      if (!p1 || !p2) {
        if (p1) p1->Free();
        if (p2) p2->Free();
        c3->Free();
        continue;
      }
      out.push_back(CurveRecord(c3, p1, p2));
    }
    for (int i = 1; i <= inter.NbPoints(); ++i) {
      gp_Pnt p = inter.Point(i);
      CVec3<double> q(p.X(), p.Y(), p.Z());
      double u1, v1, u2, v2;
      if (!a.GetNearestUV(q, u1, v1, tol) || !b.GetNearestUV(q, u2, v2, tol)) continue;
      out.push_back(PointRecord(q, CVec2<double>(u1, v1), CVec2<double>(u2, v2)));
    }
  } catch (const Standard_Failure&) {
    FreeSurfaceRecords(out);
    return false;
  }
  // The solver saw the working box; the records keep what lies in both parameter boxes.
  TrimRecordsToBounds(a, b, tol, out);
  return true;
}

}  // namespace ormo::isect
