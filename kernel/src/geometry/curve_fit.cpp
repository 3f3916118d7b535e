/*
 * Replaces exact curves and surfaces, given as callbacks, by cubic splines with the same
 * parameters. Each fit samples values and derivatives at a grid of nodes, builds the Hermite
 * interpolant, measures its deviation between the nodes and doubles the grid until the tolerance
 * is met or a size limit is passed. The curve variants all end in FitCubicBetween; FitBicubic does
 * the same for surfaces and checks itself through EvaluateSurface. The output is written only on
 * success.
 */
#include "geometry/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ormo::geom {

// With p = 3, n = 6 on [0, 3] there are 3 spans, and clamping i - p to 0..3 gives
// 0,0,0,0,1,2,3,3,3,3: each end is repeated p + 1 times.
std::vector<double> UniformKnots(int p, int n, double a, double b) {
  std::vector<double> k(static_cast<size_t>(std::max(n + p + 1, 0)));
  int spans = std::max(n - p, 1);
  for (int i = 0; i < n + p + 1; ++i) {
    int j = std::clamp(i - p, 0, spans);
    // The last value is taken from b itself, so rounding cannot move the end of the range.
    k[i] = j == spans ? b : a + (b - a) * j / spans;
  }
  return k;
}

// The lambda holds its own copy of dim and can outlive this call; the parameter t plays no part in
// a plain distance.
FitError DistanceError(int dim) {
  return [dim](double, const double* p, const double* q) {
    double e = 0;
    for (int k = 0; k < dim; ++k) e += (p[k] - q[k]) * (p[k] - q[k]);
    return std::sqrt(e);
  };
}

bool FitCubic(int dim, const CurveSampler& curve, double t0, double t1, double tol, int minSpans,
              bspline::Spline& out) {
  return FitCubic(dim, curve, t0, t1, tol, minSpans, DistanceError(dim), out);
}

bool FitCubic(int dim, const CurveSampler& curve, double t0, double t1, double tol, int minSpans,
              const FitError& error, bspline::Spline& out) {
  return FitCubicBetween(dim, curve, {t0, t1}, tol, minSpans, error, out);
}

bool FitCubicBetween(int dim, const CurveSampler& curve, const std::vector<double>& breaks,
                     double tol, int minSpans, const FitError& error, bspline::Spline& out) {
  if (dim < 1 || breaks.size() < 2 || !(tol > 0)) return false;
  // Written as a negation so that NaN breaks fail too; the difference test turns away infinite
  // ones.
  for (size_t k = 1; k < breaks.size(); ++k)
    if (!(breaks[k] > breaks[k - 1]) || !std::isfinite(breaks[k] - breaks[k - 1])) return false;
  const int intervals = static_cast<int>(breaks.size()) - 1;
  std::vector<double> pv(dim), dv(dim), qv(dim);
  double *p = pv.data(), *d = dv.data(), *q = qv.data();
  // Pieces per interval: enough for minSpans in all at first, doubled together.
  int per = std::max(1, (std::max(minSpans, 1) + intervals - 1) / intervals);
  // Minimum 10 pieces over 3 intervals gives per = 4, so 12 pieces at first, then 24, 48 and so
  // on. Every round samples anew.
  for (; per * intervals <= 8192; per *= 2) {
    const int n = per * intervals;
    std::vector<double> u(n + 1), pts, ders;
    pts.reserve((n + 1) * dim);
    ders.reserve((n + 1) * dim);
    for (int i = 0; i <= n; ++i) {
      // Node i is step j of interval k. At i = n, k is the index of the last break, which starts
      // no interval, hence the fallback b = a that avoids reading past the end.
      const int k = i / per, j = i % per;
      const double a = breaks[k], b = k + 1 < static_cast<int>(breaks.size()) ? breaks[k + 1] : a;
      u[i] = i == n ? breaks.back() : a + (b - a) * j / per;
      curve(u[i], p, d);
      pts.insert(pts.end(), p, p + dim);
      ders.insert(ders.end(), d, d + dim);
    }
    bspline::Spline s;
    if (!bspline::HermiteCubic(dim, u, pts, ders, s)) return false;
    double err = 0;
    // The scan stops after the first piece over the tolerance, because the whole grid is doubled
    // whatever the later pieces show. On success every piece has been measured.
    for (int i = 0; i < n && err <= tol; ++i)
      for (double f : {0.25, 0.5, 0.75}) {
        double t = u[i] + f * (u[i + 1] - u[i]);
        curve(t, p, d);
        bspline::Evaluate(s, t, 0, q);
        err = std::max(err, error(t, p, q));
      }
    if (!std::isfinite(err)) return false;
    if (err <= tol) {
      out = s;
      return true;
    }
  }
  return false;
}

// Tensor product: only the 4 x 4 control points whose basis functions reach the span of (u, v)
// count, and each is weighted by the product of its two basis values. The points have no weights
// of their own, so no division follows.
void EvaluateSurface(const SurfaceSpline& s, double u, double v, double* p) {
  constexpr int kDegree = 3;
  int su = bspline::FindSpanIn(s.knotsU, kDegree, s.countU, u);
  int sv = bspline::FindSpanIn(s.knotsV, kDegree, s.countV, v);
  double bu[kDegree + 1], bv[kDegree + 1];
  bspline::BasisDerivs(s.knotsU, kDegree, su, u, 0, bu);
  bspline::BasisDerivs(s.knotsV, kDegree, sv, v, 0, bv);
  p[0] = p[1] = p[2] = 0;
  for (int k = 0; k <= kDegree; ++k)
    for (int l = 0; l <= kDegree; ++l) {
      const double* q =
          &s.ctrl[(static_cast<size_t>(su - kDegree + k) * s.countV + (sv - kDegree + l)) * 3];
      double w = bu[k] * bv[l];
      for (int c = 0; c < 3; ++c) p[c] += w * q[c];
    }
}

bool FitBicubic(const SurfaceSampler& surface, double u0, double u1, double v0, double v1,
                double tol, int minSpans, SurfaceSpline& out) {
  if (!(u1 > u0) || !(v1 > v0) || !std::isfinite(u1 - u0) || !std::isfinite(v1 - v0) || !(tol > 0))
    return false;
  constexpr int kMaxSpans = 8192, kMaxPatches = 256 * 256;
  int nu = std::max(minSpans, 1), nv = nu;
  // Testing each count before the product keeps nu * nv within the range of int.
  while (nu <= kMaxSpans && nv <= kMaxSpans && nu * nv <= kMaxPatches) {
    const int nodesU = nu + 1, nodesV = nv + 1, countU = 2 * nodesU, countV = 2 * nodesV;
    // Nodes are computed from the index rather than by adding a step, so rounding does not pile
    // up, and the last one is exactly b.
    auto grid = [](int n, double a, double b) {
      std::vector<double> t(n + 1);
      for (int i = 0; i <= n; ++i) t[i] = i == n ? b : a + (b - a) * i / n;
      return t;
    };
    const std::vector<double> us = grid(nu, u0, u1), vs = grid(nv, v0, v1);
    // Hermite data at the grid nodes: p, du, dv, duv (3 each).
    std::vector<double> data(static_cast<size_t>(nodesU) * nodesV * 12);
    for (int i = 0; i < nodesU; ++i)
      for (int j = 0; j < nodesV; ++j) {
        double* d = &data[(static_cast<size_t>(i) * nodesV + j) * 12];
        surface(us[i], vs[j], d, d + 3, d + 6, d + 9);
      }
    // Control index a of a direction: node and signed offset in units of the span.
    auto node = [](int a, int count) {
      return a == 0 ? 0 : (a == count - 1 ? count / 2 - 1 : a / 2);
    };
    auto offset = [](int a, int count, const std::vector<double>& t) {
      if (a == 0 || a == count - 1) return 0.0;
      int k = a / 2;
      // Odd indices lead out of node k, even ones lead into it.
      return a % 2 == 1 ? (t[k + 1] - t[k]) / 3 : -(t[k] - t[k - 1]) / 3;
    };
    SurfaceSpline s;
    s.countU = countU;
    s.countV = countV;
    s.ctrl.resize(static_cast<size_t>(countU) * countV * 3);
    for (int a = 0; a < countU; ++a)
      for (int b = 0; b < countV; ++b) {
        const double* d =
            &data[(static_cast<size_t>(node(a, countU)) * nodesV + node(b, countV)) * 12];
        double hu = offset(a, countU, us), hv = offset(b, countV, vs);
        double* q = &s.ctrl[(static_cast<size_t>(a) * countV + b) * 3];
        // Bezier form of the Hermite data: a step along each derivative plus the twist times both
        // offsets. Without the twist term the inner control points of a patch would miss the
        // surface's mixed derivative.
        for (int c = 0; c < 3; ++c)
          q[c] = d[c] + hu * d[3 + c] + hv * d[6 + c] + hu * hv * d[9 + c];
      }
    // Fourfold end knots clamp the surface and double inner knots leave it C1. That makes 2 *
    // spans + 6 knots, which is the control count 2 * (spans + 1) plus 4.
    auto knots = [](const std::vector<double>& t) {
      std::vector<double> k(4, t.front());
      for (size_t i = 1; i + 1 < t.size(); ++i) k.insert(k.end(), 2, t[i]);
      k.insert(k.end(), 4, t.back());
      return k;
    };
    s.knotsU = knots(us);
    s.knotsV = knots(vs);
    // Deviation at the middles of the patches' lower edges (the u spans), of their left edges
    // (the v spans) and of the patches: each direction is refined on its own, so a surface
    // that is straight across (a helicoid's profile) keeps few spans that way.
    double errU = 0, errV = 0, errMiddle = 0;
    auto deviation = [&](double u, double v) {
      double p[3], du[3], dv[3], duv[3], q[3];
      surface(u, v, p, du, dv, duv);
      EvaluateSurface(s, u, v, q);
      return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                       (p[2] - q[2]) * (p[2] - q[2]));
    };
    // The scan may end early only when both directions are known to need doubling; with one over
    // the tolerance the other must still be measured in full.
    for (int i = 0; i < nu && !(errU > tol && errV > tol); ++i)
      for (int j = 0; j < nv && !(errU > tol && errV > tol); ++j) {
        double um = (us[i] + us[i + 1]) / 2, vm = (vs[j] + vs[j + 1]) / 2;
        errU = std::max(errU, deviation(um, vs[j]));
        errV = std::max(errV, deviation(us[i], vm));
        errMiddle = std::max(errMiddle, deviation(um, vm));
      }
    if (!std::isfinite(errU) || !std::isfinite(errV) || !std::isfinite(errMiddle)) return false;
    if (errU <= tol && errV <= tol && errMiddle <= tol) {
      out = std::move(s);
      return true;
    }
    // A direction is doubled when its own edges miss the tolerance. If only the centres miss it,
    // the direction with the larger edge error is doubled, u on a tie: with tol 0.01, errU 0.004,
    // errV 0.009 and errMiddle 0.02, only v is. So at least one count grows in each round and the
    // loop ends.
    const bool refineU = errU > tol || (errV <= tol && errU >= errV);
    const bool refineV = errV > tol || (errU <= tol && errV > errU);
    if (refineU) nu *= 2;
    if (refineV) nv *= 2;
  }
  return false;
}

}  // namespace ormo::geom
