/*
 * Keeps a tensor-product rational B-spline surface as two degrees, two knot vectors and one flat
 * grid of weighted points, and evaluates and edits it. Revalidate decides m_valid and resets both
 * ranges to the knot ranges, so a method that must preserve other ranges saves them around that
 * call. Point and derivative queries go through Eval, which refuses an invalid surface, and the
 * nearest-point search works on the surface as a whole.
 */
#include "ormo/kernel/nurbs_surface.h"

#include <algorithm>
#include <cmath>

#include "geometry/bspline.h"
#include "geometry/curve_fit.h"
#include "geometry/geom3d_util.h"
#include "geometry/nurbs_record.h"
#include "geometry/surface_util.h"

namespace ormo {

namespace {

// A knot vector of a degree and a count is a valid clamped B-spline knot vector.
bool ValidKnots(int degree, int count, const std::vector<double>& knots) {
  // IsValid takes a complete spline, so the knots are wrapped with count one-dimensional zero
  // coordinates. Testing count first also keeps a negative count away from assign.
  if (degree < 1 || degree > bspline::kMaxDegree || count <= degree) return false;
  bspline::Spline s;
  s.degree = degree;
  s.dim = 1;
  s.knots = knots;
  s.ctrl.assign(count, 0.0);
  return bspline::IsValid(s);
}

}  // namespace

CNurbsSurface::CNurbsSurface() = default;

CNurbsSurface::CNurbsSurface(int du, int dv, int nu, int nv) {
  if (du < 1 || dv < 1 || du > bspline::kMaxDegree || dv > bspline::kMaxDegree || nu <= du ||
      nv <= dv)
    return;
  m_du = du, m_dv = dv, m_nu = nu, m_nv = nv;
  m_knotsU = geom::UniformKnots(du, nu, 0, 1);
  m_knotsV = geom::UniformKnots(dv, nv, 0, 1);
  // The cast makes the product a size_t, so large counts do not overflow int.
  m_points.assign(static_cast<size_t>(nu) * nv, NurbsCtrlPt3d{});
  Revalidate();
}

CNurbsSurface* CNurbsSurface::Clone() const { return new CNurbsSurface(*this); }

void CNurbsSurface::Revalidate() {
  m_valid = false;
  if (!ValidKnots(m_du, m_nu, m_knotsU) || !ValidKnots(m_dv, m_nv, m_knotsV)) return;
  if (m_points.size() != static_cast<size_t>(m_nu) * m_nv) return;
  for (const NurbsCtrlPt3d& p : m_points)
    if (!(p.weight > 0) || !std::isfinite(p.weight) || !AllFinite({p.x, p.y, p.z})) return;
  m_valid = true;
  // The usable range runs from knot number degree to knot number count. For degree 2 and 4 points,
  // knots 0, 0, 0, 0.5, 1, 1, 1 give entries 2 and 4, thus 0 to 1.
  m_rangeU = {m_knotsU[m_du], m_knotsU[m_nu]};
  m_rangeV = {m_knotsV[m_dv], m_knotsV[m_nv]};
}

bool CNurbsSurface::SetCtrlPt(int i, int j, const NurbsCtrlPt3d& p) {
  if (i < 0 || j < 0 || i >= m_nu || j >= m_nv) return false;
  m_points[Index(i, j)] = p;
  // A valid record stays valid exactly when the new point is usable, so filling a surface
  // point by point costs one test per point, not a pass over all of them.
  if (m_valid && p.weight > 0 && std::isfinite(p.weight) && AllFinite({p.x, p.y, p.z})) {
    // Resetting the ranges here gives the short path the same effect as Revalidate.
    m_rangeU = {m_knotsU[m_du], m_knotsU[m_nu]};
    m_rangeV = {m_knotsV[m_dv], m_knotsV[m_nv]};
  } else {
    Revalidate();
  }
  return true;
}

// True reports a valid index, not a valid surface, so knots can be changed one by one through
// states that are temporarily invalid.
bool CNurbsSurface::SetKnotU(int i, double value) {
  if (i < 0 || i >= static_cast<int>(m_knotsU.size())) return false;
  m_knotsU[i] = value;
  Revalidate();
  return true;
}

bool CNurbsSurface::SetKnotV(int i, double value) {
  if (i < 0 || i >= static_cast<int>(m_knotsV.size())) return false;
  m_knotsV[i] = value;
  Revalidate();
  return true;
}

// Points keep their indices and added rows get default values. The U knots become uniform on 0 to
// 1, so earlier knots and U range are lost.
bool CNurbsSurface::SetCtrlPtCountU(int n) {
  if (m_du < 1 || n <= m_du) return false;
  std::vector<NurbsCtrlPt3d> pts(static_cast<size_t>(n) * m_nv);
  for (int i = 0; i < std::min(n, m_nu); ++i)
    for (int j = 0; j < m_nv; ++j) pts[i * m_nv + j] = m_points[Index(i, j)];
  m_nu = n;
  m_points = pts;
  m_knotsU = geom::UniformKnots(m_du, n, 0, 1);
  Revalidate();
  return true;
}

bool CNurbsSurface::SetCtrlPtCountV(int n) {
  if (m_dv < 1 || n <= m_dv) return false;
  std::vector<NurbsCtrlPt3d> pts(static_cast<size_t>(m_nu) * n);
  for (int i = 0; i < m_nu; ++i)
    for (int j = 0; j < std::min(n, m_nv); ++j) pts[i * n + j] = m_points[Index(i, j)];
  m_nv = n;
  m_points = pts;
  m_knotsV = geom::UniformKnots(m_dv, n, 0, 1);
  Revalidate();
  return true;
}

// Parameters outside the ranges are accepted and continue the end pieces. The outputs are written
// only on success.
bool CNurbsSurface::Eval(double u, double v, CVec3<double>& p, CVec3<double>& su,
                         CVec3<double>& sv) const {
  if (!m_valid || !std::isfinite(u) || !std::isfinite(v)) return false;
  int spanU = bspline::FindSpanIn(m_knotsU, m_du, m_nu, u);
  int spanV = bspline::FindSpanIn(m_knotsV, m_dv, m_nv, v);
  double bu[(bspline::kMaxDegree + 1) * 2], bv[(bspline::kMaxDegree + 1) * 2];
  bspline::BasisDerivs(m_knotsU, m_du, spanU, u, 1, bu);
  bspline::BasisDerivs(m_knotsV, m_dv, spanV, v, 1, bv);
  // Homogeneous sums A, A_u, A_v (weighted points) and W, W_u, W_v (weights).
  CVec3<double> a, au, av;
  double w = 0, wu = 0, wv = 0;
  for (int k = 0; k <= m_du; ++k)
    for (int l = 0; l <= m_dv; ++l) {
      const NurbsCtrlPt3d& c = m_points[Index(spanU - m_du + k, spanV - m_dv + l)];
      CVec3<double> q(c.x * c.weight, c.y * c.weight, c.z * c.weight);
      double n0 = bu[k] * bv[l], nu = bu[m_du + 1 + k] * bv[l], nv = bu[k] * bv[m_dv + 1 + l];
      a += q * n0, au += q * nu, av += q * nv;
      w += c.weight * n0, wu += c.weight * nu, wv += c.weight * nv;
    }
  // Inside the knot ranges positive weights keep the sum positive. Outside, basis functions can be
  // negative and bring it to zero or below, where no usable point exists.
  if (!(w > 0)) return false;
  p = a / w;
  // Quotient rule: from A = p W follows A_u = p_u W + p W_u, solved for p_u. In one coordinate,
  // A_u = 6, p = 2, W_u = 1 and W = 2 give (6 - 2) / 2 = 2.
  su = (au - p * wu) / w;
  sv = (av - p * wv) / w;
  return true;
}

CVec3<double> CNurbsSurface::GetPoint(double u, double v) const {
  CVec3<double> p, su, sv;
  return Eval(u, v, p, su, sv) ? p : CVec3<double>(0, 0, 0);
}

CVec3<double> CNurbsSurface::GetDerU(double u, double v) const {
  CVec3<double> p, su, sv;
  return Eval(u, v, p, su, sv) ? su : CVec3<double>(0, 0, 0);
}

CVec3<double> CNurbsSurface::GetDerV(double u, double v) const {
  CVec3<double> p, su, sv;
  return Eval(u, v, p, su, sv) ? sv : CVec3<double>(0, 0, 0);
}

// Eval can fail before writing, so all three outputs are zeroed rather than left with the caller's
// old values.
void CNurbsSurface::Evaluate(double u, double v, CVec3<double>& point, CVec3<double>& derU,
                             CVec3<double>& derV) const {
  if (Eval(u, v, point, derU, derV)) return;
  point = derU = derV = CVec3<double>(0, 0, 0);
}

bool CNurbsSurface::GetNearestUV(const CVec3<double>& p, double& u, double& v, double) const {
  if (!m_valid) return false;
  // Four samples per control point of the longer direction, within 16 to 64: a 3 by 5 grid gives
  // 20, and 20 points give 64.
  int samples = std::clamp(4 * std::max(m_nu, m_nv), 16, 64);
  return geom::NearestUV(*this, p, u, v, GetRangeUV(), samples);
}

CBox3<double> CNurbsSurface::Box() const {
  if (!m_valid) return {};
  // Within the knot ranges every point is a convex combination of control points; beyond
  // them (an extended copy) the samples decide.
  if (m_rangeU.low < m_knotsU[m_du] || m_rangeU.high > m_knotsU[m_nu] ||
      m_rangeV.low < m_knotsV[m_dv] || m_rangeV.high > m_knotsV[m_nv])
    return CSurface::Box();
  CBox3<double> box;
  for (const NurbsCtrlPt3d& c : m_points) box.Add({c.x, c.y, c.z});
  return box;
}

// Replaces u by -u, which reverses the U derivative and with it the normal, while the surface
// covers the same points.
void CNurbsSurface::Flip() {
  if (m_nu == 0) return;
  // Reversing as well as negating keeps the knots nondecreasing: 0, 0, 1, 3, 3 becomes -3, -3, -1,
  // 0, 0. The rows of points are reversed to match.
  std::vector<double> k(m_knotsU.rbegin(), m_knotsU.rend());
  for (double& x : k) x = -x;
  std::vector<NurbsCtrlPt3d> pts(m_points.size());
  for (int i = 0; i < m_nu; ++i)
    for (int j = 0; j < m_nv; ++j) pts[Index(m_nu - 1 - i, j)] = m_points[Index(i, j)];
  // Saved because Revalidate would replace a narrowed or widened range with the full knot range. A
  // U range of 0 to 2 comes back as -2 to 0.
  CInterval<double> range = m_rangeU, other = m_rangeV;
  m_knotsU = k;
  m_points = pts;
  Revalidate();
  m_rangeU = {-range.high, -range.low};
  m_rangeV = other;
}

void CNurbsSurface::Translate(const CVec3<double>& v) { geom::TranslateCtrlPts(m_points, v); }

// A refused matrix leaves the points as they were. An accepted one keeps weights and finiteness,
// so m_valid still holds.
bool CNurbsSurface::Transform(const CMatrix4<double>& m) {
  return geom::TransformCtrlPts(m_points, m);
}

}  // namespace ormo
