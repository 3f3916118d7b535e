// Curves that turn about an axis at affine rates: arcs, planar spirals, helices and the spirals in
// space, as edges and as the images of pcurves on planes, cylinders, cones, helicoids and ruled
// surfaces. Two
// such curves about one axis are compared through their radius, angle and height, which are
// affine in the parameter, so that their distance is bounded by what happens at the ends.
#include <algorithm>
#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "topology/brep_internal.h"

namespace ormo::brep {

namespace {

using V3 = CVec3<double>;
using V2 = CVec2<double>;

// How far from unit and orthogonal the axes of a frame may be (their error is bounded in).
constexpr double kFrameSlack = 1e-12;

// An affine function a + b t.
struct Affine {
  double a = 0;
  double b = 0;
  double operator()(double t) const { return a + b * t; }
  // f(s) with s = c + d t.
  Affine Of(double c, double d) const { return {a + b * c, b * d}; }
};

// C + rho(t) (cos th(t) A + sin th(t) B) + h(t) N, with A, B unit and orthogonal.
struct TurnForm {
  V3 C, A, B, N;
  Affine rho, th, h;
};

// Unit and orthogonal within the slack (squared lengths within twice of it of 1).
bool Orthonormal(const V3& a, const V3& b) {
  return std::fabs(a * a - 1) <= 2 * kFrameSlack && std::fabs(b * b - 1) <= 2 * kFrameSlack &&
         std::fabs(a * b) <= kFrameSlack;
}

// |v| <= |v.x| + |v.y| + |v.z|: a bound without a root.
double Norm1(const V3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

// The 2-D axes of a frame placed in space.
V3 Lift(const V3& X, const V3& Y, const V2& v) { return X * v.x + Y * v.y; }

// A planar arc or spiral c (over its parameter) placed on the plane (O, X, Y); N is X x Y.
bool PlacedForm(const V3& O, const V3& X, const V3& Y, const CCurve2d& c, TurnForm& f) {
  if (!Orthonormal(X, Y)) return false;
  f.N = X ^ Y;
  if (auto arc = As<CArc2d>(c, kCurve2dArc)) {
    CArc2d::Arc2dStru s = arc->GetArc2dStru();
    if (!(s.radius > 0)) return false;
    f.C = O + Lift(X, Y, s.centre);
    f.A = X;
    f.B = Y;
    f.rho = {s.radius, 0};
    f.th = {s.refAngle, s.sense / s.radius};
    f.h = {0, 0};
    return true;
  }
  if (auto spiral = As<CSpiralLine2d>(c, kCurve2dSpiral)) {
    CSpiralLine2d::SpiralLine2dStru s = spiral->GetSpiralLine2dStru();
    if (!(s.startRadius > 0)) return false;
    f.C = O + Lift(X, Y, s.centre);
    f.A = Lift(X, Y, s.xAxis);
    f.B = Lift(X, Y, s.yAxis);
    if (!Orthonormal(f.A, f.B)) return false;
    f.rho = {s.startRadius, s.growth};
    f.th = {0, s.direction / s.startRadius};
    f.h = {0, 0};
    return true;
  }
  return false;
}

bool EdgeForm(const CCurve3d& curve, TurnForm& f) {
  const CPlaneCurve3d* placed = As<CPlaneCurve3d>(curve, kCurve3dPlaneCurve);
  if (!placed) placed = As<CPlaneCurve3d>(curve, kCurve3dArc);
  if (placed)
    return PlacedForm(placed->Origin(), placed->XAxis(), placed->YAxis(), *placed->GetCurve2d(), f);
  if (auto spiral = As<CSpiralLine>(curve, kCurve3dSpiral)) {
    CSpiralLine::SpiralLineStru s = spiral->GetSpiralLineStru();
    if (!(s.radius > 0) || !Orthonormal(s.frame.X, s.frame.Y)) return false;
    f.C = s.frame.origin;
    f.A = s.frame.X;
    f.B = s.frame.Y;
    f.N = s.frame.Z;
    f.rho = {s.radius, s.radiusRate};
    f.th = {0, s.sign / s.radius};
    f.h = {0, s.rise};
    return true;
  }
  return false;
}

// The frame axes of a swept surface.
void SweptFrame(const CSweptSurface& s, TurnForm& f) {
  f.A = s.DirX();
  f.B = s.DirY();
  f.N = s.DirZ();
}

// The image of a line pcurve (u, v)(t) on a cylinder over an arc or a spiral, a cone of the
// angle form over an arc or a right circular cone, or a helicoid over a line profile.
bool SweptLineForm(const CSurface& surface, const Affine& u, const Affine& v, TurnForm& f) {
  auto helicoid = As<CHelicoid>(surface, kSurfaceHelicoid);
  auto cylinder = As<CCylinder>(surface, kSurfaceCylinder);
  auto cone = As<CBevel>(surface, kSurfaceCone);
  const CSweptSurface* swept = helicoid   ? static_cast<const CSweptSurface*>(helicoid)
                               : cylinder ? static_cast<const CSweptSurface*>(cylinder)
                                          : cone;
  if (!swept || !Orthonormal(swept->DirX(), swept->DirY())) return false;
  const CCurve2d& d = *swept->GetDirectrix();
  auto arc = As<CArc2d>(d, kCurve2dArc);
  CArc2d::Arc2dStru a = arc ? arc->GetArc2dStru() : CArc2d::Arc2dStru();
  if (arc && !(a.radius > 0)) return false;
  if (helicoid) {
    // (r0 + g v + q(u).x) turned by s v / r0, at height rise v + q(u).y.
    auto profile = As<CLine2d>(d, kCurve2dLine);
    double r0 = helicoid->Radius();
    if (!profile || !(r0 > 0)) return false;
    V2 p = profile->Pos(), w = profile->Dir();
    f.C = swept->Origin();
    SweptFrame(*swept, f);
    Affine qx = Affine{p.x, w.x}.Of(u.a, u.b), qy = Affine{p.y, w.y}.Of(u.a, u.b);
    f.rho = {r0 + helicoid->RadiusCoef() * v.a + qx.a, helicoid->RadiusCoef() * v.b + qx.b};
    f.th = {helicoid->ClockSign() * v.a / r0, helicoid->ClockSign() * v.b / r0};
    f.h = {helicoid->Rise() * v.a + qy.a, helicoid->Rise() * v.b + qy.b};
    return true;
  }
  if (cylinder) {
    f.h = v;
    if (arc) {
      f.C = swept->Origin() + Lift(swept->DirX(), swept->DirY(), a.centre);
      SweptFrame(*swept, f);
      f.rho = {a.radius, 0};
      f.th = Affine{a.refAngle, a.sense / a.radius}.Of(u.a, u.b);
      return true;
    }
    TurnForm plan;
    if (!PlacedForm(swept->Origin(), swept->DirX(), swept->DirY(), d, plan)) return false;
    f = plan;
    f.N = swept->DirZ();
    f.rho = plan.rho.Of(u.a, u.b);
    f.th = plan.th.Of(u.a, u.b);
    f.h = v;
    return true;
  }
  if (!cone || !arc) return false;
  SweptFrame(*swept, f);
  f.th = Affine{a.refAngle, a.sense / a.radius}.Of(u.a, u.b);
  f.h = v;
  if (cone->IsAngleForm()) {
    // The base arc moved along its left normal, -sense times the radial direction.
    double k = std::tan(cone->GetSlopeAngle());
    if (!std::isfinite(k)) return false;
    f.C = swept->Origin() + Lift(swept->DirX(), swept->DirY(), a.centre);
    f.rho = {a.radius - a.sense * k * v.a, -a.sense * k * v.b};
    return true;
  }
  // The apex form shrinks the base towards the frame's origin: about the axis only for an arc
  // centred there.
  double height = cone->GetHeight();
  if (!(a.centre == V2(0, 0)) || !std::isfinite(height) || height == 0) return false;
  f.C = swept->Origin();
  f.rho = {a.radius * (1 - v.a / height), -a.radius * v.b / height};
  return true;
}

// A line of constant v = 0 or 1 on a ruled surface: its first curve at u, or its second at
// tau(u) (affine).
bool RuledLineForm(const CRuledSurface& ruled, const Affine& u, const Affine& v, TurnForm& f) {
  if (v.b != 0 || (v.a != 0 && v.a != 1)) return false;
  const CCurve3d* c = v.a == 0 ? ruled.Curve1() : ruled.Curve2();
  if (!c || !EdgeForm(*c, f)) return false;
  Affine tau = v.a == 0 ? Affine{0, 1} : Affine{ruled.Tau(0), ruled.Tau(1) - ruled.Tau(0)};
  Affine s = tau.Of(u.a, u.b);
  f.rho = f.rho.Of(s.a, s.b);
  f.th = f.th.Of(s.a, s.b);
  f.h = f.h.Of(s.a, s.b);
  return true;
}

bool ImageForm(const CSurface& surface, const CCurve2d& pcurve, TurnForm& f) {
  if (auto plane = As<CPlane>(surface, kSurfacePlane))
    return PlacedForm(plane->GetPoint(0, 0), plane->GetDerU(0, 0), plane->GetDerV(0, 0), pcurve, f);
  auto line = As<CLine2d>(pcurve, kCurve2dLine);
  if (!line) return false;
  Affine u{line->Pos().x, line->Dir().x}, v{line->Pos().y, line->Dir().y};
  if (auto ruled = As<CRuledSurface>(surface, kSurfaceRuled)) return RuledLineForm(*ruled, u, v, f);
  return SweptLineForm(surface, u, v, f);
}

// How far I(t) may lie from E(sigma(t)) over [t0, t1], sigma affine, when the two turn about
// one axis: E's centre lies off I's axis by `off`; E's angles, in I's axes, are g + eps th_E
// (eps -1 where E turns the other way); then
//   |I - E| <= off + |rho_I - rho_E| + |rho_E| |th_I - th_E| + |h_I - h_E| |N| + frame misfits,
// and the radii, angle differences and height differences, affine in t, are largest at an end.
bool FormsBound(const TurnForm& I, double t0, double t1, const TurnForm& given, const Affine& sigma,
                double& bound) {
  // E's axis turned to I's side when it points the other way: the same points, with B, N, the
  // angle and the height negated.
  TurnForm E = given;
  if (I.N * E.N < 0) {
    E.B = E.B * -1.0;
    E.N = E.N * -1.0;
    E.th = {-E.th.a, -E.th.b};
    E.h = {-E.h.a, -E.h.b};
  }
  double nn = I.N * I.N;
  V3 across = I.N ^ E.N;
  if (!(nn > 0) || !(across * across <= kFrameSlack * kFrameSlack * nn) || !(I.N * E.N > 0))
    return false;
  // A_E = cos g A_I + sin g B_I, and B_E turned from it the same way (eps 1) or the other.
  double c = E.A * I.A, s = E.A * I.B, cs = std::sqrt(c * c + s * s);
  if (!(cs > 0.5)) return false;
  c /= cs;
  s /= cs;
  double g = std::atan2(s, c);
  V3 ideal = I.A * c + I.B * s;
  V3 turned = I.A * -s + I.B * c;
  double hand = E.B * turned;
  if (!(std::fabs(std::fabs(hand) - 1) <= 1e-9)) return false;
  double eps = hand > 0 ? 1 : -1;
  double misfit = Norm1(E.A - ideal) + Norm1(E.B - turned * eps);
  // E's centre: `along` up I's axis and `off` beside it; E's axis: scale times I's, plus a rest.
  V3 D = E.C - I.C;
  double along = (D * I.N) / nn;
  double off = Norm1(D - I.N * along);
  double scale = (E.N * I.N) / nn;
  double rest = Norm1(E.N - I.N * scale);
  Affine rhoE = E.rho.Of(sigma.a, sigma.b);
  Affine thE = E.th.Of(sigma.a, sigma.b);
  Affine th = {g + eps * thE.a, eps * thE.b};
  Affine hE = E.h.Of(sigma.a, sigma.b);
  Affine h = {along + scale * hE.a, scale * hE.b};
  double wind = 2 * kPi * std::round((I.th(t0) - th(t0)) / (2 * kPi));
  double dRho = 0, dTh = 0, dH = 0, radius = 0, height = 0;
  for (double t : {t0, t1}) {
    dRho = std::max(dRho, std::fabs(I.rho(t) - rhoE(t)));
    dTh = std::max(dTh, std::fabs(I.th(t) - th(t) - wind));
    dH = std::max(dH, std::fabs(I.h(t) - h(t)));
    radius = std::max({radius, std::fabs(rhoE(t)), std::fabs(I.rho(t))});
    height = std::max({height, std::fabs(hE(t)), std::fabs(I.h(t))});
  }
  double size =
      std::max({1.0, radius, height, std::fabs(I.C.x), std::fabs(I.C.y), std::fabs(I.C.z)});
  bound = off + dRho + radius * (dTh + misfit) + dH * std::sqrt(nn) + height * rest + 1e-13 * size;
  return std::isfinite(bound);
}

}  // namespace

bool TurnsOnEdge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve,
                 bool sameDir, double& bound) {
  TurnForm image, edge;
  if (!ImageForm(surface, pcurve, image) || !EdgeForm(curve, edge)) return false;
  double t0 = pcurve.StartT(), t1 = pcurve.EndT(), s0 = curve.StartT(), s1 = curve.EndT();
  if (!(t1 > t0)) return false;
  // sigma(t0) and sigma(t1) are the edge ends the coedge meets first and last.
  double a = sameDir ? s0 : s1, b = sameDir ? s1 : s0;
  Affine sigma{a - (b - a) / (t1 - t0) * t0, (b - a) / (t1 - t0)};
  return FormsBound(image, t0, t1, edge, sigma, bound);
}

}  // namespace ormo::brep
