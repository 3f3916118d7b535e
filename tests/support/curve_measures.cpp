/*
 * Integrates along a planar curve numerically: ForEachNode splits the parameter range and passes
 * each node with its weight to a callback, and the length and the area differ only in the
 * integrand they sum there.
 */
#include "support/curve_measures.h"

#include <cmath>
#include <vector>

#include "ormo/kernel/nurbs_curve2d.h"

namespace ormo::test {
namespace {

// Nodes on [-1, 1], where the weights sum to 2; hence the factor (b - a) / 2 on both for a piece
// [a, b].
constexpr double kNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                              0.9061798459386640};
constexpr double kWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};

// Calls f(t, w) at every node of the composite rule over the curve's range, w its weight.
template <class F>
void ForEachNode(const CCurve2d& c, const F& f) {
  std::vector<double> ends{c.StartT()};
  // Only knots strictly above the last break are kept, so a repeated knot adds no empty span.
  if (c.Type() == kCurve2dNurbs)
    for (double k : static_cast<const CNurbsCurve2d&>(c).Knots())
      if (k > ends.back() && k < c.EndT()) ends.push_back(k);
  // A NURBS curve with no knot inside its range is split into eighths here too.
  if (ends.size() == 1)
    for (int i = 1; i < 8; ++i) ends.push_back(c.StartT() + (c.EndT() - c.StartT()) * i / 8);
  ends.push_back(c.EndT());
  for (size_t s = 1; s < ends.size(); ++s)
    for (int p = 0; p < 64; ++p) {
      const double a = ends[s - 1] + (ends[s] - ends[s - 1]) * p / 64;
      const double b = ends[s - 1] + (ends[s] - ends[s - 1]) * (p + 1) / 64;
      for (int i = 0; i < 5; ++i)
        f((a + b) / 2 + (b - a) / 2 * kNodes[i], kWeights[i] * (b - a) / 2);
    }
}

}  // namespace

double CurveLength(const CCurve2d& curve) {
  double length = 0;
  ForEachNode(curve, [&](double t, double w) { length += w * curve.GetFirstDer(t).Length(); });
  return length;
}

double ChordArea(const CCurve2d& curve) {
  // (x dy - y dx) / 2 about the curve's start, where the chord adds nothing.
  const CVec2<double> o = curve.StartPoint();
  double twice = 0;
  ForEachNode(curve, [&](double t, double w) {
    const CVec2<double> q = curve.GetPoint(t) - o, d = curve.GetFirstDer(t);
    twice += w * (q.x * d.y - q.y * d.x);
  });
  // The sign depends on the direction of travel; lobes on opposite sides of the chord cancel
  // before it is dropped.
  return std::fabs(twice / 2);
}

}  // namespace ormo::test
