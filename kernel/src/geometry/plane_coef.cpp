/*
 * Evaluates a plane equation at a point, sorts points by side, and fits a plane to a point list by
 * least squares. The fit orients its normal by the order of the points. It then measures its own
 * error with the same evaluation that the side test uses.
 */
#include "ormo/kernel/plane_coef.h"

#include <algorithm>
#include <cmath>

#include "geometry/geom3d_util.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

double CPlaneCoef::SideOfPlane(const CPlaneCoef& coefs, const CVec3<double>& p, double) {
  return coefs.a * p.x + coefs.b * p.y + coefs.c * p.z + coefs.d;
}

PlaneSide CPlaneCoef::Side(const CPlaneCoef& coefs, const CVec3<double>& p, double tol) {
  double s = SideOfPlane(coefs, p, tol);
  double t = EffectiveTolerance(tol, s);
  if (s > t) return PlaneSide::Positive;
  // A NaN value fails both comparisons and so comes out as On.
  if (s < -t) return PlaneSide::Negative;
  return PlaneSide::On;
}

CPlaneCoef CPlaneCoef::CalPlaneCoef(const CVec3<double>* points, int count, double& maxDeviation) {
  maxDeviation = 0;
  if (!points || count < 3) return {};
  CVec3<double> centroid;
  for (int i = 0; i < count; ++i) centroid += points[i];
  centroid = centroid / double(count);
  double m[3][3] = {};
  double scale = 0;
  for (int i = 0; i < count; ++i) {
    CVec3<double> d = points[i] - centroid;
    double e[3] = {d.x, d.y, d.z};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] += e[r] * e[c];
    scale = std::max(scale, d.Length());
  }
  // Coincident points leave scale at 0. So do NaN coordinates, because std::max(scale, NaN) keeps
  // scale. A failed fit also leaves maxDeviation at 0, so that value alone does not show success.
  if (!(scale > 0) || !std::isfinite(scale)) return {};
  double values[3];
  CVec3<double> vectors[3];
  geom::SymmetricEigen3(m, values, vectors);
  // Relies on SymmetricEigen3 putting the direction of least spread first.
  CVec3<double> n = vectors[0];
  if (!(n.Length() > 0)) return {};
  // Newell's normal of the points in order decides the orientation.
  CVec3<double> newell;
  for (int i = 0; i < count; ++i)
    newell += (points[i] - centroid) ^ (points[(i + 1) % count] - centroid);
  double turn = newell * n;
  // turn is twice the signed area, hence the scale squared: a unit square gives 2 or -2.
  if (std::fabs(turn) > 1e-12 * scale * scale) {
    if (turn < 0) n = -n;
  } else {
    // Without a usable turn, as for collinear points, the largest component is made positive: (0,
    // -0.8, 0.6) flips.
    double comps[3] = {n.x, n.y, n.z};
    int big = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(comps[i]) > std::fabs(comps[big])) big = i;
    if (comps[big] < 0) n = -n;
  }
  CPlaneCoef r{n.x, n.y, n.z, -(n * centroid)};
  for (int i = 0; i < count; ++i)
    maxDeviation = std::max(maxDeviation, std::fabs(SideOfPlane(r, points[i], 0)));
  return r;
}

}  // namespace ormo
