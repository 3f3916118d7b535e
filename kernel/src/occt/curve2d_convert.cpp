/*
 * Converts planar curves to and from OCCT by their type, pairing each curve sent to OCCT with a
 * linear map from our parameter to OCCT's. Lines, arcs, ellipses and NURBS go over exactly, while
 * other curves pass through a fitted NURBS whose deviation is sampled. The pcurve functions build
 * on these conversions: they take an affine image under the surface map, before converting in one
 * direction and after it in the other, and compose the parameter maps of the two steps.
 * Intermediate curves are released with Free once their ranges and points have been read.
 */
#include "occt/curve2d_convert.h"

#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax22d.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve2d_internal.h"
#include "occt/bspline_arrays.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::occt {

namespace {

gp_Pnt2d Pnt(const CVec2<double>& p) { return gp_Pnt2d(p.x, p.y); }

Handle(Geom2d_BSplineCurve) ToBSpline(const CNurbsCurve2d& c) {
  return ToOccBSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(c);
}

CNurbsCurve2d* FromBSpline(const Handle(Geom2d_BSplineCurve) & b) {
  return FromOccBSpline<CNurbsCurve2d>(b);
}

// A curve OCCT cannot hand over exactly, approximated in its own parameter.
CCurve2d* Approximate(const Handle(Geom2d_Curve) & c, double first, double last) {
  return ApproximateOcc<CNurbsCurve2d, Geom2dConvert_ApproxCurve, Geom2d_TrimmedCurve>(c, first,
                                                                                       last);
}

}  // namespace

Curve2dToOcc ToOcc(const CCurve2d& curve) {
  Curve2dToOcc r;
  if (curve.IsDegenerate()) return r;
  try {
    switch (curve.Type()) {
      case kCurve2dLine: {
        const auto& l = static_cast<const CLine2d&>(curve);
        CVec2<double> d = l.Dir();
        // gp_Dir2d raises on a zero vector, so a line without direction leaves here with a null
        // curve.
        if (d.x == 0 && d.y == 0) return r;
        r.curve = new Geom2d_Line(Pnt(l.Pos()), gp_Dir2d(d.x, d.y));
        break;
      }
      case kCurve2dArc: {
        const auto& a = static_cast<const CArc2d&>(curve);
        double phi = a.RefAngle();
        // The last argument carries the sense: a clockwise arc gets a left-handed axis pair, so
        // OCCT's angle grows in our direction and the scale stays positive.
        gp_Ax22d ax(Pnt(a.CenterPt()), gp_Dir2d(std::cos(phi), std::sin(phi)), a.ClockSign() > 0);
        r.curve = new Geom2d_Circle(ax, a.Radius());
        // Our parameter is the arc length and OCCT's the angle. On a radius of 5, t = 10 maps to 2
        // radians.
        r.map.scale = 1 / a.Radius();
        break;
      }
      case kCurve2dEllipse: {
        const auto& e = static_cast<const CEllipse2d&>(curve);
        double a = e.MajorRadius(), b = e.MinorRadius();
        CVec2<double> u = e.XAxis();
        bool direct = e.ClockSign() > 0;
        // The scale uses our a in both cases below, even when a is the shorter radius.
        r.map.scale = 1 / a;
        // Geom2d_Ellipse refuses a major radius below the minor one, so the axes are swapped when
        // a < b.
        if (a >= b) {
          r.curve =
              new Geom2d_Ellipse(gp_Ax22d(Pnt(e.CenterPt()), gp_Dir2d(u.x, u.y), direct), a, b);
        } else {
          CVec2<double> v = u.Perp();
          r.curve =
              new Geom2d_Ellipse(gp_Ax22d(Pnt(e.CenterPt()), gp_Dir2d(v.x, v.y), direct), b, a);
          // OCCT now counts its angle from the perpendicular axis. With a = 2, b = 3 and sense +1,
          // our t = 0 lies at the end of u, a quarter turn before that axis, so it maps to -π/2.
          r.map.shift = -e.ClockSign() * kPi / 2;
        }
        break;
      }
      case kCurve2dNurbs:
        r.curve = ToBSpline(static_cast<const CNurbsCurve2d&>(curve));
        break;
      default: {  // spirals and any other curve: a B-spline fitted with our parameters
        CNurbsCurve2d* fit = curve.NurbsCurve();
        if (!fit) return r;
        r.curve = ToBSpline(*fit);
        // Measured while the fit still exists. FitDeviation never returns zero, so a fitted curve
        // stays distinguishable from an exact one.
        r.fitTolerance = FitDeviation(curve, *fit);
        fit->Free();
        break;
      }
    }
  } catch (const Standard_Failure&) {
    r.curve.Nullify();
    return r;
  }
  r.first = BoundParam(r.map.ToOcc(curve.StartT()));
  r.last = BoundParam(r.map.ToOcc(curve.EndT()));
  return r;
}

CCurve2d* FromOcc(const Handle(Geom2d_Curve) & curve, double first, double last) {
  // Written as a negation so that a NaN bound is rejected along with an empty or reversed range.
  if (curve.IsNull() || !(first < last)) return nullptr;
  try {
    // Trims are peeled off even when nested. The basis keeps the trimmed curve's parameter, so
    // first and last still apply to it.
    Handle(Geom2d_Curve) c = curve;
    while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    double t0 = OurParam(first), t1 = OurParam(last);
    if (auto l = Handle(Geom2d_Line)::DownCast(c)) {
      gp_Pnt2d p = l->Location();
      gp_Dir2d d = l->Direction();
      return new CLine2d({p.X(), p.Y()}, {d.X(), d.Y()}, CInterval<double>(t0, t1));
    }
    if (auto circle = Handle(Geom2d_Circle)::DownCast(c)) {
      const gp_Ax22d& ax = circle->Position();
      double r = circle->Radius();
      gp_Dir2d x = ax.XDirection();
      // The cross product is positive when Y lies counterclockwise from X, which gives the sense
      // of the circle.
      int s = x.Crossed(ax.YDirection()) > 0 ? 1 : -1;
      return new CArc2d({ax.Location().X(), ax.Location().Y()}, r,
                        CInterval<double>(r * first, r * last), s, std::atan2(x.Y(), x.X()));
    }
    if (auto e = Handle(Geom2d_Ellipse)::DownCast(c)) {
      const gp_Ax22d& ax = e->Position();
      double a = e->MajorRadius();
      gp_Dir2d x = ax.XDirection();
      int s = x.Crossed(ax.YDirection()) > 0 ? 1 : -1;
      // OCCT's X axis is the major one, so angles times a give our range and no quarter-turn shift
      // is needed.
      return new CEllipse2d({ax.Location().X(), ax.Location().Y()}, {x.X(), x.Y()}, a,
                            e->MinorRadius(), CInterval<double>(a * first, a * last), s);
    }
    if (auto b = Handle(Geom2d_BSplineCurve)::DownCast(c))
      return OverRange(FromBSpline(b), first, last);
    if (auto z = Handle(Geom2d_BezierCurve)::DownCast(c))
      return OverRange(FromBSpline(Geom2dConvert::CurveToBSplineCurve(z)), first, last);
    // The approximation needs a finite piece, so an unbounded range of a remaining curve type
    // gives null.
    if (std::fabs(first) >= kUnbounded || std::fabs(last) >= kUnbounded) return nullptr;
    return Approximate(c, first, last);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

namespace {

geom::Affine2 ToAffine(const SurfaceParamMap& m) {
  // Row-vector form: (u, v) -> (u·a11 + v·a12 + c1, u·a21 + v·a22 + c2).
  return {m.a11, m.a21, m.a12, m.a22, m.c1, m.c2};
}

// The linear relation t' = scale·t + shift between the parameters of a curve and its affine
// image, both increasing over their ranges.
CurveParamMap RangeMap(const CCurve2d& from, const CCurve2d& to) {
  // Ranges [2, 6] and [0, 8] give scale 2 and shift -4, so 2 goes to 0 and 6 to 8. A range of zero
  // length keeps the scale of 1.
  CurveParamMap m;
  double l = from.GetRange().Length();
  if (l > 0) m.scale = to.GetRange().Length() / l;
  m.shift = to.StartT() - m.scale * from.StartT();
  return m;
}

}  // namespace

Curve2dToOcc MapPCurveToOcc(const CCurve2d& pcurve, const SurfaceParamMap& map) {
  Curve2dToOcc r;
  // This form also turns away a NaN determinant, not only a singular map.
  if (!(std::fabs(map.Det()) > 0)) return r;
  CCurve2d* image = geom::AffineImage(pcurve, ToAffine(map), false);
  if (!image) return r;
  r = ToOcc(*image);
  CurveParamMap inner = RangeMap(pcurve, *image);
  // The inner map is applied first. With t' = 2t - 4 and u = 0.5t' + 1, the result is u = t - 1.
  r.map = {r.map.scale * inner.scale, r.map.scale * inner.shift + r.map.shift};
  // Lines, arcs, ellipses and NURBS have exact affine images; any other curve's image (a
  // spiral under a map that is not a similarity) is a fit, whose deviation is measured here.
  int type = pcurve.Type();
  bool exactImage = type == kCurve2dLine || type == kCurve2dArc || type == kCurve2dEllipse ||
                    type == kCurve2dNurbs;
  // ToOcc sees only the image, and reports zero when that is already a NURBS. The error of the
  // image itself shows only by comparing with the original pcurve, mapped point by point into
  // OCCT's (u, v).
  if (!r.IsNull() && !exactImage) {
    double dev = 0;
    for (int i = 0; i <= 200; ++i) {
      double t = pcurve.StartT() + pcurve.GetRange().Length() * i / 200;
      CVec2<double> q = pcurve.GetPoint(t);
      double uo, vo;
      map.ToOcc(q.x, q.y, uo, vo);
      gp_Pnt2d o = r.curve->Value(r.map.ToOcc(t));
      dev = std::max(dev, std::hypot(o.X() - uo, o.Y() - vo));
    }
    // Keeps the larger of the two deviations, so the error ToOcc measured is not lost.
    r.fitTolerance = std::max(r.fitTolerance, dev);
  }
  image->Free();
  return r;
}

CCurve2d* MapPCurveFromOcc(const Handle(Geom2d_Curve) & pcurve, double first, double last,
                           const SurfaceParamMap& map, CurveParamMap* curveMap) {
  if (!(std::fabs(map.Det()) > 0)) return nullptr;
  CCurve2d* occ = FromOcc(pcurve, first, last);
  if (!occ) return nullptr;
  CCurve2d* ours = geom::AffineImage(*occ, ToAffine(map.Inverse()), false);
  // FromOcc returns no map, so its curve is converted back just to read one. For a circle of
  // radius 5 back.map.scale is 0.2, and if our image has twice the parameter length, k is 0.1.
  // curveMap is left untouched when there is no image.
  if (ours && curveMap) {
    // OCCT parameter -> the converted curve's (the inverse of FromOcc's) -> ours.
    Curve2dToOcc back = ToOcc(*occ);
    CurveParamMap toOurs = RangeMap(*occ, *ours);
    // u = back.scale·s + back.shift and t = toOurs.scale·s + toOurs.shift, so
    // u = (back.scale / toOurs.scale)·(t - toOurs.shift) + back.shift.
    double k = back.map.scale / toOurs.scale;
    *curveMap = {k, back.map.shift - k * toOurs.shift};
  }
  // Released only now because RangeMap and the conversion back both read it.
  occ->Free();
  return ours;
}

bool ClampLineRange(const Curve2dToOcc& conv, const CBox2<double>& box, double margin,
                    double& first, double& last) {
  auto line = Handle(Geom2d_Line)::DownCast(conv.curve);
  // A null or non-line curve fails the cast and ends here, as does an empty box.
  if (line.IsNull() || box.IsEmpty()) return false;
  gp_Pnt2d p = line->Location();
  gp_Dir2d d = line->Direction();
  // Slab clipping of p + u·d against the enlarged box.
  double lo = conv.first, hi = conv.last;
  double pmin[2] = {box.min.x - margin, box.min.y - margin};
  double pmax[2] = {box.max.x + margin, box.max.y + margin};
  double o[2] = {p.X(), p.Y()}, v[2] = {d.X(), d.Y()};
  // Clipping starts from the converted range, so the result cannot exceed it. A line along x from
  // the origin with an infinite range, a box from 0 to 10 and margin 1 give [-1, 11]. The outputs
  // are written only on success.
  if (!ClipToBox(2, o, v, pmin, pmax, lo, hi)) return false;
  first = lo;
  last = hi;
  return true;
}

}  // namespace ormo::occt
