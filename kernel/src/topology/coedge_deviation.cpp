// How far the image of a coedge's pcurve strays from its edge's curve, measured the way the
// validity check and the tolerance computation measure it, with a short cut for the usual case
// of an image that lies on the edge.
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
#include "ormo/kernel/surface.h"
#include "topology/brep_internal.h"

namespace ormo::brep {

namespace {

using V3 = CVec3<double>;

// Newton steps on (C(t) - p) . C'(t) = 0 from the guess, kept within the range.
constexpr int kLocalSteps = 6;

// The least distance from p to the points of the curve that a few Newton steps from the guess
// visit (all inside the range): never below the distance from p to the curve over its range.
// Returns as soon as a point is within enough.
// A curve whose range runs backwards (bad input, rejected later by the checks) is read over
// the same interval, ends in order, so the clamps always get lo <= hi.
double LocalDistance(const CCurve3d& c, const V3& p, double guess, double enough) {
  const double lo = std::min(c.StartT(), c.EndT()), hi = std::max(c.StartT(), c.EndT());
  double t = std::clamp(guess, lo, hi);
  V3 d = c.GetPoint(t) - p;
  double best = d.Length();
  for (int k = 0; k < kLocalSteps && !(best <= enough); ++k) {
    V3 d1 = c.GetFirstDer(t);
    double g = d * d1;
    double h = d1 * d1 + d * c.GetSecondDer(t);
    if (!(h > 0) || !std::isfinite(g)) break;
    double next = std::clamp(t - g / h, lo, hi);
    if (!(next != t)) break;
    t = next;
    d = c.GetPoint(t) - p;
    double l = d.Length();
    if (!(l < best)) break;
    best = l;
  }
  return std::isfinite(best) ? best : INFINITY;
}

// Whether curves a and b run over one carrier with one parameterisation, b perhaps reversed
// (a's point at t is b's at t, or at -t when flipped): their records agree field for field
// (lines, arcs and spirals; false for other curves).
bool SameCarrier(const CCurve2d& a, const CCurve2d& b, bool& flipped) {
  if (a.Type() != b.Type()) return false;
  if (auto la = As<CLine2d>(a, kCurve2dLine)) {
    auto lb = As<CLine2d>(b, kCurve2dLine);
    if (!lb || !(la->Pos() == lb->Pos())) return false;
    flipped = !(la->Dir() == lb->Dir());
    return !flipped || la->Dir() == -lb->Dir();
  }
  if (auto aa = As<CArc2d>(a, kCurve2dArc)) {
    auto ab = As<CArc2d>(b, kCurve2dArc);
    if (!ab) return false;
    CArc2d::Arc2dStru x = aa->GetArc2dStru(), y = ab->GetArc2dStru();
    if (!(x.centre == y.centre) || x.radius != y.radius || x.refAngle != y.refAngle) return false;
    flipped = x.sense != y.sense;
    return true;
  }
  if (auto sa = As<CSpiralLine2d>(a, kCurve2dSpiral)) {
    auto sb = As<CSpiralLine2d>(b, kCurve2dSpiral);
    if (!sb) return false;
    CSpiralLine2d::SpiralLine2dStru x = sa->GetSpiralLine2dStru(), y = sb->GetSpiralLine2dStru();
    if (!(x.centre == y.centre) || !(x.xAxis == y.xAxis) || !(x.yAxis == y.yAxis) ||
        x.startRadius != y.startRadius)
      return false;
    flipped = x.direction != y.direction;
    return flipped ? x.growth == -y.growth : x.growth == y.growth;
  }
  return false;
}

// Whether the parameters [lo, hi] of a curve on b's carrier (negated when flipped) lie within
// b's range.
bool WithinRange(double lo, double hi, bool flipped, const CCurve2d& b) {
  if (flipped) {
    double t = lo;
    lo = -hi;
    hi = -t;
  }
  return lo >= b.StartT() && hi <= b.EndT();
}

// How far from its origin a line, arc or spiral of SameCarrier reaches over its range (for
// the rounding of sums of that size), read from its record.
double Reach(const CCurve2d& c) {
  double t = std::max(std::fabs(c.StartT()), std::fabs(c.EndT()));
  if (auto line = As<CLine2d>(c, kCurve2dLine)) return line->Pos().Length() + t;
  if (auto arc = As<CArc2d>(c, kCurve2dArc)) return arc->CenterPt().Length() + arc->Radius();
  if (auto spiral = As<CSpiralLine2d>(c, kCurve2dSpiral)) {
    CSpiralLine2d::SpiralLine2dStru s = spiral->GetSpiralLine2dStru();
    return s.centre.Length() + std::fabs(s.startRadius) + std::fabs(s.growth) * t;
  }
  return 0;
}

}  // namespace

bool ImageOnEdge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve,
                 double& bound) {
  const CPlaneCurve3d* edge = As<CPlaneCurve3d>(curve, kCurve3dPlaneCurve);
  if (!edge) edge = As<CPlaneCurve3d>(curve, kCurve3dArc);
  if (!edge) return false;
  const CCurve2d& base = *edge->GetCurve2d();
  bool flipped = false;
  // A pcurve on a plane placed as the edge's base curve is: the same formula, point for point.
  if (auto plane = As<CPlane>(surface, kSurfacePlane)) {
    if (!(plane->GetPoint(0, 0) == edge->Origin()) || !(plane->GetDerU(0, 0) == edge->XAxis()) ||
        !(plane->GetDerV(0, 0) == edge->YAxis()) || !SameCarrier(pcurve, base, flipped) ||
        !WithinRange(pcurve.StartT(), pcurve.EndT(), flipped, base))
      return false;
    bound = 1e-14 * (1 + edge->Origin().Length() + Reach(base));
    return true;
  }
  // A line of constant v on a cylinder is its directrix at that height: the edge's base curve
  // on the plane of the cylinder's X and Y through that height.
  auto cylinder = As<CCylinder>(surface, kSurfaceCylinder);
  auto line = As<CLine2d>(pcurve, kCurve2dLine);
  if (!cylinder || !line || line->Dir().y != 0 || std::fabs(line->Dir().x) != 1) return false;
  const CCurve2d& directrix = *cylinder->GetDirectrix();
  double u0 = line->GetPoint(line->StartT()).x, u1 = line->GetPoint(line->EndT()).x;
  V3 origin = cylinder->Origin() + cylinder->DirZ() * line->Pos().y;
  if (!(cylinder->DirX() == edge->XAxis()) || !(cylinder->DirY() == edge->YAxis()) ||
      !SameCarrier(directrix, base, flipped) ||
      !WithinRange(std::min(u0, u1), std::max(u0, u1), flipped, base))
    return false;
  bound = (origin - edge->Origin()).Length() +
          1e-14 * (1 + origin.Length() + edge->Origin().Length() + Reach(base));
  return std::isfinite(bound);
}

bool IsStraightImage(const CSurface& surface, const CCurve2d& pcurve) {
  auto line = As<CLine2d>(pcurve, kCurve2dLine);
  if (!line) return false;
  // A plane, and a cylinder over a line, are affine in (u, v).
  if (surface.Type() == kSurfacePlane) return true;
  auto cylinder = As<CCylinder>(surface, kSurfaceCylinder);
  if (cylinder && cylinder->GetDirectrix()->Type() == kCurve2dLine) return true;
  // Cylinders, cones and ruled surfaces are affine in v along each of their rulings; a helicoid
  // over a line profile is affine in u at each v.
  if (line->Dir().x == 0 &&
      (cylinder || As<CBevel>(surface, kSurfaceCone) || As<CRuledSurface>(surface, kSurfaceRuled)))
    return true;
  auto helicoid = As<CHelicoid>(surface, kSurfaceHelicoid);
  return line->Dir().y == 0 && helicoid && helicoid->GetProfile()->Type() == kCurve2dLine;
}

bool IsStraightCoedge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve) {
  return curve.Type() == kCurve3dLine && IsStraightImage(surface, pcurve);
}

double NearestDistance(const CCurve3d& curve, const CVec3<double>& p, double tol, double* at) {
  double t = curve.GetNearestT(p, tol);
  if (!std::isfinite(t)) t = curve.StartT();
  const double lo = std::min(curve.StartT(), curve.EndT());
  t = std::clamp(t, lo, std::max(curve.StartT(), curve.EndT()));
  if (at) *at = t;
  return (curve.GetPoint(t) - p).Length();
}

double SampleDistance(const CCurve3d& curve, const CVec3<double>& p, double share, bool sameDir,
                      double tol, double enough) {
  double lo = curve.StartT(), hi = curve.EndT();
  double guess = sameDir ? lo + (hi - lo) * share : hi - (hi - lo) * share;
  double local = LocalDistance(curve, p, guess, enough);
  if (local <= enough) return local;
  return NearestDistance(curve, p, tol, nullptr);
}

}  // namespace ormo::brep
