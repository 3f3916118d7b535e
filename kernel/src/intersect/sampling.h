#pragma once

// Sampling helpers shared by the general curve solvers and the curve distance: closest points of
// chords, the sampled window of an unbounded range, and the Gauss-Newton refinement of a pair of
// parameters towards the nearest (or meeting) points of two curves.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "exact/analytic.h"

namespace ormo::isect {

constexpr int kNewtonSteps = 40;

// The parameters of the closest points of the segments p0-p1 and q0-q1, as fractions.
template <class Vec>
void ClosestOnSegments(const Vec& p0, const Vec& p1, const Vec& q0, const Vec& q1, double& s,
                       double& t) {
  Vec d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  double a = d1 * d1, e = d2 * d2, f = d2 * r;
  if (a <= 0 && e <= 0) {
    s = t = 0;
    return;
  }
  if (a <= 0) {
    s = 0;
    t = std::clamp(f / e, 0.0, 1.0);
    return;
  }
  double c = d1 * r;
  if (e <= 0) {
    t = 0;
    s = std::clamp(-c / a, 0.0, 1.0);
    return;
  }
  double b = d1 * d2, den = a * e - b * b;
  s = den > 0 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
  t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1) {
    t = 1;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
}

// The window of a range that the samples cover: bounded ranges as they are, an unbounded side
// cut to the part that can come near the other curve's box. The box is taken only for an
// unbounded range: a free-form curve's box is sampled along all its spans.
template <class Curve>
CInterval<double> SampleWindow(const Curve& c, const Curve& near) {
  CInterval<double> r = c.GetRange();
  if (IsBounded(r)) return r;
  const auto other = near.Box();
  double reach = other.IsEmpty() ? 1e6 : other.Diagonal() + 1.0;
  double mid = other.IsEmpty() ? 0.0 : c.GetNearestT(other.Center(), 0.0);
  if (!std::isfinite(mid)) mid = 0.0;
  if (r.low < -kUnbounded) r.low = std::max(r.low, mid - 4 * reach);
  if (r.high > kUnbounded) r.high = std::min(r.high, mid + 4 * reach);
  if (r.IsEmpty()) r = CInterval<double>(r.low, r.low);
  return r;
}

// Moves (t1, t2) to a stationary point of |a(t1) - b(t2)|, clamped to the ranges; true when the
// points are then within tol.
template <class Curve, class Vec>
bool RefinePair(const Curve& a, const Curve& b, const CInterval<double>& ra,
                const CInterval<double>& rb, double& t1, double& t2, double tol) {
  for (int it = 0; it < kNewtonSteps; ++it) {
    Vec f = a.GetPoint(t1) - b.GetPoint(t2);
    Vec da = a.GetFirstDer(t1), db = b.GetFirstDer(t2);
    // Least squares of da·x - db·y = -f.
    double m11 = da * da, m12 = -(da * db), m22 = db * db;
    double r1 = -(da * f), r2 = db * f;
    double det = m11 * m22 - m12 * m12;
    if (!(std::fabs(det) > 1e-300)) break;
    double x = (r1 * m22 - m12 * r2) / det;
    double y = (m11 * r2 - m12 * r1) / det;
    double n1 = Clamp(t1 + x, ra), n2 = Clamp(t2 + y, rb);
    bool still = std::fabs(n1 - t1) <= 1e-15 * (1 + std::fabs(t1)) &&
                 std::fabs(n2 - t2) <= 1e-15 * (1 + std::fabs(t2));
    t1 = n1;
    t2 = n2;
    if (still) break;
  }
  double d = (a.GetPoint(t1) - b.GetPoint(t2)).Length();
  return std::isfinite(d) && d <= tol;
}

// A root of g in [a, b] where g(a) and g(b) differ in sign, by bisection.
template <class G>
double Bisect(const G& g, double a, double b, double ga) {
  for (int i = 0; i < 100 && b - a > 1e-15 * (std::fabs(a) + std::fabs(b) + 1e-300); ++i) {
    double m = 0.5 * (a + b), gm = g(m);
    if ((gm < 0) == (ga < 0)) {
      a = m;
      ga = gm;
    } else {
      b = m;
    }
  }
  return 0.5 * (a + b);
}

// The runs of [lo, hi] where pred holds, seen at n + 1 evenly spaced samples; with
// checkMiddles a run also needs pred between neighbouring samples. A run of fewer than
// minSamples samples is left out; each end inside (lo, hi) is moved by bisection to where pred
// stops holding.
template <class Pred>
std::vector<std::pair<double, double>> SampledRuns(const Pred& pred, double lo, double hi, int n,
                                                   int minSamples, bool checkMiddles) {
  std::vector<std::pair<double, double>> runs;
  double step = (hi - lo) / n;
  if (!(step > 0) || n < 1) return runs;
  auto at = [&](int i) { return i == n ? hi : lo + step * i; };
  std::vector<char> in(n + 1);
  for (int i = 0; i <= n; ++i) in[i] = pred(at(i));
  auto edge = [&](double yes, double no) {
    for (int k = 0; k < 60; ++k) {
      double m = 0.5 * (yes + no);
      (pred(m) ? yes : no) = m;
    }
    return yes;
  };
  int i = 0;
  while (i <= n) {
    if (!in[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && in[j + 1] && (!checkMiddles || pred(lo + step * (j + 0.5)))) ++j;
    if (j - i + 1 >= minSamples)
      runs.push_back({i == 0 ? lo : edge(at(i), at(i - 1)), j == n ? hi : edge(at(j), at(j + 1))});
    i = j + 1;
  }
  return runs;
}

}  // namespace ormo::isect
