/*
 * Integrates functions, inverts arc length, finds the nearest parameter on a curve and
 * diagonalises symmetric 3x3 matrices, with no state kept between calls. The first three start
 * coarsely and then refine: eight fixed pieces before adaptive halving, a doubling bracket before
 * Newton, and a sampling pass before Newton. Recursion depth and iteration counts are capped, so a
 * case that does not converge still ends with the estimate reached so far.
 */
#include "geometry/geom3d_util.h"

#include <algorithm>
#include <utility>

namespace ormo::geom {
namespace {

// The most length evaluations StepForArcLength makes: half for the bracket, the rest for the
// root.
constexpr int kMaxLengthEvaluations = 800;

// Nodes and weights of the 5-point Gauss-Legendre rule on [-1, 1].
constexpr double kNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                              0.9061798459386640};
constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                0.2369268850561891, 0.2369268850561891};

double Gauss5(const std::function<double(double)>& f, double a, double b) {
  // Halving a and b before adding them keeps the midpoint finite even when a + b would overflow.
  double half = (b - a) / 2, mid = a / 2 + b / 2, s = 0;
  for (int i = 0; i < 5; ++i) s += kWeights[i] * f(mid + half * kNodes[i]);
  return s * half;
}

// whole is the estimate already made for [a, b], passed down so that it is not computed again.
// Each half gets half the tolerance, so the accepted differences add up to at most tol; at depth 0
// the two halves are taken as they are.
double Adaptive(const std::function<double(double)>& f, double a, double b, double whole,
                double tol, int depth) {
  double m = a / 2 + b / 2;
  double left = Gauss5(f, a, m), right = Gauss5(f, m, b);
  if (depth <= 0 || std::fabs(left + right - whole) <= tol) return left + right;
  return Adaptive(f, a, m, left, tol / 2, depth - 1) + Adaptive(f, m, b, right, tol / 2, depth - 1);
}

}  // namespace

double Integrate(const std::function<double(double)>& f, double a, double b, double relTol,
                 int depth, double absTol) {
  if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) return 0;
  // Start from eight pieces so that a single bump cannot hide between the nodes.
  constexpr int kPieces = 8;
  double total = 0, pieces[kPieces];
  for (int i = 0; i < kPieces; ++i) {
    double a0 = a + (b - a) * i / kPieces, b0 = a + (b - a) * (i + 1) / kPieces;
    pieces[i] = Gauss5(f, a0, b0);
    total += std::fabs(pieces[i]);
  }
  // total adds absolute values, so positive and negative parts that cancel do not push the
  // tolerance towards zero. With relTol 1e-12 and total 100 it is 1e-10, of which each piece gets
  // an eighth. The tiny floor keeps it positive for a function that is zero throughout.
  double tol = std::max({relTol * total, absTol, 1e-300}), sum = 0;
  for (int i = 0; i < kPieces; ++i) {
    double a0 = a + (b - a) * i / kPieces, b0 = a + (b - a) * (i + 1) / kPieces;
    sum += Adaptive(f, a0, b0, pieces[i], tol / kPieces, depth);
  }
  return sum;
}

double StepForArcLength(const std::function<double(double, double)>& length,
                        const std::function<double(double)>& speed, double t, double target,
                        int dir, double scale, double maxStep) {
  if (!(target > 0) || !std::isfinite(target) || !std::isfinite(t)) return 0;
  double v0 = speed(t);
  if (!(v0 > 1e-300) || !std::isfinite(v0)) return 0;
  auto measure = [&](double d) { return length(t, t + dir * d); };
  if (!(maxStep > 0)) return 0;
  // A target of 10 at speed 2 gives a first guess of 5. The cap by scale applies to this guess
  // alone, while maxStep also limits the doubling.
  double lo = 0, hi = std::min(target / v0, maxStep);
  if (scale > 0 && std::isfinite(scale)) hi = std::min(hi, scale);
  if (!std::isfinite(hi) || !std::isfinite(t + dir * hi)) return 0;
  double l = measure(hi);
  if (!std::isfinite(l)) return 0;
  int evals = 1;
  // Bracket: the length grows with the step, so double it until it is long enough.
  while (l < target && hi < maxStep && evals < kMaxLengthEvaluations / 2) {
    double next = std::min(2 * hi, maxStep);
    if (!std::isfinite(next) || !std::isfinite(t + dir * next)) break;
    double ln = measure(next);
    ++evals;
    // A length that stops growing: the evaluation beyond the range has broken down.
    if (!std::isfinite(ln) || !(ln > l)) break;
    // lo holds the last step found too short, so once l reaches target the root lies between lo
    // and hi.
    lo = hi;
    hi = next;
    l = ln;
  }
  if (l < target) return hi;
  double g = l - target;
  // Newton on the length from the bracket's upper end, safeguarded by bisection.
  double x = hi;
  while (evals < kMaxLengthEvaluations) {
    if (std::fabs(g) <= 1e-14 * target) break;
    if (g < 0)
      lo = x;
    else
      hi = x;
    double s = speed(t + dir * x);
    // The length grows with the step at the rate of the speed at the far end, so g / s is the
    // Newton correction. A vanishing or non-finite speed gives no usable slope, and the midpoint
    // is taken instead.
    double next = s > 1e-300 && std::isfinite(s) ? x - g / s : lo + (hi - lo) / 2;
    if (!(next > lo && next < hi)) next = lo + (hi - lo) / 2;
    if (std::fabs(next - x) <= 1e-15 * std::max(std::fabs(x), 1e-300)) break;
    x = next;
    g = measure(x) - target;
    ++evals;
    // lo is either 0 or a step whose measured length was still below target, so it remains a valid
    // lower answer when the measurement breaks down.
    if (!std::isfinite(g)) return lo;
  }
  return x;
}

double NearestParam(const std::function<CVec3<double>(double)>& point,
                    const std::function<CVec3<double>(double)>& der1,
                    const std::function<CVec3<double>(double)>& der2, const CVec3<double>& p,
                    double lo, double hi, int samples) {
  if (!(hi > lo) || !IsFinite(p)) return lo;
  samples = std::max(samples, 2);
  double best = lo, bestD = (point(lo) - p).SquareLength();
  for (int i = 1; i <= samples; ++i) {
    double t = lo + (hi - lo) * i / samples;
    double d = (point(t) - p).SquareLength();
    if (d < bestD) {
      bestD = d;
      best = t;
    }
  }
  // Newton on g(t) = (C - p) . C'; each step is bounded by one sample spacing so that it
  // cannot jump to a different branch, and only accepted when the distance does not grow.
  double step = (hi - lo) / samples, t = best;
  for (int it = 0; it < 50; ++it) {
    CVec3<double> c = point(t), d1 = der1(t), d2 = der2(t);
    double g = (c - p) * d1, gp = d1 * d1 + (c - p) * d2;
    // Where the second-derivative term outweighs |C'|², a Newton step could head for a maximum of
    // the distance. Dropping that term leaves a divisor that is positive unless C' vanishes, and
    // the step then points downhill.
    if (!(gp > 0)) gp = d1 * d1;
    if (!(gp > 0)) break;
    double dt = std::clamp(-g / gp, -step, step);
    double tn = std::clamp(t + dt, lo, hi);
    double dn = (point(tn) - p).SquareLength();
    if (dn > bestD) {
      // t has not moved, so the next pass computes the same Newton step; the halving goes on until
      // the clamp shortens it. The bound is not widened again afterwards.
      step /= 2;
      if (step < 1e-15 * std::max(1.0, std::fabs(t))) break;
      continue;
    }
    bestD = dn;
    bool done = std::fabs(tn - t) <= 1e-15 * std::max(1.0, std::fabs(t));
    t = tn;
    if (done) break;
  }
  return t;
}

void SymmetricEigen3(const double a[3][3], double values[3], CVec3<double> vectors[3]) {
  double m[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = std::fabs(m[0][1]) + std::fabs(m[0][2]) + std::fabs(m[1][2]);
    double diag = std::fabs(m[0][0]) + std::fabs(m[1][1]) + std::fabs(m[2][2]);
    if (off <= 1e-18 * diag || off == 0) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (m[p][q] == 0) continue;
        double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
        // This is the smaller root of t² + 2 theta t - 1 = 0, the tangent of a rotation by at most
        // 45 degrees that zeroes m[p][q]. For diagonal entries 2 and 2 with 1 off the diagonal,
        // theta is 0 and t is 1, and the diagonal becomes 1 and 3.
        double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // Rotating the columns and then the rows keeps m symmetric and its eigenvalues unchanged.
        // v is rotated by columns alone, so its columns build up the eigenvectors.
        for (int k = 0; k < 3; ++k) {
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
  int order[3] = {0, 1, 2};
  // Sorting indices instead of values keeps each eigenvalue paired with its column of v.
  std::sort(order, order + 3, [&](int i, int j) { return m[i][i] < m[j][j]; });
  for (int k = 0; k < 3; ++k) {
    int i = order[k];
    values[k] = m[i][i];
    vectors[k] = UnitOrZero(CVec3<double>(v[0][i], v[1][i], v[2][i]));
  }
}

}  // namespace ormo::geom
