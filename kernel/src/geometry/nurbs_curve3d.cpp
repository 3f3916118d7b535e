/*
 * Keeps a rational B-spline curve in space as degree, knots and Cartesian control points with
 * separate weights, and evaluates, edits, extends and projects it. Operations that change the knot
 * structure turn this record into a homogeneous spline with geom::ToSpline, let a bspline routine
 * work on that copy, and store the result through SetRecord. Revalidate sets m_valid and m_range
 * from the record, so edits of points or knots end with it, while evaluation and the structural
 * operations refuse to run unless m_valid is set. Point and derivative queries share Eval, and
 * length and nearest-point searches are built on them.
 */
#include "ormo/kernel/nurbs_curve3d.h"

#include <algorithm>
#include <cmath>

#include "geometry/bspline.h"
#include "geometry/curve3d_util.h"
#include "geometry/curve_fit.h"
#include "geometry/geom3d_util.h"
#include "geometry/nurbs_record.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"

namespace ormo {

namespace {

// The negated comparison also rejects a NaN weight, which a plain test for weight <= 0 would let
// through. An empty list passes.
bool PositiveFinite(const std::vector<NurbsCtrlPt3d>& pts) {
  for (const NurbsCtrlPt3d& p : pts)
    if (!(p.weight > 0) || !std::isfinite(p.weight) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
        !std::isfinite(p.z))
      return false;
  return true;
}

}  // namespace

CNurbsCurve3d::CNurbsCurve3d() = default;

// Unusable arguments return before a member is set, leaving the same empty curve as the default
// constructor.
CNurbsCurve3d::CNurbsCurve3d(int degree, int n) {
  if (degree < 1 || degree > bspline::kMaxDegree || n <= degree) return;
  m_degree = degree;
  m_points.assign(n, NurbsCtrlPt3d{});
  m_knots = geom::UniformKnots(degree, n, 0, 1);
  Revalidate();
}

// The result of SetRecord is dropped here, so a caller learns of a refused record by asking
// IsDegenerate, as FromPlanar does.
CNurbsCurve3d::CNurbsCurve3d(int degree, const std::vector<NurbsCtrlPt3d>& points,
                             const std::vector<double>& knots) {
  SetRecord(degree, points, knots);
}

CNurbsCurve3d* CNurbsCurve3d::Clone() const { return new CNurbsCurve3d(*this); }

// m_range is written only on success; an invalid record keeps its last range, so StartT and EndT
// then need not match the knots.
void CNurbsCurve3d::Revalidate() {
  m_valid = false;
  if (m_degree < 1 || m_degree > bspline::kMaxDegree || !PositiveFinite(m_points)) return;
  bspline::Spline s = geom::ToSpline(m_degree, m_knots, m_points);
  if (!bspline::IsValid(s)) return;
  m_valid = true;
  m_range = {s.Start(), s.End()};
}

// Weights count only relative to each other: 2, 2, 2 describes the same curve as 1, 1, 1 and is
// not rational. The comparison is exact, without a tolerance.
bool CNurbsCurve3d::IsRational() const {
  for (const NurbsCtrlPt3d& p : m_points)
    if (p.weight != m_points.front().weight) return true;
  return false;
}

// Everything is tested before the first assignment, so a refused record leaves the present curve
// untouched.
bool CNurbsCurve3d::SetRecord(int degree, const std::vector<NurbsCtrlPt3d>& points,
                              const std::vector<double>& knots) {
  if (degree < 1 || degree > bspline::kMaxDegree || !PositiveFinite(points)) return false;
  if (!bspline::IsValid(geom::ToSpline(degree, knots, points))) return false;
  m_degree = degree;
  m_knots = knots;
  m_points = points;
  Revalidate();
  return m_valid;
}

// True means only that the index exists. The new point may make the curve invalid, and a later
// edit can make it valid again.
bool CNurbsCurve3d::SetCtrlPt(int i, const NurbsCtrlPt3d& p) {
  if (i < 0 || i >= CtrlPtCount()) return false;
  m_points[i] = p;
  Revalidate();
  return true;
}

// As with SetCtrlPt, the record may pass through invalid states, which lets several knots be moved
// one after another. Moving an end knot can also change the range.
bool CNurbsCurve3d::SetKnot(int i, double value) {
  if (i < 0 || i >= static_cast<int>(m_knots.size())) return false;
  m_knots[i] = value;
  Revalidate();
  return true;
}

// The leading points are kept and added ones get default values, but the knots become uniform over
// the old range, so the shape generally changes even where points survive.
bool CNurbsCurve3d::SetCtrlPtCount(int n) {
  if (m_degree < 1 || n <= m_degree) return false;
  double a = m_valid ? StartT() : 0, b = m_valid ? EndT() : 1;
  if (!(b > a)) a = 0, b = 1;
  m_points.resize(n, NurbsCtrlPt3d{});
  m_knots = geom::UniformKnots(m_degree, n, a, b);
  Revalidate();
  return true;
}

// Only the knots are taken back from the spline; control points and weights stay as they are.
bool CNurbsCurve3d::ResetKnots(double a, double b) {
  if (!m_valid) return false;
  bspline::Spline s = geom::ToSpline(m_degree, m_knots, m_points);
  if (!bspline::Reparameterise(s, a, b)) return false;
  m_knots = s.knots;
  Revalidate();
  return true;
}

bool CNurbsCurve3d::DegreeElevationSelf() {
  if (!m_valid) return false;
  bspline::Spline s = geom::ToSpline(m_degree, m_knots, m_points);
  if (!bspline::ElevateDegree(s, 1)) return false;
  return SetRecord(s.degree, geom::ToPoints3d(s), s.knots);
}

// Returns just the added piece as a new curve owned by the caller; this curve is not changed. The
// piece is cut from the natural continuation between the end parameter and the one reached after
// length.
CNurbsCurve3d* CNurbsCurve3d::GenExtension(double length, bool atEnd, int type) const {
  if (!m_valid || !(length > 0) || !std::isfinite(length) || type != kExtendNatural) return nullptr;
  double t = atEnd ? EndT() : StartT();
  double far = geom::ParamAtLength(*this, t, length, atEnd);
  if (far == t) return nullptr;
  bspline::Spline s = geom::ToSpline(m_degree, m_knots, m_points);
  // At the start far lies below t, so the two are put in order for Trim.
  if (!bspline::Trim(s, std::min(t, far), std::max(t, far))) return nullptr;
  auto* piece = new CNurbsCurve3d();
  if (!piece->SetRecord(s.degree, geom::ToPoints3d(s), s.knots)) {
    piece->Free();
    return nullptr;
  }
  return piece;
}

// Join works on copies, so a refused join leaves this curve unchanged and other is never modified.
// A negative tolerance counts as zero.
bool CNurbsCurve3d::MergeCurve_G1(const CNurbsCurve3d* other, double tol) {
  if (!other || !m_valid || !other->m_valid) return false;
  bspline::Spline a = geom::ToSpline(m_degree, m_knots, m_points);
  bspline::Spline b = geom::ToSpline(other->m_degree, other->m_knots, other->m_points);
  if (!bspline::Join(a, b, std::max(tol, 0.0), true)) return false;
  return SetRecord(a.degree, geom::ToPoints3d(a), a.knots);
}

// Drops z and keeps weights and knots, which is the exact projection along Z. The caller owns the
// result, and no validity test is made here.
CNurbsCurve2d* CNurbsCurve3d::ToPlanar() const {
  std::vector<NurbsCtrlPt2d> pts(m_points.size());
  for (size_t i = 0; i < m_points.size(); ++i)
    pts[i] = {m_points[i].x, m_points[i].y, m_points[i].weight};
  return new CNurbsCurve2d(m_degree, pts, m_knots);
}

// The axes are used as given, so their lengths scale the curve. With origin (0, 0, 5) and axes (2,
// 0, 0) and (0, 1, 0), the planar point (3, 4) becomes (6, 4, 5).
CNurbsCurve3d* CNurbsCurve3d::FromPlanar(const CNurbsCurve2d& curve, const CVec3<double>& origin,
                                         const CVec3<double>& xAxis, const CVec3<double>& yAxis) {
  if (curve.IsDegenerate()) return nullptr;
  std::vector<NurbsCtrlPt3d> pts(curve.CtrlPtCount());
  for (int i = 0; i < curve.CtrlPtCount(); ++i) {
    const NurbsCtrlPt2d& c = curve.CtrlPts()[i];
    CVec3<double> p = origin + xAxis * c.x + yAxis * c.y;
    pts[i] = {p.x, p.y, p.z, c.weight};
  }
  auto* out = new CNurbsCurve3d(curve.Degree(), pts, curve.Knots());
  if (out->IsDegenerate()) {
    out->Free();
    return nullptr;
  }
  return out;
}

// Sums the weighted points and the weights for each derivative order, then ToCartesian divides the
// weight out. The parameter may lie outside the range, which continues the end piece. The caller
// provides nders + 1 entries in out.
bool CNurbsCurve3d::Eval(double t, int nders, CVec3<double>* out) const {
  if (!m_valid || !std::isfinite(t)) return false;
  int p = m_degree, n = CtrlPtCount();
  int span = bspline::FindSpanIn(m_knots, p, n, t);
  double ders[(bspline::kMaxDegree + 1) * 3];
  bspline::BasisDerivs(m_knots, p, span, t, nders, ders);
  double h[4 * 3];
  for (int k = 0; k <= nders; ++k) {
    double x = 0, y = 0, z = 0, w = 0;
    for (int j = 0; j <= p; ++j) {
      // Only p + 1 basis functions are nonzero on a span: for degree 3 and span 5 these belong to
      // points 2 to 5.
      const NurbsCtrlPt3d& c = m_points[span - p + j];
      double b = ders[k * (p + 1) + j] * c.weight;
      x += b * c.x;
      y += b * c.y;
      z += b * c.z;
      w += b;
    }
    h[k * 4] = x;
    h[k * 4 + 1] = y;
    h[k * 4 + 2] = z;
    h[k * 4 + 3] = w;
  }
  // This and h have room for the value and two derivatives, so nders must not exceed 2.
  double c[3 * 3];
  if (!bspline::ToCartesian(h, 4, nders, c)) return false;
  for (int k = 0; k <= nders; ++k) out[k] = {c[3 * k], c[3 * k + 1], c[3 * k + 2]};
  return true;
}

CVec3<double> CNurbsCurve3d::GetPoint(double t) const {
  CVec3<double> r[1];
  if (Eval(t, 0, r)) return r[0];
  // Extrapolation past a vanishing weight: hold the end point.
  if (m_valid && Eval(std::clamp(t, StartT(), EndT()), 0, r)) return r[0];
  return {0, 0, 0};
}

// Unlike GetPoint, a failed evaluation is not retried at the nearest end; the result is the zero
// vector.
CVec3<double> CNurbsCurve3d::GetFirstDer(double t) const {
  CVec3<double> r[2];
  if (Eval(t, 1, r)) return r[1];
  return {0, 0, 0};
}

CVec3<double> CNurbsCurve3d::GetSecondDer(double t) const {
  CVec3<double> r[3];
  if (Eval(t, 2, r)) return r[2];
  return {0, 0, 0};
}

std::vector<double> CNurbsCurve3d::Breaks(double t0, double t1) const {
  return geom::KnotBreaks(m_knots, t0, t1);
}

// Measures each knot span separately because derivatives may jump at knots. The qualified call
// reaches the base class; a plain Length would call this method again. Breaks orders the limits,
// so swapping them gives the same length.
double CNurbsCurve3d::Length(double t0, double t1) const {
  if (!m_valid) return 0;
  std::vector<double> b = Breaks(t0, t1);
  double sum = 0;
  for (size_t i = 1; i < b.size(); ++i) sum += CCurve3d::Length(b[i - 1], b[i]);
  return sum;
}

double CNurbsCurve3d::GetNearestT(const CVec3<double>& p, double) const {
  if (!m_valid) return StartT();
  int spans = static_cast<int>(Breaks(StartT(), EndT()).size()) - 1;
  // Sixteen samples per span, counting at least 4 spans and capped at 1000: 1 span gives 64, 10
  // give 160, 100 give 1000.
  int samples = std::min(16 * std::max(spans, 4), 1000);
  auto point = [this](double t) { return GetPoint(t); };
  auto d1 = [this](double t) { return GetFirstDer(t); };
  auto d2 = [this](double t) { return GetSecondDer(t); };
  // Inside the range first; beyond an end only when the continued curve comes strictly nearer.
  double len = EndT() - StartT();
  double t = geom::NearestParam(point, d1, d2, p, StartT(), EndT(), samples);
  // The slack keeps rounding noise from moving the answer off the end when the continued curve is
  // no nearer.
  double best = (GetPoint(t) - p).Length(), slack = 1e-12 * (best + len);
  if (t <= StartT() || t >= EndT()) {
    bool atEnd = t >= EndT();
    double u = atEnd ? geom::NearestParam(point, d1, d2, p, EndT(), EndT() + len, samples)
                     : geom::NearestParam(point, d1, d2, p, StartT() - len, StartT(), samples);
    if ((GetPoint(u) - p).Length() < best - slack) t = u;
  }
  return t;
}

// Reshapes the record so that the knots match the new range, both when cutting and when widening.
// A refusal is silent and keeps the old range, so callers such as Continuation::Make compare
// GetRange afterwards. An invalid curve merely stores the range.
void CNurbsCurve3d::SetRange(const CInterval<double>& range) {
  if (!m_valid) {
    m_range = range;
    return;
  }
  if (range == m_range || !(range.low < range.high)) return;
  bspline::Spline s = geom::ToSpline(m_degree, m_knots, m_points);
  if (!bspline::Trim(s, range.low, range.high)) return;
  std::vector<NurbsCtrlPt3d> pts = geom::ToPoints3d(s);
  if (!PositiveFinite(pts)) return;
  SetRecord(s.degree, pts, s.knots);
}

void CNurbsCurve3d::Reverse() {
  if (!m_valid) {
    m_range = {-m_range.high, -m_range.low};
    return;
  }
  bspline::Spline s = geom::ToSpline(m_degree, m_knots, m_points);
  bspline::Reverse(s);
  SetRecord(s.degree, geom::ToPoints3d(s), s.knots);
}

// A positive length grows the curve at the chosen end, a negative one cuts it back there. Growth
// may fall short of the request, since Apply halves the step until the continuation is sound.
void CNurbsCurve3d::Extend(double length, bool atEnd) {
  if (!m_valid || length == 0 || !std::isfinite(length)) return;
  double t = atEnd ? EndT() : StartT();
  if (length > 0) {
    // Within the reach of a sound continuation; the length is measured on the curve continued
    // that far, whose evaluation is sound (the extrapolation of the end piece far out is not).
    geom::Continuation<CNurbsCurve3d> more(*this, atEnd);
    double reach = more.LargestStep();
    CNurbsCurve3d far;
    if (!(reach > 0) || !more.Make(reach, far)) return;
    more.Apply(*this, std::fabs(geom::ParamAtLength(far, t, length, atEnd, reach) - t));
    return;
  }
  // Shortening: the parameter reached going back into the curve.
  double far = geom::ParamAtLength(*this, t, -length, !atEnd, EndT() - StartT());
  if (atEnd)
    SetRange({StartT(), far});
  else
    SetRange({far, EndT()});
}

void CNurbsCurve3d::Translate(const CVec3<double>& v) { geom::TranslateCtrlPts(m_points, v); }

// Weights and knots are untouched and non-finite images are refused, so validity needs no new
// test.
bool CNurbsCurve3d::Transform(const CMatrix4<double>& m) {
  return geom::TransformCtrlPts(m_points, m);
}

// The box encloses the curve but can be larger: the equally weighted quadratic with points
// (0,0,0), (1,2,0), (2,0,0) only reaches y = 1, while its box reaches y = 2.
CBox3<double> CNurbsCurve3d::Box() const {
  CBox3<double> box;
  if (!m_valid) return box;
  // With positive weights every point is a convex combination of its span's control points.
  for (const NurbsCtrlPt3d& p : m_points) box.Add({p.x, p.y, p.z});
  return box;
}

CCurve2d* CNurbsCurve3d::ProjectAffine(const CurveProjection& map, bool) const {
  if (!m_valid) return nullptr;
  // The map is affine, so mapping the control points (weights kept) is exact.
  std::vector<NurbsCtrlPt2d> pts(m_points.size());
  for (size_t i = 0; i < m_points.size(); ++i) {
    CVec2<double> q = map.Point({m_points[i].x, m_points[i].y, m_points[i].z});
    pts[i] = {q.x, q.y, m_points[i].weight};
  }
  auto* flat = new CNurbsCurve2d(m_degree, pts, m_knots);
  if (!flat->IsDegenerate()) return flat;
  flat->Free();
  return nullptr;
}

}  // namespace ormo
