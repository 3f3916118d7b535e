#pragma once

// Helpers shared by the space-curve classes. Private to the kernel.
#include <limits>

#include "ormo/kernel/curve3d.h"

namespace ormo::geom {

// A copy of the curve scaled by k about the origin of its plane (parameters scale with lengths);
// null when the curve refuses the scaling.
CCurve2d* ScaledCopy(const CCurve2d& curve, double k);

// The plane given, or the plane z = 0 (axes X and Y) for null.
const CPlane& PlaneOrXY(const CPlane* plane);

// The parameter reached by going length (mm, >= 0) along the curve from t, forwards or
// backwards, evaluating beyond the range where needed: StepForArcLength on the curve's Length.
// maxStep bounds the parameter step (see StepForArcLength).
double ParamAtLength(const CCurve3d& c, double t, double length, bool forward,
                     double maxStep = std::numeric_limits<double>::infinity());

// The nearest-parameter search of the curves without a closed form: the range extended by the
// curve's own length on each side, sampled and refined by Newton; an answer within the range
// wins over an equally near one in the extensions (a curve that turns may pass a point twice).
double NearestParamExtended(const CCurve3d& c, const CVec3<double>& p);

}  // namespace ormo::geom
