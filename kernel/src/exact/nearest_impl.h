#pragma once

// The sampled minimiser behind NearestOnCurve; included by nearest.h only.
#include <cmath>

namespace ormo::dist {

template <class Vec, class PointFn, class DerFn>
double MinimiseDistance(const PointFn& point, const DerFn& der, double lo, double hi, const Vec& q,
                        int samples) {
  if (!(hi > lo)) return lo;
  if (samples < 2) samples = 2;
  double step = (hi - lo) / samples;
  int best = 0;
  double bestD = (point(lo) - q).SquareLength();
  for (int i = 1; i <= samples; ++i) {
    double t = i == samples ? hi : lo + step * i;
    double d = (point(t) - q).SquareLength();
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  double a = best == 0 ? lo : lo + step * (best - 1);
  double b = best == samples ? hi : lo + step * (best + 1);
  double t = best == samples ? hi : lo + step * best;
  // g(t) = (P(t) - q)·P'(t) vanishes at an interior minimum; Newton with a finite-difference
  // slope, falling back to bisection of the bracket whenever a step leaves it.
  auto g = [&](double s) { return (point(s) - q) * der(s); };
  double bestT = t;
  for (int iter = 0; iter < 60; ++iter) {
    double gt = g(t);
    double h = (b - a) * 1e-6 + 1e-300;
    double slope = (g(t + h) - g(t - h)) / (2 * h);
    double next = (slope > 0 && std::isfinite(slope)) ? t - gt / slope : 0.5 * (a + b);
    if (!(next > a && next < b)) {
      // Keep the half that holds the sign change of g, if any.
      if (gt > 0)
        b = t;
      else
        a = t;
      next = 0.5 * (a + b);
    } else if (gt > 0) {
      b = t;
    } else {
      a = t;
    }
    double dNext = (point(next) - q).SquareLength();
    if (dNext <= bestD) {
      bestD = dNext;
      bestT = next;
    }
    if (std::fabs(next - t) <= 1e-15 * (std::fabs(t) + std::fabs(hi - lo))) {
      t = next;
      break;
    }
    t = next;
  }
  return bestT;
}

}  // namespace ormo::dist
