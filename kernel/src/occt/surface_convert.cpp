#include "occt/surface_convert.h"

#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/bspline.h"
#include "geometry/curve_fit.h"
#include "geometry/geom3d_util.h"
#include "geometry/nurbs_record.h"
#include "occt/bspline_arrays.h"
#include "occt/curve3d_convert.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/torus.h"

namespace ormo::occt {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// B-spline forms cannot be unbounded: an unbounded v is cut here (mm).
constexpr double kWorkingV = 1e6;

gp_Pnt Pnt(const V3& p) { return gp_Pnt(p.x, p.y, p.z); }
gp_Dir Dir(const V3& d) { return gp_Dir(d.x, d.y, d.z); }
V3 Vec(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
V3 Vec(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }

double FitTolerance() { return std::max(g_DistEpsilon / 10, 1e-9); }

bool IsOrthonormal(const CCoord3<double>& f) {
  auto unit = [](const V3& a) { return std::fabs(a * a - 1) <= 1e-12; };
  return unit(f.X) && unit(f.Y) && unit(f.Z) && std::fabs(f.X * f.Y) <= 1e-12 &&
         std::fabs(f.X * f.Z) <= 1e-12 && std::fabs(f.Y * f.Z) <= 1e-12;
}

// +1 for a right-handed frame, -1 for a left-handed one.
int Handedness(const CCoord3<double>& f) { return (f.X ^ f.Y) * f.Z > 0 ? 1 : -1; }

// The OCCT axis system of a circular surface about (centre, Z) whose angle 0 lies along the
// arc's reference direction; Y is reversed when the arc turns the other way than OCCT's
// angle, so that OCCT's U grows with our u.
gp_Ax3 CircularAxes(const CSweptSurface& s, const V3& centre, const CArc2d& arc) {
  const CCoord3<double>& f = s.GetCoordinate();
  double phi = arc.RefAngle();
  V3 x = f.X * std::cos(phi) + f.Y * std::sin(phi);
  gp_Ax3 ax(Pnt(centre), Dir(f.Z), Dir(x));
  if (Handedness(f) * arc.ClockSign() < 0) ax.YReverse();
  return ax;
}

Handle(Geom_BSplineSurface)
    ToBSpline(int du, int dv, int nu, int nv, const std::vector<double>& knotsU,
              const std::vector<double>& knotsV, const std::vector<NurbsCtrlPt3d>& pts) {
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  bool rational = false;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const NurbsCtrlPt3d& q = pts[static_cast<size_t>(i) * nv + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(q.x, q.y, q.z));
      weights.SetValue(i + 1, j + 1, q.weight);
      rational = rational || q.weight != pts.front().weight;
    }
  OccKnots ku(knotsU), kv(knotsV);
  if (rational)
    return new Geom_BSplineSurface(poles, weights, ku.values, kv.values, ku.mults, kv.mults, du,
                                   dv);
  return new Geom_BSplineSurface(poles, ku.values, kv.values, ku.mults, kv.mults, du, dv);
}

// The surface's v range for B-spline forms: an unbounded end cut to the working range, or
// kWorkingV beyond the bounded end when that lies outside it; a bounded end as it is, however
// far (a face 1.5 km along a helicoid whose v runs along the arc was once cut at 1 km, and
// its pcurves beyond ran off the fitted surface).
CInterval<double> WorkingV(const CSurface& s) {
  CInterval<double> v = s.GetRangeV();
  const bool low = v.low > -kUnbounded, high = v.high < kUnbounded;
  if (low && high) return v;
  double lo = low ? v.low : std::min(-kWorkingV, v.high - kWorkingV);
  double hi = high ? v.high : std::max(kWorkingV, v.low + kWorkingV);
  return {lo, hi};
}

// A surface straight in v (cones, bevels, ruled surfaces) as a degree-1-in-v B-spline over
// its u range and working v range: rows of control points from the exact NURBS forms of the
// sections at both ends of v when `rows` gives them, else a cubic fit in u with our
// parameters.
bool StraightInV(const CSurface& s, const CNurbsCurve3d* row0, const CNurbsCurve3d* row1,
                 SurfaceToOcc& r) {
  CInterval<double> u = s.GetRangeU(), v = WorkingV(s);
  if (!(u.high > u.low) || !(v.high > v.low) || !std::isfinite(u.Length())) return false;
  std::vector<double> kv = {v.low, v.low, v.high, v.high};
  if (row0 && row1 && row0->Knots() == row1->Knots() && row0->Degree() == row1->Degree()) {
    int n = row0->CtrlPtCount();
    std::vector<NurbsCtrlPt3d> pts(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
      pts[i * 2] = row0->GetCtrlPt(i);
      pts[i * 2 + 1] = row1->GetCtrlPt(i);
    }
    r.surface = ToBSpline(row0->Degree(), 1, n, 2, row0->Knots(), kv, pts);
    return true;
  }
  bspline::Spline fit;
  bool ok = geom::FitCubic(
      6,
      [&](double t, double* p, double* d) {
        for (int k = 0; k < 2; ++k) {
          double w = k == 0 ? v.low : v.high;
          V3 a = s.GetPoint(t, w), g = s.GetDerU(t, w);
          p[3 * k] = a.x, p[3 * k + 1] = a.y, p[3 * k + 2] = a.z;
          d[3 * k] = g.x, d[3 * k + 1] = g.y, d[3 * k + 2] = g.z;
        }
      },
      u.low, u.high, FitTolerance(), 8, fit);
  if (!ok) return false;
  int n = fit.Count();
  std::vector<NurbsCtrlPt3d> pts(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2; ++k) {
      const double* q = fit.Pt(i) + 3 * k;
      pts[i * 2 + k] = {q[0], q[1], q[2], 1};
    }
  r.surface = ToBSpline(3, 1, n, 2, fit.knots, kv, pts);
  r.fitTolerance = FitTolerance();
  return true;
}

// The exact NURBS rows of a ruled surface at v0 and v1, for curves whose NURBS forms keep
// their parameters (lines and polynomial NURBS); false otherwise.
bool RuledRows(const CRuledSurface& s, double v0, double v1, CNurbsCurve3d*& r0,
               CNurbsCurve3d*& r1) {
  r0 = r1 = nullptr;
  auto keepsParameter = [](const CCurve3d* c) {
    if (c->Type() == kCurve3dLine) return true;
    return c->Type() == kCurve3dNurbs && !static_cast<const CNurbsCurve3d*>(c)->IsRational();
  };
  if (!keepsParameter(s.Curve1()) || !keepsParameter(s.Curve2())) return false;
  CInterval<double> u = s.GetRangeU();
  CNurbsCurve3d* a = s.Curve1()->NurbsCurve();
  CNurbsCurve3d* b = s.Curve2()->NurbsCurve();
  bool ok = a && b;
  if (ok) {
    a->SetRange(u);
    b->SetRange(CInterval<double>(s.Tau(u.low), s.Tau(u.high)));
    bspline::Spline sa = geom::ToSpline(a->Degree(), a->Knots(), a->CtrlPts());
    bspline::Spline sb = geom::ToSpline(b->Degree(), b->Knots(), b->CtrlPts());
    ok = bspline::MakeCompatible(sa, sb) && bspline::Reparameterise(sa, u.low, u.high) &&
         bspline::Reparameterise(sb, u.low, u.high);
    if (ok) {
      std::vector<NurbsCtrlPt3d> pa = geom::ToPoints3d(sa), pb = geom::ToPoints3d(sb), q0, q1;
      for (size_t i = 0; i < pa.size(); ++i) {
        auto mix = [&](double w) {
          return NurbsCtrlPt3d{pa[i].x * (1 - w) + pb[i].x * w, pa[i].y * (1 - w) + pb[i].y * w,
                               pa[i].z * (1 - w) + pb[i].z * w, 1};
        };
        q0.push_back(mix(v0));
        q1.push_back(mix(v1));
      }
      r0 = new CNurbsCurve3d(sa.degree, q0, sa.knots);
      r1 = new CNurbsCurve3d(sa.degree, q1, sa.knots);
    }
  }
  if (a) a->Free();
  if (b) b->Free();
  return r0 && r1;
}

// The exact rows of a bevel over a line or a NURBS base: its sections at v0 and v1.
bool BevelRows(const CBevel& s, double v0, double v1, CNurbsCurve3d*& r0, CNurbsCurve3d*& r1) {
  r0 = r1 = nullptr;
  int t = s.GetBaseCurve()->Type();
  if (t != kCurve2dLine && !(t == kCurve2dNurbs && !s.IsAngleForm())) return false;
  auto section = [&](double v) -> CNurbsCurve3d* {
    const CCoord3<double>& f = s.GetCoordinate();
    if (s.IsAngleForm()) {
      // The base line moved along its left normal by v tan(angle), lifted to v.
      CCurve2d* moved = s.GetBaseCurve()->Clone();
      if (!moved->Offset(v * std::tan(s.GetSlopeAngle()))) {
        moved->Free();
        return nullptr;
      }
      CPlaneCurve3d placed(f.origin + f.Z * v, f.X, f.Y, moved);
      moved->Free();
      return placed.NurbsCurve();
    }
    double k = 1 - v / s.GetHeight();
    CPlaneCurve3d placed(f.origin + f.Z * v, f.X * k, f.Y * k, s.GetBaseCurve());
    return placed.NurbsCurve();
  };
  r0 = section(v0);
  r1 = section(v1);
  if (r0 && r1) return true;
  if (r0) r0->Free();
  if (r1) r1->Free();
  r0 = r1 = nullptr;
  return false;
}

bool Plane(const CPlane& p, SurfaceToOcc& r) {
  V3 x = geom::UnitOrZero(p.DirU()), n = p.GetNormal();
  if (x.SquareLength() == 0 || n.SquareLength() == 0) return false;
  V3 y = n ^ x;
  r.surface = new Geom_Plane(gp_Ax3(Pnt(p.Pos()), Dir(n), Dir(x)));
  // OCCT's (u, v) are the coordinates along x and y: u' = u |U| + v (V . x), v' = v (V . y).
  r.map.a11 = p.DirU().Length();
  r.map.a12 = p.DirV() * x;
  r.map.a21 = 0;
  r.map.a22 = p.DirV() * y;
  return true;
}

bool Cylinder(const CCylinder& c, SurfaceToOcc& r) {
  const CCoord3<double>& f = c.GetCoordinate();
  const CCurve2d& d = *c.GetDirectrix();
  if (d.Type() == kCurve2dArc && IsOrthonormal(f)) {
    const auto& arc = static_cast<const CArc2d&>(d);
    V3 centre = c.Place(arc.CenterPt().x, arc.CenterPt().y, 0);
    r.surface = new Geom_CylindricalSurface(CircularAxes(c, centre, arc), arc.Radius());
    r.map.a11 = 1 / arc.Radius();
    return true;
  }
  // Any other directrix: the extrusion of the placed directrix along Z.
  CPlaneCurve3d placed(f.origin, f.X, f.Y, &d);
  Curve3dToOcc basis = ToOcc(placed);
  double len = f.Z.Length();
  if (basis.IsNull() || !(len > 0)) return false;
  r.surface = new Geom_SurfaceOfLinearExtrusion(basis.curve, Dir(f.Z));
  r.map.a11 = basis.map.scale;
  r.map.c1 = basis.map.shift;
  r.map.a22 = len;
  r.fitTolerance = basis.fitTolerance;
  return true;
}

bool Cone(const CBevel& b, SurfaceToOcc& r) {
  const CCoord3<double>& f = b.GetCoordinate();
  const CCurve2d& d = *b.GetBaseCurve();
  if (d.Type() == kCurve2dArc && IsOrthonormal(f)) {
    const auto& arc = static_cast<const CArc2d&>(d);
    double radius = arc.Radius(), h = 0;
    V3 centre;
    bool circular = false;
    if (b.IsAngleForm()) {
      // Leaning over an arc: the cone about the arc's own axis.
      double t = std::tan(b.GetSlopeAngle());
      centre = b.Place(arc.CenterPt().x, arc.CenterPt().y, 0);
      if (t == 0) {
        r.surface = new Geom_CylindricalSurface(CircularAxes(b, centre, arc), radius);
        r.map.a11 = 1 / radius;
        return true;
      }
      h = arc.ClockSign() * radius / t;
      circular = true;
    } else if (b.IsCircular(radius, h)) {
      centre = f.origin;
      circular = true;
    }
    double angle = std::atan(-radius / h);
    if (circular && std::fabs(angle) > 1e-12 && std::fabs(angle) < kPi / 2 - 1e-12) {
      // OCCT: P = C + (R + V sin(angle)) (cos U x + sin U y) + V cos(angle) z; ours is
      // R (1 - v / h) at height v, so V = v / cos(angle) and U = u / R.
      gp_Ax3 ax = CircularAxes(b, centre, arc);
      r.surface = new Geom_ConicalSurface(ax, angle, radius);
      r.map.a11 = 1 / radius;
      r.map.a22 = 1 / std::cos(angle);
      return true;
    }
  }
  CInterval<double> v = WorkingV(b);
  CNurbsCurve3d *r0 = nullptr, *r1 = nullptr;
  BevelRows(b, v.low, v.high, r0, r1);
  bool ok = StraightInV(b, r0, r1, r);
  if (r0) r0->Free();
  if (r1) r1->Free();
  return ok;
}

// A bicubic fit with our parameters (below).
bool Helicoid(const CSurface& s, SurfaceToOcc& r);

bool Torus(const CTorus& t, SurfaceToOcc& r) {
  const CCoord3<double>& f = t.GetCoordinate();
  // On skew axes the torus is no surface of revolution: fitted as any other surface.
  if (!IsOrthonormal(f)) return Helicoid(t, r);
  // The meridian lies in the plane (C, X, Z): the point at v is C + (a - d.x) X + d.y Z.
  CPlaneCurve3d meridian(f.origin + f.X * t.Radius(), -f.X, f.Z, t.GetDirectrix());
  Curve3dToOcc basis = ToOcc(meridian);
  if (basis.IsNull()) return false;
  // Turning from X towards Y with the sense s: about Z for a right-handed frame and s = +1.
  V3 axis = f.Z * double(t.ClockSign() * Handedness(f));
  r.surface = new Geom_SurfaceOfRevolution(basis.curve, gp_Ax1(Pnt(f.origin), Dir(axis)));
  r.map.a11 = 1 / t.Radius();
  r.map.a22 = basis.map.scale;
  r.map.c2 = basis.map.shift;
  r.fitTolerance = basis.fitTolerance;
  return true;
}

bool Helicoid(const CSurface& s, SurfaceToOcc& r) {
  CInterval<double> u = s.GetRangeU(), v = WorkingV(s);
  double size = std::max(s.Box().Diagonal(), 1.0);
  geom::SurfaceSpline fit;
  bool ok = geom::FitBicubic(
      [&](double a, double b, double* p, double* du, double* dv, double* duv) {
        V3 q = s.GetPoint(a, b), qu = s.GetDerU(a, b), qv = s.GetDerV(a, b);
        // The twist by a central difference of the u derivative along v.
        double h = 1e-6 * std::max(v.Length(), 1.0);
        V3 twist = (s.GetDerU(a, b + h) - s.GetDerU(a, b - h)) / (2 * h);
        const V3* src[4] = {&q, &qu, &qv, &twist};
        double* dst[4] = {p, du, dv, duv};
        for (int k = 0; k < 4; ++k)
          dst[k][0] = src[k]->x, dst[k][1] = src[k]->y, dst[k][2] = src[k]->z;
      },
      u.low, u.high, v.low, v.high, std::min(FitTolerance(), 1e-7 * size), 4, fit);
  if (!ok) return false;
  std::vector<NurbsCtrlPt3d> pts(static_cast<size_t>(fit.countU) * fit.countV);
  for (size_t i = 0; i < pts.size(); ++i)
    pts[i] = {fit.ctrl[i * 3], fit.ctrl[i * 3 + 1], fit.ctrl[i * 3 + 2], 1};
  r.surface = ToBSpline(3, 3, fit.countU, fit.countV, fit.knotsU, fit.knotsV, pts);
  r.fitTolerance = FitTolerance();
  return true;
}

bool Nurbs(const CNurbsSurface& n, SurfaceToOcc& r) {
  std::vector<NurbsCtrlPt3d> pts;
  for (int i = 0; i < n.CtrlPtCountU(); ++i)
    for (int j = 0; j < n.CtrlPtCountV(); ++j) pts.push_back(n.GetCtrlPt(i, j));
  r.surface = ToBSpline(n.DegreeU(), n.DegreeV(), n.CtrlPtCountU(), n.CtrlPtCountV(), n.KnotsU(),
                        n.KnotsV(), pts);
  return true;
}

}  // namespace

SurfaceToOcc ToOcc(const CSurface& surface) {
  SurfaceToOcc r;
  if (surface.IsDegenerate()) return r;
  bool ok = false;
  try {
    switch (surface.Type()) {
      case kSurfacePlane:
        ok = Plane(static_cast<const CPlane&>(surface), r);
        break;
      case kSurfaceCylinder:
        ok = Cylinder(static_cast<const CCylinder&>(surface), r);
        break;
      case kSurfaceCone:
        ok = Cone(static_cast<const CBevel&>(surface), r);
        break;
      case kSurfaceTorus:
        ok = Torus(static_cast<const CTorus&>(surface), r);
        break;
      case kSurfaceNurbs:
        ok = Nurbs(static_cast<const CNurbsSurface&>(surface), r);
        break;
      case kSurfaceRuled: {
        CInterval<double> v = WorkingV(surface);
        CNurbsCurve3d *r0 = nullptr, *r1 = nullptr;
        RuledRows(static_cast<const CRuledSurface&>(surface), v.low, v.high, r0, r1);
        ok = StraightInV(surface, r0, r1, r);
        if (r0) r0->Free();
        if (r1) r1->Free();
        break;
      }
      default:  // helicoids and any other surface: a bicubic fit with our parameters
        ok = Helicoid(surface, r);
        break;
    }
  } catch (const Standard_Failure&) {
    ok = false;
  }
  if (!ok || r.surface.IsNull()) return SurfaceToOcc();
  // The parameter box mapped: the box of the mapped corners.
  CInterval<double> u = surface.GetRangeU(), v = surface.GetRangeV();
  bool bspline = !Handle(Geom_BSplineSurface)::DownCast(r.surface).IsNull();
  if (bspline) v = WorkingV(surface);
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (double a : {u.low, u.high})
    for (double b : {v.low, v.high}) {
      double x, y;
      r.map.ToOcc(a, b, x, y);
      lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
      lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    }
  r.u0 = BoundParam(lo[0]);
  r.u1 = BoundParam(hi[0]);
  r.v0 = BoundParam(lo[1]);
  r.v1 = BoundParam(hi[1]);
  return r;
}

namespace {

CSurface* Approximate(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1) {
  if (std::fabs(u0) >= kUnbounded || std::fabs(u1) >= kUnbounded || std::fabs(v0) >= kUnbounded ||
      std::fabs(v1) >= kUnbounded)
    return nullptr;
  Handle(Geom_RectangularTrimmedSurface) piece =
      new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1);
  GeomConvert_ApproxSurface approx(piece, FitTolerance(), GeomAbs_C1, GeomAbs_C1, 9, 9, 100, 1);
  if (!approx.HasResult()) return nullptr;
  return FromOcc(approx.Surface(), u0, u1, v0, v1);
}

CSurface* FromBSpline(const Handle(Geom_BSplineSurface) & b, double u0, double u1, double v0,
                      double v1) {
  Handle(Geom_BSplineSurface) s = b;
  if (s->IsUPeriodic() || s->IsVPeriodic()) {
    s = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    if (s->IsUPeriodic()) s->SetUNotPeriodic();
    if (s->IsVPeriodic()) s->SetVNotPeriodic();
  }
  int nu = s->NbUPoles(), nv = s->NbVPoles();
  auto* n = new CNurbsSurface(s->UDegree(), s->VDegree(), nu, nv);
  std::vector<double> ku, kv;
  for (int i = 1; i <= s->NbUKnots(); ++i) ku.insert(ku.end(), s->UMultiplicity(i), s->UKnot(i));
  for (int i = 1; i <= s->NbVKnots(); ++i) kv.insert(kv.end(), s->VMultiplicity(i), s->VKnot(i));
  for (size_t i = 0; i < ku.size(); ++i) n->SetKnotU(static_cast<int>(i), ku[i]);
  for (size_t i = 0; i < kv.size(); ++i) n->SetKnotV(static_cast<int>(i), kv[i]);
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      gp_Pnt p = s->Pole(i, j);
      n->SetCtrlPt(i - 1, j - 1, {p.X(), p.Y(), p.Z(), s->Weight(i, j)});
    }
  if (n->IsDegenerate()) {
    n->Free();
    return nullptr;
  }
  n->SetRangeU(u0, u1);
  n->SetRangeV(v0, v1);
  return n;
}

// OCCT's cone as the apex form: the base circle at a height where the radius is not zero.
CSurface* FromCone(const Handle(Geom_ConicalSurface) & c, double u0, double u1, double v0,
                   double v1) {
  const gp_Ax3& ax = c->Position();
  double angle = c->SemiAngle(), t = std::tan(angle), ca = std::cos(angle);
  V3 x = Vec(ax.XDirection()), y = Vec(ax.YDirection()), z = Vec(ax.Direction());
  V3 origin = Vec(ax.Location());
  double radius = c->RefRadius();
  // Heights of our v = V cos(angle); the base moves to a height with a non-zero radius.
  double z0 = v0 * ca, z1 = v1 * ca, zRef = 0;
  if (std::fabs(radius) <= 1e-12) {
    double farEnd = std::fabs(z1) < kUnbounded && std::fabs(z1) > std::fabs(z0) ? z1 : z0;
    zRef = std::fabs(farEnd) < kUnbounded && farEnd != 0 ? farEnd : 1.0;
    radius += zRef * t;
    origin = origin + z * zRef;
  }
  if (radius < 0) {
    // The circle of negative radius is the one of radius -R turned half a turn.
    radius = -radius;
    x = -x;
    y = -y;
    t = -t;
  }
  double h = -radius / t;
  CArc2d base(V2(0, 0), radius, CInterval<double>(radius * OurParam(u0), radius * OurParam(u1)), 1);
  auto ours = [&](double zz) { return std::fabs(zz) >= kUnbounded ? OurParam(zz) : zz - zRef; };
  return new CBevel(CCoord3<double>(origin, x, y, z), h, CInterval<double>(ours(z0), ours(z1)),
                    &base);
}

// An extrusion of a planar curve (or a line) along a direction out of its plane.
CSurface* FromExtrusion(const Handle(Geom_SurfaceOfLinearExtrusion) & e, double u0, double u1,
                        double v0, double v1) {
  CCurve3d* basis = FromOcc(e->BasisCurve(), u0, u1);
  if (!basis) return nullptr;
  V3 dir = Vec(e->Direction());
  CSurface* out = nullptr;
  if (basis->Type() == kCurve3dLine) {
    const auto* l = static_cast<const CLine3d*>(basis);
    if ((l->Dir() ^ dir).Length() > 1e-12)
      out = new CPlane(l->Pos(), l->Dir(), dir, l->GetRange(),
                       CInterval<double>(OurParam(v0), OurParam(v1)));
  } else if (basis->Type() == kCurve3dPlaneCurve) {
    const auto* pc = static_cast<const CPlaneCurve3d*>(basis);
    V3 n = pc->XAxis() ^ pc->YAxis();
    if (std::fabs(n * dir) > 1e-12 * n.Length())
      out = new CCylinder(pc->XAxis(), pc->YAxis(), dir, pc->Origin(),
                          CInterval<double>(OurParam(v0), OurParam(v1)), pc->GetCurve2d());
  } else {
    // Any other planar basis (a planar B-spline): its projection into its own plane.
    std::vector<V3> samples;
    for (int i = 0; i <= 32; ++i)
      samples.push_back(basis->GetPoint(basis->StartT() + basis->GetRange().Length() * i / 32));
    CPlane plane;
    double a, b, c, d;
    bool planar = plane.CreateByPoints(samples);
    plane.GetCoef(a, b, c, d);
    for (const V3& q : samples)
      planar = planar && std::fabs(a * q.x + b * q.y + c * q.z + d) <= 1e-9 * (1 + q.Length());
    if (planar && std::fabs(plane.GetNormal() * dir) > 1e-12) {
      CCurve2d* base = basis->ProjectToPlane(&plane);
      if (base)
        out = new CCylinder(plane.DirU(), plane.DirV(), dir, plane.Pos(),
                            CInterval<double>(OurParam(v0), OurParam(v1)), base);
      if (base) base->Free();
    }
  }
  basis->Free();
  return out;
}

// A revolution of a planar curve lying in a plane through the axis.
CSurface* FromRevolution(const Handle(Geom_SurfaceOfRevolution) & s, double u0, double u1,
                         double v0, double v1) {
  CCurve3d* basis = FromOcc(s->BasisCurve(), v0, v1);
  if (!basis) return nullptr;
  CSurface* out = nullptr;
  gp_Ax1 axis = s->Axis();
  V3 c = Vec(axis.Location()), z = Vec(axis.Direction());
  V3 start = basis->StartPoint();
  V3 radial = start - c - z * ((start - c) * z);
  double a = radial.Length();
  if (basis->Type() == kCurve3dPlaneCurve && a > 1e-9) {
    const auto* pc = static_cast<const CPlaneCurve3d*>(basis);
    V3 x = radial / a, y = z ^ x;
    V3 n = pc->XAxis() ^ pc->YAxis();
    // The curve's plane must hold the axis: its normal is along y.
    if ((geom::UnitOrZero(n) ^ y).Length() <= 1e-9 && std::fabs((pc->Origin() - c) * y) <= 1e-9) {
      // Meridian coordinates (a - distance from the axis, height): an isometry of the plane.
      V2 ex(-(pc->XAxis() * x), pc->XAxis() * z), ey(-(pc->YAxis() * x), pc->YAxis() * z);
      V3 o = pc->Origin() - c;
      double shiftX = a - o * x, shiftY = o * z;
      CMatrix3<double> m;
      m(0, 0) = ex.x, m(0, 1) = ex.y, m(1, 0) = ey.x, m(1, 1) = ey.y, m(2, 0) = shiftX,
           m(2, 1) = shiftY;
      CCurve2d* meridian = pc->GetCurve2d()->Clone();
      if (meridian->Transform(m)) {
        CTorus::TorusStru ts{
            c, x, y, z, a, 1, CInterval<double>(a * OurParam(u0), a * OurParam(u1))};
        out = new CTorus(ts, meridian);
      }
      meridian->Free();
    }
  }
  basis->Free();
  return out;
}

}  // namespace

CSurface* FromOcc(const Handle(Geom_Surface) & surface, double u0, double u1, double v0,
                  double v1) {
  if (surface.IsNull() || !(u0 < u1) || !(v0 < v1)) return nullptr;
  try {
    Handle(Geom_Surface) s = surface;
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    if (auto p = Handle(Geom_Plane)::DownCast(s)) {
      const gp_Ax3& ax = p->Position();
      return new CPlane(Vec(ax.Location()), Vec(ax.XDirection()), Vec(ax.YDirection()),
                        CInterval<double>(OurParam(u0), OurParam(u1)),
                        CInterval<double>(OurParam(v0), OurParam(v1)));
    }
    if (auto c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
      const gp_Ax3& ax = c->Position();
      double r = c->Radius();
      CArc2d base(V2(0, 0), r, CInterval<double>(r * OurParam(u0), r * OurParam(u1)), 1);
      return new CCylinder(Vec(ax.XDirection()), Vec(ax.YDirection()), Vec(ax.Direction()),
                           Vec(ax.Location()), CInterval<double>(OurParam(v0), OurParam(v1)),
                           &base);
    }
    if (auto c = Handle(Geom_ConicalSurface)::DownCast(s)) return FromCone(c, u0, u1, v0, v1);
    if (auto t = Handle(Geom_ToroidalSurface)::DownCast(s)) {
      const gp_Ax3& ax = t->Position();
      double a = t->MajorRadius(), r = t->MinorRadius();
      // Meridian (a - distance from the axis, height) = (-r cos V, r sin V): the circle of
      // radius r about the origin run clockwise from angle pi, by arc length r V.
      CArc2d meridian(V2(0, 0), r, CInterval<double>(r * v0, r * v1), -1, kPi);
      CTorus::TorusStru ts{Vec(ax.Location()),
                           Vec(ax.XDirection()),
                           Vec(ax.YDirection()),
                           Vec(ax.Direction()),
                           a,
                           1,
                           CInterval<double>(a * u0, a * u1)};
      return new CTorus(ts, &meridian);
    }
    if (auto b = Handle(Geom_BSplineSurface)::DownCast(s)) return FromBSpline(b, u0, u1, v0, v1);
    if (auto z = Handle(Geom_BezierSurface)::DownCast(s))
      return FromBSpline(GeomConvert::SurfaceToBSplineSurface(z), u0, u1, v0, v1);
    CSurface* exact = nullptr;
    if (auto e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s))
      exact = FromExtrusion(e, u0, u1, v0, v1);
    else if (auto rev = Handle(Geom_SurfaceOfRevolution)::DownCast(s))
      exact = FromRevolution(rev, u0, u1, v0, v1);
    else if (auto off = Handle(Geom_OffsetSurface)::DownCast(s)) {
      CSurface* basis = FromOcc(off->BasisSurface(), u0, u1, v0, v1);
      if (basis) {
        exact = basis->Offset(off->Offset());
        basis->Free();
      }
    }
    if (exact) return exact;
    return Approximate(s, u0, u1, v0, v1);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

bool ClampSurfaceRange(const SurfaceToOcc& conv, const CSurface& surface, const CBox3<double>& box,
                       double margin, double& u0, double& u1, double& v0, double& v1) {
  if (conv.IsNull() || box.IsEmpty()) return false;
  u0 = conv.u0, u1 = conv.u1, v0 = conv.v0, v1 = conv.v1;
  bool openU = std::fabs(u0) >= kUnbounded || std::fabs(u1) >= kUnbounded;
  bool openV = std::fabs(v0) >= kUnbounded || std::fabs(v1) >= kUnbounded;
  if (!openU && !openV) return true;
  // Our parameters of the enlarged box's corners, mapped to OCCT's.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (double x : {box.min.x - margin, box.max.x + margin})
    for (double y : {box.min.y - margin, box.max.y + margin})
      for (double z : {box.min.z - margin, box.max.z + margin}) {
        double a, b, ou, ov;
        if (!surface.GetNearestUV(V3(x, y, z), a, b, 0)) return false;
        conv.map.ToOcc(a, b, ou, ov);
        lo[0] = std::min(lo[0], ou), hi[0] = std::max(hi[0], ou);
        lo[1] = std::min(lo[1], ov), hi[1] = std::max(hi[1], ov);
      }
  if (openU) u0 = std::max(u0, lo[0]), u1 = std::min(u1, hi[0]);
  if (openV) v0 = std::max(v0, lo[1]), v1 = std::min(v1, hi[1]);
  return u0 < u1 && v0 < v1;
}

}  // namespace ormo::occt
