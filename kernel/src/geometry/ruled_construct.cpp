// The ruled faces of body construction: two curves, or a point and a curve, joined by a
// plane, a cylinder, a cone or a general ruled surface, with the face boundary in the
// surface's parameters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/geom3d_util.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

bool Usable(const CCurve3d* c) {
  return c && !c->IsDegenerate() && std::isfinite(c->EndT() - c->StartT());
}

// Adds one loop of the four sides to W (when given); the sides are taken over.
void AddBoundary(CPolygon* W, CCurve2d* sides[4]) {
  if (!W) {
    for (int k = 0; k < 4; ++k)
      if (sides[k]) sides[k]->Free();
    return;
  }
  auto* loop = new CLoopEx();
  for (int k = 0; k < 4; ++k) loop->AddCurve(sides[k], false);
  W->AddLoop(loop, true);
}

// The rectangle (u0, v0) - (u1, v1) as the four sides.
void AddRectangle(CPolygon* W, double u0, double u1, double v0, double v1) {
  V2 w[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  CCurve2d* sides[4];
  for (int k = 0; k < 4; ++k) sides[k] = new CLine2d(w[k], w[(k + 1) % 4]);
  AddBoundary(W, sides);
}

// Points along a curve (the ends included).
void Samples(const CCurve3d& c, std::vector<V3>& out, int n) {
  for (int i = 0; i <= n; ++i)
    out.push_back(c.GetPoint(c.StartT() + (c.EndT() - c.StartT()) * i / n));
}

bool IsPlanar(const CCurve3d& c) {
  int t = c.Type();
  return t == kCurve3dLine || t == kCurve3dPlaneCurve || t == kCurve3dArc || t == kCurve3dEllipse;
}

// The plane through the points of the boundary c1, then c2 backwards (either may be null: a
// point), when they all lie in one plane within g_DistEpsilon; the normal makes the boundary
// turn counter-clockwise. Null otherwise.
CPlane* CommonPlane(const std::vector<V3>& boundary) {
  auto* plane = new CPlane();
  if (!plane->CreateByPoints(boundary)) {
    plane->Free();
    return nullptr;
  }
  double a, b, c, d, tol = EffectiveTolerance(g_DistEpsilon, 1.0);
  plane->GetCoef(a, b, c, d);
  for (const V3& p : boundary) {
    if (std::fabs(a * p.x + b * p.y + c * p.z + d) > tol) {
      plane->Free();
      return nullptr;
    }
  }
  return plane;
}

// The plane face from c1 (w0 -> w1) to c2 (w3 -> w2); a null curve is the point p1 or p2.
CSurface* PlaneFace(const CCurve3d* c1, const V3& p1, const CCurve3d* c2, const V3& p2,
                    CPolygon* W) {
  std::vector<V3> boundary;
  if (c1)
    Samples(*c1, boundary, 16);
  else
    boundary.push_back(p1);
  std::vector<V3> top;
  if (c2)
    Samples(*c2, top, 16);
  else
    top.push_back(p2);
  boundary.insert(boundary.end(), top.rbegin(), top.rend());
  CPlane* plane = CommonPlane(boundary);
  if (!plane) return nullptr;
  V3 w0 = c1 ? c1->StartPoint() : p1, w1 = c1 ? c1->EndPoint() : p1;
  V3 w3 = c2 ? c2->StartPoint() : p2, w2 = c2 ? c2->EndPoint() : p2;
  CCurve2d* sides[4] = {};
  auto uv = [&](const V3& p) { return plane->GetProjectivePoint(p); };
  sides[0] = c1 ? c1->ProjectToPlane(plane) : new CLine2d(uv(p1), uv(p1));
  sides[1] = new CLine2d(uv(w1), uv(w2));
  sides[2] = c2 ? c2->ProjectToPlane(plane) : new CLine2d(uv(p2), uv(p2));
  if (c2 && sides[2]) sides[2]->Reverse();
  sides[3] = new CLine2d(uv(w3), uv(w0));
  if (!sides[0] || !sides[2]) {
    for (CCurve2d* s : sides)
      if (s) s->Free();
    plane->Free();
    return nullptr;
  }
  // The plane's ranges: the box of its boundary.
  CBox2<double> box;
  for (CCurve2d* s : sides) box.Add(s->Box());
  plane->SetRangeU(box.min.x, box.max.x);
  plane->SetRangeV(box.min.y, box.max.y);
  AddBoundary(W, sides);
  return plane;
}

// Centre, unit normal, radius and planar arc of a circular space curve.
struct Circle {
  V3 centre, normal, start, end, tangent;
  double radius = 0, length = 0;
};

bool AsCircle(const CCurve3d& c, Circle& out) {
  if (c.Type() != kCurve3dArc && c.Type() != kCurve3dPlaneCurve) return false;
  const auto& pc = static_cast<const CPlaneCurve3d&>(c);
  if (pc.GetCurve2d()->Type() != kCurve2dArc || !pc.IsOrthonormal()) return false;
  const auto& arc = static_cast<const CArc2d&>(*pc.GetCurve2d());
  out.centre = pc.Place(arc.CenterPt());
  out.normal = geom::UnitOrZero(pc.XAxis() ^ pc.YAxis());
  out.radius = arc.Radius();
  out.start = c.StartPoint();
  out.end = c.EndPoint();
  out.tangent = c.StartVt();
  out.length = c.Length();
  return out.radius > 0;
}

// A cylinder or cone through two coaxial arcs, one above the other, that start and end on the
// same rulings; null when they are not such a pair.
CSurface* CoaxialFace(const CCurve3d& bottom, const CCurve3d& top, const CInterval<double>& f,
                      CPolygon* W) {
  Circle a, b;
  if (!AsCircle(bottom, a) || !AsCircle(top, b)) return nullptr;
  double tol = EffectiveTolerance(g_DistEpsilon, a.radius),
         par = EffectiveTolerance(g_ParallelEpsilon, 1.0);
  V3 axis = b.centre - a.centre;
  double dist = axis.Length();
  if (!(dist > tol) || (a.normal ^ b.normal).Length() > par) return nullptr;
  V3 z = axis / dist;
  if ((z ^ a.normal).Length() > par) return nullptr;
  V3 x = geom::UnitOrZero(a.start - a.centre), y = z ^ x;
  // The top arc must start and end on the rulings through the bottom's ends, turning the
  // same way.
  auto radial = [](const Circle& c, const V3& p) { return geom::UnitOrZero(p - c.centre); };
  if ((radial(a, a.start) - radial(b, b.start)).Length() > par ||
      (radial(a, a.end) - radial(b, b.end)).Length() > par || a.tangent * b.tangent <= 0)
    return nullptr;
  int sign = a.tangent * y > 0 ? 1 : -1;
  CArc2d directrix(V2(0, 0), a.radius, CInterval<double>(0, a.length), sign);
  double v0 = f.low * dist, v1 = f.high * dist;
  CSurface* s;
  if (std::fabs(a.radius - b.radius) <= tol) {
    s = new CCylinder(x, y, z, a.centre, CInterval<double>(v0, v1), &directrix);
  } else {
    double h = dist * a.radius / (a.radius - b.radius);
    s = new CBevel(CCoord3<double>(a.centre, x, y, z), h, CInterval<double>(v0, v1), &directrix);
  }
  AddRectangle(W, 0, a.length, v0, v1);
  return s;
}

CSurface* RuledFace(const CCurve3d* c1, const CCurve3d* c2, const CInterval<double>& f,
                    CPolygon* W) {
  auto* s = new CRuledSurface(c1, c2);
  if (s->IsDegenerate()) {
    s->Free();
    return nullptr;
  }
  s->SetRangeV(f);
  AddRectangle(W, s->StartU(), s->EndU(), f.low, f.high);
  return s;
}

// The face from bottom to top: a plane when tryPlane and the curves are coplanar (for the
// whole of the rulings), a cylinder or cone when tryCoaxial, else a ruled surface.
CSurface* TwoCurveFace(const CCurve3d* bottom, const CCurve3d* top, const CInterval<double>& f,
                       bool tryPlane, bool tryCoaxial, CPolygon* W) {
  if (!Usable(bottom) || !Usable(top) || !(f.high > f.low)) return nullptr;
  if (tryPlane && f == CInterval<double>(0, 1) && IsPlanar(*bottom) && IsPlanar(*top)) {
    CSurface* plane = PlaneFace(bottom, {}, top, {}, W);
    if (plane) return plane;
  }
  if (tryCoaxial) {
    CSurface* s = CoaxialFace(*bottom, *top, f, W);
    if (s) return s;
  }
  return RuledFace(bottom, top, f, W);
}

}  // namespace

CSurface* CreateRuledSurface(const CCurve3d* c1, const CCurve3d* c2, CPolygon* W, bool) {
  return TwoCurveFace(c1, c2, CInterval<double>(0, 1), true, false, W);
}

CSurface* CreateRuledSurface(const CCurve3d* bottom, const CCurve3d* top,
                             const CInterval<double>& rangeV, bool analytic, CPolygon* W, bool) {
  return TwoCurveFace(bottom, top, rangeV, analytic, analytic, W);
}

CSurface* CreateRuledSurface(const CVec3<double>& point, const CCurve3d* c, CPolygon* W) {
  if (!Usable(c) || !IsFinite(point)) return nullptr;
  if (IsPlanar(*c)) {
    CSurface* plane = PlaneFace(nullptr, point, c, {}, W);
    if (plane) return plane;
    if (c->Type() == kCurve3dLine) return nullptr;  // the point lies on the line
  }
  CLine3d apex(point, point);
  return RuledFace(&apex, c, CInterval<double>(0, 1), W);
}

CSurface* CreateRuledSurface(const CCurve3d* c, const CVec3<double>& point, CPolygon* W) {
  if (!Usable(c) || !IsFinite(point)) return nullptr;
  if (IsPlanar(*c)) {
    CSurface* plane = PlaneFace(c, {}, nullptr, point, W);
    if (plane) return plane;
    if (c->Type() == kCurve3dLine) return nullptr;
  }
  CLine3d apex(point, point);
  return RuledFace(c, &apex, CInterval<double>(0, 1), W);
}

CSurface* CreateRuledSurface(const CNurbsCurve3d* a, const CNurbsCurve3d* b) {
  if (!a || !b || a->IsDegenerate() || b->IsDegenerate() || a->Degree() != b->Degree() ||
      a->CtrlPtCount() != b->CtrlPtCount() || a->Knots() != b->Knots())
    return nullptr;
  int n = a->CtrlPtCount();
  auto* s = new CNurbsSurface(a->Degree(), 1, n, 2);
  for (size_t i = 0; i < a->Knots().size(); ++i) s->SetKnotU(static_cast<int>(i), a->Knots()[i]);
  for (int i = 0; i < n; ++i) {
    s->SetCtrlPt(i, 0, a->GetCtrlPt(i));
    s->SetCtrlPt(i, 1, b->GetCtrlPt(i));
  }
  if (!s->IsDegenerate()) return s;
  s->Free();
  return nullptr;
}

}  // namespace ormo
