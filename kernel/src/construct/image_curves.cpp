#include <cmath>
#include <memory>

#include "construct/construct_internal.h"
#include "geometry/bspline.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::construct {

namespace {

using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

struct Release {
  void operator()(CReferenced* p) const {
    if (p) p->Free();
  }
};

// The directrix of a swept surface over [u0, u1], running from u0 to u1 (reversed when u1 is
// the smaller), scaled about the origin by k. New curve, or null.
CCurve2d* DirectrixPiece(const CSweptSurface& s, double u0, double u1, double k) {
  std::unique_ptr<CCurve2d, Release> c(s.GetDirectrix()->Clone());
  if (!c) return nullptr;
  c->SetRange(std::min(u0, u1), std::max(u0, u1));
  if (u1 < u0) c->Reverse();
  if (k != 1) {
    CMatrix3<double> scale;
    scale(0, 0) = k;
    scale(1, 1) = k;
    if (!c->Transform(scale)) return nullptr;
  }
  return c.release();
}

// The image of a straight (u, v) segment on a cylinder or cone where it is a ruling (constant
// u) or a parallel circle or curve (constant v); null for any other segment.
CCurve3d* SweptImage(const CSweptSurface& s, const Vec2& a, const Vec2& b, double tol) {
  const double du = std::fabs(b.x - a.x), dv = std::fabs(b.y - a.y);
  if (du <= tol) return new CLine3d(s.GetPoint(a), s.GetPoint(b));
  if (dv > tol) return nullptr;
  double k = 1;
  if (s.Type() == kSurfaceCone) {
    const CBevel& cone = static_cast<const CBevel&>(s);
    if (cone.IsAngleForm()) return nullptr;
    double h = cone.GetHeight();
    if (!(std::fabs(h) > 0)) return nullptr;
    k = 1 - a.y / h;
    if (!(std::fabs(k) > 0)) return nullptr;
  }
  std::unique_ptr<CCurve2d, Release> piece(DirectrixPiece(s, a.x, b.x, k));
  if (!piece) return nullptr;
  return new CPlaneCurve3d(s.Origin() + s.DirZ() * a.y, s.DirX(), s.DirY(), piece.get());
}

// A cubic through n points of the image at parameters by chord length, or null.
CNurbsCurve3d* FitThrough(const CCurve2d& curve, const CSurface& surface, int n, double& length) {
  std::vector<double> points, params;
  length = 0;
  Vec3 previous;
  for (int i = 0; i < n; ++i) {
    double t = curve.StartT() + (curve.EndT() - curve.StartT()) * i / (n - 1);
    Vec3 p = surface.GetPoint(curve.GetPoint(t));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return nullptr;
    if (i > 0) {
      double step = (p - previous).Length();
      // Chord lengths must increase strictly; a pause in the image cannot be fitted.
      if (!(step > 0)) return nullptr;
      length += step;
    }
    previous = p;
    points.insert(points.end(), {p.x, p.y, p.z});
    params.push_back(length);
  }
  bspline::Spline spline;
  if (!bspline::Interpolate(3, 3, params, points, spline)) return nullptr;
  std::vector<NurbsCtrlPt3d> ctrl;
  for (int i = 0; i < spline.Count(); ++i) {
    const double* q = spline.Pt(i);
    ctrl.push_back({q[0], q[1], q[2], 1.0});
  }
  return new CNurbsCurve3d(spline.degree, ctrl, spline.knots);
}

// The image fitted by a cubic within g_DistEpsilon / 10 at the points between the samples,
// doubling the samples until it is (at most 1025).
CCurve3d* FittedImage(const CCurve2d& curve, const CSurface& surface) {
  Vec3 a = surface.GetPoint(curve.StartPoint());
  if (!(curve.ApprLength() > 0)) return new CLine3d(a, a);
  for (int n = 17; n <= 1025; n = 2 * n - 1) {
    double length = 0;
    std::unique_ptr<CNurbsCurve3d, Release> fit(FitThrough(curve, surface, n, length));
    if (!fit) return nullptr;
    const double tol = EffectiveTolerance(g_DistEpsilon, length) / 10;
    double worst = 0;
    for (int i = 0; i + 1 < n && worst <= tol; ++i) {
      double t = curve.StartT() + (curve.EndT() - curve.StartT()) * (i + 0.5) / (n - 1);
      Vec3 p = surface.GetPoint(curve.GetPoint(t));
      worst = std::max(worst, (fit->GetPoint(fit->GetNearestT(p, tol)) - p).Length());
    }
    if (worst <= tol || n == 1025) return fit.release();
  }
  return nullptr;
}

}  // namespace

CCurve3d* PlaceCurve(const CCurve2d* curve, const CVec3<double>& origin, const CVec3<double>& x,
                     const CVec3<double>& y) {
  if (!curve) return nullptr;
  auto place = [&](const CVec2<double>& p) { return origin + x * p.x + y * p.y; };
  if (curve->Type() == kCurve2dLine)
    return new CLine3d(place(curve->StartPoint()), place(curve->EndPoint()));
  return new CPlaneCurve3d(origin, x, y, curve);
}

CCurve3d* ImageCurve(const CCurve2d* curve, const CSurface* surface) {
  if (!curve || !surface) return nullptr;
  if (surface->Type() == kSurfacePlane) {
    const CPlane* plane = static_cast<const CPlane*>(surface);
    return PlaceCurve(curve, plane->Pos(), plane->DirU(), plane->DirV());
  }
  if (curve->Type() == kCurve2dLine &&
      (surface->Type() == kSurfaceCylinder || surface->Type() == kSurfaceCone)) {
    double tol = EffectiveTolerance(g_DistEpsilon, 0.0) * 1e-3;
    if (CCurve3d* c = SweptImage(static_cast<const CSweptSurface&>(*surface), curve->StartPoint(),
                                 curve->EndPoint(), tol))
      return c;
  }
  return FittedImage(*curve, *surface);
}

CSurface* ExtrusionSurface(const CCoord3<double>& frame, const CVec3<double>& d,
                           const CCurve2d* curve) {
  if (!curve) return nullptr;
  const CInterval<double> unbounded(-1e100, 1e100);
  if (curve->Type() == kCurve2dLine) {
    // u is the line's own parameter: the plane starts at the line's base point and its first
    // axis is the placed unit direction, whatever the lengths of the frame's axes.
    const CLine2d* line = static_cast<const CLine2d*>(curve);
    CVec3<double> origin = frame.LocalToWorld(line->Pos());
    CVec3<double> along = frame.X * line->Dir().x + frame.Y * line->Dir().y;
    return new CPlane(origin, along, d, line->GetRange(), unbounded);
  }
  return new CCylinder(frame.X, frame.Y, d, frame.origin, unbounded, curve);
}

}  // namespace ormo::construct
