#include "occt/curve3d_convert.h"

#include <GeomAPI.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "occt/bspline_arrays.h"
#include "occt/curve2d_convert.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::occt {

namespace {

using V3 = CVec3<double>;

gp_Pnt Pnt(const V3& p) { return gp_Pnt(p.x, p.y, p.z); }
V3 Vec(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
V3 Vec(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }

Handle(Geom_BSplineCurve) ToBSpline(const CNurbsCurve3d& c) {
  return ToOccBSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>(c);
}

CNurbsCurve3d* FromBSpline(const Handle(Geom_BSplineCurve) & b) {
  return FromOccBSpline<CNurbsCurve3d>(b);
}

// A curve OCCT cannot hand over exactly, approximated in its own parameter.
CCurve3d* Approximate(const Handle(Geom_Curve) & c, double first, double last) {
  return ApproximateOcc<CNurbsCurve3d, GeomConvert_ApproxCurve, Geom_TrimmedCurve>(c, first, last);
}

// The NURBS form converted; its deviation from the curve measured when it is a fit.
void ThroughNurbs(const CCurve3d& curve, bool fitted, Curve3dToOcc& r) {
  CNurbsCurve3d* n = curve.NurbsCurve();
  if (!n) return;
  r.curve = ToBSpline(*n);
  r.map = CurveParamMap();
  if (fitted) r.fitTolerance = FitDeviation(curve, *n);
  n->Free();
}

// An arc or an ellipse on axes that are not unit and orthogonal: the affine image of a conic,
// O + U cos(w) + V sin(w) with w = scale t + shift, is an ellipse whose principal axes are found
// by turning the parameter (tan 2 theta = 2 U.V / (|U|^2 - |V|^2)); the map stays linear.
bool SkewConic(const CPlaneCurve3d& pc, Curve3dToOcc& r) {
  const CCurve2d& base = *pc.GetCurve2d();
  CVec2<double> c2, u2, v2;
  double scale, shift = 0;
  if (base.Type() == kCurve2dArc) {
    const auto& a = static_cast<const CArc2d&>(base);
    c2 = a.CenterPt();
    u2 = {a.Radius(), 0};
    v2 = {0, a.Radius()};
    scale = a.ClockSign() / a.Radius();
    shift = a.RefAngle();
  } else if (base.Type() == kCurve2dEllipse) {
    const auto& e = static_cast<const CEllipse2d&>(base);
    c2 = e.CenterPt();
    u2 = e.XAxis() * e.MajorRadius();
    v2 = e.XAxis().Perp() * e.MinorRadius();
    scale = e.ClockSign() / e.MajorRadius();
  } else {
    return false;
  }
  V3 centre = pc.Place(c2), u = pc.Lift(u2), v = pc.Lift(v2);
  double theta = 0.5 * std::atan2(2 * (u * v), u * u - v * v);
  V3 a = u * std::cos(theta) + v * std::sin(theta), b = v * std::cos(theta) - u * std::sin(theta);
  shift -= theta;
  if (a.Length() < b.Length()) {  // the major axis first: w -> w - pi/2
    V3 t = a;
    a = b;
    b = t * -1.0;
    shift -= kPi / 2;
  }
  if (scale < 0) {  // OCCT runs the same way as we do: w -> -w
    b = b * -1.0;
    scale = -scale;
    shift = -shift;
  }
  V3 n = a ^ b;
  if (!(b.Length() > 0) || !(n.Length() > 0) || !std::isfinite(scale)) return false;
  gp_Ax2 frame(Pnt(centre), gp_Dir(n.x, n.y, n.z), gp_Dir(a.x, a.y, a.z));
  r.curve = new Geom_Ellipse(frame, a.Length(), b.Length());
  r.map.scale = scale;
  r.map.shift = shift;
  r.fitTolerance = 0;
  return true;
}

// A plane curve: its base curve's conversion placed on the plane; same map.
void PlaneCurve(const CPlaneCurve3d& pc, Curve3dToOcc& r) {
  if (!pc.IsOrthonormal()) {
    // Lines and NURBS keep their parameter in their NURBS form; conics become ellipses; the
    // NURBS form of any other base curve is a fit.
    if (SkewConic(pc, r)) return;
    int type = pc.GetCurve2d()->Type();
    ThroughNurbs(pc, type != kCurve2dLine && type != kCurve2dNurbs, r);
    return;
  }
  Curve2dToOcc flat = ToOcc(*pc.GetCurve2d());
  if (flat.IsNull()) return;
  V3 n = pc.XAxis() ^ pc.YAxis();
  gp_Pln plane(gp_Ax3(Pnt(pc.Origin()), gp_Dir(n.x, n.y, n.z),
                      gp_Dir(pc.XAxis().x, pc.XAxis().y, pc.XAxis().z)));
  r.curve = GeomAPI::To3d(flat.curve, plane);
  r.map = flat.map;
  r.fitTolerance = flat.fitTolerance;
}

}  // namespace

Curve3dToOcc ToOcc(const CCurve3d& curve) {
  Curve3dToOcc r;
  if (curve.IsDegenerate()) return r;
  try {
    switch (curve.Type()) {
      case kCurve3dLine: {
        const auto& l = static_cast<const CLine3d&>(curve);
        V3 d = l.Dir();
        r.curve = new Geom_Line(Pnt(l.Pos()), gp_Dir(d.x, d.y, d.z));
        break;
      }
      case kCurve3dPlaneCurve:
      case kCurve3dArc:
        PlaneCurve(static_cast<const CPlaneCurve3d&>(curve), r);
        break;
      case kCurve3dEllipse:
        PlaneCurve(static_cast<const CEllipse3d&>(curve).AsPlaneCurve(), r);
        break;
      case kCurve3dNurbs:
        r.curve = ToBSpline(static_cast<const CNurbsCurve3d&>(curve));
        break;
      default:  // spirals and any other curve: a B-spline fitted with our parameters
        ThroughNurbs(curve, true, r);
        break;
    }
  } catch (const Standard_Failure&) {
    r.curve.Nullify();
  }
  if (r.curve.IsNull()) return Curve3dToOcc();
  r.first = BoundParam(r.map.ToOcc(curve.StartT()));
  r.last = BoundParam(r.map.ToOcc(curve.EndT()));
  return r;
}

CCurve3d* FromOcc(const Handle(Geom_Curve) & curve, double first, double last) {
  if (curve.IsNull() || !(first < last)) return nullptr;
  try {
    Handle(Geom_Curve) c = curve;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    double t0 = OurParam(first), t1 = OurParam(last);
    if (auto l = Handle(Geom_Line)::DownCast(c)) {
      return new CLine3d(Vec(l->Lin().Location()), Vec(l->Lin().Direction()),
                         CInterval<double>(t0, t1));
    }
    if (auto circle = Handle(Geom_Circle)::DownCast(c)) {
      const gp_Ax2& ax = circle->Position();
      double r = circle->Radius();
      CArc2d arc(CVec2<double>(0, 0), r, CInterval<double>(r * first, r * last), 1);
      return new CPlaneCurve3d(Vec(ax.Location()), Vec(ax.XDirection()), Vec(ax.YDirection()),
                               &arc);
    }
    if (auto e = Handle(Geom_Ellipse)::DownCast(c)) {
      const gp_Ax2& ax = e->Position();
      double a = e->MajorRadius();
      CEllipse2d flat(CVec2<double>(0, 0), CVec2<double>(1, 0), a, e->MinorRadius(),
                      CInterval<double>(a * first, a * last), 1);
      return new CPlaneCurve3d(Vec(ax.Location()), Vec(ax.XDirection()), Vec(ax.YDirection()),
                               &flat);
    }
    if (auto b = Handle(Geom_BSplineCurve)::DownCast(c))
      return OverRange(FromBSpline(b), first, last);
    if (auto z = Handle(Geom_BezierCurve)::DownCast(c))
      return OverRange(FromBSpline(GeomConvert::CurveToBSplineCurve(z)), first, last);
    if (std::fabs(first) >= kUnbounded || std::fabs(last) >= kUnbounded) return nullptr;
    return Approximate(c, first, last);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

bool ClampLineRange(const Curve3dToOcc& conv, const CBox3<double>& box, double margin,
                    double& first, double& last) {
  auto line = Handle(Geom_Line)::DownCast(conv.curve);
  if (line.IsNull() || box.IsEmpty()) return false;
  gp_Pnt p = line->Lin().Location();
  gp_Dir d = line->Lin().Direction();
  // Slab clipping of p + u·d against the enlarged box.
  double lo = conv.first, hi = conv.last;
  double pmin[3] = {box.min.x - margin, box.min.y - margin, box.min.z - margin};
  double pmax[3] = {box.max.x + margin, box.max.y + margin, box.max.z + margin};
  double o[3] = {p.X(), p.Y(), p.Z()}, v[3] = {d.X(), d.Y(), d.Z()};
  if (!ClipToBox(3, o, v, pmin, pmax, lo, hi)) return false;
  first = lo;
  last = hi;
  return true;
}

}  // namespace ormo::occt
