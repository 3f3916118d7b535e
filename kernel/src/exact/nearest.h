#pragma once

// Nearest points on curves and surfaces within their parameter ranges: the core of the distance
// enquiries, also used by the intersectors to test curve ends against the other operand.
//
// Lines, arcs and planes are projected in closed form; other curves and surfaces are sampled
// and the best sample is refined by a safeguarded Newton iteration on the derivative of the
// squared distance, which stays inside the bracket of the neighbouring samples.
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/value_types.h"

namespace ormo::dist {

struct Nearest2 {
  double t = 0;
  CVec2<double> point;
  double distance = 0;
};

struct Nearest3 {
  double t = 0;
  CVec3<double> point;
  double distance = 0;
};

struct NearestUV {
  double u = 0;
  double v = 0;
  CVec3<double> point;
  double distance = 0;
};

// False for an empty range, NaN input or a curve that evaluates to NaN.
bool NearestOnCurve(const CCurve2d& curve, const CVec2<double>& q, Nearest2& out);
bool NearestOnCurve(const CCurve3d& curve, const CVec3<double>& q, Nearest3& out);
bool NearestOnSurface(const CSurface& surface, const CVec3<double>& q, NearestUV& out);

// The parameter in [lo, hi] of the point of a parametric curve nearest to q, by sampling and
// refinement; point(t) and der(t) evaluate the curve. Works for 2-D and 3-D vectors.
template <class Vec, class PointFn, class DerFn>
double MinimiseDistance(const PointFn& point, const DerFn& der, double lo, double hi, const Vec& q,
                        int samples);

}  // namespace ormo::dist

#include "exact/nearest_impl.h"
