// Fitting a planar curve given pointwise by a piecewise cubic Hermite spline, refined span by
// span. The fit interpolates the exact points and derivatives at its breakpoints, so its error
// on a smooth span of length h falls like h^4: halving the spans that miss the tolerance at
// their quarter points converges quickly. Where the curve's derivative jumps (a curvature jump
// of the curve that an offset is taken from, say), a C1 fit would keep an error proportional
// to h and the jump: there the fit is a C0 joint with the derivative of each side.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/nurbs_curve2d.h"

namespace ormo {
namespace {

// Rounds of halving before the fit gives up: each halves a span, so 60 rounds reach spans of
// about 1e-18 of the range, below the resolution of a double.
constexpr int kMaxRounds = 60;

struct Breakpoint {
  double t;
  bool joint;
};

}  // namespace

CNurbsCurve2d* Curve2dFitCubic(const Curve2dSampler& curve, std::vector<double> params,
                               const std::vector<double>& joints, double tol, int maxSpans) {
  if (params.size() < 2 || !(tol > 0) || maxSpans < 1) return nullptr;
  const double t0 = params.front(), t1 = params.back();
  if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return nullptr;
  std::vector<Breakpoint> breaks;
  for (double t : params) breaks.push_back({t, false});
  for (double t : joints)
    if (t > t0 && t < t1) breaks.push_back({t, true});
  std::sort(breaks.begin(), breaks.end(), [](const Breakpoint& a, const Breakpoint& b) {
    return a.t < b.t || (a.t == b.t && a.joint > b.joint);
  });
  // Breakpoints closer than 1e-12 of the range are one; a joint keeps its own parameter.
  std::vector<Breakpoint> unique;
  for (const Breakpoint& b : breaks) {
    if (!unique.empty() && b.t - unique.back().t <= 1e-12 * (t1 - t0)) {
      if (b.t == t1) unique.back() = b;  // the range's end stays exact
      continue;
    }
    unique.push_back(b);
  }
  breaks = std::move(unique);
  if (breaks.size() < 2) return nullptr;
  breaks.front().joint = breaks.back().joint = false;

  for (int round = 0; round < kMaxRounds; ++round) {
    const size_t n = breaks.size();
    std::vector<CVec2<double>> points(n), after(n), before(n);
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) {
      t[i] = breaks[i].t;
      if (!curve(t[i], points[i], after[i])) return nullptr;
      before[i] = after[i];
      CVec2<double> unused;
      if (breaks[i].joint && !curve(std::nextafter(t[i], t0), unused, before[i])) return nullptr;
    }
    CNurbsCurve2d* fit = CNurbsCurve2d::HermiteCubic(static_cast<int>(n), points.data(),
                                                     after.data(), t.data(), before.data());
    if (!fit) return nullptr;
    std::vector<Breakpoint> refined;
    bool within = true;
    for (size_t i = 0; i + 1 < n; ++i) {
      refined.push_back(breaks[i]);
      bool bad = false;
      for (double f : {0.25, 0.5, 0.75}) {
        const double s = t[i] + (t[i + 1] - t[i]) * f;
        CVec2<double> p, d;
        if (!curve(s, p, d)) {
          fit->Free();
          return nullptr;
        }
        if (!((fit->GetPoint(s) - p).SquareLength() <= tol * tol)) bad = true;
      }
      if (bad) {
        refined.push_back({(t[i] + t[i + 1]) / 2, false});
        within = false;
      }
    }
    refined.push_back(breaks.back());
    if (within) return fit;
    fit->Free();
    if (static_cast<int>(refined.size()) - 1 > maxSpans) return nullptr;
    breaks = std::move(refined);
  }
  return nullptr;
}

}  // namespace ormo
