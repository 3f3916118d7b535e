// How far the image of a coedge's pcurve strays from its edge's curve, measured the way the
// validity check and the tolerance computation measure it, with a short cut for the usual case
// of an image that lies on the edge.
#include <algorithm>
#include <cmath>

#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/ruled_surface.h"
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
double LocalDistance(const CCurve3d& c, const V3& p, double guess, double enough) {
  const double lo = c.StartT(), hi = c.EndT();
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

}  // namespace

bool IsStraightImage(const CSurface& surface, const CCurve2d& pcurve) {
  auto line = dynamic_cast<const CLine2d*>(&pcurve);
  if (!line) return false;
  // A plane, and a cylinder over a line, are affine in (u, v).
  if (surface.Type() == kSurfacePlane) return true;
  auto cylinder = dynamic_cast<const CCylinder*>(&surface);
  if (cylinder && cylinder->GetDirectrix()->Type() == kCurve2dLine) return true;
  // Cylinders, cones and ruled surfaces are affine in v along each of their rulings.
  return line->Dir().x == 0 &&
         (cylinder || dynamic_cast<const CBevel*>(&surface) ||
          dynamic_cast<const CRuledSurface*>(&surface));
}

bool IsStraightCoedge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve) {
  return curve.Type() == kCurve3dLine && IsStraightImage(surface, pcurve);
}

double NearestDistance(const CCurve3d& curve, const CVec3<double>& p, double tol, double* at) {
  double t = curve.GetNearestT(p, tol);
  if (!std::isfinite(t)) t = curve.StartT();
  t = std::clamp(t, curve.StartT(), curve.EndT());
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
