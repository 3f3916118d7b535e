// Extremal points along a direction, curve/curve distances and curvature extrema.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "exact/analytic.h"
#include "exact/nearest.h"
#include "intersect/sampling.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// Answers three independent questions about curves by sampling a parameter range and then
// refining: where a curve reaches farthest along a direction, how close two curves come, and where
// a planar curve's curvature peaks, changes sign or jumps. The samples bracket or seed a solution,
// and bisection or pair refinement sharpens it. Range ends are handled separately, because an
// extremum there need not show as a sign change. No state is kept between calls, and results reach
// the caller's arguments only on success.
constexpr int kExtremalSamples = 128;
constexpr int kDistanceSamples = 64;
constexpr int kCurvatureSamples = 512;

}  // namespace

bool Curve3dExtremalPoints(const CCurve3d* curve, const CVec3<double>& direction,
                           ExtremalPoint& first, ExtremalPoint& second) {
  // The negated comparison also rejects a NaN length, which a plain test for <= 0 would let
  // through.
  if (!curve || !(direction.SquareLength() > 0) || !IsFinite(direction)) return false;
  CInterval<double> r = curve->GetRange();
  if (r.IsEmpty() || !isect::IsBounded(r)) return false;
  auto f = [&](double t) { return curve->GetPoint(t) * direction; };
  auto g = [&](double t) { return curve->GetFirstDer(t) * direction; };
  // Both ends are candidates from the start; for a line they suffice, since point·direction is
  // linear in t.
  std::vector<double> cand = {r.low, r.high};
  if (curve->Type() != kCurve3dLine) {
    // The interior extrema are the sign changes of the derivative of point·direction.
    double step = (r.high - r.low) / kExtremalSamples;
    double prev = g(r.low);
    for (int i = 1; i <= kExtremalSamples && step > 0; ++i) {
      // The last sample is set to r.high itself, so accumulated rounding cannot evaluate the curve
      // beyond its range.
      double t = i == kExtremalSamples ? r.high : r.low + step * i;
      double cur = g(t);
      // Zero counts as non-negative, so a root exactly on a sample is bracketed once: derivatives
      // -1, 0, 2 give a change in the first interval only, and 1, 0, -2 in the second only.
      if (std::isfinite(prev) && std::isfinite(cur) && (prev < 0) != (cur < 0))
        cand.push_back(isect::Bisect(g, t - step, t, prev));
      prev = cur;
    }
  }
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  double tLo = r.low, tHi = r.low;
  for (double t : cand) {
    double v = f(t);
    if (!std::isfinite(v)) return false;
    // Strict comparisons keep the earliest candidate on a tie, so the range start wins over the
    // range end, and both win over interior points.
    if (v < lo) {
      lo = v;
      tLo = t;
    }
    if (v > hi) {
      hi = v;
      tHi = t;
    }
  }
  first.point = curve->GetPoint(tLo);
  first.value = lo;
  second.point = curve->GetPoint(tHi);
  second.value = hi;
  return true;
}

namespace {

// Gathers candidates from end projections and from refined sample pairs, and keeps the shortest.
// q1 lies on a and q2 on b; when no finite distance is found, -1 is returned and both stay
// untouched.
template <class Curve, class Vec, class Nearest>
double CurveDistance(const Curve& a, const Curve& b, Vec& q1, Vec& q2) {
  double best = std::numeric_limits<double>::infinity();
  Vec b1, b2;
  auto consider = [&](const Vec& p, const Vec& q) {
    double d = (p - q).Length();
    if (std::isfinite(d) && d < best) {
      best = d;
      b1 = p;
      b2 = q;
    }
  };
  // The ends of each curve against the other one.
  for (double e : {a.StartT(), a.EndT()}) {
    if (std::fabs(e) >= isect::kUnbounded) continue;
    Nearest n;
    if (dist::NearestOnCurve(b, a.GetPoint(e), n)) consider(a.GetPoint(e), n.point);
  }
  for (double e : {b.StartT(), b.EndT()}) {
    if (std::fabs(e) >= isect::kUnbounded) continue;
    Nearest n;
    // The roles are swapped here, so the foot on a goes first to keep the pair in (a, b) order.
    if (dist::NearestOnCurve(a, b.GetPoint(e), n)) consider(n.point, b.GetPoint(e));
  }
  // Interior pairs: the closest chord pairs of the samples, refined.
  CInterval<double> wa = isect::SampleWindow(a, b), wb = isect::SampleWindow(b, a);
  double ha = (wa.high - wa.low) / kDistanceSamples, hb = (wb.high - wb.low) / kDistanceSamples;
  std::vector<Vec> pa(kDistanceSamples + 1), pb(kDistanceSamples + 1);
  for (int i = 0; i <= kDistanceSamples; ++i) {
    pa[i] = a.GetPoint(wa.low + ha * i);
    pb[i] = b.GetPoint(wb.low + hb * i);
  }
  struct Seed {
    double d, t1, t2;
  };
  std::vector<Seed> seeds;
  // Compares 64 × 64 = 4096 chord pairs. Chords rather than bare sample points let a crossing
  // between samples show up as a distance near zero.
  for (int i = 0; i < kDistanceSamples; ++i) {
    for (int j = 0; j < kDistanceSamples; ++j) {
      double s, t;
      isect::ClosestOnSegments(pa[i], pa[i + 1], pb[j], pb[j + 1], s, t);
      Vec p = pa[i] + (pa[i + 1] - pa[i]) * s, q = pb[j] + (pb[j + 1] - pb[j]) * t;
      // The fraction along the chord carries over to the parameter: i = 3 and s = 0.5 give wa.low
      // + 3.5·ha.
      seeds.push_back({(p - q).Length(), wa.low + ha * (i + s), wb.low + hb * (j + t)});
    }
  }
  // Several seeds are refined because the closest chords need not lead to the closest curve
  // points; one seed could settle in the wrong local minimum.
  size_t keep = std::min<size_t>(8, seeds.size());
  std::partial_sort(seeds.begin(), seeds.begin() + keep, seeds.end(),
                    [](const Seed& x, const Seed& y) { return x.d < y.d; });
  for (size_t k = 0; k < keep; ++k) {
    double t1 = seeds[k].t1, t2 = seeds[k].t2;
    // Refinement works within the full ranges, not the sample windows. Its result still has to
    // beat the best so far, so a poor refinement cannot worsen the answer.
    isect::RefinePair<Curve, Vec>(a, b, a.GetRange(), b.GetRange(), t1, t2, 0.0);
    consider(a.GetPoint(t1), b.GetPoint(t2));
  }
  if (!std::isfinite(best)) return -1;
  q1 = b1;
  q2 = b2;
  return best;
}

}  // namespace

// A negative result means no answer, for a null curve, an empty range or no finite distance; 0
// means the curves meet. The tolerance is ignored.
double GeometryDistance(const CCurve3d* c1, const CCurve3d* c2, CVec3<double>& q1,
                        CVec3<double>& q2, double /*tol*/) {
  if (!c1 || !c2 || c1->GetRange().IsEmpty() || c2->GetRange().IsEmpty()) return -1;
  return CurveDistance<CCurve3d, CVec3<double>, dist::Nearest3>(*c1, *c2, q1, q2);
}

double GeometryDistance(const CCurve2d* c1, const CCurve2d* c2, CVec2<double>& q1,
                        CVec2<double>& q2, double /*tol*/) {
  if (!c1 || !c2 || c1->GetRange().IsEmpty() || c2->GetRange().IsEmpty()) return -1;
  return CurveDistance<CCurve2d, CVec2<double>, dist::Nearest2>(*c1, *c2, q1, q2);
}

// Appends to extrema without clearing it, sorted by parameter within this call's results. The two
// range ends are reported even when nothing lies between them.
bool CurvatureExtremals(const CCurve2d* curve, double tol,
                        std::vector<CurvatureExtremum>& extrema) {
  if (!curve) return false;
  CInterval<double> r = curve->GetRange();
  if (r.IsEmpty() || !isect::IsBounded(r)) return false;
  double eps = tol > 0 ? tol : g_DistEpsilon;
  std::vector<CurvatureExtremum> found;
  auto k = [&](double t) { return curve->GetCurvature(t); };
  found.push_back({r.low, k(r.low), kCurvatureEnd});
  int type = curve->Type();
  // Lines and arcs have constant curvature, so they have no interior extrema or inflections to
  // search for.
  if (type != kCurve2dLine && type != kCurve2dArc && r.high > r.low) {
    bool closed = curve->IsClosed();
    double step = (r.high - r.low) / kCurvatureSamples;
    // Samples of |k| and k; for a closed curve the samples wrap, so that the seam is examined
    // like an interior point.
    std::vector<double> ts(kCurvatureSamples + 1), ks(kCurvatureSamples + 1);
    for (int i = 0; i <= kCurvatureSamples; ++i) {
      ts[i] = i == kCurvatureSamples ? r.high : r.low + step * i;
      ks[i] = k(ts[i]);
    }
    // A derivative of |k| by central differences, with a step well inside one sample interval.
    double h = std::max(step * 1e-3, eps * 1e-3);
    auto dk = [&](double t) {
      // Clamping makes the difference one-sided near a range end, hence the division by the actual
      // width b - a instead of 2h.
      double a = std::max(r.low, t - h), b = std::min(r.high, t + h);
      return (std::fabs(k(b)) - std::fabs(k(a))) / (b - a);
    };
    int n = kCurvatureSamples;
    // An open curve starts at 1 because its ends are already recorded. On a closed one, sample n
    // repeats sample 0, so the left neighbour of 0 is n - 1.
    for (int i = closed ? 0 : 1; i < n; ++i) {
      double kp = std::fabs(ks[i == 0 ? n - 1 : i - 1]), kc = std::fabs(ks[i]),
             kn = std::fabs(ks[i + 1]);
      // One strict inequality is required, so constant curvature yields nothing. A plateau such as
      // 1, 2, 2, 1 qualifies at both of its 2s.
      bool isMax = kc >= kp && kc >= kn && (kc > kp || kc > kn);
      bool isMin = kc <= kp && kc <= kn && (kc < kp || kc < kn);
      if (!isMax && !isMin) continue;
      // Refine within the neighbouring intervals by the sign change of d|k|/dt.
      double a = i == 0 ? r.low : ts[i - 1], b = ts[i + 1];
      double t = ts[i];
      double ga = dk(a), gb = dk(b);
      if (i == 0) {
        // The seam: the extremum sits at the range start when d|k| changes sign across it.
        double gEnd = dk(ts[n - 1] + 0.5 * step);
        double gStart = dk(r.low + 0.5 * step);
        if ((gEnd < 0) == (gStart < 0)) continue;
      } else if (std::isfinite(ga) && std::isfinite(gb) && (ga < 0) != (gb < 0)) {
        t = isect::Bisect(dk, a, b, ga);
      }
      // The kind is judged on |k| but the stored value keeps its sign: -3 between two -2s is a
      // maximum with value -3.
      found.push_back({t, k(t), isMax ? kCurvatureMaximum : kCurvatureMinimum});
    }
    for (int i = 0; i < n; ++i) {
      if ((ks[i] < 0) != (ks[i + 1] < 0) && ks[i] != 0 && ks[i + 1] != 0) {
        double t = isect::Bisect(k, ts[i], ts[i + 1], ks[i]);
        found.push_back({t, k(t), kCurvatureInflection});
      }
    }
  }
  // Jumps: the interior joints of a NURBS, where the curvature on the two sides differs.
  if (const auto* nurbs = dynamic_cast<const CNurbsCurve2d*>(curve)) {
    const std::vector<double>& knots = nurbs->Knots();
    double h = std::max(1e-9 * r.Length(), 1e-12);
    for (size_t i = 0; i < knots.size(); ++i) {
      double t = knots[i];
      // Staying more than h inside the range keeps both probes t ± h valid, and comparing with the
      // previous knot handles a repeated knot once.
      if (!(t > r.low + h && t < r.high - h) || (i > 0 && knots[i - 1] == t)) continue;
      double left = k(t - h), right = k(t + h);
      // The threshold grows with the curvature: with both sides near 1, a difference must exceed
      // about 3e-6 to count as a jump.
      if (std::fabs(right - left) > 1e-6 * (1 + std::fabs(left) + std::fabs(right)))
        found.push_back({t, right, kCurvatureJump});
    }
  }
  found.push_back({r.high, k(r.high), kCurvatureEnd});
  // Stability keeps insertion order for equal parameters, so the end entry at r.low precedes a
  // seam extremum found there.
  std::stable_sort(
      found.begin(), found.end(),
      [](const CurvatureExtremum& a, const CurvatureExtremum& b) { return a.t < b.t; });
  extrema.insert(extrema.end(), found.begin(), found.end());
  return true;
}

}  // namespace ormo
