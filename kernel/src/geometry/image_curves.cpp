// Images of parameter curves on surfaces and parameter curves of space curves: the exact cases
// by construction, the others by cubic fits with the curve's own parameter.
#include "ormo/kernel/image_curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve_fit.h"
#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A size for relative tolerances: the box diagonal of the surface's part the curve lies on,
// bounded so that unbounded planes do not swamp it.
double Scale(const CBox3<double>& box) {
  double d = box.Diagonal();
  return std::isfinite(d) && d < 1e12 ? std::max(d, 1.0) : 1.0;
}

// The plane of a plane-like surface, when its axes are unit and orthogonal.
bool IsOrthonormalPlane(const CPlane& p) {
  const V3& u = p.DirU();
  const V3& v = p.DirV();
  return std::fabs(u * u - 1) <= 1e-12 && std::fabs(v * v - 1) <= 1e-12 &&
         std::fabs(u * v) <= 1e-12;
}

// Surfaces that are straight in v for every u: S(u, v) = S(u, 0) + v S_v(u, 0).
bool IsLinearInV(const CSurface& s) {
  int t = s.Type();
  return t == kSurfaceCylinder || t == kSurfaceCone || t == kSurfaceRuled;
}

// The line p(t) = a + t g (g not unit) as a CLine3d over t in [t0, t1], by arc length.
CCurve3d* StraightImage(const V3& a, const V3& g, double t0, double t1) {
  double k = g.Length();
  if (!(k > 0) || !std::isfinite(k)) return nullptr;
  return new CLine3d(a, g, CInterval<double>(t0 * k, t1 * k));
}

// The circle through O' + rho (cos(A + s t / rho) X + sin(A + s t / rho) Y) of radius rho and
// parameter range [t0, t1] (arc length), placed as a CPlaneCurve3d over an arc about the
// plane's origin.
CCurve3d* CircleImage(const V3& origin, const V3& x, const V3& y, double angle, double rho,
                      int sign, double t0, double t1) {
  if (!(rho > 0)) return nullptr;
  double c = std::cos(angle), s = std::sin(angle);
  CArc2d arc(V2(0, 0), rho, CInterval<double>(t0, t1), sign);
  return new CPlaneCurve3d(origin, x * c + y * s, y * c - x * s, &arc);
}

// The section at height v0 of a cylinder (f = 1) or an apex-form cone (f = 1 - v0/h) over a
// directrix other than a line or an arc, for u = u0 + sigma t, t in [t0, t1]: the directrix
// over that u span, reversed for sigma < 0 and scaled by f about the frame's origin, placed at
// v0. A NURBS directrix is reparameterised onto [t0, t1], which is then the parameter (the
// scaling keeps a NURBS's parameter); other directrices keep their own.
CCurve3d* PlacedSection(const CSweptSurface& s, double f, double u0, int sigma, double v0,
                        double t0, double t1) {
  double ua = u0 + sigma * t0, ub = u0 + sigma * t1;
  if (ub < ua) std::swap(ua, ub);
  if (!(ub > ua) || !(std::fabs(f) > 1e-12) || !std::isfinite(f)) return nullptr;
  CCurve2d* section = s.GetDirectrix()->Clone();
  section->SetRange(CInterval<double>(ua, ub));
  if (sigma < 0) section->Reverse();
  CMatrix3<double> scale;
  scale(0, 0) = scale(1, 1) = f;
  bool ok = section->GetRange() ==
                (sigma < 0 ? CInterval<double>(-ub, -ua) : CInterval<double>(ua, ub)) &&
            (f == 1 || section->Transform(scale));
  if (ok && section->Type() == kCurve2dNurbs)
    ok = static_cast<CNurbsCurve2d*>(section)->ResetKnots(t0, t1);
  CCurve3d* image = nullptr;
  if (ok) image = new CPlaneCurve3d(s.Place(0, 0, v0), s.DirX(), s.DirY(), section);
  section->Free();
  return image;
}

// A line of constant v = v0 through u = u0 + sigma t on a cylinder or cone: the section.
CCurve3d* SectionImage(const CSweptSurface& s, double u0, int sigma, double v0, double t0,
                       double t1) {
  const CCurve2d& d = *s.GetDirectrix();
  // The section is the directrix scaled by f about the frame's origin (a cone in apex form),
  // or offset by the lean (a cone in angle form), lifted to v0.
  double f = 1.0;
  bool byAngle = false;
  if (s.Type() == kSurfaceCone) {
    const auto& cone = static_cast<const CBevel&>(s);
    byAngle = cone.IsAngleForm();
    if (!byAngle) f = 1 - v0 / cone.GetHeight();
  }
  if (d.Type() == kCurve2dLine) {
    // Straight in u as well: a line.
    V3 a = s.GetPoint(u0, v0), g = s.GetDerU(u0, v0) * double(sigma);
    return StraightImage(a, g, t0, t1);
  }
  if (d.Type() != kCurve2dArc)
    return byAngle ? nullptr : PlacedSection(s, f, u0, sigma, v0, t0, t1);
  const auto& arc = static_cast<const CArc2d&>(d);
  double r = arc.Radius();
  V2 centre = arc.CenterPt();
  double rho;
  if (byAngle) {
    const auto& cone = static_cast<const CBevel&>(s);
    rho = r - arc.ClockSign() * v0 * std::tan(cone.GetSlopeAngle());
    f = rho / r;
  } else {
    centre = centre * f;
    rho = r * f;
  }
  if (!(std::fabs(f) > 1e-12) || !std::isfinite(f)) return nullptr;
  // Angle of the point at t: A + s' t / r, s' = s sigma; the section's arc length is |f| t.
  double angle = arc.GetAngle(u0);
  int sign = arc.ClockSign() * sigma;
  if (f < 0) angle += kPi;
  double k = std::fabs(f);
  V3 origin = s.Place(centre.x, centre.y, v0);
  return CircleImage(origin, s.DirX(), s.DirY(), angle, r * k, sign, t0 * k, t1 * k);
}

// The image of a line of the parameter plane by the surface's straight lines and sections.
CCurve3d* LineImage(const CLine2d& line, const CSurface& s) {
  V2 p = line.Pos(), d = line.Dir();
  double t0 = line.StartT(), t1 = line.EndT();
  if (s.Type() == kSurfaceCylinder || s.Type() == kSurfaceCone) {
    if (std::fabs(d.y) <= 1e-15 && std::fabs(std::fabs(d.x) - 1) <= 1e-15)
      return SectionImage(static_cast<const CSweptSurface&>(s), p.x, d.x > 0 ? 1 : -1, p.y, t0, t1);
  }
  if (IsLinearInV(s) && std::fabs(d.x) <= 1e-15) {
    // A ruling: S(u0, v) is straight in v.
    V3 a = s.GetPoint(p.x, p.y), g = s.GetDerV(p.x, 0) * d.y;
    return StraightImage(a, g, t0, t1);
  }
  return nullptr;
}

// The parameters between which a curve is one smooth piece: the ends t0 and t1, and between
// them the distinct knots of a spline curve (none given for other curves; with more than 4096
// spans, only the ends, so that two pieces a span still fit in the fit's 8192). A spline is
// only C1 or C2 at its knots: a cubic fit of a curve made from it keeps a joint on each, where
// equal pieces straddling them would converge slowly.
std::vector<double> SmoothPieces(double t0, double t1, const std::vector<double>* knots) {
  std::vector<double> breaks{t0};
  if (knots) {
    constexpr size_t kMostPieces = 4096;
    const double gap = 1e-9 * (t1 - t0);
    for (double k : *knots)
      if (k > breaks.back() + gap && k < t1 - gap) breaks.push_back(k);
    if (breaks.size() > kMostPieces) breaks.resize(1);
  }
  breaks.push_back(t1);
  return breaks;
}

// The cubic fit of S(c(t)) with c's parameter.
CCurve3d* FittedImage(const CCurve2d& c, const CSurface& s) {
  double t0 = c.StartT(), t1 = c.EndT();
  if (!(t1 > t0) || !std::isfinite(t1 - t0)) return nullptr;
  CBox3<double> box;
  for (int i = 0; i <= 16; ++i) box.Add(s.GetPoint(c.GetPoint(t0 + (t1 - t0) * i / 16)));
  double tol = EffectiveTolerance(g_DistEpsilon, Scale(box)) / 10;
  int spans = 8;
  const std::vector<double>* knots = nullptr;
  if (c.Type() == kCurve2dNurbs) {
    const auto& n = static_cast<const CNurbsCurve2d&>(c);
    spans = std::max(spans, 2 * (n.CtrlPtCount() - n.Degree()));
    knots = &n.Knots();
  }
  bspline::Spline fit;
  bool ok = geom::FitCubicBetween(
      3,
      [&](double t, double* p, double* dd) {
        V2 q = c.GetPoint(t), q1 = c.GetFirstDer(t);
        V3 a = s.GetPoint(q), g = s.GetDerU(q.x, q.y) * q1.x + s.GetDerV(q.x, q.y) * q1.y;
        p[0] = a.x, p[1] = a.y, p[2] = a.z;
        dd[0] = g.x, dd[1] = g.y, dd[2] = g.z;
      },
      SmoothPieces(t0, t1, knots), tol, spans, geom::DistanceError(3), fit);
  if (!ok) return nullptr;
  std::vector<NurbsCtrlPt3d> pts(fit.Count());
  for (int i = 0; i < fit.Count(); ++i) pts[i] = {fit.Pt(i)[0], fit.Pt(i)[1], fit.Pt(i)[2], 1};
  auto* out = new CNurbsCurve3d(3, pts, fit.knots);
  if (!out->IsDegenerate()) return out;
  out->Free();
  return nullptr;
}

}  // namespace

CCurve3d* CImageCurve3d::CreateImageCurve(const CCurve2d* curve, const CSurface* surface,
                                          bool exact) {
  if (!curve || !surface || curve->IsDegenerate() || surface->IsDegenerate()) return nullptr;
  if (surface->Type() == kSurfacePlane) {
    const auto& plane = static_cast<const CPlane&>(*surface);
    if (curve->Type() == kCurve2dLine && IsOrthonormalPlane(plane)) {
      const auto& line = static_cast<const CLine2d&>(*curve);
      V3 dir = plane.DirU() * line.Dir().x + plane.DirV() * line.Dir().y;
      return new CLine3d(plane.GetPoint(line.Pos()), dir, line.GetRange());
    }
    return new CPlaneCurve3d(plane.Pos(), plane.DirU(), plane.DirV(), curve);
  }
  if (curve->Type() == kCurve2dLine) {
    CCurve3d* exactImage = LineImage(static_cast<const CLine2d&>(*curve), *surface);
    if (exactImage) return exactImage;
  }
  if (exact) return nullptr;
  return FittedImage(*curve, *surface);
}

namespace {

// The largest distance of the surface points of a parameter curve from a space curve, and
// of the ends from the ends; over a bounded window of very long curves (an unbounded line is
// checked near its base point).
double Deviation(const CCurve2d& pc, const CSurface& s, const CCurve3d& c) {
  double worst = std::max((s.GetPoint(pc.StartPoint()) - c.StartPoint()).Length(),
                          (s.GetPoint(pc.EndPoint()) - c.EndPoint()).Length());
  double t0 = pc.StartT(), t1 = pc.EndT();
  if (t1 - t0 > 1e7) {
    double mid = std::clamp(0.0, t0, t1);
    t0 = std::max(t0, mid - 1e3);
    t1 = std::min(t1, mid + 1e3);
    worst = 0;
  }
  for (int i = 0; i <= 16; ++i) {
    V3 p = s.GetPoint(pc.GetPoint(t0 + (t1 - t0) * i / 16));
    double t = c.GetNearestT(p, 0);
    t = std::clamp(t, c.StartT(), c.EndT());
    worst = std::max(worst, (c.GetPoint(t) - p).Length());
  }
  return worst;
}

// The parameter curve of a curve that is straight in (u, v): a circle about the axis of a
// cylinder or cone, a ruling, a helix on a cylinder. From the inversion
// of the start point and the (u, v) direction of the unit start tangent; the caller checks it.
CCurve2d* StraightPreimage(const CSurface& s, const CCurve3d& c, double tol) {
  double u, v;
  if (!s.GetNearestUV(c.StartPoint(), u, v, tol)) return nullptr;
  V3 su = s.GetDerU(u, v), sv = s.GetDerV(u, v), tan = c.StartVt();
  double aa = su * su, ab = su * sv, bb = sv * sv, ga = tan * su, gb = tan * sv;
  double det = aa * bb - ab * ab;
  if (!(det > 1e-24 * aa * bb)) return nullptr;
  V2 d((ga * bb - gb * ab) / det, (gb * aa - ga * ab) / det);
  double k = d.Length();
  if (!(k > 0) || !std::isfinite(k)) return nullptr;
  double len = c.Length();
  return new CLine2d(V2(u, v), d, CInterval<double>(0, len * k));
}

// True where u hardly moves the surface's point (a cone's apex, where every u meets): there the
// point does not tell u.
bool NearSingularU(const CSurface& s, const V2& uv) {
  double du = s.GetDerU(uv.x, uv.y).Length(), dv = s.GetDerV(uv.x, uv.y).Length();
  return !(du > 1e-3 * std::max(1.0, dv));
}

// Table entries at a singular point take their u from the regular entries beside them
// (interpolated between them, extrapolated linearly from the last two at an end), so that a
// curve running into a cone's apex keeps a smooth parameter curve: a copied u would put a kink
// there that no cubic fit resolves. True when some entry was singular.
bool FillSingularU(const CSurface& s, std::vector<V2>& table) {
  const int n = static_cast<int>(table.size());
  std::vector<bool> bad(n);
  bool any = false, regular = false;
  for (int i = 0; i < n; ++i) {
    bad[i] = NearSingularU(s, table[i]);
    any = any || bad[i];
    regular = regular || !bad[i];
  }
  if (!any || !regular) return any;
  for (int i = 0; i < n; ++i) {
    if (!bad[i]) continue;
    int j = i;
    while (j < n && bad[j]) ++j;  // the run [i, j) of singular entries
    for (int k = i; k < j; ++k) {
      if (i > 0 && j < n) {
        table[k].x = table[i - 1].x + (table[j].x - table[i - 1].x) * (k - i + 1) / (j - i + 1);
      } else if (i == 0 && j + 1 < n) {
        table[k].x = table[j].x + (table[j].x - table[j + 1].x) * (j - k);
      } else if (j == n && i >= 2) {
        table[k].x = table[i - 1].x + (table[i - 1].x - table[i - 2].x) * (k - i + 1);
      } else {
        table[k].x = i > 0 ? table[i - 1].x : table[j].x;
      }
    }
    i = j;
  }
  return true;
}

// Fitted parameter curve: a table of point inversions along the curve, continued across the
// seams of closed directions, refined at each fit sample from the nearest table entry.
CCurve2d* FittedPreimage(const CSurface& s, const CCurve3d& c, double tol) {
  double t0 = c.StartT(), t1 = c.EndT();
  if (!(t1 > t0) || !std::isfinite(t1 - t0)) return nullptr;
  constexpr int kTable = 256;
  std::vector<V2> table(kTable + 1);
  double periodU = s.IsClosedU() ? s.EndU() - s.StartU() : 0;
  double periodV = s.IsClosedV() ? s.EndV() - s.StartV() : 0;
  double speed = 0;
  for (int i = 0; i <= kTable; ++i) {
    double u, v;
    if (!s.GetNearestUV(c.GetPoint(t0 + (t1 - t0) * i / kTable), u, v, tol)) return nullptr;
    if (i > 0) {
      if (periodU > 0) u += periodU * std::round((table[i - 1].x - u) / periodU);
      if (periodV > 0) v += periodV * std::round((table[i - 1].y - v) / periodV);
    }
    table[i] = {u, v};
    speed = std::max({speed, s.GetDerU(u, v).Length(), s.GetDerV(u, v).Length()});
  }
  bool singular = FillSingularU(s, table);
  // Bring the whole curve into the surface's turn (its middle within the range).
  V2 mid = table[kTable / 2];
  V2 shift(periodU > 0 ? periodU * std::round((s.GetRangeU().Middle() - mid.x) / periodU) : 0,
           periodV > 0 ? periodV * std::round((s.GetRangeV().Middle() - mid.y) / periodV) : 0);
  for (V2& q : table) q += shift;
  if (!(speed > 0)) return nullptr;
  CBox2<double> unbounded({-1e100, -1e100}, {1e100, 1e100});
  auto invert = [&](double t, V2& uv, V2& duv) {
    double f = std::clamp((t - t0) / (t1 - t0) * kTable, 0.0, double(kTable));
    int i = std::min(static_cast<int>(f), kTable - 1);
    uv = table[i] + (table[i + 1] - table[i]) * (f - i);
    if (singular && (NearSingularU(s, table[i]) || NearSingularU(s, table[i + 1]))) {
      // Next to the singular point neither a refinement nor the Jacobian can tell u: the
      // table, continued through the point, can.
      duv = (table[i + 1] - table[i]) * (kTable / (t1 - t0));
      return;
    }
    V3 p = c.GetPoint(t);
    double step = (table[i + 1] - table[i]).Length() + 1e-9;
    geom::RefineUV(s, p, uv.x, uv.y, unbounded, step, step);
    V3 su = s.GetDerU(uv.x, uv.y), sv = s.GetDerV(uv.x, uv.y), g = c.GetFirstDer(t);
    double aa = su * su, ab = su * sv, bb = sv * sv, det = aa * bb - ab * ab;
    duv = det > 0 ? V2(((g * su) * bb - (g * sv) * ab) / det, ((g * sv) * aa - (g * su) * ab) / det)
                  : V2(0, 0);
  };
  bspline::Spline fit;
  geom::CurveSampler sample = [&](double t, double* p, double* d) {
    V2 uv, duv;
    invert(t, uv, duv);
    p[0] = uv.x, p[1] = uv.y;
    d[0] = duv.x, d[1] = duv.y;
  };
  // A curve through a singular point is judged in space: the distance between the surface
  // points of the fit and of the inversion; otherwise in (u, v), scaled by the surface's speed.
  geom::FitError onSurface = [&](double, const double* a, const double* b) {
    return (s.GetPoint(a[0], a[1]) - s.GetPoint(b[0], b[1])).Length();
  };
  const std::vector<double> breaks = SmoothPieces(
      t0, t1, c.Type() == kCurve3dNurbs ? &static_cast<const CNurbsCurve3d&>(c).Knots() : nullptr);
  bool ok = singular ? geom::FitCubicBetween(2, sample, breaks, tol / 2, 8, onSurface, fit)
                     : geom::FitCubicBetween(2, sample, breaks, tol / (2 * speed), 8,
                                             geom::DistanceError(2), fit);
  if (!ok) return nullptr;
  std::vector<NurbsCtrlPt2d> pts(fit.Count());
  for (int i = 0; i < fit.Count(); ++i) pts[i] = {fit.Pt(i)[0], fit.Pt(i)[1], 1};
  auto* out = new CNurbsCurve2d(3, pts, fit.knots);
  if (!out->IsDegenerate()) return out;
  out->Free();
  return nullptr;
}

// Curves whose parameter curve may be straight: lines, circles and helices.
bool MayBeStraight(const CCurve3d& c) {
  if (c.Type() == kCurve3dLine || c.Type() == kCurve3dArc || c.Type() == kCurve3dSpiral)
    return true;
  if (c.Type() == kCurve3dPlaneCurve) {
    int base = static_cast<const CPlaneCurve3d&>(c).GetCurve2d()->Type();
    return base == kCurve2dArc || base == kCurve2dLine;
  }
  return false;
}

}  // namespace

CCurve2d* CPreimageCurve2d::CreatePreimageCurve(const CSurface* surface, const CCurve3d* curve,
                                                double tol) {
  if (!surface || !curve || curve->IsDegenerate() || surface->IsDegenerate()) return nullptr;
  double eps = EffectiveTolerance(tol, Scale(curve->Box()));
  // Slack for the rounding of the checks themselves.
  double accept = eps * (1 + 1e-9) + 1e-12 * Scale(curve->Box());
  auto keep = [&](CCurve2d* pc) -> CCurve2d* {
    if (!pc) return nullptr;
    if (Deviation(*pc, *surface, *curve) <= accept) return pc;
    pc->Free();
    return nullptr;
  };
  if (surface->Type() == kSurfacePlane) {
    // The orthogonal projection is the preimage of a curve lying in the plane: exact and
    // type-preserving (lines, arcs, ellipses, NURBS).
    CCurve2d* pc = keep(curve->ProjectToPlane(static_cast<const CPlane*>(surface)));
    if (pc) return pc;
  } else if (MayBeStraight(*curve)) {
    CCurve2d* pc = keep(StraightPreimage(*surface, *curve, eps));
    if (pc) return pc;
  }
  return keep(FittedPreimage(*surface, *curve, eps));
}

}  // namespace ormo
