#include "geometry/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ormo::geom {

std::vector<double> UniformKnots(int p, int n, double a, double b) {
  std::vector<double> k(static_cast<size_t>(std::max(n + p + 1, 0)));
  int spans = std::max(n - p, 1);
  for (int i = 0; i < n + p + 1; ++i) {
    int j = std::clamp(i - p, 0, spans);
    k[i] = j == spans ? b : a + (b - a) * j / spans;
  }
  return k;
}

bool FitCubic(int dim, const CurveSampler& curve, double t0, double t1, double tol, int minSpans,
              bspline::Spline& out) {
  if (dim < 1 || dim > 4 || !(t1 > t0) || !std::isfinite(t1 - t0) || !(tol > 0)) return false;
  double p[4], d[4], q[4];
  for (int n = std::max(minSpans, 1); n <= 8192; n *= 2) {
    std::vector<double> u(n + 1), pts, ders;
    pts.reserve((n + 1) * dim);
    ders.reserve((n + 1) * dim);
    for (int i = 0; i <= n; ++i) {
      u[i] = i == n ? t1 : t0 + (t1 - t0) * i / n;
      curve(u[i], p, d);
      pts.insert(pts.end(), p, p + dim);
      ders.insert(ders.end(), d, d + dim);
    }
    bspline::Spline s;
    if (!bspline::HermiteCubic(dim, u, pts, ders, s)) return false;
    double err = 0;
    for (int i = 0; i < n && err <= tol; ++i)
      for (double f : {0.25, 0.5, 0.75}) {
        double t = u[i] + f * (u[i + 1] - u[i]);
        curve(t, p, d);
        bspline::Evaluate(s, t, 0, q);
        double e = 0;
        for (int k = 0; k < dim; ++k) e += (p[k] - q[k]) * (p[k] - q[k]);
        err = std::max(err, std::sqrt(e));
      }
    if (!std::isfinite(err)) return false;
    if (err <= tol) {
      out = s;
      return true;
    }
  }
  return false;
}

}  // namespace ormo::geom
