/*
 * Classifies points against a plane and fits a least-squares plane to a point list. The fit sums
 * the products of the offsets from the centroid into a 3x3 matrix, whose eigenvector of smallest
 * eigenvalue is the direction of least spread, hence the normal. The order of the points then
 * picks the normal's sign.
 */
#include "ormo/kernel/plane_coef.h"

#include <algorithm>
#include <cmath>

#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// Eigenvector of the smallest eigenvalue of a symmetric 3x3 matrix, by cyclic Jacobi rotations
// (at most 50 sweeps; a 3x3 matrix converges in a handful).
CVec3<double> SmallestEigenvector(double m[3][3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
    double diag = m[0][0] * m[0][0] + m[1][1] * m[1][1] + m[2][2] * m[2][2];
    if (off <= 1e-30 * diag || off == 0) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (m[p][q] == 0) continue;
        double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
        // The smaller root for tan of the angle, at most 45 degrees, which makes m[p][q] zero.
        // Theta 0 must count as positive, or no turn would happen: diagonal 2, 2 with off-diagonal
        // 1 gives t = 1 and eigenvalues 1 and 3.
        double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 3; ++k) {  // m = J^T m J
          double mkp = m[k][p], mkq = m[k][q];
          m[k][p] = c * mkp - s * mkq;
          m[k][q] = s * mkp + c * mkq;
        }
        for (int k = 0; k < 3; ++k) {
          double mpk = m[p][k], mqk = m[q][k];
          m[p][k] = c * mpk - s * mqk;
          m[q][k] = s * mpk + c * mqk;
        }
        for (int k = 0; k < 3; ++k) {
          double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (m[i][i] < m[best][best]) best = i;
  return {v[0][best], v[1][best], v[2][best]};
}

}  // namespace

// This is a distance only when (a, b, c) has unit length; the tolerance is ignored.
double CPlaneCoef::SideOfPlane(const CPlaneCoef& coefs, const CVec3<double>& p, double) {
  return coefs.a * p.x + coefs.b * p.y + coefs.c * p.z + coefs.d;
}

PlaneSide CPlaneCoef::Side(const CPlaneCoef& coefs, const CVec3<double>& p, double tol) {
  double s = SideOfPlane(coefs, p, tol);
  double t = EffectiveTolerance(tol, s);
  if (s > t) return PlaneSide::Positive;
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
  // Coincident points have no plane. The default result comes with maxDeviation still 0, so a zero
  // deviation alone does not prove a fit.
  if (!(scale > 0) || !std::isfinite(scale)) return {};
  CVec3<double> n = SmallestEigenvector(m);
  double len = n.Length();
  if (!(len > 0)) return {};
  n = n / len;
  // Newell's normal of the points in order decides the orientation.
  CVec3<double> newell;
  // The sum is twice the enclosed area along the normal: a counter-clockwise unit square in XY
  // gives (0, 0, 2), so n = (0, 0, -1) has turn -2 and is flipped.
  for (int i = 0; i < count; ++i)
    newell += (points[i] - centroid) ^ (points[(i + 1) % count] - centroid);
  double turn = newell * n;
  if (std::fabs(turn) > 1e-12 * scale * scale) {
    if (turn < 0) n = -n;
  } else {
    // Collinear or self-cancelling loops have no turning sense; making the largest component
    // positive fixes the sign instead.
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
