/*
 * Stores, evaluates and edits 2D NURBS curves. Most edits copy the record into a bspline::Spline,
 * work on the copy and hand it to SetRecord, which checks it before anything is stored, so a
 * failed edit leaves the curve as it was. Points, derivatives and nearest parameters come from one
 * homogeneous evaluation, Eval. A curve that has never had a good record stays invalid: it is
 * degenerate and evaluates to the origin.
 */
#include "ormo/kernel/nurbs_curve2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/bspline.h"
#include "geometry/curve2d_internal.h"
#include "geometry/nurbs_record.h"

namespace ormo {

namespace {

using geom::ToSpline;

std::vector<NurbsCtrlPt2d> ToPoints(const bspline::Spline& s) { return geom::ToPoints2d(s); }

// Positive weights keep the denominator of the curve above zero within its range. The negated test
// also rejects NaN.
bool PositiveWeights(const bspline::Spline& s) {
  for (int i = 0; i < s.Count(); ++i)
    if (!(s.Pt(i)[2] > 0)) return false;
  return true;
}

// The cubic Hermite spline through the points (x, y pairs) with the derivatives (and, where
// given and different, the derivatives before them) at the parameters, as curve's record; false
// (curve unchanged) when it cannot be made.
bool SetHermiteRecord(CNurbsCurve2d& curve, const std::vector<double>& params,
                      const std::vector<double>& points, const std::vector<double>& derivatives,
                      const std::vector<double>& before = {}) {
  bspline::Spline s;
  if (!bspline::HermiteCubic(2, params, points, derivatives, s, before)) return false;
  std::vector<NurbsCtrlPt2d> cps(s.Count());
  for (int i = 0; i < s.Count(); ++i) cps[i] = {s.Pt(i)[0], s.Pt(i)[1], 1};
  return curve.SetRecord(3, cps, s.knots);
}

}  // namespace

CNurbsCurve2d::CNurbsCurve2d() = default;

CNurbsCurve2d::CNurbsCurve2d(int degree, const std::vector<NurbsCtrlPt2d>& points,
                             const std::vector<double>& knots) {
  SetRecord(degree, points, knots);
}

// Only the directions of the tangents are used; their lengths are replaced below. Parameters must
// increase strictly, and bad input leaves the curve invalid.
CNurbsCurve2d::CNurbsCurve2d(int n, const CVec2<double>* points, const CVec2<double>* tangents,
                             const double* params) {
  if (n < 2 || !points || !tangents || !params) return;
  std::vector<double> u(params, params + n), pts, ders;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
    if (i && !(u[i] > u[i - 1])) return;
  }
  for (int i = 0; i < n; ++i) {
    double chord = 0, span = 0;
    if (i > 0) chord += (points[i] - points[i - 1]).Length(), span += u[i] - u[i - 1];
    if (i + 1 < n) chord += (points[i + 1] - points[i]).Length(), span += u[i + 1] - u[i];
    CVec2<double> dir = geom::UnitOrZero(tangents[i]);
    // A zero tangent takes the direction from the previous point to the next, or along the single
    // chord at an end.
    if (dir.x == 0 && dir.y == 0)
      dir = geom::UnitOrZero(points[std::min(i + 1, n - 1)] - points[std::max(i - 1, 0)]);
    // The speed is the mean over the adjoining chords: chords of 3 and 5 over parameter spans of 1
    // each give 8 / 2 = 4.
    CVec2<double> d = dir * (chord / span);
    pts.insert(pts.end(), {points[i].x, points[i].y});
    ders.insert(ders.end(), {d.x, d.y});
  }
  SetHermiteRecord(*this, u, pts, ders);
}

// Here the derivatives are taken with their lengths, unlike in the constructor from tangents.
CNurbsCurve2d* CNurbsCurve2d::HermiteCubic(int n, const CVec2<double>* points,
                                           const CVec2<double>* derivatives, const double* params,
                                           const CVec2<double>* before) {
  if (n < 2 || !points || !derivatives || !params) return nullptr;
  std::vector<double> u(params, params + n), pts, ders, arriving;
  for (int i = 0; i < n; ++i) {
    pts.insert(pts.end(), {points[i].x, points[i].y});
    ders.insert(ders.end(), {derivatives[i].x, derivatives[i].y});
    if (before) {
      // Nothing arrives at the first point, so before[0] is not read and the first derivative
      // takes its place.
      const CVec2<double>& b = i ? before[i] : derivatives[0];
      arriving.insert(arriving.end(), {b.x, b.y});
    }
  }
  for (const std::vector<double>* values : {&pts, &ders, &arriving})
    for (double v : *values)
      if (!std::isfinite(v)) return nullptr;
  CNurbsCurve2d* curve = new CNurbsCurve2d;
  if (!SetHermiteRecord(*curve, u, pts, ders, arriving)) {
    curve->Free();
    return nullptr;
  }
  return curve;
}

std::vector<double> CNurbsCurve2d::CurvatureBreaks() const {
  std::vector<double> breaks;
  if (!m_valid) return breaks;
  const double t0 = StartT(), t1 = EndT();
  for (size_t i = 0; i < m_knots.size();) {
    size_t j = i;
    while (j < m_knots.size() && m_knots[j] == m_knots[i]) ++j;
    const int multiplicity = static_cast<int>(j - i);
    // At a knot of multiplicity m a curve of degree p is C(p - m), so m >= p - 1 guarantees no
    // more than C1 and the curvature may jump. For a cubic a double knot is listed and a simple
    // one is not.
    if (m_knots[i] > t0 && m_knots[i] < t1 && multiplicity >= m_degree - 1)
      breaks.push_back(m_knots[i]);
    i = j;
  }
  return breaks;
}

bool CNurbsCurve2d::IsDegenerate() const { return !m_valid; }

// Equal weights cancel in the quotient whatever their value, so only a difference makes the curve
// rational.
bool CNurbsCurve2d::IsRational() const {
  for (const NurbsCtrlPt2d& p : m_points)
    if (p.weight != m_points.front().weight) return true;
  return false;
}

// All checks come before the first assignment, so false means an unchanged curve. The range is
// read off the knots, which keeps the two in step.
bool CNurbsCurve2d::SetRecord(int degree, const std::vector<NurbsCtrlPt2d>& points,
                              const std::vector<double>& knots) {
  bspline::Spline s = ToSpline(degree, knots, points);
  if (!bspline::IsValid(s) || !PositiveWeights(s)) return false;
  for (const NurbsCtrlPt2d& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  m_degree = degree;
  m_knots = knots;
  m_points = points;
  m_range = {s.Start(), s.End()};
  m_valid = true;
  return true;
}

bool CNurbsCurve2d::ResetKnots(double a, double b) {
  bspline::Spline s = ToSpline(m_degree, m_knots, m_points);
  if (!m_valid || !bspline::Reparameterise(s, a, b)) return false;
  // Control points and weights stay as they are; only the parameter changes.
  m_knots = s.knots;
  m_range = {s.Start(), s.End()};
  return true;
}

bool CNurbsCurve2d::DegreeElevationSelf() {
  bspline::Spline s = ToSpline(m_degree, m_knots, m_points);
  if (!m_valid || !bspline::ElevateDegree(s, 1)) return false;
  return SetRecord(s.degree, ToPoints(s), s.knots);
}

// The join runs on copies, and the result replaces this curve while the other is left alone. A
// negative tolerance counts as zero.
bool CNurbsCurve2d::MergeCurve_G1(const CNurbsCurve2d* other, double tol) {
  if (!other || !m_valid || !other->m_valid) return false;
  bspline::Spline a = ToSpline(m_degree, m_knots, m_points);
  bspline::Spline b = ToSpline(other->m_degree, other->m_knots, other->m_points);
  if (!bspline::Join(a, b, std::max(tol, 0.0), true)) return false;
  return SetRecord(a.degree, ToPoints(a), a.knots);
}

bool CNurbsCurve2d::Eval(double t, int nders, CVec2<double>* out) const {
  if (!m_valid) return false;
  int p = m_degree, n = CtrlPtCount();
  int span = bspline::FindSpanIn(m_knots, p, n, t);
  // Three rows of p + 1 basis values, for the value and two derivatives: nders must not exceed 2,
  // here and in h.
  double ders[(bspline::kMaxDegree + 1) * 3];
  bspline::BasisDerivs(m_knots, p, span, t, nders, ders);
  double h[3 * 3];
  for (int k = 0; k <= nders; ++k) {
    double x = 0, y = 0, w = 0;
    for (int j = 0; j <= p; ++j) {
      // Only p + 1 control points act on a span: for degree 3 and span 5 these are points 2 to 5.
      const NurbsCtrlPt2d& c = m_points[span - p + j];
      double b = ders[k * (p + 1) + j] * c.weight;
      x += b * c.x;
      y += b * c.y;
      w += b;
    }
    h[k * 3] = x;
    h[k * 3 + 1] = y;
    h[k * 3 + 2] = w;
  }
  double c[2 * 3];
  // The sums are homogeneous, so derivatives need the quotient rule x' = (X' - x w') / w: X = 4, w
  // = 2, X' = 6, w' = 1 give x = 2 and x' = 2. On failure the callers use their fallback.
  if (!bspline::ToCartesian(h, 3, nders, c)) return false;
  for (int k = 0; k <= nders; ++k) out[k] = {c[2 * k], c[2 * k + 1]};
  return true;
}

CVec2<double> CNurbsCurve2d::GetPoint(double t) const {
  CVec2<double> r[1];
  if (Eval(t, 0, r)) return r[0];
  // Extrapolation past a vanishing weight: hold the end point.
  if (m_valid && Eval(std::clamp(t, StartT(), EndT()), 0, r)) return r[0];
  return {0, 0};
}

CVec2<double> CNurbsCurve2d::GetFirstDer(double t) const {
  CVec2<double> r[2];
  if (Eval(t, 1, r)) return r[1];
  return {0, 0};
}

CVec2<double> CNurbsCurve2d::GetSecondDer(double t) const {
  CVec2<double> r[3];
  if (Eval(t, 2, r)) return r[2];
  return {0, 0};
}

std::vector<double> CNurbsCurve2d::Breaks(double t0, double t1) const {
  return geom::KnotBreaks(m_knots, t0, t1);
}

// Integrates from knot to knot, because the speed is smooth only between knots and a quadrature
// across one would lose accuracy.
double CNurbsCurve2d::Length(double t0, double t1) const {
  std::vector<double> b = Breaks(t0, t1);
  double sum = 0;
  for (size_t i = 1; i < b.size(); ++i) sum += geom::IntegrateSpeed(*this, b[i - 1], b[i]);
  return sum;
}

double CNurbsCurve2d::GetNearestT(const CVec2<double>& p, double) const {
  if (!m_valid) return StartT();
  double len = EndT() - StartT();
  int spans = static_cast<int>(Breaks(StartT(), EndT()).size()) - 1;
  // Sixteen samples a span, counting at least 4 spans: 1 span gives 64 samples, 10 give 160, and
  // 100 stop at 1000.
  int samples = std::min(16 * std::max(spans, 4), 1000);
  // Inside the range first; beyond an end only when the continued curve comes strictly nearer.
  double t = geom::NearestParameter(*this, p, StartT(), EndT(), samples);
  double best = (GetPoint(t) - p).Length(), slack = 1e-12 * (best + len);
  // The continuation is searched only when the search inside stopped at an end, and for one range
  // length beyond it, so the result can lie outside the range.
  if (t <= StartT() || t >= EndT()) {
    bool atEnd = t >= EndT();
    double u = atEnd ? geom::NearestParameter(*this, p, EndT(), EndT() + len, samples)
                     : geom::NearestParameter(*this, p, StartT() - len, StartT(), samples);
    if ((GetPoint(u) - p).Length() < best - slack) t = u;
  }
  return t;
}

// A refused range is not reported: the curve simply keeps its old one. Callers that must know
// compare GetRange() afterwards, as NurbsCurve does.
void CNurbsCurve2d::SetRange(const CInterval<double>& range) {
  if (!m_valid) {
    m_range = range;
    return;
  }
  if (range == m_range || !(range.low < range.high)) return;
  bspline::Spline s = ToSpline(m_degree, m_knots, m_points);
  // The trimmed piece gets new control points, so its weights are checked again before it is
  // stored.
  if (!bspline::Trim(s, range.low, range.high) || !PositiveWeights(s)) return;
  SetRecord(s.degree, ToPoints(s), s.knots);
}

void CNurbsCurve2d::Reverse() {
  if (!m_valid) {
    m_range = {-m_range.high, -m_range.low};
    return;
  }
  bspline::Spline s = ToSpline(m_degree, m_knots, m_points);
  bspline::Reverse(s);
  SetRecord(s.degree, ToPoints(s), s.knots);
}

void CNurbsCurve2d::Extend(double length, bool atEnd) {
  if (!m_valid || length == 0 || !std::isfinite(length)) return;
  if (length > 0) {
    // Within the reach of a sound continuation; the length is measured on the curve continued
    // that far, whose evaluation is sound (the extrapolation of the end piece far out is not).
    geom::Continuation<CNurbsCurve2d> more(*this, atEnd);
    double reach = more.LargestStep();
    CNurbsCurve2d far;
    if (!(reach > 0) || !more.Make(reach, far)) return;
    // The step is measured on the continued copy before this curve is changed, and is limited to
    // reach.
    more.Apply(*this,
               geom::ParamStepForLength(far, atEnd ? EndT() : StartT(), length, atEnd, reach));
    return;
  }
  // A negative length gives a negative delta, which moves either end inwards: -0.5 at the end
  // turns [0, 3] into [0, 2.5]. A cut that would leave nothing is refused by SetRange.
  double delta = geom::ParamStepForLength(*this, atEnd ? EndT() : StartT(), length, atEnd);
  if (atEnd) {
    SetRange({StartT(), EndT() + delta});
  } else {
    SetRange({StartT() - delta, EndT()});
  }
}

void CNurbsCurve2d::DoubleExtend() {
  // Measured once, before the first extension, so that both ends are asked for the same length.
  double len = Length();
  Extend(len, true);
  Extend(len, false);
}

void CNurbsCurve2d::Move(const CVec2<double>& v) {
  // The stored x and y are not multiplied by the weight, so they shift directly.
  for (NurbsCtrlPt2d& p : m_points) p.x += v.x, p.y += v.y;
}

bool CNurbsCurve2d::Transform(const CMatrix3<double>& m) {
  geom::Affine2 a;
  if (!geom::ToAffine(m, a)) return false;
  // An affine map of the control points maps the whole curve; weights, knots and range stay,
  // whereas a line rescales its range.
  for (NurbsCtrlPt2d& p : m_points) {
    CVec2<double> q = a.Point({p.x, p.y});
    p.x = q.x;
    p.y = q.y;
  }
  return true;
}

CBox2<double> CNurbsCurve2d::Box(const CInterval<double>& range) const {
  int spans = static_cast<int>(Breaks(range.low, range.high).size()) - 1;
  return geom::SampledBox(*this, range.low, range.high, std::min(16 * std::max(spans, 4), 4096));
}

CNurbsCurve2d* CNurbsCurve2d::NurbsCurve(const CInterval<double>& range) const {
  if (!m_valid) return nullptr;
  auto* c = new CNurbsCurve2d(*this);
  c->SetRange(range);
  // SetRange keeps the old range when it refuses, so a mismatch here means the piece could not be
  // made.
  if (c->GetRange() != range) {
    c->Free();
    return nullptr;
  }
  return c;
}

CurveCone CNurbsCurve2d::CalcCone(bool cheap) const {
  int spans = static_cast<int>(Breaks(StartT(), EndT()).size()) - 1;
  // The cheap cone takes a quarter of the samples: 32 instead of 128 for a single span.
  int per = cheap ? 8 : 32;
  return geom::SampledCone(*this, StartT(), EndT(), std::min(per * std::max(spans, 4), 4096));
}

}  // namespace ormo
