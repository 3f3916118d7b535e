/*
 * Builds, evaluates and edits B-splines of any dimension, with control points stored flat in ctrl;
 * rational splines carry their weight as the last coordinate. Evaluation finds the knot span and
 * combines the p + 1 basis functions that are non-zero there. Trimming, degree elevation and
 * matching of two splines share one route: Respan samples the spline at the Greville points of a
 * new knot vector and SolveCollocation recovers the control points. Those operations work on local
 * splines and move the result into place only on success.
 */
#include "geometry/bspline.h"

#include <algorithm>
#include <cmath>

namespace ormo::bspline {

// Returns i with knots[i] <= u < knots[i + 1], never an empty span, since BasisDerivs divides by
// its length. Parameters at or beyond an end get the first or last non-empty span, so evaluation
// outside the domain continues the end polynomial. For degree 2 and knots 0 0 0 1 2 2 2, u = 1 and
// u = 2 both give 3.
int FindSpanIn(const std::vector<double>& knots, int degree, int count, double u) {
  if (u >= knots[count]) {
    int i = count - 1;
    while (i > degree && knots[i] >= knots[count]) --i;
    return i;
  }
  if (u <= knots[degree]) {
    int i = degree;
    while (i < count - 1 && knots[i + 1] <= knots[degree]) ++i;
    return i;
  }
  int lo = degree, hi = count;  // knots[lo] <= u < knots[hi]
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (u < knots[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

namespace {

double Binomial(int n, int k) {
  double r = 1;
  // Multiplying before dividing keeps each intermediate value a whole number: C(4, 2) runs 1, 3,
  // 6.
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// A full clamped knot vector: the distinct interior knots (with repeats) between the ends.
std::vector<double> Clamped(double a, double b, int degree, const std::vector<double>& interior) {
  std::vector<double> k(degree + 1, a);
  k.insert(k.end(), interior.begin(), interior.end());
  k.insert(k.end(), degree + 1, b);
  return k;
}

}  // namespace

// The precondition of the editing functions below: finite non-decreasing knots, a non-empty
// domain, and a knot count of n + degree + 1, such as 8 knots for 4 control points of degree 3.
// Clamped ends are not checked.
bool IsValid(const Spline& s) {
  if (s.degree < 1 || s.degree > kMaxDegree || s.dim < 1) return false;
  if (s.ctrl.size() % s.dim != 0) return false;
  int n = s.Count();
  if (n < s.degree + 1 || static_cast<int>(s.knots.size()) != n + s.degree + 1) return false;
  for (size_t i = 0; i < s.knots.size(); ++i) {
    if (!std::isfinite(s.knots[i])) return false;
    if (i && s.knots[i] < s.knots[i - 1]) return false;
  }
  if (!(s.Start() < s.End())) return false;
  // An interior knot may repeat at most degree times; one more would let the curve break apart
  // there. Repeats of the start knot are exempt.
  for (int i = s.degree + 1, run = 1; i < n; ++i) {
    run = s.knots[i] == s.knots[i - 1] ? run + 1 : 1;
    if (run > s.degree && s.knots[i] > s.Start()) return false;
  }
  for (double v : s.ctrl)
    if (!std::isfinite(v)) return false;
  return true;
}

int FindSpan(const Spline& s, double u) { return FindSpanIn(s.knots, s.degree, s.Count(), u); }

// Counts exact matches only; knots that differ by rounding are separate knots here.
int Multiplicity(const std::vector<double>& knots, double u) {
  return static_cast<int>(std::count(knots.begin(), knots.end(), u));
}

// Fills n + 1 rows of p + 1 values: row k holds the k-th derivatives of basis functions i - p to i
// at u. Span i must not be empty. For degree 2 on knots 0 0 0 1 1 1, row 0 at u = 0.5 is 0.25,
// 0.5, 0.25.
void BasisDerivs(const std::vector<double>& U, int p, int i, double u, int n, double* ders) {
  double ndu[kMaxDegree + 1][kMaxDegree + 1], left[kMaxDegree + 1], right[kMaxDegree + 1];
  double a[2][kMaxDegree + 1];
  ndu[0][0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[i + 1 - j];
    right[j] = U[i + j] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      // The table serves twice: knot differences go below the diagonal, basis values of rising
      // degree on and above it. The derivative pass needs both.
      ndu[j][r] = right[r + 1] + left[j - r];
      double temp = ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  // Rows beyond order p keep these zeros, as a polynomial of degree p has no higher derivatives.
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] = 0;
  for (int j = 0; j <= p; ++j) ders[j] = ndu[j][p];
  int top = std::min(n, p);
  for (int r = 0; r <= p; ++r) {
    // The two rows of a alternate between the difference coefficients of order k - 1 and order k,
    // so they are swapped after each order.
    int s1 = 0, s2 = 1;
    a[0][0] = 1;
    for (int k = 1; k <= top; ++k) {
      double d = 0;
      int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
        d = a[s2][0] * ndu[rk][pk];
      }
      // j1 and j2 cut the sum to the functions that exist in the triangle for this r and k, which
      // keeps the ndu indices in range.
      int j1 = rk >= -1 ? 1 : -rk;
      int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
        d += a[s2][k] * ndu[r][pk];
      }
      ders[k * (p + 1) + r] = d;
      std::swap(s1, s2);
    }
  }
  // Applies the factor p! / (p - k)! left out above; for degree 3 the orders 1, 2 and 3 get 3, 6
  // and 6.
  double f = p;
  for (int k = 1; k <= top; ++k) {
    for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] *= f;
    f *= p - k;
  }
}

// Writes nders + 1 blocks of dim values, the point first. The basis buffer has room for four rows,
// so orders above 3 are written as zero. A rational spline yields homogeneous values, to be passed
// on to ToCartesian.
void Evaluate(const Spline& s, double u, int nders, double* out) {
  int p = s.degree, span = FindSpan(s, u);
  double ders[(kMaxDegree + 1) * 4];
  int n = std::min(nders, 3);
  BasisDerivs(s.knots, p, span, u, n, ders);
  for (int k = 0; k <= nders; ++k)
    for (int c = 0; c < s.dim; ++c) {
      double v = 0;
      if (k <= n)
        for (int j = 0; j <= p; ++j) v += ders[k * (p + 1) + j] * s.Pt(span - p + j)[c];
      out[k * s.dim + c] = v;
    }
}

bool ToCartesian(const double* h, int hdim, int nders, double* out) {
  int d = hdim - 1;
  double w0 = h[d];
  if (!(w0 > 0)) return false;
  for (int k = 0; k <= nders; ++k)
    for (int c = 0; c < d; ++c) {
      double v = h[k * hdim + c];
      // Product rule for weight times point, solved for the highest point derivative. It reads
      // lower orders already stored in out, so k must ascend. With h = (6, 2) and h' = (5, 1) the
      // point is 3 and the derivative (5 - 1 * 3) / 2 = 1.
      for (int i = 1; i <= k; ++i) v -= Binomial(k, i) * h[i * hdim + d] * out[(k - i) * d + c];
      out[k * d + c] = v / w0;
    }
  return true;
}

// One parameter per control point, each the mean of degree consecutive knots: degree 2 with knots
// 0 0 0 1 2 2 2 gives 0, 0.5, 1.5, 2.
std::vector<double> Greville(const std::vector<double>& knots, int degree) {
  int n = static_cast<int>(knots.size()) - degree - 1;
  std::vector<double> g(std::max(n, 0));
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = 1; j <= degree; ++j) s += knots[i + j];
    g[i] = s / degree;
  }
  // The ends exactly, whatever the rounding of the sums.
  if (n > 0) {
    g[0] = knots[degree];
    g[n - 1] = knots[n];
  }
  return g;
}

// Finds the spline on the given knots that takes values[r] at params[r]. There must be as many
// parameters as control points, in an order that keeps row r's non-zero basis functions within p
// columns of the diagonal. After a false result the contents of out mean nothing.
bool SolveCollocation(int p, const std::vector<double>& knots, const std::vector<double>& params,
                      const std::vector<double>& values, int dim, Spline& out) {
  int n = static_cast<int>(knots.size()) - p - 1;
  if (p < 1 || p > kMaxDegree || n < p + 1 || static_cast<int>(params.size()) != n ||
      static_cast<int>(values.size()) != n * dim)
    return false;
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return false;
  if (!(knots[p] < knots[n])) return false;
  const int w = 2 * p + 1;
  std::vector<double> band(static_cast<size_t>(n) * w, 0.0), rhs(values);
  double ders[kMaxDegree + 1];
  for (int r = 0; r < n; ++r) {
    int span = FindSpanIn(knots, p, n, params[r]);
    BasisDerivs(knots, p, span, params[r], 0, ders);
    for (int j = 0; j <= p; ++j) {
      int c = span - p + j;
      if (ders[j] == 0) continue;
      // Column c of row r is stored at c - r + p, so an entry further out has no slot. It shows
      // that the parameters do not match the knots.
      if (c < r - p || c > r + p) return false;
      band[static_cast<size_t>(r) * w + (c - r + p)] = ders[j];
    }
  }
  auto at = [&](int r, int c) -> double& { return band[static_cast<size_t>(r) * w + (c - r + p)]; };
  for (int k = 0; k < n; ++k) {
    double piv = at(k, k);
    // Elimination does not swap rows, which keeps the band at its width; a vanishing or NaN pivot
    // therefore ends the solve.
    if (!(std::fabs(piv) > 1e-13)) return false;
    int last = std::min(k + p, n - 1);
    for (int i = k + 1; i <= last; ++i) {
      double f = at(i, k) / piv;
      if (f == 0) continue;
      for (int j = k; j <= last; ++j) at(i, j) -= f * at(k, j);
      for (int c = 0; c < dim; ++c) rhs[i * dim + c] -= f * rhs[k * dim + c];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    int last = std::min(k + p, n - 1);
    for (int c = 0; c < dim; ++c) {
      double v = rhs[k * dim + c];
      for (int j = k + 1; j <= last; ++j) v -= at(k, j) * rhs[j * dim + c];
      rhs[k * dim + c] = v / at(k, k);
    }
  }
  out.degree = p;
  out.dim = dim;
  out.knots = knots;
  out.ctrl = std::move(rhs);
  for (double v : out.ctrl)
    if (!std::isfinite(v)) return false;
  return true;
}

// Reproduces s, up to rounding, when the new knots and degree can represent it: a degree no lower,
// and the old interior knots kept with enough repeats. Otherwise the result agrees with s only at
// the sampled points.
bool Respan(const Spline& s, int degree, const std::vector<double>& knots, Spline& out) {
  if (!IsValid(s)) return false;
  std::vector<double> tau = Greville(knots, degree);
  std::vector<double> values(tau.size() * s.dim);
  for (size_t i = 0; i < tau.size(); ++i) Evaluate(s, tau[i], 0, &values[i * s.dim]);
  Spline r;
  if (!SolveCollocation(degree, knots, tau, values, s.dim, r)) return false;
  // The end points exactly: collocation at the clamped ends reproduces them up to rounding.
  for (int c = 0; c < s.dim; ++c) {
    r.Pt(0)[c] = values[c];
    r.Pt(r.Count() - 1)[c] = values[(tau.size() - 1) * s.dim + c];
  }
  out = std::move(r);
  return true;
}

bool InsertKnot(Spline& s, double u, int times) {
  if (!IsValid(s) || !(u > s.Start() && u < s.End()) || times < 0) return false;
  // Checked for all repeats in advance, so a refused call leaves s untouched.
  if (Multiplicity(s.knots, u) + times > s.degree) return false;
  int p = s.degree, d = s.dim;
  for (int t = 0; t < times; ++t) {
    int n = s.Count(), k = FindSpan(s, u);
    std::vector<double> q(static_cast<size_t>(n + 1) * d);
    for (int i = 0; i <= n; ++i) {
      for (int c = 0; c < d; ++c) {
        double v;
        if (i <= k - p) {
          v = s.Pt(i)[c];
        } else if (i > k) {
          v = s.Pt(i - 1)[c];
        } else {
          // The denominator is positive because knots[i] <= u < knots[i + p] for these i.
          // Inserting 0.5 into degree 2 knots 0 0 0 1 1 1 turns control values 0, 2, 4 into 0, 1,
          // 3, 4.
          double alpha = (u - s.knots[i]) / (s.knots[i + p] - s.knots[i]);
          v = alpha * s.Pt(i)[c] + (1 - alpha) * s.Pt(i - 1)[c];
        }
        q[static_cast<size_t>(i) * d + c] = v;
      }
    }
    s.knots.insert(s.knots.begin() + k + 1, u);
    s.ctrl = std::move(q);
  }
  return true;
}

// Parameters at or outside the ends are skipped, and a value listed twice is inserted twice. If
// one insertion is refused, the earlier ones remain in s.
bool RefineKnots(Spline& s, const std::vector<double>& add) {
  for (double u : add)
    if (u > s.Start() && u < s.End() && !InsertKnot(s, u, 1)) return false;
  return true;
}

bool Trim(Spline& s, double a, double b) {
  if (!IsValid(s) || !(a < b) || !std::isfinite(a) || !std::isfinite(b)) return false;
  if (a == s.Start() && b == s.End()) return true;
  std::vector<double> interior;
  // Interior knots are kept with their repeats, so continuity is preserved: 0 0 0 1 2 2 2 cut to
  // [0.5, 1.5] becomes 0.5 0.5 0.5 1 1.5 1.5 1.5. A range reaching past the old ends extends the
  // end polynomials.
  for (int i = s.degree + 1; i < s.Count(); ++i)
    if (s.knots[i] > a && s.knots[i] < b) interior.push_back(s.knots[i]);
  Spline r;
  if (!Respan(s, s.degree, Clamped(a, b, s.degree, interior), r)) return false;
  s = std::move(r);
  return true;
}

bool Split(const Spline& s, double u, Spline& low, Spline& high) {
  if (!IsValid(s) || !(u > s.Start() && u < s.End())) return false;
  Spline a = s, b = s;
  if (!Trim(a, s.Start(), u) || !Trim(b, u, s.End())) return false;
  low = std::move(a);
  high = std::move(b);
  return true;
}

bool ElevateDegree(Spline& s, int times) {
  if (!IsValid(s) || times < 0 || s.degree + times > kMaxDegree) return false;
  if (times == 0) return true;
  std::vector<double> knots;
  for (size_t i = 0; i < s.knots.size();) {
    size_t j = i;
    while (j < s.knots.size() && s.knots[j] == s.knots[i]) ++j;
    // Each distinct knot gains times copies, because a higher degree needs more repeats for the
    // same continuity. From degree 2 to 3, 0 0 0 1 2 2 2 becomes 0 0 0 0 1 1 2 2 2 2, and 4
    // control points become 6.
    knots.insert(knots.end(), j - i + times, s.knots[i]);
    i = j;
  }
  Spline r;
  if (!Respan(s, s.degree + times, knots, r)) return false;
  s = std::move(r);
  return true;
}

bool Reparameterise(Spline& s, double a, double b) {
  if (!IsValid(s) || !(a < b) || !std::isfinite(a) || !std::isfinite(b)) return false;
  double s0 = s.Start(), s1 = s.End(), k = (b - a) / (s1 - s0);
  for (double& u : s.knots) {
    // The ends are assigned, not computed, so rounding cannot move the domain off a and b or
    // separate the repeated end knots.
    if (u == s0)
      u = a;
    else if (u == s1)
      u = b;
    else
      u = a + (u - s0) * k;
  }
  return true;
}

// The point at t moves to -t. Reversing the order before negating keeps the knots non-decreasing:
// 0 0 1 3 3 becomes -3 -3 -1 0 0.
void Reverse(Spline& s) {
  std::reverse(s.knots.begin(), s.knots.end());
  for (double& u : s.knots) u = -u;
  int n = s.Count();
  for (int i = 0; i < n / 2; ++i)
    for (int c = 0; c < s.dim; ++c) std::swap(s.Pt(i)[c], s.Pt(n - 1 - i)[c]);
}

// Both vectors must already have this degree and the same domain. Knots within the tolerance count
// as one, taking the value from a and the larger repeat count: interiors 0.5 and 0.5 0.5 0.7 merge
// to 0.5 0.5 0.7.
std::vector<double> UnionKnots(const std::vector<double>& a, const std::vector<double>& b,
                               int degree) {
  double a0 = a[degree], a1 = a[a.size() - degree - 1];
  double tol = 1e-12 * (a1 - a0);
  std::vector<double> interior;
  size_t i = degree + 1, j = degree + 1;
  size_t ia = a.size() - degree - 1, jb = b.size() - degree - 1;
  while (i < ia || j < jb) {
    double u;
    if (j >= jb || (i < ia && a[i] < b[j] - tol))
      u = a[i];
    else if (i >= ia || b[j] < a[i] - tol)
      u = b[j];
    else
      u = a[i];  // shared knot
    size_t ca = 0, cb = 0;
    while (i < ia && std::fabs(a[i] - u) <= tol) ++i, ++ca;
    while (j < jb && std::fabs(b[j] - u) <= tol) ++j, ++cb;
    interior.insert(interior.end(), std::max(ca, cb), u);
  }
  return Clamped(a0, a1, degree, interior);
}

bool MakeCompatible(Spline& a, Spline& b) {
  if (!IsValid(a) || !IsValid(b) || a.dim != b.dim) return false;
  int p = std::max(a.degree, b.degree);
  Spline ea = a, eb = b;
  if (!ElevateDegree(ea, p - ea.degree) || !ElevateDegree(eb, p - eb.degree)) return false;
  // The domains have to agree before the knots are merged. Afterwards both splines share degree,
  // knots and control point count, so they can be combined point by point.
  if (!Reparameterise(ea, 0, 1) || !Reparameterise(eb, 0, 1)) return false;
  std::vector<double> u = UnionKnots(ea.knots, eb.knots, p);
  Spline ra, rb;
  if (!Respan(ea, p, u, ra) || !Respan(eb, p, u, rb)) return false;
  a = std::move(ra);
  b = std::move(rb);
  return true;
}

bool Join(Spline& a, const Spline& bIn, double tol, bool rational) {
  if (!IsValid(a) || !IsValid(bIn) || a.dim != bIn.dim) return false;
  Spline b = bIn, na = a;
  int p = std::max(na.degree, b.degree);
  if (!ElevateDegree(na, p - na.degree) || !ElevateDegree(b, p - b.degree)) return false;
  int d = na.dim, cd = rational ? d - 1 : d;
  double ea[2 * 4], sb[2 * 4], ca[2 * 4], cb[2 * 4];
  // The buffers hold a point and a first derivative of up to four coordinates each.
  if (d > 4) return false;
  Evaluate(na, na.End(), 1, ea);
  Evaluate(b, b.Start(), 1, sb);
  if (rational) {
    if (!ToCartesian(ea, d, 1, ca) || !ToCartesian(sb, d, 1, cb)) return false;
  } else {
    std::copy(ea, ea + 2 * d, ca);
    std::copy(sb, sb + 2 * d, cb);
  }
  double gap = 0, va = 0, vb = 0;
  for (int c = 0; c < cd; ++c) {
    gap += (ca[c] - cb[c]) * (ca[c] - cb[c]);
    va += ca[cd + c] * ca[cd + c];
    vb += cb[cd + c] * cb[cd + c];
  }
  if (std::sqrt(gap) > tol) return false;
  double len = b.End() - b.Start();
  // Stretches b's parameter length so that its starting speed equals a's final speed: speeds 2 and
  // 6 make a length of 1 into 3. Only magnitudes are matched; a change of direction stays a
  // corner.
  if (va > 0 && vb > 0) len *= std::sqrt(vb / va);
  if (!Reparameterise(b, na.End(), na.End() + len)) return false;
  if (rational) {
    // Scaling all homogeneous coordinates by one factor does not move the curve, but gives both
    // sides the same weight at the joint.
    double k = na.Pt(na.Count() - 1)[d - 1] / b.Pt(0)[d - 1];
    if (!(k > 0) || !std::isfinite(k)) return false;
    for (double& v : b.ctrl) v *= k;
  }
  for (int c = 0; c < d; ++c) b.Pt(0)[c] = na.Pt(na.Count() - 1)[c];
  Spline r;
  r.degree = p;
  r.dim = d;
  // The joint keeps p copies of its knot and one shared control point, so b's first point is
  // dropped below. For degree 2, 0 0 0 1 1 1 and 1 1 1 2 2 2 join to 0 0 0 1 1 2 2 2 with 5
  // points. Both splines must be clamped here.
  r.knots.assign(na.knots.begin(), na.knots.begin() + na.Count());
  r.knots.insert(r.knots.end(), p, na.End());
  r.knots.insert(r.knots.end(), b.knots.begin() + p + 1, b.knots.end());
  r.ctrl = na.ctrl;
  r.ctrl.insert(r.ctrl.end(), b.ctrl.begin() + d, b.ctrl.end());
  if (!IsValid(r)) return false;
  a = std::move(r);
  return true;
}

bool Interpolate(int degree, int dim, const std::vector<double>& params,
                 const std::vector<double>& points, Spline& out) {
  int n = static_cast<int>(params.size());
  if (n < 2 || dim < 1 || static_cast<int>(points.size()) != n * dim) return false;
  for (int i = 1; i < n; ++i)
    if (!(params[i] > params[i - 1])) return false;
  // Too few points lower the degree: three points give at most a parabola.
  int p = std::min(std::max(degree, 1), n - 1);
  std::vector<double> interior;
  for (int j = 1; j <= n - p - 1; ++j) {
    double s = 0;
    // Averaging p neighbouring parameters spreads the knots like the data, which the banded solve
    // relies on. Parameters 0 1 2 3 4 at degree 3 give the single interior knot 2.
    for (int i = j; i < j + p; ++i) s += params[i];
    interior.push_back(s / p);
  }
  return SolveCollocation(p, Clamped(params.front(), params.back(), p, interior), params, points,
                          dim, out);
}

// Builds a cubic through the points with the given derivatives directly, without solving a system.
// A non-empty before supplies separate arriving derivatives, which allows corners; its first entry
// has no effect.
bool HermiteCubic(int dim, const std::vector<double>& params, const std::vector<double>& points,
                  const std::vector<double>& derivs, Spline& out,
                  const std::vector<double>& before) {
  int n = static_cast<int>(params.size());
  if (n < 2 || dim < 1 || static_cast<int>(points.size()) != n * dim ||
      static_cast<int>(derivs.size()) != n * dim ||
      (!before.empty() && static_cast<int>(before.size()) != n * dim))
    return false;
  for (int i = 1; i < n; ++i)
    if (!(params[i] > params[i - 1])) return false;
  // The derivative with which the span ending at point i meets it.
  const std::vector<double>& arriving = before.empty() ? derivs : before;
  auto joint = [&](int i) {
    for (int c = 0; c < dim; ++c)
      if (arriving[i * dim + c] != derivs[i * dim + c]) return true;
    return false;
  };
  Spline s;
  s.degree = 3;
  s.dim = dim;
  std::vector<double> interior;
  // Two copies of a knot leave the first derivative continuous, three leave only the position
  // continuous. The third copy is matched by the extra control point pushed below.
  for (int i = 1; i < n - 1; ++i) interior.insert(interior.end(), joint(i) ? 3 : 2, params[i]);
  s.knots = Clamped(params.front(), params.back(), 3, interior);
  auto push = [&](int i, double h, const std::vector<double>& d) {
    for (int c = 0; c < dim; ++c) s.ctrl.push_back(points[i * dim + c] + h * d[i * dim + c]);
  };
  push(0, 0, derivs);
  for (int i = 0; i + 1 < n; ++i) {
    double h = params[i + 1] - params[i];
    // The inner control points lie a third of the span along the end derivatives: points 0 and 3
    // over h = 3 with slope 1 give 0, 1, 2, 3.
    push(i, h / 3, derivs);
    push(i + 1, -h / 3, arriving);
    // A C0 joint keeps its point as a control point of its own.
    if (i + 1 < n - 1 && joint(i + 1)) push(i + 1, 0, derivs);
  }
  push(n - 1, 0, derivs);
  if (!IsValid(s)) return false;
  out = std::move(s);
  return true;
}

}  // namespace ormo::bspline
